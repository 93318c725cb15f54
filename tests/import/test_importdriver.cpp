/*
 * Runs whole Mail.Dat imports, each test on its own bench, and checks what the user saw and what
 * stayed in the data folder. A test first writes the job's input files, then removes or replaces
 * some of them or sets the answers the user would give, and only then starts the import, which
 * returns 1 when a job was made and 0 otherwise. Where timing matters, the test passes its own
 * loop, which drives the runner slice by slice and can cancel it. After a failed or cancelled
 * import the job record must be gone again, and mostly the queue folder is checked for leftover
 * job files too.
 */
#include "common/ImportBench.h"
#include "common/MailDatWriter.h"
#include "common/ShownTexts.h"
#include "common/TableRows.h"
#include "common/TestSupport.h"
#include "core/AppContext.h"
#include "core/dictionary/GlobalFiles.h"
#include "core/jobs/JobFile.h"
#include "core/jobs/JobForm.h"
#include "core/support/Dialogs.h"
#include "core/support/Messages.h"
#include "import/ImportMailDat.h"
#include "import/ImportRunner.h"
#include "platform/DayNumbers.h"

#include <QDir>
#include <QTemporaryDir>
#include <QtTest>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace {

const QString kJob = ImportBench::jobId();

} // namespace

class TestImportDriver : public QObject {
    Q_OBJECT
private slots:
    void importsHeaderSegmentsAndJobRecord();
    void lastHeaderRecordVersionGoesOn();
    void failuresLeaveNothingBehind_data();
    void failuresLeaveNothingBehind();
    void cancelInTheMiddleOfAStage_data();
    void cancelInTheMiddleOfAStage();
    void progressNamesTheJobFile();
    void unsupportedVersionWarns_data();
    void unsupportedVersionWarns();
    void jobFileThatCannotBeMadeRemovesTheRecord();
    void oldJobFileThatStaysIsReportedOnce();
    void cancelledFileChoiceDoesNothing();
    void recordCountWarning_data();
    void recordCountWarning();
};

void TestImportDriver::importsHeaderSegmentsAndJobRecord()
{
    // The two header records differ in all their texts, so each check below also shows which of
    // the two a value came from.
    ImportBench b;
    // two header records: only the one with "C" in column 17 is stored
    b.writeJob("21-1", 3,
               {mailDatHeaderRecord("21-1", {{"JOB_ID", kJob}, {"ORIG_JOB_NO", "DRAFT-1"}, {"JOB_NAME", "Draft"}}, 'O').bytes(),
                mailDatHeaderRecord("21-1", {{"JOB_ID", kJob},
                                             {"ORIG_JOB_NO", "JOBNO-77"},
                                             {"JOB_NAME", "Spring catalog"},
                                             {"DATE_PREPARED", "20231005"},
                                             {"TIME_PREPARED", "14:30"}})
                    .bytes()});
    // The import hands its job record back through this pointer; the next checks use only its
    // SYSID.
    taglog tlg;
    QCOMPARE(b.import({}, &tlg), uint8_t(1));
    QVERIFY2(b.messages.shown().empty(), qPrintable(shownTexts(b.messages)));

    // the job record by the first header record's version
    QCOMPARE(b.jobRecords(), int64_t(1));
    // Only SYSID is copied over, so the fields compared below must come from the table and not
    // from the record the import handed back.
    taglog stored;
    stored.SYSID = tlg.SYSID;
    QVERIFY(b.ctx.files->TLG().fetch(taglog::SYSID_KEY, stored));
    QCOMPARE(stored.JOB_ID, kJob);
    // DRAFT-1 and Draft stand in the first header record, the one with "O". The job record is
    // therefore filled before the choice by column 17 is made for the header table.
    QCOMPARE(stored.JOBNUMBER, QStringLiteral("DRAFT-1"));
    QCOMPARE(stored.DESCRIPTION, QStringLiteral("Draft"));
    QCOMPARE(stored.IMPORTED, uint8_t(1));
    // Exactly one file may be in the queue, and it must be the one the job record names.
    QCOMPARE(b.jobFiles(), QStringList{stored.FILENAME});

    // A separate JobFile opens the result by the names in the stored record, so the tables are
    // read back from disk after the import is over.
    JobFile jf(b.ctx.glo.DATAPATH, b.messages);
    QVERIFY(jf.SetJobTableNames(stored));
    QVERIFY(jf.OpenJobTables());
    const auto headers = allRows(jf.MDH());
    // Two header records went in and one row came out: the "O" record is left out, and the row
    // that stays is Spring catalog.
    QCOMPARE(headers.size(), size_t(1));
    QCOMPARE(headers[0].JOB_NAME, QStringLiteral("Spring catalog"));
    // The date and time are stored as numbers, so they are turned back before comparing:
    // "20231005" must give 5 October 2023 and "14:30" half past two.
    QCOMPARE(DayNumbers::toDate(headers[0].DATE_PREPARED), QDate(2023, 10, 5));
    QCOMPARE(DayNumbers::toTime(headers[0].TIME_PREPARED), QTime(14, 30));
    const auto segments = allRows(jf.MDS());
    QCOMPARE(segments.size(), size_t(3));
    // Rows count from 0 and segment numbers from 1, so index 2 holds segment "0003".
    QCOMPARE(segments[2].SEGMENT_ID, QStringLiteral("0003"));
    QCOMPARE(segments[2].SEGMENT_DESC, QStringLiteral("Segment 3"));
    // the segment key is usable after the import
    msegment key;
    // Both parts of the key are set before the fetch, which then fills in the description from the
    // row it finds.
    key.JOB_ID = kJob;
    key.SEGMENT_ID = QStringLiteral("0002");
    QVERIFY(jf.MDS().fetch(msegment::JOB_ID_KEY, key));
    QCOMPARE(key.SEGMENT_DESC, QStringLiteral("Segment 2"));
}

void TestImportDriver::lastHeaderRecordVersionGoesOn()
{
    // First record "05-1" (no CLR opened), last "02-2": the label stage
    // needs the CLR file, which is there and gets opened.
    ImportBench b;
    // The bench writes its files for "02-2", while the first header record says "05-1". The
    // version that counts thus changes while the header file is being read.
    b.writeJob("02-2", 1,
               {mailDatHeaderRecord("05-1", {{"JOB_ID", kJob}}).bytes(),
                mailDatHeaderRecord("02-2", {{"JOB_ID", kJob}}).bytes()});
    taglog tlg;
    QCOMPARE(b.import({}, &tlg), uint8_t(1));
    // Only a "Process Error" is ruled out here; other messages, such as a warning, would not fail
    // the test.
    QVERIFY2(!shownTexts(b.messages).contains("Process Error"), qPrintable(shownTexts(b.messages)));

    // Without the CLR file the import stops with a clear message.
    ImportBench c;
    c.writeJob("02-2", 1,
               {mailDatHeaderRecord("05-1", {{"JOB_ID", kJob}}).bytes(),
                mailDatHeaderRecord("02-2", {{"JOB_ID", kJob}}).bytes()});
    // The file is removed after writeJob, so the job is the same as the one above except for the
    // missing labels.
    QFile::remove(c.path("JOB.CLR"));
    QCOMPARE(c.import(), uint8_t(0));
    QVERIFY2(shownTexts(c.messages).contains("Error opening mail container label file "), qPrintable(shownTexts(c.messages)));
    QVERIFY(shownTexts(c.messages).contains(c.path("JOB.CLR")));
    // The missing file shows up only when its stage is reached, after the job record was made, so
    // the import has to take back both the record and the job file.
    QCOMPARE(c.jobRecords(), int64_t(0));
    QCOMPARE(c.jobFiles(), QStringList());
}

// Each row spoils one thing, so the message can be traced to a single cause. "remove" makes
// opening fail and "empty" leaves a file that opens but has no first record, which is why the two
// have different messages.
void TestImportDriver::failuresLeaveNothingBehind_data()
{
    QTest::addColumn<QString>("version");
    QTest::addColumn<QString>("remove");   // file removed
    QTest::addColumn<QString>("empty");    // file emptied
    QTest::addColumn<bool>("cancelForm");
    QTest::addColumn<QString>("message");  // "" for none
    QTest::addColumn<bool>("formShown");
    QTest::newRow("missing segment file") << "21-1" << "JOB.SEG" << "" << false << "Error opening Mail.Dat file " << false;
    QTest::newRow("empty segment file") << "21-1" << "" << "JOB.SEG" << false << "Error reading segment file record " << false;
    QTest::newRow("missing summary file") << "21-1" << "JOB.CSM" << "" << false << "Error opening Mail.Dat file " << false;
    QTest::newRow("empty summary file") << "21-1" << "" << "JOB.CSM" << false << "Error reading container summary file "
                                        << false;
    // The CLR rows use the versions "02-1" and "98-1", because the label file is required for such
    // old jobs; with "21-1" the bench imports without complaint.
    QTest::newRow("missing CLR of an old version") << "02-1" << "JOB.CLR" << "" << false
                                                   << "Error opening mail container label file " << false;
    QTest::newRow("empty CLR of an old version") << "98-1" << "" << "JOB.CLR" << false
                                                 << "Error reading mail container label file record " << false;
    QTest::newRow("missing header") << "21-1" << "JOB.HDR" << "" << false << "Error opening Mail.Dat file " << false;
    // The only row that reaches the form. The user's own cancel is not an error, so no message is
    // expected.
    QTest::newRow("job form cancelled") << "21-1" << "" << "" << true << "" << true;
}

// Applies the row's damage to a good job and then expects the same clean result whatever went
// wrong: 0 returned, no record, no file.
void TestImportDriver::failuresLeaveNothingBehind()
{
    QFETCH(QString, version);
    QFETCH(QString, remove);
    QFETCH(QString, empty);
    QFETCH(bool, cancelForm);
    QFETCH(QString, message);
    QFETCH(bool, formShown);
    ImportBench b;
    b.writeJob(version);
    // An empty cell means that this kind of damage is not wanted; without the check the bench
    // folder itself would be passed as the file name.
    if (!remove.isEmpty())
        QVERIFY(QFile::remove(b.path(remove)));
    if (!empty.isEmpty())
        QVERIFY(writeMailDatFile(b.path(empty), {}));
    b.formCancels = cancelForm;
    QCOMPARE(b.import(), uint8_t(0));
    if (message.isEmpty()) {
        QVERIFY2(b.messages.shown().empty(), qPrintable(shownTexts(b.messages)));
    } else {
        // One failure must give one message. The size is checked first because the next lines read
        // element 0.
        QCOMPARE(b.messages.shown().size(), size_t(1));
        QCOMPARE(b.messages.shown()[0].title, QStringLiteral("Process Error"));
        // Only the start of the text is compared, since what follows it, such as a path, differs
        // from run to run.
        QVERIFY2(b.messages.shown()[0].text.startsWith(message), qPrintable(shownTexts(b.messages)));
    }
    // The damaged files must be found before the form comes up, so that the user doesn't fill it
    // in for a job that cannot be imported.
    QCOMPARE(b.formShown > 0, formShown);
    QCOMPARE(b.jobRecords(), int64_t(0));
    QCOMPARE(b.jobFiles(), QStringList());
}

// The numbers are those the runner reports through stageNumber(), so they must follow if the
// import's stages are renumbered.
void TestImportDriver::cancelInTheMiddleOfAStage_data()
{
    QTest::addColumn<int>("stage");
    QTest::newRow("segments") << 2;
    QTest::newRow("container summary, records out on the mapping threads") << 4;
    QTest::newRow("labels, records out on the mapping threads") << 7;
}

void TestImportDriver::cancelInTheMiddleOfAStage()
{
    QFETCH(int, stage);
    ImportBench b;
    // The segment stage needs many records too: if it were read in one slice, the loop below would
    // find no moment inside it to cancel.
    b.writeJob("21-1", 3000);
    // containers enough for several slices of the container stages
    QList<QByteArray> csm;
    for (int i = 1; i <= 3000; ++i) {
        // The number is padded with zeros to six digits: 1 becomes "000001" and 3000 becomes
        // "003000", so the ids are all different.
        const QString id = QStringLiteral("%1").arg(i, 6, 10, QLatin1Char('0'));
        MailDatRecord r(852);
        r.put(1, ImportBench::jobId()).put(9, "0001").put(13, "T").put(14, id).put(15, id);
        csm << r.bytes();
    }
    // Replaces the summary file that writeJob made; the rest of the job stays as it was.
    QVERIFY(writeMailDatFile(b.path("JOB.CSM"), csm));
    int stageAtCancel = 0;
    int percentAtCancel = -1;
    // Slices of 0 ms hand control back as early as the runner allows. The cancel waits for a
    // percentage above 0, so records of the stage have already been read, and the next runSlice
    // then ends the loop because it no longer returns Running.
    auto run = [&](ImportRunner &r) {
        while (r.runSlice(std::chrono::milliseconds(0)) == ImportRunner::Running) {
            if (r.stageNumber() == stage && r.percent() > 0) {
                stageAtCancel = r.stageNumber();
                percentAtCancel = r.percent();
                r.cancel();
            }
        }
        return r.status() == ImportRunner::Done;
    };
    QCOMPARE(b.import(run), uint8_t(0));
    // stageAtCancel stays 0 if the stage went by without a slice ending inside it, so this also
    // catches a test that never cancelled.
    QCOMPARE(stageAtCancel, stage);
    QVERIFY(percentAtCancel > 0 && percentAtCancel < 100);
    QCOMPARE(b.jobRecords(), int64_t(0));
    QCOMPARE(b.jobFiles(), QStringList());
    // The user asked for the cancel, so no message may follow it.
    QVERIFY2(b.messages.shown().empty(), qPrintable(shownTexts(b.messages)));
}

// A reading phase names its input and the job file it builds.
void TestImportDriver::progressNamesTheJobFile()
{
    ImportBench b;
    b.writeJob("23-1", 2000); // the segment stage spans several slices
    QStringList texts;
    auto run = [&](ImportRunner &r) {
        // The text is noted after each slice, but only when it differs from the last one, which
        // keeps the list short enough to print on failure.
        while (r.runSlice(std::chrono::milliseconds(0)) == ImportRunner::Running)
            if (texts.isEmpty() || texts.back() != r.description())
                texts << r.description();
        return r.status() == ImportRunner::Done;
    };
    QCOMPARE(b.import(run), uint8_t(1));
    // A fresh data folder gives its first job the number 1, so the file name is known without
    // asking for the record.
    const QString job = JobFile::queueFolder(b.ctx.glo.DATAPATH) + QLatin1Char('/') + JobFile::fileNameFor(1);
    QVERIFY2(QFileInfo::exists(job), qPrintable(job));
    const QString reading = "Reading " + b.path("JOB.SEG") + " into " + job + "...";
    QVERIFY2(texts.contains(reading), qPrintable(texts.join('\n')));
    // Table names are written as the file, then a backslash and an exclamation mark, then the
    // table; the doubled backslash is only C++ escaping.
    QVERIFY2(texts.contains("Building " + job + "\\!mheader keys..."), qPrintable(texts.join('\n')));
}

// The result column also serves as the number of job records and job files expected: 0 after
// Cancel, 1 after Ok.
void TestImportDriver::unsupportedVersionWarns_data()
{
    QTest::addColumn<int>("answer");
    QTest::addColumn<uint8_t>("result");
    QTest::newRow("cancelled") << int(Msg::Cancel) << uint8_t(0);
    QTest::newRow("imported anyway") << int(Msg::Ok) << uint8_t(1);
}

void TestImportDriver::unsupportedVersionWarns()
{
    QFETCH(int, answer);
    QFETCH(uint8_t, result);
    ImportBench b;
    b.writeJob("27-1", 1);
    // The answer has to be set before the import starts, because the message is answered while
    // import() is still running.
    b.messages.answer(answer);
    QCOMPARE(b.import(), result);
    // Must come before the access to element 0, which would be out of range if no message was
    // shown.
    QVERIFY(!b.messages.shown().empty());
    const auto &m = b.messages.shown()[0];
    QCOMPARE(m.title, QStringLiteral("Warning"));
    QVERIFY2(m.text.contains("\"27-1\"") && m.text.contains("not supported"), qPrintable(m.text));
    QCOMPARE(m.buttons, int(Msg::Ok | Msg::Cancel));
    QCOMPARE(b.jobRecords(), int64_t(result));
    QCOMPARE(b.jobFiles().size(), qsizetype(result));
    // Cancel at the warning ends the import before the form. After Ok the form count is not
    // checked here.
    if (result == 0)
        QCOMPARE(b.formShown, 0);
}

void TestImportDriver::jobFileThatCannotBeMadeRemovesTheRecord()
{
    ImportBench b;
    b.writeJob("21-1", 1);
    // The queue folder is a file: no job file can be made or opened there.
    const QString queue = JobFile::queueFolder(b.ctx.glo.DATAPATH);
    // The folder has to go first, since a file cannot take a name that a folder still has.
    QVERIFY(QDir(queue).removeRecursively());
    QVERIFY(writeMailDatFile(queue, {"not a folder"}));
    QCOMPARE(b.import(), uint8_t(0));
    // The form was shown, so the failure comes after the user's input, when the job record already
    // exists and has to be removed again.
    QCOMPARE(b.formShown, 1);
    QVERIFY(!b.messages.shown().empty()); // the user is told why
    QCOMPARE(b.jobRecords(), int64_t(0));
}

// An earlier job's file under the new job's number that cannot be removed:
// one message, the old file untouched, no job record.
void TestImportDriver::oldJobFileThatStaysIsReportedOnce()
{
    ImportBench b;
    b.writeJob("21-1", 1);
    const QString old = JobFile::queueFolder(b.ctx.glo.DATAPATH) + "/" + JobFile::fileNameFor(1);
    QVERIFY(writeMailDatFile(old, {"an old job's tags"}));
    // Holding a file in place depends on the system and the user's rights, so the test is skipped
    // where it cannot be done.
    if (!holdInPlace(old, true))
        QSKIP("no way to keep a file from being removed here");
    // The result is kept and compared only after the hold is released. A failing QCOMPARE returns
    // at once and would leave a file that the temporary folder cannot delete.
    const uint8_t result = b.import();
    holdInPlace(old, false);
    QCOMPARE(result, uint8_t(0));
    QCOMPARE(b.messages.shown().size(), size_t(1));
    QVERIFY2(b.messages.shown()[0].text.startsWith("Error deleting " + old), qPrintable(shownTexts(b.messages)));
    QCOMPARE(b.jobRecords(), int64_t(0));
    QFile f(old);
    QVERIFY(f.open(QIODevice::ReadOnly));
    QVERIFY(f.readAll().startsWith("an old job's tags"));
}

void TestImportDriver::cancelledFileChoiceDoesNothing()
{
    // No job is written and ImportMailDat is called directly, so the import has to ask for a file
    // and gets none.
    ImportBench b;
    // the file dialog closed without a choice
    QCOMPARE(ImportMailDat(b.ctx), uint8_t(0));
    QVERIFY(b.messages.shown().empty());
    QCOMPARE(b.formShown, 0);
    QCOMPARE(b.jobRecords(), int64_t(0));
}

// As with the version warning, the result is also the expected count of records, files and, in
// this test, forms shown.
void TestImportDriver::recordCountWarning_data()
{
    QTest::addColumn<int>("answer");
    QTest::addColumn<uint8_t>("result");
    QTest::newRow("cancelled") << int(Msg::Cancel) << uint8_t(0);
    QTest::newRow("imported anyway") << int(Msg::Ok) << uint8_t(1);
}

// The header gives three segments, the file holds two. Cancelled, the
// import stops before the job form: no job record, no job file, no import
// mark, and the data folder's import lock is free.
void TestImportDriver::recordCountWarning()
{
    QFETCH(int, answer);
    QFETCH(uint8_t, result);
    ImportBench b;
    // The header claims 3 segments and the bench writes 2. The summary count of 1 agrees with its
    // file, so JOB.CSM must not be named in the warning.
    b.writeJob("21-1", 2,
               {mailDatHeaderRecord("21-1", {{"JOB_ID", kJob}, {"SEGMENT_REC_COUNT", "000003"},
                                             {"CONT_SUMM_REC_COUNT", "000001"}})
                    .bytes()});
    b.messages.answer(answer);
    QCOMPARE(b.import(), result);
    QVERIFY(!b.messages.shown().empty());
    const auto &m = b.messages.shown()[0];
    QCOMPARE(m.title, QStringLiteral("Warning"));
    QCOMPARE(m.buttons, int(Msg::Ok | Msg::Cancel));
    // Cancel is the default, so confirming without reading doesn't import an incomplete job.
    QCOMPARE(m.defaultChoice, int(Msg::Cancel));
    QVERIFY2(m.text.contains(b.path("JOB.SEG") + ": the header gives 3 records, 2 were read."), qPrintable(m.text));
    QVERIFY2(!m.text.contains(b.path("JOB.CSM")), qPrintable(m.text));
    QCOMPARE(b.formShown, int(result));
    QCOMPARE(b.jobRecords(), int64_t(result));
    const QDir queue(JobFile::queueFolder(b.ctx.glo.DATAPATH));
    // Hidden files are listed too, so a mark with a leading dot would also be found.
    QCOMPARE(queue.entryList({QStringLiteral("*.importing")}, QDir::Files | QDir::Hidden), QStringList());
    QCOMPARE(b.jobFiles().size(), qsizetype(result));
    const QString gate = QDir(b.ctx.glo.DATAPATH).filePath(QStringLiteral(".import.lock"));
    // Without a lock file nobody can be holding the lock, so there is nothing to check.
    if (QFileInfo::exists(gate)) {
        // flock belongs to the open file, not to the process. A new descriptor therefore conflicts
        // with a lock that the import left held, even within this process.
        const int fd = ::open(QFile::encodeName(gate).constData(), O_RDWR | O_CLOEXEC);
        QVERIFY(fd >= 0);
        // LOCK_NB makes a held lock fail at once instead of blocking the test for good. The close
        // below comes before the check, because a failing QVERIFY2 returns and would leave the
        // descriptor open.
        const bool free = ::flock(fd, LOCK_EX | LOCK_NB) == 0;
        ::close(fd);
        QVERIFY2(free, "the import lock is still held");
    }
}

QTEST_GUILESS_MAIN(TestImportDriver)
#include "test_importdriver.moc"
