// One-pass tag printing to PDF, headless.
//   bench_print --data-folder DIR --job N --out FILE.pdf [--all]
//   bench_print --data-folder DIR --make-job COUNT     (writes a job of COUNT marked tags; prints job=N)
// Prints the marked tags (with --all every tag) of job N, trays, then sacks,
// then pallets (sacks and pallets go to FILE-sacks.pdf and FILE-pallets.pdf),
// and ends with "tags=N seconds=S tags_per_second=R".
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
#include "printing/PrintTagLabels.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>

#include <cstdio>
#include <cstring>

namespace {

int fail(const QString &text)
{
    std::fprintf(stderr, "bench_print: %s\n", qPrintable(text));
    return 1;
}

QString optionValue(const QStringList &args, const QString &name)
{
    const int i = args.indexOf(name);
    return i >= 0 && i + 1 < args.size() ? args.at(i + 1) : QString();
}

// A job of `count` marked tags: 70 in 100 trays, 20 sacks, 10 pallets, in
// segments of 100, with the settings that print them with barcodes.
int makeJob(AppContext &ctx, ScriptedMessages &messages, int count)
{
    const QString section = QStringLiteral("Crateline Setup");
    const QString ini = ctx.glo.SETTINGSFILE;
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
    setDefault("NewTagPrint", QStringLiteral("0"));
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
    tlg.FILENAME = JobFile::fileNameFor(tlg.SYSID);
    tlg.IMPORTED = 1;
    if (!files.TLG().insertPrimed(tlg))
        return fail(QStringLiteral("job record not written"));
    if (!JobFile::CreateQueueFolder(ctx.glo.DATAPATH, messages))
        return fail(QStringLiteral("no queue folder"));
    JobFile job(ctx.glo.DATAPATH, messages);
    if (!job.SetJobTableNames(tlg) || !job.OpenJobTables())
        return fail(QStringLiteral("job tables not opened"));
    storage::Transaction tx(*job.dataFile());
    mheader mdh;
    mdh.JOB_ID = tlg.JOB_ID;
    mdh.ORIG_JOB_NO = QStringLiteral("BENCH-1");
    job.MDH().insert(mdh);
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
        mcl.SEGMENTID = QStringLiteral("%1").arg(i / 100 + 1, 4, 10, QLatin1Char('0'));
        mcl.CONTAINERTYPE = r < 7 ? QStringLiteral("T") : r < 9 ? QStringLiteral("S") : QStringLiteral("P");
        mcl.CONTAINERID = QStringLiteral("%1").arg(i + 1, 6, 10, QLatin1Char('0'));
        mcl.DISPLAYCONTAINERID = mcl.CONTAINERID;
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
        mcl.LABELBARCODECHAR10 = zip + QStringLiteral("%1").arg(i % 1000, 3, 10, QLatin1Char('0')) + QStringLiteral("01");
        mcl.TAG = 1;
        mcl.COPIES = 1;
        job.MCL().insert(mcl);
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
    if (!tx.commit())
        return fail(QStringLiteral("job not written"));
    std::printf("job=%d\n", tlg.SYSID);
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    for (int i = 1; i < argc; ++i) {
        if (!std::strcmp(argv[i], "--help") || !std::strcmp(argv[i], "-h")) {
            std::printf(
        "usage: bench_print --data-folder DIR --job N --out FILE.pdf [--all]\n"
        "       bench_print --data-folder DIR --make-job COUNT\n"
        "The first prints the marked tags (--all: every tag) of job N to FILE.pdf\n"
        "(sacks and pallets to FILE-sacks.pdf, FILE-pallets.pdf) and prints\n"
        "tags=N seconds=S tags_per_second=R. The second writes a job of COUNT marked\n"
        "tags and prints job=N.\n");
            return 0;
        }
    }
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    QString folder = optionValue(args, QStringLiteral("--data-folder"));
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

    if (args.contains(QStringLiteral("--make-job")))
        return makeJob(ctx, messages, optionValue(args, QStringLiteral("--make-job")).toInt());

    const int jobNumber = optionValue(args, QStringLiteral("--job")).toInt();
    const QString out = optionValue(args, QStringLiteral("--out"));
    if (jobNumber <= 0 || out.isEmpty())
        return fail(QStringLiteral("usage: bench_print --data-folder DIR --job N --out FILE.pdf [--all]"));
    LoadSettings(ctx);
    ProfileFile::write(ctx.glo.SETTINGSFILE, QStringLiteral("Crateline Setup"), QStringLiteral("NewTagPrint"),
                       QStringLiteral("0"));

    GlobalFiles files(folder);
    taglog tlg;
    tlg.SYSID = jobNumber;
    if (!files.TLG().fetch(taglog::SYSID_KEY, tlg))
        return fail(QStringLiteral("no job %1 in %2").arg(jobNumber).arg(folder));
    JobFile job(folder, messages);
    if (!job.SetJobTableNames(tlg) || !job.OpenJobTables())
        return fail(QStringLiteral("the tables of job %1 could not be opened").arg(jobNumber));

    BarcodeService::Options o;
    o.dataFolder = folder;
    BarcodeService barcodes(o);
    ctx.barcodes = &barcodes;
    ctx.files = &files;
    Counters counters(ctx);
    ctx.counters = &counters;
    ctx.glo.PALLETNUMBER = counters.OpenPalletCounter();

    if (args.contains(QStringLiteral("--all"))) {
        storage::Transaction tx(*job.dataFile());
        std::vector<std::pair<int64_t, mcont_label>> rows;
        auto c = job.MCL().inFileOrder();
        mcont_label mcl;
        while (c.next(mcl))
            rows.emplace_back(c.rowId(), mcl);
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
    const QString base = outInfo.absolutePath() + QLatin1Char('/') + outInfo.completeBaseName();
    PdfOutputDevices pdfs(out);
    ctx.devices = &pdfs;
    UseProgramServices(env);

    QElapsedTimer timer;
    timer.start();
    int printed = 0;
    int withoutBarcode = 0;
    const QString suffix[] = {QString(), QStringLiteral(".pdf"), QStringLiteral("-sacks.pdf"),
                              QStringLiteral("-pallets.pdf")};
    for (int kind = TagKindTray; kind <= TagKindPallet; ++kind) {
        pdfs.setPath(kind == TagKindTray ? out : base + suffix[kind]);
        menus.answerPopup(kind);
        OnePassRun run(env, 1);
        // in slices of 50 ms, as the progress window runs it
        if (run.start())
            while (run.runSlice(std::chrono::milliseconds(50)) == SlicedRun::Running) {
            }
        run.finish();
        printed += run.tagsPrinted();
        withoutBarcode += env.withoutBarcode.size();
    }
    const double seconds = timer.nsecsElapsed() / 1e9;
    counters.ClosePalletCounter();
    for (const ScriptedMessages::Shown &m : messages.shown())
        std::fprintf(stderr, "message: %s\n", qPrintable(m.text.left(300)));
    if (withoutBarcode > 0)
        std::fprintf(stderr, "tags without barcode: %d\n", withoutBarcode);
    std::printf("tags=%d seconds=%.3f tags_per_second=%.1f\n", printed, seconds,
                seconds > 0 ? printed / seconds : 0.0);
    return 0;
}
