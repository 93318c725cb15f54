// The tags report "All" of a job to PDF, headless.
//   bench_reports --data-folder DIR --job N --out FILE.pdf [--job-report] [--preview]
// With --job-report it prints the job report instead; with --preview the
// pages go to the program's preview window (offscreen), which is closed once
// it has made every page. Ends with
// "rows=N pages=P seconds=S rows_per_second=R". A job to print comes from
// bench_print --data-folder DIR --make-job COUNT.
#include "core/AppContext.h"
#include "core/dictionary/GlobalFiles.h"
#include "core/jobs/JobFile.h"
#include "core/settings/Settings.h"
#include "core/support/Dialogs.h"
#include "core/support/Messages.h"
#include "core/support/OutputDevices.h"
#include "gui/support/PrinterDevices.h"
#include "printing/reports/PrintJobReport.h"
#include "printing/reports/TagsReport.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QTimer>

#include <cstdio>
#include <cstring>

namespace {

// Returns 1 so that main can report a failure and end with a failing exit status in a single
// return statement.
int fail(const QString &text)
{
    std::fprintf(stderr, "bench_reports: %s\n", qPrintable(text));
    return 1;
}

// Takes the argument that follows the first occurrence of name. The result is empty when the
// option is absent or is the last argument, and main treats both cases as a missing option.
QString optionValue(const QStringList &args, const QString &name)
{
    const int i = args.indexOf(name);
    return i >= 0 && i + 1 < args.size() ? args.at(i + 1) : QString();
}

} // namespace

int main(int argc, char **argv)
{
    const char *usage = "usage: bench_reports --data-folder DIR --job N --out FILE.pdf [--job-report] [--preview]\n";
    // Help is looked for before QApplication is constructed, so it prints even where no display is
    // available.
    for (int i = 1; i < argc; ++i) {
        if (!std::strcmp(argv[i], "--help") || !std::strcmp(argv[i], "-h")) {
            std::printf("%sPrints the All Tags Report (or the job report) of job N to FILE.pdf (or to\n"
                        "the preview window, closed when its pages are made) and ends with\n"
                        "rows=N pages=P seconds=S rows_per_second=R.\n",
                        usage);
            return 0;
        }
    }
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    QString folder = optionValue(args, QStringLiteral("--data-folder"));
    // toInt gives 0 for missing or non-numeric text, so the jobNumber <= 0 test below catches
    // those as well as zero and negative numbers.
    const int jobNumber = optionValue(args, QStringLiteral("--job")).toInt();
    const QString out = optionValue(args, QStringLiteral("--out"));
    if (folder.isEmpty() || jobNumber <= 0 || out.isEmpty())
        return fail(QString::fromLatin1(usage).trimmed());
    // The trailing slash is required because the settings file names below are appended to the
    // folder directly.
    folder = QDir(folder).absolutePath() + QLatin1Char('/');

    const bool preview = args.contains(QStringLiteral("--preview"));
    ScriptedMessages messages;
    messages.answer(preview ? 1 : 2);
    ScriptedDialogs dialogs;
    PdfOutputDevices pdf(QFileInfo(out).absoluteFilePath());
    PrinterDevices printers;
    // Stands in for the interactive printer dialog: it accepts at once and leaves the PrinterSetup
    // as it was handed in.
    printers.reportDialog = [](const QString &, PrinterSetup &) { return true; };
    AppContext ctx;
    ctx.messages = &messages;
    ctx.dialogs = &dialogs;
    // The cast gives both branches one pointer type; a conditional expression cannot pick between
    // two unrelated class pointers.
    ctx.devices = preview ? static_cast<OutputDevices *>(&printers) : &pdf;
    if (preview) {
        // close the preview once it has made its pages
        auto *poll = new QTimer(&app);
        // The modal preview runs its own event loop while main waits inside the report call, so
        // only something driven by events, such as this timer, can close it.
        poll->setInterval(50);
        QObject::connect(poll, &QTimer::timeout, [] {
            auto *d = qobject_cast<QPrintPreviewDialog *>(QApplication::activeModalWidget());
            auto *w = d ? d->findChild<QPrintPreviewWidget *>() : nullptr;
            // With no active preview, or with no pages yet, nothing happens and the next tick
            // looks again.
            if (w && w->pageCount() > 0) {
                std::fprintf(stderr, "preview_pages=%d\n", w->pageCount());
                // Ending the dialog lets the blocked report call go on. The wait for the tick, up
                // to about 50 ms, falls inside the measured time.
                d->reject();
            }
        });
        poll->start();
    }
    ctx.glo.PROGRAM = QStringLiteral("Crateline");
    // The paths must be in ctx before LoadSettings, which receives nothing else.
    ctx.glo.DATAPATH = folder;
    ctx.glo.SETTINGSFILE = folder + QStringLiteral("tagtco.ini");
    ctx.glo.WINDOWSETTINGSFILE = folder + QStringLiteral("crln.ini");
    LoadSettings(ctx);

    GlobalFiles files(folder);
    ctx.files = &files;
    taglog tlg;
    tlg.SYSID = jobNumber;
    if (!files.TLG().fetch(taglog::SYSID_KEY, tlg))
        return fail(QStringLiteral("no job %1 in %2").arg(jobNumber).arg(folder));
    JobFile job(folder, messages);
    if (!job.SetJobTableNames(tlg))
        return fail(QStringLiteral("job %1 has no job file").arg(jobNumber));

    QElapsedTimer timer;
    // Started after the settings and the job record are loaded, so the rate covers the report call
    // alone.
    timer.start();
    ReportFigures figures;
    const uint8_t response = args.contains(QStringLiteral("--job-report"))
                                 ? rptPrintJob(ctx, job, tlg, {}, &figures)
                                 : RunTagsReport(ctx, job, tlg, 3, {}, &figures);
    const double seconds = timer.nsecsElapsed() / 1e9;
    // Shown before the response is tested, so that a failed report still prints its messages. The
    // "Do you wish" question is expected and left out.
    for (const ScriptedMessages::Shown &m : messages.shown())
        if (!m.text.startsWith(QStringLiteral("Do you wish")))
            std::fprintf(stderr, "message: %s\n", qPrintable(m.text.left(300)));
    if (response != 1)
        return fail(QStringLiteral("the report was not produced"));
    // For example, 12000 rows in 4 seconds print as 3000.0 rows per second; a zero time prints 0.0
    // instead of dividing.
    std::printf("rows=%lld pages=%d seconds=%.3f rows_per_second=%.1f\n", static_cast<long long>(figures.rows),
                figures.pages, seconds, seconds > 0 ? figures.rows / seconds : 0.0);
    return 0;
}
