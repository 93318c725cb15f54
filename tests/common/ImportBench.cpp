/*
 * Prepares a data folder and a small Mail.Dat job, then runs the import driver on it with scripted
 * dialogs in place of a user. The constructor ties ctx to the bench's own messages, dialogs and
 * global files, so ctx must not be used after the bench is gone. writeJob comes before import,
 * which answers the file dialog with the header written there.
 */
#include "common/ImportBench.h"

#include "common/MailDatWriter.h"
#include "core/jobs/JobFile.h"
#include "import/ImportRunner.h"

#include <QDir>
#include <QtTest>

ImportBench::ImportBench(const QString &root) : root_(root)
{
    ctx.messages = &messages;
    ctx.dialogs = &dialogs;
    // formCancels is read at each call, so a test may set it after construction.
    dialogs.onJobForm = [this](taglog &, FormRequest) {
        ++formShown;
        return !formCancels;
    };
    ctx.glo.DATAPATH = this->root() + QStringLiteral("/data/");
    ctx.glo.SETTINGSFILE = ctx.glo.DATAPATH + QStringLiteral("tagtco.ini");
    ctx.glo.WINDOWSETTINGSFILE = ctx.glo.DATAPATH + QStringLiteral("crln.ini");
    ctx.glo.JOBMODE = 3;
    QDir().mkpath(ctx.glo.DATAPATH);
    QDir().mkpath(in());
    JobFile::CreateQueueFolder(ctx.glo.DATAPATH, messages);
    globals = std::make_unique<GlobalFiles>(ctx.glo.DATAPATH);
    globals->open();
    ctx.files = globals.get();
}

void ImportBench::writeJob(const QString &version, int segments, const QList<QByteArray> &header)
{
    const QString job = jobId();
    QList<QByteArray> hdr = header;
    if (hdr.isEmpty())
        hdr << mailDatHeaderRecord(version, {{"JOB_ID", job}, {"ORIG_JOB_NO", "JOBNO-77"}, {"JOB_NAME", "Spring catalog"}})
                   .bytes();
    // QVERIFY returns from this method alone: after a failed write the later files are not
    // written, and the caller goes on.
    QVERIFY(writeMailDatFile(path("JOB.HDR"), hdr));
    QList<QByteArray> seg;
    for (int i = 1; i <= segments; ++i)
        seg << mailDatSegmentRecord(version, {{"JOB_ID", job},
                                              {"SEGMENT_ID", QStringLiteral("%1").arg(i, 4, 10, QLatin1Char('0'))},
                                              {"SEGMENT_DESC", QStringLiteral("Segment %1").arg(i)}})
                   .bytes();
    QVERIFY(writeMailDatFile(path("JOB.SEG"), seg));
    MailDatRecord csm(852);
    csm.put(1, job).put(9, "0001").put(13, "T").put(14, "000001").put(15, "000001");
    QVERIFY(writeMailDatFile(path("JOB.CSM"), {csm.bytes()}));
    MailDatRecord clr(352);
    clr.put(1, job).put(9, "000001").put(15, "DEST LINE 1");
    QVERIFY(writeMailDatFile(path("JOB.CLR"), {clr.bytes()}));
}

uint8_t ImportBench::import(std::function<bool(ImportRunner &)> run, taglog *tlg)
{
    dialogs.clearAnswers();
    dialogs.answerFile(path("JOB.HDR"));
    // Drops the handler of an earlier call, so that an import without run is not driven by the
    // previous one.
    dialogs.onProgress = {};
    // The result of run is ignored; the driver gets the runner's status as run left it.
    if (run)
        dialogs.onProgress = [run](SlicedRun &r, const ProgressLook &) {
            run(static_cast<ImportRunner &>(r));
            return r.status();
        };
    return ImportMailDat(ctx, tlg);
}

int64_t ImportBench::jobRecords()
{
    return ctx.files->TLG().count();
}

QStringList ImportBench::jobFiles() const
{
    return QDir(JobFile::queueFolder(ctx.glo.DATAPATH)).entryList(QDir::Files);
}
