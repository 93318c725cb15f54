/*
 * Tests copying, deleting and reopening print jobs on job files in the data folder of a
 * JobFixture. A job is a taglog record plus a file in the queue folder, and the tests check that
 * both appear, stay or vanish together, whatever goes wrong between the two steps. Each test makes
 * its jobs, replaces the picker and the form with lambdas, queues the answers to questions and
 * only then runs the command. Work in progress carries the name parts ".copying" and ".deleting",
 * which must not be left in the folder.
 */
#include "common/JobFixture.h"
#include "common/TableRows.h"

#include "core/dictionary/GlobalFiles.h"
#include "core/jobs/JobCommands.h"
#include "core/jobs/JobFile.h"
#include "core/jobs/JobForm.h"
#include "core/jobs/JobSession.h"
#include "core/jobs/OpenLastJob.h"

#include <QDir>
#include <QFile>
#include <QtTest>

namespace {

// Turns the tags of a job into one text per row, so that two jobs can be compared as lists. If the
// tables don't open, the marker text takes the place of the rows. The tables are closed again
// before returning, because the commands under test work on the same file.
QStringList tagsOf(JobFixture &fx, const taglog &tlg)
{
    JobFile jf(fx.ctx.glo.DATAPATH, fx.messages);
    if (!jf.SetJobTableNames(tlg) || !jf.OpenJobTables())
        return {QStringLiteral("<not opened>")};
    QStringList out;
    for (const mcont_label &mcl : allRows(jf.MCL()))
        out << QStringLiteral("%1 %2 %3 %4").arg(mcl.SEGMENTID, mcl.CONTAINERTYPE, mcl.CONTAINERID).arg(mcl.TAG);
    jf.CloseJobTables();
    return out;
}

// Sorted by name, so two snapshots of an unchanged folder are equal.
QStringList queueFiles(const JobFixture &fx)
{
    return QDir(JobFile::queueFolder(fx.ctx.glo.DATAPATH)).entryList(QDir::Files, QDir::Name);
}

} // namespace

class TestJobCommands : public QObject {
    Q_OBJECT
private slots:
    void copyHoldsEveryTagOfTheSource();
    void copyThatFailsLeavesNoJob_data();
    void copyThatFailsLeavesNoJob();
    void copyCancelledChangesNothing_data();
    void copyCancelledChangesNothing();
    void deleteTakesRecordAndFile_data();
    void deleteTakesRecordAndFile();
    void deleteOfAJobWithoutFile();
    void deleteWhoseRecordStays();
    void lastJobMovedOntoTheSession();
};

void TestJobCommands::copyHoldsEveryTagOfTheSource()
{
    JobFixture fx;
    const taglog source = fx.makeJob(JobFixture::smallJob(), true, 1, JobFixture::smallJobSegments());
    const QStringList sourceTags = tagsOf(fx, source);
    // Also guards the comparisons further down: two jobs that both failed to open would otherwise
    // look alike.
    QCOMPARE(sourceTags.size(), 10);
    // A failed QCOMPARE does a plain return, which doesn't compile in a lambda that returns a
    // number; the inner void lambda takes it. The picker then still returns its job.
    fx.dialogs.onPickJob = [&] {
        // the picker is titled by the copy's mode
        [&] { QCOMPARE(int(fx.ctx.glo.JOBMODE), 1); }();
        return source.SYSID;
    };
    taglog formSaw;
    fx.dialogs.onJobForm = [&](taglog &t, FormRequest r) {
        // Taken before the description is changed, so formSaw shows what the command put into the
        // form and not the user's edit.
        formSaw = t;
        [&] { QCOMPARE(int(r), int(FormRequest::Insert)); }();
        t.DESCRIPTION = QStringLiteral("Copy of test job");
        return true;
    };
    QVERIFY(CopyPrintJob(fx.ctx));
    // The mode is 1 only while the copy runs; it has to be back at 0 for whatever the user does
    // next.
    QCOMPARE(int(fx.ctx.glo.JOBMODE), 0);
    QVERIFY(fx.messages.shown().empty());

    // The form started from the source with a number, file name and date of its own.
    QVERIFY(formSaw.SYSID != source.SYSID);
    QCOMPARE(formSaw.JOB_ID, source.JOB_ID);
    QCOMPARE(formSaw.JOBNUMBER, source.JOBNUMBER);
    QCOMPARE(formSaw.FILENAME, JobFile::fileNameFor(formSaw.SYSID));
    QVERIFY(formSaw.CREATION_DATE != source.CREATION_DATE);

    // Read back from the table, to show that the edit made in the form was stored.
    const taglog copy = fx.readTaglog(formSaw.SYSID);
    QCOMPARE(copy.SYSID, formSaw.SYSID);
    QCOMPARE(copy.DESCRIPTION, QStringLiteral("Copy of test job"));
    QCOMPARE(int(copy.IMPORTED), 1);
    QVERIFY(fx.jobFileExists(copy));
    QCOMPARE(tagsOf(fx, copy), sourceTags);

    // The copy is a job of its own: changing it leaves the source alone.
    {
        // Empties the copy through its own tables. Were both records to share one file, the source
        // would lose its tags here.
        JobFile jf(fx.ctx.glo.DATAPATH, fx.messages);
        QVERIFY(jf.SetJobTableNames(copy));
        QVERIFY(jf.OpenJobTables());
        QVERIFY(jf.MCL().removeAll());
        jf.CloseJobTables();
    }
    QCOMPARE(tagsOf(fx, source), sourceTags);
    QCOMPARE(queueFiles(fx).filter(QStringLiteral(".copying")), QStringList());
}

void TestJobCommands::copyThatFailsLeavesNoJob_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("stopped part way") << "stop";
    QTest::newRow("source file missing") << "missing";
    QTest::newRow("source file not a database") << "garbage";
}

void TestJobCommands::copyThatFailsLeavesNoJob()
{
    QFETCH(QString, how);
    JobFixture fx;
    // Enough tags for a copy of several steps.
    std::vector<JobFixture::Tag> tags;
    // Container numbers run from 000001 to 003000.
    for (int i = 1; i <= 3000; ++i)
        tags.push_back({QStringLiteral("0001"), QStringLiteral("T"), QStringLiteral("%1").arg(i, 6, 10, QLatin1Char('0'))});
    const taglog source = fx.makeJob(tags, false, 1);
    const QString sourcePath = JobFile::queueFolder(fx.ctx.glo.DATAPATH) + QLatin1Char('/') + source.FILENAME;
    if (how == QLatin1String("missing"))
        QVERIFY(QFile::remove(sourcePath));
    if (how == QLatin1String("garbage")) {
        QFile f(sourcePath);
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(QByteArray(8192, 'x'));
    }
    // Taken after the source file was removed or spoiled, so the damage counts as the starting
    // state and only the copy's own traces would show.
    const QStringList filesBefore = queueFiles(fx);
    const int64_t jobsBefore = fx.ctx.files->TLG().count();

    fx.dialogs.onPickJob = [&] { return source.SYSID; };
    int32_t newNumber = 0;
    fx.dialogs.onJobForm = [&](taglog &t, FormRequest) {
        newNumber = t.SYSID;
        // The form is accepted in every row, so the failure comes after a number was handed out
        // and there is something to undo.
        return true;
    };
    int steps = 0;
    JobCopyHooks hooks;
    // Says yes to the first step and no to the second, which ends the copy part way with steps at
    // 2. In the other rows the source file is already reason enough to fail, so the count is not
    // checked there.
    hooks.goOn = [&] { return ++steps < 2; };
    QVERIFY(!CopyPrintJob(fx.ctx, hooks));

    QVERIFY(newNumber != 0);
    QVERIFY(!fx.taglogExists(newNumber));
    QCOMPARE(fx.ctx.files->TLG().count(), jobsBefore);
    QCOMPARE(queueFiles(fx), filesBefore);
    QVERIFY(fx.messages.anyContains(QStringLiteral("could not be copied")));
    if (how == QLatin1String("stop"))
        QCOMPARE(steps, 2);
    // The number given back is the next job's again.
    taglog next;
    // prime() hands out the next free number. Getting newNumber again proves the failed copy gave
    // it back; cancelPrime() then releases it once more.
    QVERIFY(fx.ctx.files->TLG().prime(next));
    QCOMPARE(next.SYSID, newNumber);
    QVERIFY(fx.ctx.files->TLG().cancelPrime());
}

void TestJobCommands::copyCancelledChangesNothing_data()
{
    QTest::addColumn<bool>("pick");
    QTest::newRow("picker closed") << false;
    QTest::newRow("form cancelled") << true;
}

void TestJobCommands::copyCancelledChangesNothing()
{
    QFETCH(bool, pick);
    JobFixture fx;
    const taglog source = fx.makeJob(JobFixture::smallJob(), false, 1);
    const QStringList filesBefore = queueFiles(fx);
    // Zero from the picker means that no job was chosen.
    fx.dialogs.onPickJob = [&] { return pick ? source.SYSID : 0; };
    fx.dialogs.onJobForm = [](taglog &, FormRequest) { return false; };
    QVERIFY(!CopyPrintJob(fx.ctx));
    QCOMPARE(fx.ctx.files->TLG().count(), int64_t(1));
    QCOMPARE(queueFiles(fx), filesBefore);
    // The form opens only after a job was picked. Cancelling at either point is the user's choice,
    // so no message follows.
    QCOMPARE(fx.dialogs.jobForms(), pick ? 1 : 0);
    QVERIFY(fx.messages.shown().empty());
    QCOMPARE(int(fx.ctx.glo.JOBMODE), 0);
}

void TestJobCommands::deleteTakesRecordAndFile_data()
{
    QTest::addColumn<QString>("description");
    QTest::addColumn<int>("answer");
    QTest::newRow("yes") << "Test job" << int(Msg::Yes);
    QTest::newRow("no") << "Test job" << int(Msg::No);
    QTest::newRow("blank description") << "" << int(Msg::Yes);
}

void TestJobCommands::deleteTakesRecordAndFile()
{
    QFETCH(QString, description);
    QFETCH(int, answer);
    JobFixture fx;
    taglog tlg = fx.makeJob(JobFixture::smallJob(), true, 1);
    // A second job that must survive, to show that only the picked one is touched.
    const taglog other = fx.makeJob(JobFixture::smallJob(), false, 1);
    // The record is fetched again before it is changed, so the update writes a current row. With
    // the empty description the question simply has two blanks before "print job?".
    if (description.isEmpty()) {
        QVERIFY(fx.ctx.files->TLG().fetch(taglog::SYSID_KEY, tlg));
        tlg.DESCRIPTION.clear();
        QVERIFY(fx.ctx.files->TLG().update(tlg));
    }
    fx.dialogs.onPickJob = [&] {
        [&] { QCOMPARE(int(fx.ctx.glo.JOBMODE), 3); }();
        return tlg.SYSID;
    };
    // Queued before the command runs, as the question is asked inside it.
    fx.messages.answer(answer);
    QCOMPARE(DeletePrintJob(fx.ctx), answer == Msg::Yes);

    QCOMPARE(fx.messages.shown().size(), size_t(1));
    const auto &asked = fx.messages.shown().front();
    QCOMPARE(asked.text, QStringLiteral("Are you sure you want to delete the ") + description
                             + QStringLiteral(" print job?"));
    QCOMPARE(asked.title, QStringLiteral("Process Request"));
    QCOMPARE(asked.buttons, Msg::Yes | Msg::No);
    // Pressing Enter without reading must not delete a job, so No is the default.
    QCOMPARE(asked.defaultChoice, int(Msg::No));

    // Record and file share one expected value: either both remain or both are gone.
    const bool kept = answer != Msg::Yes;
    QCOMPARE(fx.taglogExists(tlg.SYSID), kept);
    QCOMPARE(fx.jobFileExists(tlg), kept);
    QVERIFY(fx.taglogExists(other.SYSID));
    QVERIFY(fx.jobFileExists(other));
    QCOMPARE(queueFiles(fx).filter(QStringLiteral(".deleting")), QStringList());
    QCOMPARE(int(fx.ctx.glo.JOBMODE), 0);
}

// A job whose file went missing is still deleted.
void TestJobCommands::deleteOfAJobWithoutFile()
{
    JobFixture fx;
    const taglog tlg = fx.makeJob(JobFixture::smallJob(), false, 1);
    QVERIFY(QFile::remove(JobFile::queueFolder(fx.ctx.glo.DATAPATH) + QLatin1Char('/') + tlg.FILENAME));
    // Called directly, DeleteJob asks nothing; the question belongs to DeletePrintJob. The message
    // list therefore stays empty even though the file was missing.
    QVERIFY(DeleteJob(fx.ctx, tlg));
    QVERIFY(!fx.taglogExists(tlg.SYSID));
    QVERIFY(fx.messages.shown().empty());
}

// The record cannot go: the job file comes back under its own name.
void TestJobCommands::deleteWhoseRecordStays()
{
    JobFixture fx;
    const taglog tlg = fx.makeJob(JobFixture::smallJob(), false, 1);
    // The trigger makes SQLite refuse every delete on taglog, which forces the failure after the
    // user has said yes. The file that was set aside must then return, or the remaining record
    // would point at nothing.
    QVERIFY(fx.ctx.files->TLG().file().exec(QStringLiteral(
        "CREATE TRIGGER refuse BEFORE DELETE ON taglog BEGIN SELECT RAISE(ABORT, 'refused'); END")));
    fx.dialogs.onPickJob = [&] { return tlg.SYSID; };
    fx.messages.answer(Msg::Yes);
    QVERIFY(!DeletePrintJob(fx.ctx));
    QVERIFY(fx.taglogExists(tlg.SYSID));
    QVERIFY(fx.jobFileExists(tlg));
    QCOMPARE(queueFiles(fx).filter(QStringLiteral(".deleting")), QStringList());
    QVERIFY(fx.messages.anyContains(QStringLiteral("The job file could not be read or written.")));
}

// OpenLastJob and the session agree on "Last File".
void TestJobCommands::lastJobMovedOntoTheSession()
{
    JobFixture fx;
    const taglog saved = fx.makeJob(JobFixture::smallJob(), true, 1);
    JobSession::setLastJob(fx.ctx, saved.SYSID);
    // The job number is stored as eight digits with leading zeros, so job 7 would read "00000007".
    QCOMPARE(fx.ctx.settingsFile().get(QStringLiteral("Crateline Setup"), QStringLiteral("Last File"), QString()),
             QStringLiteral("%1").arg(saved.SYSID, 8, 10, QLatin1Char('0')));
    taglog found;
    QVERIFY(JobSession::lastJob(fx.ctx, found));
    QCOMPARE(found.SYSID, saved.SYSID);
    fx.dialogs.onPickJob = [&] { return saved.SYSID; };
    fx.messages.answer(Msg::Yes);
    QVERIFY(DeletePrintJob(fx.ctx));
    // Counts the calls of the opener. With the last job deleted there must be none, and by then
    // the setting reads all zeros, the form for no job.
    int opened = 0;
    OpenLastJob(fx.ctx, [&](const taglog &) { ++opened; });
    QCOMPARE(opened, 0);
    QCOMPARE(fx.ctx.settingsFile().get(QStringLiteral("Crateline Setup"), QStringLiteral("Last File"), QString()),
             QStringLiteral("00000000"));
}

QTEST_GUILESS_MAIN(TestJobCommands)
#include "test_jobcommands.moc"
