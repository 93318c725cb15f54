// Tag printing, headless, on the path "NewTagPrint" names (the batch path
// unless it is "0"; --new-tag-print V writes V first).
//   bench_print --data-folder DIR --job N --out FILE.pdf [--all] [--new-tag-print 0|1]
//   bench_print --data-folder DIR --make-job COUNT [--trays]
//                 (writes a job of COUNT marked tags, with --trays all trays; prints job=N)
//   bench_print --data-folder DIR --direct-printer PREFIX PORT
//                 (adds a direct printer and names it as tray and sack printer; prints printer=N)
// Prints the marked tags (with --all every tag) of job N, trays, then sacks,
// then pallets, exactly as the program does: trays and sacks go to the
// direct printer that "Tray Printer Type" and "Sack Printer Type" name
// (its command files in DIR, its port through the "Ports" section of the
// maker's install file), else to FILE.pdf and FILE-sacks.pdf; pallets go
// to FILE-pallets.pdf. Ends with "tags=N seconds=S tags_per_second=R".
#include "core/AppContext.h"
#include "core/dictionary/GlobalFiles.h"
#include "core/jobs/Counters.h"
#include "core/jobs/JobFile.h"
#include "core/settings/Settings.h"
#include "core/settings/TagmediaSeed.h"
#include "core/support/Messages.h"
#include "platform/BarcodeService.h"
#include "platform/ProfileFile.h"
#include "core/support/Dialogs.h"
#include "core/support/OutputDevices.h"
#include "printing/PrintDispatch.h"
#include "printing/PrintTagLabels.h"
#include "printing/batch/BatchLabels.h"
#include "printing/direct/DirectTagPrint.h"
#include "printing/direct/PortNames.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>

#include <cstdio>
#include <cstring>

namespace {

// Returns 1 so that a caller can report and leave in one statement. makeJob and addDirectPrinter
// hand that value up to main, where it becomes the exit code.
int fail(const QString &text)
{
    std::fprintf(stderr, "bench_print: %s\n", qPrintable(text));
    return 1;
}

// Gives a blank string both when the option is absent and when it is the last word, so callers
// need one test for the two cases. The first occurrence counts, and the word after it is taken as
// it stands.
QString optionValue(const QStringList &args, const QString &name)
{
    const int i = args.indexOf(name);
    return i >= 0 && i + 1 < args.size() ? args.at(i + 1) : QString();
}

// A job of `count` marked tags: 70 in 100 trays, 20 sacks, 10 pallets, in
// segments of 100, with the settings that print them with barcodes.
int makeJob(AppContext &ctx, ScriptedMessages &messages, int count, bool traysOnly)
{
    const QString section = QStringLiteral("Crateline Setup");
    const QString ini = ctx.glo.SETTINGSFILE;
    // Writes a setting only where the file has none or a blank one, so values already chosen in
    // this data folder survive a new benchmark job.
    auto setDefault = [&](const char *key, const QString &value) {
        if (ProfileFile::read(ini, section, QString::fromLatin1(key)).isEmpty())
            ProfileFile::write(ini, section, QString::fromLatin1(key), value);
    };
    setDefault("Tray Name", QStringLiteral("TRAY"));
    setDefault("Sack Name", QStringLiteral("SACK"));
    setDefault("Pallet Name", QStringLiteral("PALLET"));
    setDefault("MailerID", QStringLiteral("123456"));
    setDefault("ParticipateIMB", QStringLiteral("1"));
    setDefault("PrintIMTB", QStringLiteral("1"));
    setDefault("Mailer", QStringLiteral("BENCH MAILING CO"));
    // the service's request files are a debugging aid, not printing
    setDefault("WriteOutKRDXMLFiles", QStringLiteral("0"));

    GlobalFiles files(ctx.glo.DATAPATH);
    SeedTagmediaIfNew(files.TME());
    taglog tlg;
    if (!files.TLG().prime(tlg))
        return fail(QStringLiteral("no job number"));
    tlg.JOB_ID = QStringLiteral("BENCH001");
    tlg.JOBNUMBER = QStringLiteral("BENCH");
    tlg.DESCRIPTION = QStringLiteral("Printing benchmark");
    // The name depends on the SYSID that prime filled in, so the order is prime, then name, then
    // insertPrimed.
    tlg.FILENAME = JobFile::fileNameFor(tlg.SYSID);
    tlg.IMPORTED = 1;
    if (!files.TLG().insertPrimed(tlg))
        return fail(QStringLiteral("job record not written"));
    if (!JobFile::CreateQueueFolder(ctx.glo.DATAPATH, messages))
        return fail(QStringLiteral("no queue folder"));
    JobFile job(ctx.glo.DATAPATH, messages);
    // made as an import makes its file
    if (!job.SetJobTableNames(tlg) || !job.CreateJobQueueFile() || !job.OpenJobTables())
        return fail(QStringLiteral("job tables not opened"));
    // Header, segments, tags and summaries all go in under this one transaction, which spares a
    // commit for each row.
    storage::Transaction tx(*job.dataFile());
    mheader mdh;
    mdh.JOB_ID = tlg.JOB_ID;
    mdh.ORIG_JOB_NO = QStringLiteral("BENCH-1");
    job.MDH().insert(mdh);
    // Rounds up, so 250 tags give (250 + 99) / 100 = 3 segments and the last one gets min(100, 250
    // - 200) = 50 pieces. A count of 0 gives no segments.
    const int segments = (count + 99) / 100;
    for (int s = 0; s < segments; ++s) {
        msegment mds;
        mds.JOB_ID = tlg.JOB_ID;
        mds.SEGMENT_ID = QStringLiteral("%1").arg(s + 1, 4, 10, QLatin1Char('0'));
        mds.TOTAL_PCS = std::min(100, count - s * 100);
        mds.PCS_TAGGED = mds.TOTAL_PCS;
        mds.VERIFICATIONFACILITY = QStringLiteral("ATLANTA GA P&DC");
        mds.VERIFICATIONFACILITYZIP = QStringLiteral("30304");
        job.MDS().insert(mds);
    }
    for (int i = 0; i < count; ++i) {
        const int r = i % 10;
        mcont_label mcl;
        mcl.JOBID = tlg.JOB_ID;
        // Must agree with the segment loop above: tags 0 to 99 fall in segment 0001 and tag 100 is
        // the first in 0002.
        mcl.SEGMENTID = QStringLiteral("%1").arg(i / 100 + 1, 4, 10, QLatin1Char('0'));
        // The || binds tighter than the ?:, so traysOnly turns every tag into a tray. Otherwise
        // remainders 0 to 6 are trays, 7 and 8 sacks, and 9 a pallet.
        mcl.CONTAINERTYPE = r < 7 || traysOnly ? QStringLiteral("T") : r < 9 ? QStringLiteral("S") : QStringLiteral("P");
        mcl.CONTAINERID = QStringLiteral("%1").arg(i + 1, 6, 10, QLatin1Char('0'));
        mcl.DISPLAYCONTAINERID = mcl.CONTAINERID;
        // Stays between 30000 and 39998. As 7 and 9999 share no factor, 9999 tags pass before a
        // ZIP comes round again. Tag 2 gets 30014.
        const QString zip = QStringLiteral("%1").arg(30000 + (i * 7) % 9999, 5, 10, QLatin1Char('0'));
        mcl.DESTZIP = zip;
        mcl.ZIPCODE = zip;
        mcl.DESTINATIONPRINT = QStringLiteral("SCF ATLANTA GA %1").arg(zip);
        mcl.CONTENTPRINT = QStringLiteral("STD FLTS 3D BC");
        mcl.ORIGINPRINT = QStringLiteral("NORCROSS GA 30071");
        mcl.EXTRANEOUSPRINT = QStringLiteral("JOB BENCH-1 PCS %1").arg(100 + i % 300);
        mcl.CLS = QStringLiteral("Standard");
        mcl.TYPE = QStringLiteral("Flats");
        mcl.SORTATION = QStringLiteral("Automation");
        // Five digits of ZIP, three of the tag index and 01 make the ten characters. Tag 2 gives
        // 3001400201.
        mcl.LABELBARCODECHAR10 = zip + QStringLiteral("%1").arg(i % 1000, 3, 10, QLatin1Char('0')) + QStringLiteral("01");
        mcl.TAG = 1;
        mcl.COPIES = 1;
        job.MCL().insert(mcl);
        // Each tag gets a summary row with the same job, segment, type and container ID, so the
        // two can be matched. Its piece count uses the same formula as the count in the tag's
        // printed text.
        mcont_summary mdc;
        mdc.JOB_ID = mcl.JOBID;
        mdc.SEGMENT_ID = mcl.SEGMENTID;
        mdc.CONTAINER_TYPE = mcl.CONTAINERTYPE;
        mdc.CONTAINER_ID = mcl.CONTAINERID;
        mdc.DISPLAYCONTAINERID = mcl.CONTAINERID;
        mdc.PIECES = 100 + i % 300;
        mdc.CONTAINERGROSSWGT = 250.5;
        job.MDC().insert(mdc);
    }
    // The job number is printed only once the commit has succeeded, so a script reading job=N does
    // not pick up a job whose rows were not stored.
    if (!tx.commit())
        return fail(QStringLiteral("job not written"));
    std::printf("job=%d\n", tlg.SYSID);
    return 0;
}

// A printer record on PORT with the command-file prefix PREFIX, named in
// the settings as the tray and sack printer. Command files missing in the
// data folder are written as a plain probe of the elements.
int addDirectPrinter(AppContext &ctx, const QString &prefix, const QString &port)
{
    // Port and prefix are both checked before the printer table is opened, so a refused call
    // leaves no record, command file or setting behind.
    if (CanonicalPortName(port).isEmpty())
        return fail(QStringLiteral("%1 is not one of %2").arg(port, DirectPortNames().join(QStringLiteral(", "))));
    // The prefix is joined directly to the data folder's path to form file names, hence the limits
    // on what it may contain.
    if (prefix.isEmpty() || !CommandFilePrefixAllowed(prefix))
        return fail(QStringLiteral("the prefix names a file in the data folder: no \"/\", \"\\\" or \"..\""));
    GlobalFiles files(ctx.glo.DATAPATH);
    tagprinters tpr;
    tpr.PRINTERNAME = QStringLiteral("Bench direct printer");
    tpr.FILEPREFIX = prefix;
    tpr.PORT = CanonicalPortName(port);
    tpr.BAUD = 9600;
    tpr.DATABITS = 8;
    tpr.HANDSHAKE = 1;
    tpr.DARKNESS = 10;
    if (!files.TPR().insert(tpr) || tpr.PRINTERNUMBER > 255)
        return fail(QStringLiteral("printer record not written"));
    // The prefix comes straight before these names, so a prefix of "zb" gives zbtray.txt and
    // zbsack.txt. A file that is already there keeps its content.
    for (const char *kind : {"tray.txt", "sack.txt"}) {
        QFile f(ctx.glo.DATAPATH + prefix + QString::fromLatin1(kind));
        if (f.exists())
            continue;
        // Opened without the Text flag, so the \r\n pairs below reach the file unchanged on every
        // platform.
        if (!f.open(QIODevice::WriteOnly))
            return fail(QStringLiteral("%1 not written").arg(f.fileName()));
        f.write("; bench probe: every element on a line of its own\r\nCSTART\r\n");
        // Writes the lines D1= to D11=, one for each element number.
        for (int i = 1; i <= 11; ++i)
            f.write(QByteArray("D") + QByteArray::number(i) + "=\r\n");
        f.write("ZZEBRA\r\nCEND\r\n");
    }
    const QString section = QStringLiteral("Crateline Setup");
    // Both settings get the number of the one new record, so trays and sacks share this printer.
    // The earlier choice is overwritten.
    ProfileFile::write(ctx.glo.SETTINGSFILE, section, QStringLiteral("Tray Printer Type"),
                       QString::number(tpr.PRINTERNUMBER));
    ProfileFile::write(ctx.glo.SETTINGSFILE, section, QStringLiteral("Sack Printer Type"),
                       QString::number(tpr.PRINTERNUMBER));
    std::printf("printer=%u device=%s\n", tpr.PRINTERNUMBER, qPrintable(PortDevice(ctx.folders, port)));
    return 0;
}

} // namespace

// Three modes share the context set up here. Adding a printer and making a job return early,
// before the settings are loaded. Printing goes on to load them, open the job, connect the
// services and then run trays, sacks and pallets one after the other under a single timer.
int main(int argc, char **argv)
{
    for (int i = 1; i < argc; ++i) {
        if (!std::strcmp(argv[i], "--help") || !std::strcmp(argv[i], "-h")) {
            std::printf(
        "usage: bench_print --data-folder DIR --job N --out FILE.pdf [--all] [--new-tag-print 0|1]\n"
        "       bench_print --data-folder DIR --make-job COUNT [--trays]\n"
        "       bench_print --data-folder DIR --direct-printer PREFIX PORT\n"
        "The first prints the marked tags (--all: every tag) of job N and prints\n"
        "tags=N seconds=S tags_per_second=R: trays and sacks on the direct printer\n"
        "the settings name, else to FILE.pdf and FILE-sacks.pdf; pallets to\n"
        "FILE-pallets.pdf, on the path \"NewTagPrint\" names (--new-tag-print\n"
        "writes it first). The second writes a job of COUNT marked tags (--trays:\n"
        "all trays) and prints job=N. The third adds a direct printer on PORT (COM1..COM4, LPT1..LPT3,\n"
        "mapped to devices in the \"Ports\" section of QNIInstall.ini in the maker's\n"
        "folder) with the command-file prefix PREFIX, and names it as tray and sack\n"
        "printer.\n");
            return 0;
        }
    }
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    QString folder = optionValue(args, QStringLiteral("--data-folder"));
    // Tested before the path is made absolute, since QDir turns a blank path into the current
    // directory and the missing option would go unnoticed.
    if (folder.isEmpty())
        return fail(QStringLiteral("usage: bench_print --data-folder DIR --job N --out FILE.pdf [--all]"));
    folder = QDir(folder).absolutePath() + QLatin1Char('/');
    QDir().mkpath(folder);

    ScriptedMessages messages;
    AppContext ctx;
    ctx.messages = &messages;
    ctx.glo.PROGRAM = QStringLiteral("Crateline");
    ctx.glo.DATAPATH = folder;
    ctx.glo.SETTINGSFILE = folder + QStringLiteral("tagtco.ini");
    ctx.glo.WINDOWSETTINGSFILE = folder + QStringLiteral("crln.ini");

    if (const int at = args.indexOf(QStringLiteral("--direct-printer")); at >= 0) {
        // Two words must follow the option, so its index plus 2 has to lie inside the list before
        // either is read.
        if (at + 2 >= args.size())
            return fail(QStringLiteral("usage: bench_print --data-folder DIR --direct-printer PREFIX PORT"));
        return addDirectPrinter(ctx, args.at(at + 1), args.at(at + 2));
    }
    if (args.contains(QStringLiteral("--make-job")))
        return makeJob(ctx, messages, optionValue(args, QStringLiteral("--make-job")).toInt(),
                       args.contains(QStringLiteral("--trays")));

    const int jobNumber = optionValue(args, QStringLiteral("--job")).toInt();
    const QString out = optionValue(args, QStringLiteral("--out"));
    if (jobNumber <= 0 || out.isEmpty())
        return fail(QStringLiteral("usage: bench_print --data-folder DIR --job N --out FILE.pdf [--all]"));
    LoadSettings(ctx);
    // The write has to come before NewTagPrintSetting reads the file, or the choice would not
    // apply to this run. It stays in the settings file for later runs as well.
    if (const QString v = optionValue(args, QStringLiteral("--new-tag-print")); !v.isEmpty())
        ProfileFile::write(ctx.glo.SETTINGSFILE, QStringLiteral("Crateline Setup"), QStringLiteral("NewTagPrint"), v);
    // Any value other than "0", a blank one included, selects the batch path.
    const bool batchPath = NewTagPrintSetting(ctx.glo.SETTINGSFILE) != QLatin1String("0");

    GlobalFiles files(folder);
    taglog tlg;
    // The key field is filled first, and fetch then looks the record up by it.
    tlg.SYSID = jobNumber;
    if (!files.TLG().fetch(taglog::SYSID_KEY, tlg))
        return fail(QStringLiteral("no job %1 in %2").arg(jobNumber).arg(folder));
    JobFile job(folder, messages);
    if (!job.SetJobTableNames(tlg) || !job.OpenJobTables())
        return fail(QStringLiteral("the tables of job %1 could not be opened").arg(jobNumber));

    BarcodeService::Options o;
    o.dataFolder = folder;
    BarcodeService barcodes(o);
    // The context keeps plain pointers to objects that live in main, here and in the lines below,
    // so those objects must stay in scope until printing is over.
    ctx.barcodes = &barcodes;
    ctx.files = &files;
    Counters counters(ctx);
    ctx.counters = &counters;
    // Paired with ClosePalletCounter after the loop. The number has to be in the context before
    // any pallet is prepared.
    ctx.glo.PALLETNUMBER = counters.OpenPalletCounter();

    if (args.contains(QStringLiteral("--all"))) {
        storage::Transaction tx(*job.dataFile());
        // Row numbers and records are collected first and updated afterwards, so the cursor is not
        // walking the table while its rows change.
        std::vector<std::pair<int64_t, mcont_label>> rows;
        auto c = job.MCL().inFileOrder();
        mcont_label mcl;
        while (c.next(mcl))
            rows.emplace_back(c.rowId(), mcl);
        // The marks are stored in the job file itself, not just held for this run.
        for (auto &[row, m] : rows) {
            m.TAG = 1;
            job.MCL().updateRow(row, m);
        }
        tx.commit();
    }

    ScriptedDialogs menus;
    ctx.dialogs = &menus;
    PrintEnv env;
    env.ctx = &ctx;
    env.files = &files;
    env.job = &job;
    env.tlg = tlg;
    const QFileInfo outInfo(out);
    // completeBaseName drops only the last extension, so tags.v2.pdf leads to tags.v2-sacks.pdf
    // and tags.v2-pallets.pdf.
    const QString base = outInfo.absolutePath() + QLatin1Char('/') + outInfo.completeBaseName();
    PdfOutputDevices pdfs(out);
    ctx.devices = &pdfs;
    // Called once the environment and the context's devices and dialogs are in place, and before
    // the clock starts, so this setup is not timed.
    UseProgramServices(env);

    QElapsedTimer timer;
    timer.start();
    int printed = 0;
    int withoutBarcode = 0;
    // Indexed by the tag kind, so the entries must keep the order of the TagKind values and cover
    // the highest one. Trays use the path given with --out instead.
    const QString suffix[] = {QString(), QStringLiteral(".pdf"), QStringLiteral("-sacks.pdf"),
                              QStringLiteral("-pallets.pdf")};
    for (int kind = TagKindTray; kind <= TagKindPallet; ++kind) {
        // Set before each kind starts, otherwise its pages would go to the file of the kind
        // before.
        pdfs.setPath(kind == TagKindTray ? out : base + suffix[kind]);
        // Nobody is there to choose from the menu, so the answer has to be waiting before the run
        // begins.
        menus.answerPopup(kind);
        if (batchPath) {
            LabelBatch labels;
            QElapsedTimer phase;
            phase.start();
            {
                // The inner block ends the run object's life before output begins. step does its
                // work in the loop condition and the loop stops when it returns false; finish is
                // called even if start refused.
                PrepareRun run(env, 1, labels);
                if (run.start())
                    while (run.step(250)) {
                    }
                run.finish();
            }
            const double prepared = phase.nsecsElapsed() / 1e9;
            // Read only after preparation, because the run above is what receives the batch to
            // fill. One of the two calls then does the output for this kind.
            if (labels.options.DIRECTPRINTERINUSE)
                DirectTagPrint(env, labels);
            else
                PrintLabelBarcodes(env, labels);
            // The phase timer is not restarted, so the preparation time is taken off: 3.0 s in all
            // with 1.2 s prepared leaves 1.8 s.
            const double output = phase.nsecsElapsed() / 1e9 - prepared;
            // Comes after the output, which may still need the images, and after the output
            // reading, so the clean-up counts in the overall time but not in the printed figure.
            RemoveLabelImages(labels);
            // A kind without labels gets no line, so a job of trays alone reports one kind.
            if (!labels.queue.empty())
                std::fprintf(stderr, "kind %d: %zu labels, prepared in %.3f s, printed in %.3f s\n", kind,
                             labels.queue.size(), prepared, output);
            printed += labels.marked;
            withoutBarcode += env.withoutBarcode.size();
            continue;
        }
        // The one-pass path prepares and prints in the same run, so it has no separate phase
        // times. The loop goes on only while a slice reports Running, and any other state leads to
        // finish.
        OnePassRun run(env, 1);
        // in slices of 50 ms, as the progress window runs it
        if (run.start())
            while (run.runSlice(std::chrono::milliseconds(50)) == SlicedRun::Running) {
            }
        run.finish();
        printed += run.tagsPrinted();
        withoutBarcode += env.withoutBarcode.size();
    }
    // Taken before the counter is closed and the messages are listed, so neither is part of the
    // rate.
    const double seconds = timer.nsecsElapsed() / 1e9;
    counters.ClosePalletCounter();
    // Messages raised during the run are listed here, each cut to 300 characters, on stderr so
    // that stdout holds just the result line.
    for (const ScriptedMessages::Shown &m : messages.shown())
        std::fprintf(stderr, "message: %s\n", qPrintable(m.text.left(300)));
    if (withoutBarcode > 0)
        std::fprintf(stderr, "tags without barcode: %d\n", withoutBarcode);
    // Names the path that was really used, so results of the two can be told apart. A time of zero
    // gives a rate of 0 and avoids the division.
    std::printf("path=%s tags=%d seconds=%.3f tags_per_second=%.1f\n", batchPath ? "batch" : "one-pass", printed, seconds,
                seconds > 0 ? printed / seconds : 0.0);
    return 0;
}
