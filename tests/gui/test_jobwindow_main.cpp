/*
 * Drives BrowseMcont_label::launch() through a cancelled form, a leftover job file, a normal open
 * and close, and damaged files, then checks what remains in the job table and the queue folder.
 * Each test builds its own JobFixture and sets glo.JOBMODE before constructing the window. Replies
 * to the form and to questions are scripted through the fixture beforehand, so nothing waits for a
 * user. A _data function supplies rows to the test of the same name, which runs once per row.
 */
#include "common/JobFixture.h"
#include "common/ShownTexts.h"
#include "common/TestSupport.h"

#include "core/dictionary/GlobalFiles.h"
#include "core/jobs/JobFile.h"
#include "core/jobs/JobForm.h"
#include "jobwindow/ContainerListModel.h"
#include "gui/jobwindow/BrowseMcont_label.h"
#include "platform/ProfileFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPushButton>
#include <QtTest>

namespace {

int taglogCount(JobFixture &fx)
{
    return int(fx.ctx.files->TLG().count());
}

int queueFiles(JobFixture &fx)
{
    // A queue folder that does not exist also counts as zero, because entryList() then returns an
    // empty list.
    return int(QDir(JobFile::queueFolder(fx.ctx.glo.DATAPATH)).entryList({QStringLiteral("*.tps")}, QDir::Files).size());
}

// The job form answers OK or Cancel.
void answeringJobForm(JobFixture &fx, bool ok)
{
    // The lambda captures ok by value, because it is called long after this function has returned.
    // It leaves the record it is handed untouched.
    fx.dialogs.onJobForm = [ok](taglog &, FormRequest) { return ok; };
}

} // namespace

class TestJobWindowMain : public QObject {
    Q_OBJECT
private slots:
    void newJobFormCancelledOpensNothing();
    void newJobNeverOpensAnOldFile_data();
    void newJobNeverOpensAnOldFile();
    void newJobClosed_data();
    void newJobClosed();
    void damagedJobFileIsLeftAlone_data();
    void damagedJobFileIsLeftAlone();
};

void TestJobWindowMain::newJobFormCancelledOpensNothing()
{
    JobFixture fx;
    fx.ctx.glo.JOBMODE = 1;
    // An arbitrary non-zero marker: a cancelled launch must leave it in place, which the last
    // check confirms.
    fx.ctx.glo.PENDINGCOMMAND = 7;
    answeringJobForm(fx, false);
    BrowseMcont_label w(fx.ctx);
    QVERIFY(!w.launch());
    QVERIFY(!w.isVisible());
    QCOMPARE(taglogCount(fx), 0);
    QCOMPARE(queueFiles(fx), 0);
    QCOMPARE(int(fx.ctx.glo.PENDINGCOMMAND), 7);
}

void TestJobWindowMain::newJobNeverOpensAnOldFile_data()
{
    QTest::addColumn<bool>("removable");
    QTest::newRow("old file removed") << true;
    QTest::newRow("old file stays") << false;
}

// A job file left by an earlier job whose record is gone: the next new job
// gets the same number.
void TestJobWindowMain::newJobNeverOpensAnOldFile()
{
    QFETCH(bool, removable);
    JobFixture fx;
    const taglog old = fx.makeJob(JobFixture::smallJob(), false, 1);
    taglog key;
    key.SYSID = old.SYSID;
    // remove() takes no argument, so this fetch is what picks the record to delete. The job file
    // itself stays in the queue folder.
    QVERIFY(fx.ctx.files->TLG().fetch(taglog::SYSID_KEY, key));
    QVERIFY(fx.ctx.files->TLG().remove());
    const QString path = JobFile::queueFolder(fx.ctx.glo.DATAPATH) + QLatin1Char('/') + old.FILENAME;
    const qint64 oldSize = QFileInfo(path).size();
    // The short circuit means the file is held only in the "old file stays" row. Where the
    // platform cannot hold it, the row is skipped rather than failed.
    if (!removable && !holdInPlace(path, true))
        QSKIP("no way to keep a file from being removed here");

    fx.ctx.glo.JOBMODE = 1;
    fx.messages.clear();
    answeringJobForm(fx, true);
    BrowseMcont_label w(fx.ctx);
    const bool launched = w.launch();
    // Release the file before checking anything: a failing QVERIFY returns at once and would leave
    // it held. That is why the launch result is kept in a variable.
    if (!removable)
        holdInPlace(path, false);

    if (removable) {
        QVERIFY(launched);
        // The same file name proves that the number was reused, and the empty model proves that
        // the old job's rows did not come along.
        QCOMPARE(w.record().FILENAME, old.FILENAME);
        QCOMPARE(w.model()->rowCount(), 0);
        QVERIFY(fx.messages.shown().empty());
    } else {
        QVERIFY(!launched);
        QVERIFY(!w.isVisible());
        // The old record was deleted above, so zero means the failed launch left no record of its
        // own behind.
        QCOMPARE(taglogCount(fx), 0);
        QCOMPARE(int(fx.messages.shown().size()), 1);
        QVERIFY(fx.messages.shown()[0].text.startsWith(QStringLiteral("Error deleting ") + path));
        QCOMPARE(QFileInfo(path).size(), oldSize);
    }
}

void TestJobWindowMain::newJobClosed_data()
{
    QTest::addColumn<int>("answer");
    QTest::newRow("no") << int(Msg::No);
    QTest::newRow("yes") << int(Msg::Yes);
}

void TestJobWindowMain::newJobClosed()
{
    QFETCH(int, answer);
    JobFixture fx;
    fx.ctx.glo.JOBMODE = 1;
    taglog job;
    // The inner scope destroys the window before the record, file and settings are checked. The
    // job is copied out because w does not outlive it.
    answeringJobForm(fx, true);
    {
        BrowseMcont_label w(fx.ctx);
        QVERIFY(w.launch());
        w.show();
        job = w.record();
        QVERIFY(job.SYSID > 0);
        QCOMPARE(job.FILENAME, JobFile::fileNameFor(job.SYSID));
        QVERIFY(fx.jobFileExists(job));
        QCOMPARE(w.model()->rowCount(), 0);
        fx.messages.clear();
        // The answer must be in place before CLOSE is pressed, since the question comes up during
        // closing.
        fx.messages.answer(answer);
        w.press(QStringLiteral("CLOSE"));
        // QTRY_VERIFY keeps the event loop running while it waits, so closing may finish after
        // press() returns.
        QTRY_VERIFY(!w.isVisible());
    }
    const bool kept = answer == Msg::Yes;
    QCOMPARE(fx.taglogExists(job.SYSID), kept);
    QCOMPARE(fx.jobFileExists(job), kept);
    // After No the record is gone, so the expected 0 relies on what readTaglog() returns for a
    // missing record.
    QCOMPARE(fx.readTaglog(job.SYSID).SAVED, uint8_t(kept ? 1 : 0));
    // The number is padded to eight digits, so job 1 is stored as 00000001. After No the entry
    // must read as empty.
    QCOMPARE(ProfileFile::read(fx.ctx.glo.SETTINGSFILE, "Crateline Setup", "Last File"),
             kept ? QStringLiteral("%1").arg(job.SYSID, 8, 10, QLatin1Char('0')) : QString());
}

void TestJobWindowMain::damagedJobFileIsLeftAlone_data()
{
    QTest::addColumn<QString>("damage");
    QTest::newRow("not a database") << "garbage";
    QTest::newRow("cut after its first page") << "first page";
    QTest::newRow("cut in the middle") << "half";
}

// A job file that is damaged: the window does not open, a message says so,
// and the file and the job record stay as they are.
void TestJobWindowMain::damagedJobFileIsLeftAlone()
{
    QFETCH(QString, damage);
    JobFixture fx;
    std::vector<JobFixture::Tag> tags;
    // Enough tags to push the file past 16 * 4096 = 65536 bytes, so that cutting it in half still
    // leaves more than 32768 bytes, well beyond the first-page case.
    for (int i = 1; i <= 400; ++i)
        tags.push_back({QStringLiteral("0001"), QStringLiteral("T"), QStringLiteral("%1").arg(i, 6, 10, QLatin1Char('0')), 1});
    const taglog tlg = fx.makeJob(tags, true, 0);
    const QString path = JobFile::queueFolder(fx.ctx.glo.DATAPATH) + QLatin1Char('/') + tlg.FILENAME;
    QFile f(path);
    QVERIFY(f.open(QIODevice::ReadWrite));
    if (damage == QLatin1String("garbage")) {
        // Emptying the file first leaves nothing of the database behind the 4096 filler bytes.
        f.resize(0);
        f.write(QByteArray(4096, 'x'));
    } else {
        QVERIFY(f.size() > 16 * 4096);
        f.resize(damage == QLatin1String("half") ? f.size() / 2 : 4096);
    }
    // Taken after the damage, as the size that launch() must not change.
    const qint64 size = f.size();
    f.close();
    fx.ctx.glo.JOBMODE = 69;
    BrowseMcont_label w(fx.ctx);
    QVERIFY(!w.launch(&tlg));
    // the message names the file
    QVERIFY2(fx.messages.anyContains(tlg.FILENAME), qPrintable(shownTexts(fx.messages)));
    QVERIFY(fx.taglogExists(tlg.SYSID));
    QVERIFY(QFile::exists(path));
    QCOMPARE(QFileInfo(path).size(), size);
}

QTEST_MAIN(TestJobWindowMain)
#include "test_jobwindow_main.moc"
