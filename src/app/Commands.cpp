#include "app/Commands.h"

#include "app/Main.h"
#include "core/AppContext.h"
#include "core/dictionary/GlobalFiles.h"
#include "core/jobs/JobList.h"
#include "core/settings/TagmediaWindows.h"
#include "jobwindow/BrowseMcont_label.h"
#include "printing/PrintCommands.h"

void installCommands(Main &main, AppContext &ctx)
{
    // One line per command, e.g.
    //   main.setCommandHandler(Main::FILECOPYJOB, [&] { CopyPrintJob(ctx); });
    main.setCommandHandler(Main::FILEJOBLISTING, [&] { BrowseTaglogImported(ctx, &main); });
    main.setCommandHandler(Main::FILEMEDIASETUP, [&] {
        if (ctx.files)
            RunBrowseTagmedia(ctx, ctx.files->TME(), 0, 0, nullptr, &main);
    });

    // The print job window, launched by glo.JOBMODE (Main sets it). Its hooks
    // name what it starts in other layers; an empty one leaves its command
    // disabled there.
    auto jobWindow = [&main, &ctx] {
        JobWindowHooks hooks;
        hooks.mediaSetup = [&main](AppContext &c) {
            if (c.files)
                RunBrowseTagmedia(c, c.files->TME(), 0, 0, nullptr, &main);
        };
        hooks.printCurrentTag = [](AppContext &c, JobFile &jf, mcont_label &mcl) { PrintCurrentTagOfJob(c, jf, mcl); };
        hooks.printContainerTags = PrintMarkedTagsOfJob;
        RunBrowseMcont_label(ctx, &main, hooks);
    };
    main.setCommandHandler(Main::FILENEWJOB, jobWindow);
    main.setCommandHandler(Main::FILEOPENJOB, jobWindow);
    main.setCommandHandler(Main::FILEIMPORTMAILDATFILE, jobWindow);
}
