#pragma once
#include <QString>
#include <cstdint>
#include <functional>

struct AppContext;

// The calls Main makes while it starts and ends, so that tests can put
// doubles in their place. defaultStartupHooks() gives the program's own.
struct StartupHooks {
    // Init: the queue folder of the data folder; false ends start-up (the
    // hook shows its own message).
    std::function<bool(AppContext &)> CreateQueueFolder;
    // Init: whether the postal reference product is installed.
    std::function<void(AppContext &)> InitVandrel;
    // First open: builds the Help menu into the window (and aliases F1).
    std::function<void(AppContext &, class Main &)> BuildHelpMenu;
    // First open: the barcode service check (its result never stops start-up).
    std::function<void(AppContext &)> StartBarcodeService;
    // First open: the labeling lists (a failure never stops start-up).
    std::function<void(AppContext &)> StartLabelingList;
    // First open: true when the program must stop for out-of-date
    // destination files.
    std::function<bool(AppContext &)> CheckDestinationFileExpiry;
    // First open: the tray serial now available, 0 on failure.
    std::function<int32_t(AppContext &)> OpenImtbCounter;
    // First open: the pallet number now available, blank on failure.
    std::function<QString(AppContext &)> OpenPalletCounter;
    // Kill.
    std::function<void(AppContext &)> CloseImtbCounter;
    std::function<void(AppContext &)> ClosePalletCounter;
    // First open, "/Q": the tag form in one-tag mode.
    std::function<void(AppContext &)> OneTag;
    // First open, "Startup" 1: reopens the job saved under "Last File".
    std::function<void(AppContext &)> OpenLastJob;
};

StartupHooks defaultStartupHooks();
