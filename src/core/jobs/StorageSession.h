#pragma once

struct AppContext;

// Start-up of the storage layer: creates the queue folder, opens (creating
// when missing) the global data files of ctx.glo.DATAPATH and makes the
// counters; sets ctx.files and ctx.counters, which ctx.storage keeps alive.
// False, with the failure shown, when the program cannot go on.
bool openStorage(AppContext &ctx);
// Closes the global files openStorage opened; ctx.files and ctx.counters
// are cleared where they still point at them.
void closeStorage(AppContext &ctx);
