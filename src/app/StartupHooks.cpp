#include "app/StartupHooks.h"

#include "app/Main.h"

#include "core/AppContext.h"
#include "core/jobs/Counters.h"
#include "core/jobs/StorageSession.h"
#include "core/services/BarcodeServiceStart.h"
#include "core/services/LabelingListService.h"
#include "core/support/Messages.h"
#include "core/support/Vandrel.h"
#include "gui/help/HelpCommands.h"
#include "gui/help/HelpMenu.h"
#include "platform/BarcodeService.h"
#include "platform/LabelingLists.h"

#include <QDir>

StartupHooks defaultStartupHooks()
{
    StartupHooks h;
    // The queue folder, the global data files and the counters.
    h.CreateQueueFolder = [](AppContext &ctx) { return openStorage(ctx); };
    h.InitVandrel = [](AppContext &ctx) { InitVandrel(ctx); };
    h.BuildHelpMenu = [](AppContext &ctx, Main &main) { new HelpMenu(ctx, main.menuBar(), &main); };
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
    h.CheckDestinationFileExpiry = [](AppContext &ctx) {
        uint8_t restart = 0;
        DestinationExpiryOptions options;
        options.openUpdatePage = [&ctx] { OpenDestinationUpdatePage(ctx); };
        options.requestCd = [&ctx] { RequestDestinationCD(ctx); };
        CheckDestinationFileExpiry(ctx, restart, options);
        return restart != 0;
    };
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
    // Unset: "/Q" runs the "&OneTag" command (app/Commands.cpp).
    h.OneTag = nullptr;
    // Set by RunProgram, which knows the frame window.
    h.OpenLastJob = nullptr;
    return h;
}
