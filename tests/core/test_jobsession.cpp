#include "common/JobFixture.h"
#include "common/ShownTexts.h"
#include "common/TestSupport.h"

#include "core/dictionary/GlobalFiles.h"
#include "core/jobs/JobFile.h"
#include "core/jobs/JobForm.h"
#include "core/jobs/JobSession.h"
#include "core/support/Dialogs.h"
#include "core/support/ProcessWindow.h"
#include "platform/DayNumbers.h"
#include "platform/ProfileFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QtTest>

namespace {

// The job form and picker answered at once. The form inserts the record
// as the job form does (a reserved number, its file name, today and now),
// or gives the number back when it is cancelled.
class AnsweringDialogs : public Dialogs {
public:
    bool formOk = true;
    int32_t pick = 0;   // the job the picker chooses; 0 cancels
    int forms = 0;
    taglog formGot;     // the record the form was given

    int popup(const QString &) override { return 0; }
    QString openFile(const QString &, const QString &, const QString &) override { return {}; }
    bool jobForm(AppContext &ctx, taglog &tlg, FormRequest request) override
    {
        ++forms;
        formGot = tlg;
        auto &table = ctx.files->TLG();
        taglog reserved;
        if (request != FormRequest::Insert || !table.prime(reserved))
            return false;
        if (!formOk) {
            table.cancelPrime();
            return false;
        }
        tlg.SYSID = reserved.SYSID;
        tlg.FILENAME = JobFile::fileNameFor(tlg.SYSID);
        tlg.CREATION_DATE = DayNumbers::today();
        tlg.CREATION_TIME = DayNumbers::now();
        return table.insertPrimed(tlg);
    }
    bool pickJob(AppContext &ctx, taglog &tlg) override
    {
        if (pick == 0)
            return false;
        tlg.SYSID = pick;
        return ctx.files->TLG().fetch(taglog::SYSID_KEY, tlg);
    }
    SlicedRun::Status runProgress(SlicedRun &run, const ProgressLook &) override { return run.runToEnd(); }
    std::unique_ptr<ProcessWindow> processWindow() override { return nullptr; }
};

struct Bench {
    JobFixture fx;
    AnsweringDialogs dialogs;
    Bench() { fx.ctx.dialogs = &dialogs; }

    int jobRecords() { return int(fx.ctx.files->TLG().count()); }
    QStringList jobFiles() const
    {
        return QDir(JobFile::queueFolder(fx.ctx.glo.DATAPATH)).entryList({QStringLiteral("*.tps")}, QDir::Files);
    }
    QString pathOf(const taglog &tlg) const
    {
        return JobFile::queueFolder(fx.ctx.glo.DATAPATH) + QLatin1Char('/') + tlg.FILENAME;
    }
    QString lastFile() const
    {
        return ProfileFile::read(fx.ctx.glo.SETTINGSFILE, "Crateline Setup", "Last File");
    }
    int tagsIn(JobSession &s) { return int(s.job()->MCL().count()); }
};

QString eightDigits(int32_t n)
{
    return QStringLiteral("%1").arg(n, 8, 10, QLatin1Char('0'));
}

} // namespace

class TestJobSession : public QObject {
    Q_OBJECT
private slots:
    void newJobKeptOrRemovedOnClose_data();
    void newJobKeptOrRemovedOnClose();
    void cancelledChoiceOpensNothing_data();
    void cancelledChoiceOpensNothing();
    void existingJobOnClose_data();
    void existingJobOnClose();
    void recordIsReadAgainOnlyWhenLaunched_data();
    void recordIsReadAgainOnlyWhenLaunched();
    void newJobWhoseOldFileStaysOpensNothing();
    void tablesThatCannotOpenLeaveTheJobAlone();
    void importedJobOpensAndGoesUnsaved();
    void abandonLeavesTheJobAsItIs();
    void removeJob_data();
    void removeJob();
    void removeJobReportsAFileThatStays();
};

void TestJobSession::newJobKeptOrRemovedOnClose_data()
{
    QTest::addColumn<bool>("save");
    QTest::newRow("closed unsaved") << false;
    QTest::newRow("saved") << true;
}

void TestJobSession::newJobKeptOrRemovedOnClose()
{
    QFETCH(bool, save);
    Bench b;
    b.fx.makeJob(JobFixture::smallJob(), false, 1); // one job on file already
    b.fx.ctx.glo.JOBMODE = 1;
    JobSession s(b.fx.ctx);
    QVERIFY(s.open());
    QCOMPARE(b.dialogs.forms, 1);
    QCOMPARE(b.dialogs.formGot.SYSID, 0);       // a cleared record
    const taglog job = s.record();
    QCOMPARE(job.SYSID, 2);
    QCOMPARE(job.FILENAME, JobFile::fileNameFor(2));
    QVERIFY(s.isOpen());
    QVERIFY(!s.savedAtOpen());
    QVERIFY(s.job()->isOpen());
    QCOMPARE(b.tagsIn(s), 0);                   // a new file from the template
    QVERIFY(b.fx.taglogExists(job.SYSID));
    QVERIFY(b.fx.jobFileExists(job));

    if (save)
        s.record().SAVED = 1;
    s.close();
    QVERIFY(!s.isOpen());
    QCOMPARE(b.fx.ctx.glo.JOBMODE, uint8_t(0));
    QCOMPARE(b.fx.taglogExists(job.SYSID), save);
    QCOMPARE(b.fx.jobFileExists(job), save);
    QCOMPARE(b.fx.readTaglog(job.SYSID).SAVED, uint8_t(save ? 1 : 0));
    QCOMPARE(b.lastFile(), save ? QStringLiteral("00000002") : QString());
    QCOMPARE(b.jobRecords(), save ? 2 : 1);
    QVERIFY2(b.fx.messages.shown().empty(), qPrintable(shownTexts(b.fx.messages)));

    // A second close does nothing.
    ProfileFile(b.fx.ctx.glo.SETTINGSFILE).put("Crateline Setup", "Last File", "00000009");
    b.fx.ctx.glo.JOBMODE = 5;
    s.close();
    QCOMPARE(b.lastFile(), QStringLiteral("00000009"));
    QCOMPARE(b.fx.ctx.glo.JOBMODE, uint8_t(5));
    QCOMPARE(b.fx.taglogExists(job.SYSID), save);
}

void TestJobSession::cancelledChoiceOpensNothing_data()
{
    QTest::addColumn<int>("mode");
    QTest::newRow("job form cancelled") << 1;
    QTest::newRow("picker cancelled") << 2;
    QTest::newRow("import failed") << 3;
}

void TestJobSession::cancelledChoiceOpensNothing()
{
    QFETCH(int, mode);
    Bench b;
    b.dialogs.formOk = false;
    b.fx.ctx.glo.JOBMODE = uint8_t(mode);
    int imports = 0;
    JobSession s(b.fx.ctx);
    QVERIFY(!s.open(nullptr, [&](taglog &) {
        ++imports;
        return false;
    }));
    QCOMPARE(imports, mode == 3 ? 1 : 0);
    QVERIFY(!s.isOpen());
    QVERIFY(!s.job());
    QCOMPARE(b.jobRecords(), 0);
    QCOMPARE(b.jobFiles(), QStringList());
    QCOMPARE(b.fx.ctx.glo.JOBMODE, uint8_t(mode));
    s.close();
    QCOMPARE(b.fx.ctx.glo.JOBMODE, uint8_t(mode));
    // the reserved number was given back
    taglog next;
    QVERIFY(b.fx.ctx.files->TLG().prime(next));
    QCOMPARE(next.SYSID, 1);
}

void TestJobSession::existingJobOnClose_data()
{
    QTest::addColumn<int>("mode");        // 2 picked, 69 "Last File"
    QTest::addColumn<int>("savedAtOpen");
    QTest::addColumn<bool>("saveNow");
    QTest::newRow("picked, unsaved, closed") << 2 << 0 << false;
    QTest::newRow("reopened, unsaved, closed") << 69 << 0 << false;
    QTest::newRow("picked, unsaved, saved now") << 2 << 0 << true;
    QTest::newRow("picked, saved at open") << 2 << 1 << true;
    QTest::newRow("reopened, saved at open") << 69 << 1 << true;
}

void TestJobSession::existingJobOnClose()
{
    QFETCH(int, mode);
    QFETCH(int, savedAtOpen);
    QFETCH(bool, saveNow);
    Bench b;
    const taglog tlg = b.fx.makeJob(JobFixture::smallJob(), true, uint8_t(savedAtOpen));
    b.fx.ctx.glo.JOBMODE = uint8_t(mode);
    b.dialogs.pick = tlg.SYSID;
    JobSession s(b.fx.ctx);
    QVERIFY(s.open(mode == 69 ? &tlg : nullptr));
    QCOMPARE(s.savedAtOpen(), savedAtOpen == 1);
    QCOMPARE(b.tagsIn(s), 10);
    QCOMPARE(b.dialogs.forms, 0);
    // Edits in the record reach the file only with a save at close.
    s.record().DESCRIPTION = QStringLiteral("Edited");
    if (saveNow)
        s.record().SAVED = 1;
    s.close();

    QCOMPARE(b.fx.ctx.glo.JOBMODE, uint8_t(0));
    QCOMPARE(b.fx.taglogExists(tlg.SYSID), saveNow);
    QCOMPARE(b.fx.jobFileExists(tlg), saveNow);
    QCOMPARE(b.lastFile(), saveNow ? eightDigits(tlg.SYSID) : QString());
    if (saveNow) {
        const taglog stored = b.fx.readTaglog(tlg.SYSID);
        QCOMPARE(stored.SAVED, uint8_t(1));
        // a job saved at open is not written again
        QCOMPARE(stored.DESCRIPTION, savedAtOpen ? tlg.DESCRIPTION : QStringLiteral("Edited"));
        QCOMPARE(stored.FILENAME, tlg.FILENAME);
    }
    QVERIFY2(b.fx.messages.shown().empty(), qPrintable(shownTexts(b.fx.messages)));
}

void TestJobSession::recordIsReadAgainOnlyWhenLaunched_data()
{
    QTest::addColumn<int>("mode");
    QTest::newRow("launched") << 69;
    QTest::newRow("mode 0") << 0;
}

void TestJobSession::recordIsReadAgainOnlyWhenLaunched()
{
    QFETCH(int, mode);
    Bench b;
    const taglog stored = b.fx.makeJob(JobFixture::smallJob(), false, 1);
    taglog passed = stored;
    passed.DESCRIPTION = QStringLiteral("Stale");
    passed.SAVED = 0;
    b.fx.ctx.glo.JOBMODE = uint8_t(mode);
    JobSession s(b.fx.ctx);
    QVERIFY(s.open(&passed));
    const bool again = mode != 0;
    QCOMPARE(s.record().DESCRIPTION, again ? stored.DESCRIPTION : passed.DESCRIPTION);
    QCOMPARE(s.savedAtOpen(), again);
    s.abandon();
}

// A job file left by an earlier job whose record is gone: the new job gets
// its number and the file cannot be removed.
void TestJobSession::newJobWhoseOldFileStaysOpensNothing()
{
    Bench b;
    const taglog old = b.fx.makeJob(JobFixture::smallJob(), false, 1);
    taglog key;
    key.SYSID = old.SYSID;
    QVERIFY(b.fx.ctx.files->TLG().fetch(taglog::SYSID_KEY, key));
    QVERIFY(b.fx.ctx.files->TLG().remove());
    const QString path = b.pathOf(old);
    const qint64 size = QFileInfo(path).size();
    if (!holdInPlace(path, true))
        QSKIP("no way to keep a file from being removed here");
    b.fx.ctx.glo.JOBMODE = 1;
    JobSession s(b.fx.ctx);
    const bool opened = s.open();
    holdInPlace(path, false);

    QVERIFY(!opened);
    QCOMPARE(b.dialogs.forms, 1);
    QVERIFY(!s.isOpen());
    QVERIFY(!s.job());
    QCOMPARE(b.jobRecords(), 0);
    QCOMPARE(int(b.fx.messages.shown().size()), 1);
    QVERIFY(b.fx.messages.shown()[0].text.startsWith(QStringLiteral("Error deleting ") + path));
    QCOMPARE(QFileInfo(path).size(), size);
    QCOMPARE(b.fx.ctx.glo.JOBMODE, uint8_t(1));
    s.close();
    QVERIFY(QFile::exists(path));
}

void TestJobSession::tablesThatCannotOpenLeaveTheJobAlone()
{
    Bench b;
    const taglog tlg = b.fx.makeJob(JobFixture::smallJob(), true, 0);
    const QString path = b.pathOf(tlg);
    QVERIFY(writeTextFile(path, QByteArray(4096, 'x')));
    b.fx.ctx.glo.JOBMODE = 69;
    JobSession s(b.fx.ctx);
    QVERIFY(!s.open(&tlg));
    QVERIFY(!s.isOpen());
    QVERIFY2(b.fx.messages.anyContains(tlg.FILENAME), qPrintable(shownTexts(b.fx.messages)));
    s.close();
    QVERIFY(b.fx.taglogExists(tlg.SYSID));
    QCOMPARE(readTextFile(path), QByteArray(4096, 'x'));
    QCOMPARE(b.fx.ctx.glo.JOBMODE, uint8_t(69));
}

// The import function makes the record and the file; the session opens
// that job as an unsaved one.
void TestJobSession::importedJobOpensAndGoesUnsaved()
{
    Bench b;
    b.fx.ctx.glo.JOBMODE = 3;
    taglog made;
    JobSession s(b.fx.ctx);
    QVERIFY(s.open(nullptr, [&](taglog &tlg) {
        made = b.fx.makeJob(JobFixture::smallJob(), true, 0);
        tlg = made;
        return true;
    }));
    QCOMPARE(s.record().SYSID, made.SYSID);
    QCOMPARE(b.tagsIn(s), 10);  // the imported file, not a new one
    QVERIFY(!s.savedAtOpen());
    s.close();
    QCOMPARE(b.jobRecords(), 0);
    QCOMPARE(b.jobFiles(), QStringList());
}

void TestJobSession::abandonLeavesTheJobAsItIs()
{
    Bench b;
    const taglog tlg = b.fx.makeJob(JobFixture::smallJob(), true, 0);
    b.fx.ctx.glo.JOBMODE = 69;
    JobSession s(b.fx.ctx);
    QVERIFY(s.open(&tlg));
    s.record().SAVED = 1;
    s.abandon();
    QVERIFY(!s.isOpen());
    QVERIFY(!s.job()->isOpen());
    s.close();
    QCOMPARE(b.fx.ctx.glo.JOBMODE, uint8_t(69));
    QCOMPARE(b.fx.readTaglog(tlg.SYSID).SAVED, uint8_t(0));
    QVERIFY(b.fx.jobFileExists(tlg));
    QCOMPARE(b.lastFile(), QString());
}

void TestJobSession::removeJob_data()
{
    QTest::addColumn<bool>("recordOnly");
    QTest::addColumn<bool>("recordThere");
    QTest::addColumn<bool>("blankName");
    QTest::newRow("record and file") << false << true << false;
    QTest::newRow("record only") << true << true << false;
    QTest::newRow("file of a record already gone") << false << false << false;
    QTest::newRow("record without a file name") << false << true << true;
}

void TestJobSession::removeJob()
{
    QFETCH(bool, recordOnly);
    QFETCH(bool, recordThere);
    QFETCH(bool, blankName);
    Bench b;
    const taglog other = b.fx.makeJob(JobFixture::smallJob(), false, 1);
    taglog tlg = b.fx.makeJob(JobFixture::smallJob(), false, 1);
    if (!recordThere) {
        taglog key;
        key.SYSID = tlg.SYSID;
        QVERIFY(b.fx.ctx.files->TLG().fetch(taglog::SYSID_KEY, key));
        QVERIFY(b.fx.ctx.files->TLG().remove());
    }
    const QString path = b.pathOf(tlg);
    if (blankName)
        tlg.FILENAME.clear();
    QVERIFY(RemoveJob(b.fx.ctx, tlg, recordOnly ? JobRemoval::RecordOnly : JobRemoval::RecordAndFile));
    QVERIFY(!b.fx.taglogExists(tlg.SYSID));
    QCOMPARE(QFile::exists(path), recordOnly || blankName);
    QVERIFY(b.fx.taglogExists(other.SYSID));
    QVERIFY(b.fx.jobFileExists(other));
    QVERIFY2(b.fx.messages.shown().empty(), qPrintable(shownTexts(b.fx.messages)));
}

void TestJobSession::removeJobReportsAFileThatStays()
{
    Bench b;
    const taglog tlg = b.fx.makeJob(JobFixture::smallJob(), false, 1);
    const QString path = b.pathOf(tlg);
    if (!holdInPlace(path, true))
        QSKIP("no way to keep a file from being removed here");
    const bool gone = RemoveJob(b.fx.ctx, tlg);
    holdInPlace(path, false);
    QVERIFY(!gone);
    QVERIFY(!b.fx.taglogExists(tlg.SYSID));
    QVERIFY(QFile::exists(path));
    QCOMPARE(int(b.fx.messages.shown().size()), 1);
    QVERIFY(b.fx.messages.shown()[0].text.startsWith(QStringLiteral("Error deleting ") + path));
}

QTEST_GUILESS_MAIN(TestJobSession)
#include "test_jobsession.moc"
