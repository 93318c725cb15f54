#include "app/Commands.h"

#include "app/Main.h"
#include "core/AppContext.h"
#include "core/dictionary/GlobalFiles.h"
#include "core/jobs/JobList.h"
#include "core/settings/TagmediaWindows.h"

void installCommands(Main &main, AppContext &ctx)
{
    // One line per command, e.g.
    //   main.setCommandHandler(Main::FILECOPYJOB, [&] { CopyPrintJob(ctx); });
    main.setCommandHandler(Main::FILEJOBLISTING, [&] { BrowseTaglogImported(ctx, &main); });
    main.setCommandHandler(Main::FILEMEDIASETUP, [&] {
        if (ctx.files)
            RunBrowseTagmedia(ctx, ctx.files->TME(), 0, 0, nullptr, &main);
    });
}
