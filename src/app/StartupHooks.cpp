#include "app/StartupHooks.h"

#include "core/AppContext.h"
#include "core/support/Messages.h"

#include <QDir>

StartupHooks defaultStartupHooks()
{
    StartupHooks h;
    // storage: JobFile::CreateQueueFolder goes here.
    h.CreateQueueFolder = [](AppContext &ctx) {
        const QString queue = AppendBackslash(ctx.glo.DATAPATH) + QStringLiteral("queue");
        if (QDir().mkpath(queue))
            return true;
        if (ctx.messages)
            ctx.messages->show(QStringLiteral("Could not create storage subdirectory"),
                               QStringLiteral("Process Error"), Msg::Icon::None, Msg::Ok, Msg::Ok);
        return false;
    };
    // help: InitVandrel goes here.
    h.InitVandrel = [](AppContext &) {};
    // help: the run-time Help menu goes here.
    h.BuildHelpMenu = [](AppContext &, Main &) {};
    // barcode: StartBarcodeService (ValidateKRDVersion) goes here.
    h.StartBarcodeService = [](AppContext &) {};
    // lists: StartLabelingList goes here.
    h.StartLabelingList = [](AppContext &) {};
    // lists: CheckDestinationFileExpiry goes here.
    h.CheckDestinationFileExpiry = [](AppContext &) { return false; };
    // storage: Counters::OpenImtbCounter / OpenPalletCounter and their Close go here.
    h.OpenImtbCounter = [](AppContext &) { return int32_t(1); };
    h.OpenPalletCounter = [](AppContext &) { return QStringLiteral("000000000001"); };
    h.CloseImtbCounter = [](AppContext &) {};
    h.ClosePalletCounter = [](AppContext &) {};
    // jobwindow: UpdateMcont_label in one-tag mode goes here.
    h.OneTag = nullptr;
    // storage: OpenLastJob goes here.
    h.OpenLastJob = nullptr;
    return h;
}
