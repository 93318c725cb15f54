/*
 * Drives ImportRunner with fake stages instead of real ones and checks the order of calls,
 * progress, failure and cancel. A fixture writes small input files to a temporary folder, opens
 * them and puts them into the state that runner and stages share. The runner reads the files and
 * passes them record by record to the stages, which note what happened in a common log. The tests
 * then compare that log with the runner's status and texts. Fixture and log are declared before
 * the runner, because it works on them until it is destroyed.
 */
#include "common/MailDatWriter.h"
#include "core/support/Messages.h"
#include "import/ImportRunner.h"

#include <QTemporaryDir>
#include <QtTest>

namespace {

// A stage that records what the runner did with it.
struct Log {
    // One list for all stages of a test, so it also shows the order between stages and not just
    // within one.
    QStringList events;
    QList<int> percents;
};

// Succeeds in everything unless told otherwise: runs_ set to false makes the runner pass it over,
// and failAt makes it fail at that record, counted from 1, where 0 means no failure.
class FakeStage : public ImportStage {
public:
    FakeStage(int n, MailDatFile f, Log &log, QString table = {}) : n_(n), f_(f), log_(log), table_(table) {}
    int number() const override { return n_; }
    bool runs(const ImportState &) const override { return runs_; }
    MailDatFile input(const ImportState &) const override { return f_; }
    bool begin(ImportState &) override
    {
        log_.events << QStringLiteral("begin %1").arg(n_);
        return true;
    }
    bool step(ImportState &state, std::string_view rec) override
    {
        // Counted before the failure check, so the failing record is included in the number.
        ++records;
        if (failAt && records == failAt) {
            // A stage reports failure in two parts: the text goes into the state, and false tells
            // the runner to stop.
            state.fail(QStringLiteral("stage %1 failed").arg(n_));
            return false;
        }
        lastRecord = std::string(rec.substr(0, 8));
        // The percentage as the runner had set it when it passed this record on, which lets a test
        // check progress inside a slice as well.
        log_.percents << state.percent;
        return true;
    }
    bool finish(ImportState &state) override
    {
        // Shows how much of the input had been read when finish was called: 100 means that all
        // records came first. The lower limit of 1 avoids a division by zero for an empty file.
        log_.events << QStringLiteral("finish %1 (%2 records, %3%)").arg(n_).arg(records).arg(
                           state.bytesRead * 100 / std::max<int64_t>(state.stageSize, 1));
        return true;
    }
    QString keyTable(const ImportState &) const override { return table_; }
    bool buildKeys(ImportState &) override
    {
        log_.events << QStringLiteral("keys %1").arg(n_);
        return true;
    }
    // Public, so that a test can set up a stage before handing it over and look at it afterwards
    // through a plain pointer.
    int records = 0;
    int failAt = 0;
    bool runs_ = true;
    std::string lastRecord;

private:
    int n_;
    MailDatFile f_;
    Log &log_;
    QString table_;
};

struct Fixture {
    QTemporaryDir dir;
    MailDatFiles files;
    ScriptedMessages messages;
    ImportState state;

    // Writes one header, the given number of segments and two summary records. Without withClr
    // there is no label file, which one test relies on.
    explicit Fixture(int segments = 3, bool withClr = false)
    {
        const QString base = dir.path() + "/JOB.";
        writeMailDatFile(base + "HDR", {mailDatHeaderRecord("21-1", {{"JOB_ID", "JOB00001"}}).bytes()});
        QList<QByteArray> seg;
        // The number makes each record different: the first is SEG00000, the third SEG00002.
        for (int i = 0; i < segments; ++i)
            seg << mailDatSegmentRecord("21-1", {{"JOB_ID", QStringLiteral("SEG%1").arg(i, 5, 10, QLatin1Char('0'))}})
                       .bytes();
        writeMailDatFile(base + "SEG", seg);
        MailDatRecord c(852);
        c.put(1, "CSM00001");
        writeMailDatFile(base + "CSM", {c.bytes(), c.bytes()});
        if (withClr)
            writeMailDatFile(base + "CLR", {QByteArray("CLR00001")});
        // Only the header's path is given; the names of the other files follow from it. The files
        // have to exist before they are opened here.
        files.SetMailDatFileNames(base + "HDR");
        files.OpenMailDatFiles(messages);
        // The state keeps a pointer to the fixture's own files, so the fixture has to outlive the
        // runner.
        state.files = &files;
    }
};

} // namespace

class TestImportRunner : public QObject {
    Q_OBJECT
private slots:
    void stagesInOrderWithTheirTexts();
    void skippedStageDoesNotRun();
    void progressByBytes();
    void failingStageStops();
    void cancelStopsBetweenSlices();
    void missingInputFailsWithMessage();
};

void TestImportRunner::stagesInOrderWithTheirTexts()
{
    Fixture fx;
    Log log;
    ImportStageList stages;
    // given out of order; the runner keeps their numbers' order
    stages.push_back(std::make_unique<FakeStage>(2, MailDatFile::SEG, log, QStringLiteral("job\\!msegment")));
    stages.push_back(std::make_unique<FakeStage>(1, MailDatFile::HDR, log, QStringLiteral("job\\!mheader")));
    stages.push_back(std::make_unique<FakeStage>(3, MailDatFile::CSM, log));
    ImportRunner run(fx.state, std::move(stages));
    QStringList texts;
    ImportRunner::Status s;
    // The text is taken after each unfinished slice, as a progress window would do it, so a text
    // that is set and replaced within one slice would be missed.
    while ((s = run.runSlice(std::chrono::milliseconds(50))) == ImportRunner::Running)
        texts << run.description();
    QCOMPARE(s, ImportRunner::Done);
    // A stage goes through begin, finish and keys before the next one begins. Stage 3 gets its
    // keys call although it names no table.
    QCOMPARE(log.events, (QStringList{"begin 1", "finish 1 (1 records, 100%)", "keys 1", "begin 2",
                                      "finish 2 (3 records, 100%)", "keys 2", "begin 3",
                                      "finish 3 (2 records, 100%)", "keys 3"}));
    // The runner has to give up control before it builds keys; otherwise this text could not be
    // seen between two slices.
    QVERIFY(texts.contains("Building job\\!mheader keys..."));
    QVERIFY(texts.contains("Building job\\!msegment keys..."));
}

void TestImportRunner::skippedStageDoesNotRun()
{
    Fixture fx;
    Log log;
    auto skipped = std::make_unique<FakeStage>(3, MailDatFile::CSM, log);
    skipped->runs_ = false;
    // The runner will own the stage, so a plain pointer is kept for the check; it stays valid as
    // long as the runner lives.
    FakeStage *seen = skipped.get();
    ImportStageList stages;
    stages.push_back(std::make_unique<FakeStage>(1, MailDatFile::HDR, log));
    stages.push_back(std::move(skipped));
    // Reads the same file as the skipped stage 3, so its start also shows that a skipped stage
    // doesn't stop the ones after it.
    stages.push_back(std::make_unique<FakeStage>(4, MailDatFile::CSM, log));
    ImportRunner run(fx.state, std::move(stages));
    QCOMPARE(run.runToEnd(), ImportRunner::Done);
    QCOMPARE(seen->records, 0);
    QVERIFY(!log.events.contains("begin 3"));
    QVERIFY(log.events.contains("begin 4"));
}

void TestImportRunner::progressByBytes()
{
    // 2000 segments are too many for one slice, even though the runner does some work in a slice
    // of 0 ms.
    Fixture fx(2000);
    Log log;
    ImportStageList stages;
    stages.push_back(std::make_unique<FakeStage>(2, MailDatFile::SEG, log));
    ImportRunner run(fx.state, std::move(stages));
    QList<int> shown;
    while (run.runSlice(std::chrono::milliseconds(0)) == ImportRunner::Running) {
        // Status Running is needed here: the slice that ends the import leaves the loop and its
        // percentage is not noted.
        shown << run.percent();
        QCOMPARE(run.description(), "Reading " + fx.files.name(MailDatFile::SEG) + "...");
    }
    QCOMPARE(run.status(), ImportRunner::Done);
    // several slices; the percentage rises within the stage
    QVERIFY(shown.size() > 3);
    for (int i = 1; i < shown.size(); ++i)
        QVERIFY(shown[i] >= shown[i - 1]);
    // The first slice already shows progress and the last unfinished one stays below 100, so the
    // display neither sticks at 0 nor claims the end too early.
    QVERIFY(shown.front() > 0 && shown.back() < 100 && shown.back() > shown.front());
    for (int i = 1; i < log.percents.size(); ++i)
        QVERIFY(log.percents[i] >= log.percents[i - 1]);
    QVERIFY(log.events.contains("finish 2 (2000 records, 100%)"));
}

void TestImportRunner::failingStageStops()
{
    Fixture fx(10);
    Log log;
    auto failing = std::make_unique<FakeStage>(2, MailDatFile::SEG, log);
    // The fourth of ten records fails, so the stage is stopped in the middle of its file and not
    // at either end.
    failing->failAt = 4;
    ImportStageList stages;
    stages.push_back(std::move(failing));
    stages.push_back(std::make_unique<FakeStage>(3, MailDatFile::CSM, log));
    ImportRunner run(fx.state, std::move(stages));
    QCOMPARE(run.runToEnd(), ImportRunner::Failed);
    // The text must arrive as the stage gave it, without anything added by the runner.
    QCOMPARE(run.failure(), QStringLiteral("stage 2 failed"));
    QVERIFY(!log.events.contains("begin 3"));
}

void TestImportRunner::cancelStopsBetweenSlices()
{
    Fixture fx(3000);
    Log log;
    auto stage = std::make_unique<FakeStage>(2, MailDatFile::SEG, log);
    FakeStage *seen = stage.get();
    ImportStageList stages;
    stages.push_back(std::move(stage));
    ImportRunner run(fx.state, std::move(stages));
    // One slice only, so that the cancel below falls between two slices with most of the file
    // possibly still to come.
    QCOMPARE(run.runSlice(std::chrono::milliseconds(0)), ImportRunner::Running);
    const int before = seen->records;
    // Makes sure that the stage has started and has not finished; otherwise the cancel would prove
    // nothing.
    QVERIFY(before > 0 && before < 3000);
    run.cancel();
    // The slice has 50 ms to spend but must not read anything. The call after it shows that a
    // cancelled runner cannot be started again.
    QCOMPARE(run.runSlice(std::chrono::milliseconds(50)), ImportRunner::Cancelled);
    QCOMPARE(run.runToEnd(), ImportRunner::Cancelled);
    QCOMPARE(seen->records, before);
    // Keys must not be built over a table that was only partly filled.
    QVERIFY(!log.events.contains("keys 2"));
}

void TestImportRunner::missingInputFailsWithMessage()
{
    // The label file of an old job whose first header record was new.
    Fixture fx;
    Log log;
    ImportStageList stages;
    stages.push_back(std::make_unique<FakeStage>(1, MailDatFile::HDR, log));
    // The fixture wrote no label file, so this stage's input is missing while the header stage
    // before it can run.
    stages.push_back(std::make_unique<FakeStage>(7, MailDatFile::CLR, log));
    ImportRunner run(fx.state, std::move(stages));
    QCOMPARE(run.runToEnd(), ImportRunner::Failed);
    QVERIFY2(run.failure().startsWith("Error opening mail container label file "), qPrintable(run.failure()));
    QVERIFY(run.failure().contains(fx.files.name(MailDatFile::CLR)));
    // The input is opened before begin is called, so a stage without its file does no work that
    // would have to be undone.
    QVERIFY(!log.events.contains("begin 7"));
}

QTEST_GUILESS_MAIN(TestImportRunner)
#include "test_importrunner.moc"
