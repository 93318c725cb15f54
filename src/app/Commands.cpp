#include "app/Commands.h"

#include "app/Main.h"
#include "core/AppContext.h"
#include "core/jobs/JobList.h"

void installCommands(Main &main, AppContext &ctx)
{
    // One line per command, e.g.
    //   main.setCommandHandler(Main::FILECOPYJOB, [&] { CopyPrintJob(ctx); });
    main.setCommandHandler(Main::FILEJOBLISTING, [&] { BrowseTaglogImported(ctx, &main); });
}
