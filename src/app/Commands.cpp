#include "app/Commands.h"

#include "app/Main.h"
#include "core/AppContext.h"

void installCommands(Main &main, AppContext &ctx)
{
    // One line per command, e.g.
    //   main.setCommandHandler(Main::FILECOPYJOB, [&] { CopyPrintJob(ctx); });
    (void)main;
    (void)ctx;
}
