// bench_jobwindow --data-folder DIR --job N
//   opens job N in the print job window offscreen, marks all its tags and
//   prints: first_rows_seconds=A mark_all_seconds=B
// bench_jobwindow --data-folder DIR --make-tags COUNT [--plain]
//   writes a new job of COUNT tags (100 per segment) straight into the data
//   folder and prints its number: job=N
#include "core/AppContext.h"
#include "core/dictionary/GlobalFiles.h"
#include "core/jobs/JobFile.h"
#include "core/support/Messages.h"
#include "gui/jobwindow/BrowseMcont_label.h"
#include "jobwindow/ContainerListModel.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QTableView>
#include <cstdio>
#include <cstring>

namespace {

// Returns 2, which main passes on as the exit code for a bad command line. Failures in the work
// itself exit with 1.
int usage()
{
    std::fprintf(stderr, "usage: bench_jobwindow --data-folder DIR (--job N | --make-tags COUNT [--plain])\n");
    return 2;
}

// Writes the job's log record first, then its own file with the tags. The result is the new job
// number, or 0 when a checked step fails, which main reports as an error. With imported false, the
// header and segment rows are left out and the tags carry a blank job ID.
int makeJob(AppContext &ctx, int count, bool imported)
{
    JobFile::CreateQueueFolder(ctx.glo.DATAPATH, *ctx.messages);
    GlobalFiles globals(ctx.glo.DATAPATH);
    taglog tlg;
    if (!globals.TLG().prime(tlg))
        return 0;
    tlg.JOB_ID = QStringLiteral("BENCH001");
    tlg.DESCRIPTION = QStringLiteral("Benchmark job of %1 tags").arg(count);
    // The file name is built from SYSID, so the record has to be primed before this point and
    // inserted after it.
    tlg.FILENAME = JobFile::fileNameFor(tlg.SYSID);
    tlg.IMPORTED = imported ? 1 : 0;
    tlg.SAVED = 1;
    if (!globals.TLG().insertPrimed(tlg))
        return 0;
    globals.close();

    JobFile jf(ctx.glo.DATAPATH, *ctx.messages);
    // made as an import makes its file
    if (!jf.SetJobTableNames(tlg) || !jf.CreateJobQueueFile() || !jf.OpenJobTables())
        return 0;
    // One transaction spans all the rows, so a large job does not pay for a commit on each insert.
    storage::Transaction tx(*jf.dataFile());
    // Tag k takes letter k % 10, so each ten tags hold four T, three S and one each of O, P and M.
    const char types[] = {'T', 'S', 'O', 'S', 'T', 'P', 'T', 'S', 'M', 'T'};
    const int perSegment = 100;
    if (imported) {
        mheader mdh;
        mdh.JOB_ID = tlg.JOB_ID;
        mdh.ORIG_JOB_NO = QStringLiteral("BENCH");
        mdh.JOB_NAME = QStringLiteral("Benchmark");
        jf.MDH().insert(mdh);
    }
    // Runs while a segment still has a first tag to hold. A count of 250 gives three segments,
    // with n at 100, 100 and 50.
    for (int seg = 0; seg * perSegment < count; ++seg) {
        const QString segId = QStringLiteral("%1").arg(seg + 1, 4, 10, QLatin1Char('0'));
        const int n = std::min(perSegment, count - seg * perSegment);
        for (int i = 0; i < n; ++i) {
            // k counts through the whole job, not the segment, which keeps container IDs unique:
            // seg 2 with i 5 gives k 205 and the ID 000206.
            const int k = seg * perSegment + i;
            mcont_label mcl;
            mcl.JOBID = imported ? tlg.JOB_ID : QString();
            mcl.SEGMENTID = segId;
            mcl.CONTAINERTYPE = QString(QChar::fromLatin1(types[k % 10]));
            mcl.CONTAINERID = QStringLiteral("%1").arg(k + 1, 6, 10, QLatin1Char('0'));
            mcl.DISPLAYCONTAINERID = mcl.CONTAINERID;
            // The remainder stays below 89999, so the value runs from 10000 to 99998 and always
            // has five digits.
            mcl.DESTZIP = QStringLiteral("%1").arg(10000 + k % 89999, 5, 10, QLatin1Char('0'));
            mcl.ZIPCODE = mcl.DESTZIP;
            mcl.DESTINATIONPRINT = QStringLiteral("DESTINATION %1").arg(k % 997);
            mcl.CONTENTPRINT = QStringLiteral("CONTENT LINE %1").arg(k % 31);
            mcl.SORTATION = QStringLiteral("BMC Machinable");
            mcl.SUBTYPE = QStringLiteral("Mixed BMC");
            mcl.COPIES = 1;
            if (!jf.MCL().insert(mcl))
                return 0;
        }
        if (imported) {
            msegment mds;
            mds.JOB_ID = tlg.JOB_ID;
            mds.SEGMENT_ID = segId;
            mds.SEGMENT_DESC = QStringLiteral("Segment %1").arg(seg + 1);
            // Each tag counts as one piece here, so the segment's total equals the number of tags
            // just written.
            mds.TOTAL_PCS = n;
            jf.MDS().insert(mds);
        }
    }
    if (!tx.commit())
        return 0;
    jf.CloseJobTables();
    return tlg.SYSID;
}

} // namespace

int main(int argc, char **argv)
{
    // Qt picks its platform plugin when QApplication is constructed, so this has to come first. It
    // replaces any value already in the environment.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    for (int i = 1; i < argc; ++i) {
        if (!std::strcmp(argv[i], "--help") || !std::strcmp(argv[i], "-h")) {
            std::printf(
        "usage: bench_jobwindow --data-folder DIR --job N\n"
        "       bench_jobwindow --data-folder DIR --make-tags COUNT [--plain]\n"
        "The first opens job N in the print job window offscreen, marks all its tags\n"
        "and prints first_rows_seconds=A mark_all_seconds=B. The second writes a job\n"
        "of COUNT tags (--plain: not as imported) and prints job=N.\n");
            return 0;
        }
    }
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    QString folder;
    int job = 0, make = 0;
    bool plain = false;
    // An option with a value takes the next word by advancing i. When it is the last word, its
    // test fails and the chain falls through to usage(), as it does for an unknown word.
    for (int i = 1; i < args.size(); ++i) {
        if (args[i] == QLatin1String("--data-folder") && i + 1 < args.size())
            folder = args[++i];
        else if (args[i] == QLatin1String("--job") && i + 1 < args.size())
            job = args[++i].toInt();
        else if (args[i] == QLatin1String("--make-tags") && i + 1 < args.size())
            make = args[++i].toInt();
        else if (args[i] == QLatin1String("--plain"))
            plain = true;
        else
            return usage();
    }
    // toInt gives 0 for text that is not a number, so such a job number or count ends here too.
    if (folder.isEmpty() || (job <= 0 && make <= 0))
        return usage();

    ScriptedMessages messages;
    AppContext ctx;
    ctx.messages = &messages;
    QDir().mkpath(folder);
    // The closing slash is needed because file names are appended straight to this path, as in the
    // next two lines.
    ctx.glo.DATAPATH = QDir(folder).absolutePath() + QLatin1Char('/');
    ctx.glo.SETTINGSFILE = ctx.glo.DATAPATH + QStringLiteral("tagtco.ini");
    ctx.glo.WINDOWSETTINGSFILE = ctx.glo.DATAPATH + QStringLiteral("crln.ini");

    // When both --make-tags and --job are given, making the job wins and no window is opened.
    if (make > 0) {
        const int n = makeJob(ctx, make, !plain);
        if (n == 0) {
            std::fprintf(stderr, "bench_jobwindow: the job could not be written\n");
            return 1;
        }
        std::printf("job=%d\n", n);
        return 0;
    }

    GlobalFiles globals(ctx.glo.DATAPATH);
    ctx.files = &globals;
    taglog tlg;
    tlg.SYSID = job;
    if (!globals.TLG().fetch(taglog::SYSID_KEY, tlg)) {
        std::fprintf(stderr, "bench_jobwindow: no job %d in %s\n", job, qPrintable(folder));
        return 1;
    }
    ctx.glo.JOBMODE = 69;
    // Started before the window is constructed, so the first figure covers building it, loading
    // the job, showing it and the first round of events.
    QElapsedTimer t;
    t.start();
    BrowseMcont_label w(ctx);
    if (!w.launch(&tlg)) {
        std::fprintf(stderr, "bench_jobwindow: the job window did not open\n");
        return 1;
    }
    w.show();
    // show() leaves painting to the event loop. Without this call the clock would stop before that
    // work is done.
    QApplication::processEvents();
    const int firstRows = w.model()->rowCount();
    const double first = double(t.nsecsElapsed()) / 1e9;

    t.restart();
    w.press(QStringLiteral("MARKMARKALL"));
    QApplication::processEvents();
    const double markAll = double(t.nsecsElapsed()) / 1e9;

    // The tags are left as they were found.
    w.press(QStringLiteral("MARKUNMARKALL"));
    w.close();
    // Goes to stderr, which leaves the line of timings alone on stdout.
    std::fprintf(stderr, "rows shown first: %d\n", firstRows);
    std::printf("first_rows_seconds=%.3f mark_all_seconds=%.3f\n", first, markAll);
    return 0;
}
