#include "app/Commands.h"

#include "app/Main.h"
#include "core/AppContext.h"
#include "core/dictionary/GlobalFiles.h"
#include "core/jobs/JobList.h"
#include "core/jobs/OpenLastJob.h"
#include "core/settings/TagmediaWindows.h"
#include "jobwindow/BrowseMcont_label.h"
#include "printing/PrintCommands.h"

namespace {
void mediaSetup(Main &main, AppContext &ctx)
{
    if (ctx.files)
        RunBrowseTagmedia(ctx, ctx.files->TME(), 0, 0, nullptr, &main);
}
} // namespace

JobWindowHooks programJobWindowHooks(Main &main)
{
    // What the job window starts in other layers; an empty hook leaves its
    // command disabled there.
    JobWindowHooks hooks;
    hooks.mediaSetup = [&main](AppContext &c) { mediaSetup(main, c); };
    hooks.printCurrentTag = [](AppContext &c, JobFile &jf, mcont_label &mcl) { PrintCurrentTagOfJob(c, jf, mcl); };
    hooks.printContainerTags = PrintMarkedTagsOfJob;
    return hooks;
}

void OpenLastJobWindow(Main &main, AppContext &ctx)
{
    OpenLastJob(ctx, [&main, &ctx](const taglog &tlg) {
        RunBrowseMcont_label(ctx, &main, programJobWindowHooks(main), &tlg);
    });
}

void installCommands(Main &main, AppContext &ctx)
{
    // One line per command, e.g.
    //   main.setCommandHandler(Main::FILECOPYJOB, [&] { CopyPrintJob(ctx); });
    main.setCommandHandler(Main::FILEJOBLISTING, [&] { BrowseTaglogImported(ctx, &main); });
    main.setCommandHandler(Main::FILEMEDIASETUP, [&] { mediaSetup(main, ctx); });

    // The print job window, launched by glo.JOBMODE (Main sets it).
    auto jobWindow = [&main, &ctx] { RunBrowseMcont_label(ctx, &main, programJobWindowHooks(main)); };
    main.setCommandHandler(Main::FILENEWJOB, jobWindow);
    main.setCommandHandler(Main::FILEOPENJOB, jobWindow);
    main.setCommandHandler(Main::FILEIMPORTMAILDATFILE, jobWindow);
}
