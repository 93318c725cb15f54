#include "app/Commands.h"

#include "app/Main.h"
#include "core/AppContext.h"
#include "core/dictionary/GlobalFiles.h"
#include "core/jobs/JobCommands.h"
#include "core/jobs/OpenLastJob.h"
#include "core/maintenance/Conversions.h"
#include "core/support/OutputDevices.h"
#include "gui/jobs/JobList.h"
#include "gui/jobwindow/BrowseMcont_label.h"
#include "gui/labeling/ActCodeWindows.h"
#include "gui/maintenance/SelectWorkList.h"
#include "gui/settings/TagmediaWindows.h"
#include "gui/settings/crlnSetup.h"
#include "gui/tagform/OneTag.h"
#include "printing/reports/PrintJobReport.h"
#include "printing/reports/TagsReport.h"

void OpenLastJobWindow(Main &main, AppContext &ctx)
{
    OpenLastJob(ctx, [&main, &ctx](const taglog &tlg) { RunBrowseMcont_label(ctx, &main, &tlg); });
}

void installCommands(Main &main, AppContext &ctx)
{
    // One line per command, e.g.
    //   main.setCommandHandler(Main::FILECOPYJOB, [&] { CopyPrintJob(ctx); });
    main.setCommandHandler(Main::FILEJOBLISTING, [&] { BrowseTaglogImported(ctx, &main); });
    main.setCommandHandler(Main::FILEMEDIASETUP,
                           [&] { RunBrowseTagmedia(ctx, ctx.files->TME(), 0, 0, nullptr, &main); });
    main.setCommandHandler(Main::FILECOPYJOB, [&] { CopyPrintJob(ctx); });
    main.setCommandHandler(Main::FILEDELETEJOB, [&] { DeletePrintJob(ctx); });
    main.setCommandHandler(Main::FILEPROGRAMSETUP, [&] { RunCrlnSetup(ctx, &main); });
    main.setCommandHandler(Main::FILEACTCODESLISTING, [&] { SelectACT(ctx, &main); });
    main.setCommandHandler(Main::FILEPRINTERSETUP, [&] {
        if (ctx.devices)
            ctx.devices->choosePrinter();
    });
    main.setCommandHandler(Main::FILEPRINTJOB, [&] { PrintJobReport(ctx); });
    main.setCommandHandler(Main::REPORTSPRINTEDTAGSREPORT, [&] { TagsReport(ctx, 1); });
    main.setCommandHandler(Main::REPORTSMARKEDTAGSREPORT, [&] { TagsReport(ctx, 2); });
    main.setCommandHandler(Main::REPORTSALLTAGSREPORT, [&] { TagsReport(ctx, 3); });

    main.setCommandHandler(Main::MAINTENANCEREINDEXFILES, [&] { SelectReindex(ctx, &main); });
    main.setCommandHandler(Main::MAINTENANCEPURGEPRINTJOBS, [&] { SelectPurge(ctx, &main); });
    main.setCommandHandler(Main::MAINTENANCECONVERTCLASSCODESTO001, [&] { ConvertTo001Class(ctx); });
    main.setCommandHandler(Main::MAINTENANCEPOPULATEJOBNUMBERS, [&] { PopulateTagLogJobNumbers(ctx); });
    main.setCommandHandler(Main::MAINTENANCERENUMBERCONTAINERIDS, [&] { RenumberCIDs(ctx); });
    // "&OneTag", its toolbar button and "/Q"
    main.setCommandHandler(Main::UTILITIESQUICKTAG, [&] { RunOneTag(ctx, &main); });

    // The print job window, launched by glo.JOBMODE (Main sets it).
    auto jobWindow = [&main, &ctx] { RunBrowseMcont_label(ctx, &main); };
    main.setCommandHandler(Main::FILENEWJOB, jobWindow);
    main.setCommandHandler(Main::FILEOPENJOB, jobWindow);
    main.setCommandHandler(Main::FILEIMPORTMAILDATFILE, jobWindow);
}
