#include "app/StartupHooks.h"

#include "core/AppContext.h"
#include "core/jobs/Counters.h"
#include "core/jobs/StorageSession.h"
#include "core/services/BarcodeServiceStart.h"
#include "core/services/LabelingListService.h"
#include "core/support/Messages.h"
#include "platform/BarcodeService.h"
#include "platform/LabelingLists.h"

#include <QDir>

StartupHooks defaultStartupHooks()
{
    StartupHooks h;
    // The queue folder, the global data files and the counters.
    h.CreateQueueFolder = [](AppContext &ctx) { return openStorage(ctx); };
    // help: InitVandrel goes here.
    h.InitVandrel = [](AppContext &) {};
    // help: the run-time Help menu goes here.
    h.BuildHelpMenu = [](AppContext &, Main &) {};
    h.StartBarcodeService = [](AppContext &ctx) {
        if (!ctx.barcodes) {
            ctx.ownedBarcodes = CreateBarcodeService(ctx);
            ctx.barcodes = ctx.ownedBarcodes.get();
        }
        StartBarcodeService(ctx);
    };
    h.StartLabelingList = [](AppContext &ctx) {
        if (!ctx.lists) {
            ctx.ownedLists = MakeLabelingLists(ctx);
            ctx.lists = ctx.ownedLists.get();
        }
        StartLabelingList(ctx);
    };
    h.CheckDestinationFileExpiry = [](AppContext &ctx) { return DestinationFilesRequireRestart(ctx); };
    h.OpenImtbCounter = [](AppContext &ctx) { return ctx.counters ? ctx.counters->OpenImtbCounter() : int32_t(0); };
    h.OpenPalletCounter = [](AppContext &ctx) { return ctx.counters ? ctx.counters->OpenPalletCounter() : QString(); };
    h.CloseImtbCounter = [](AppContext &ctx) {
        if (ctx.counters)
            ctx.counters->CloseImtbCounter();
    };
    h.ClosePalletCounter = [](AppContext &ctx) {
        if (ctx.counters)
            ctx.counters->ClosePalletCounter();
    };
    // jobwindow: UpdateMcont_label in one-tag mode goes here.
    h.OneTag = nullptr;
    // Set by RunProgram, which knows the frame window.
    h.OpenLastJob = nullptr;
    return h;
}
