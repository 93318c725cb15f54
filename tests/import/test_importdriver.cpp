#include "common/MailDatWriter.h"
#include "common/TableRows.h"
#include "common/TestSupport.h"
#include "core/AppContext.h"
#include "core/dictionary/GlobalFiles.h"
#include "core/jobs/JobFile.h"
#include "core/jobs/JobForm.h"
#include "core/support/Dialogs.h"
#include "core/support/Messages.h"
#include "import/ImportMailDat.h"
#include "gui/support/ProgressWindow.h"
#include "import/ImportRunner.h"
#include "platform/DayNumbers.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

namespace {

const QString kJob = QStringLiteral("JOB00001");

// A data folder with its job list, and a Mail.Dat job in a folder "in".
struct Bench {
    QTemporaryDir dir;
    ScriptedMessages messages;
    ScriptedDialogs dialogs;
    AppContext ctx;
    std::unique_ptr<GlobalFiles> globals;
    bool formCancels = false;
    int formShown = 0;

    Bench()
    {
        ctx.messages = &messages;
        ctx.dialogs = &dialogs;
        dialogs.onJobForm = [this](taglog &, FormRequest) {
            ++formShown;
            return !formCancels;
        };
        ctx.glo.DATAPATH = dir.path() + QStringLiteral("/data/");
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

    QString in() const { return dir.path() + QStringLiteral("/in"); }
    QString path(const QString &name) const { return in() + QLatin1Char('/') + name; }

    // Header records, segments (count of them) and one container summary.
    void writeJob(const QString &version, int segments = 2, const QList<QByteArray> &header = {})
    {
        QList<QByteArray> hdr = header;
        if (hdr.isEmpty())
            hdr << mailDatHeaderRecord(version, {{"JOB_ID", kJob}, {"ORIG_JOB_NO", "JOBNO-77"}, {"JOB_NAME", "Spring catalog"}})
                       .bytes();
        QVERIFY(writeMailDatFile(path("JOB.HDR"), hdr));
        QList<QByteArray> seg;
        for (int i = 1; i <= segments; ++i)
            seg << mailDatSegmentRecord(version, {{"JOB_ID", kJob},
                                                  {"SEGMENT_ID", QStringLiteral("%1").arg(i, 4, 10, QLatin1Char('0'))},
                                                  {"SEGMENT_DESC", QStringLiteral("Segment %1").arg(i)}})
                       .bytes();
        QVERIFY(writeMailDatFile(path("JOB.SEG"), seg));
        MailDatRecord csm(852);
        csm.put(1, kJob).put(9, "0001").put(13, "T").put(14, "000001").put(15, "000001");
        QVERIFY(writeMailDatFile(path("JOB.CSM"), {csm.bytes()}));
        MailDatRecord clr(352);
        clr.put(1, kJob).put(9, "000001").put(15, "DEST LINE 1");
        QVERIFY(writeMailDatFile(path("JOB.CLR"), {clr.bytes()}));
    }

    // Imports the job of writeJob, the stages driven by run when given
    // (as the progress window would), else run to their end.
    uint8_t import(std::function<bool(ImportRunner &)> run = {}, taglog *tlg = nullptr)
    {
        dialogs.clearAnswers();
        dialogs.answerFile(path("JOB.HDR"));
        dialogs.onProgress = {};
        if (run)
            dialogs.onProgress = [run](SlicedRun &r, const ProgressLook &) {
                run(static_cast<ImportRunner &>(r));
                return r.status();
            };
        return ImportMailDat(ctx, tlg);
    }

    int64_t jobRecords() { return ctx.files->TLG().count(); }
    QStringList jobFiles() const
    {
        return QDir(JobFile::queueFolder(ctx.glo.DATAPATH)).entryList(QDir::Files);
    }
};

} // namespace

class TestImportDriver : public QObject {
    Q_OBJECT
private slots:
    void importsHeaderSegmentsAndJobRecord();
    void lastHeaderRecordVersionGoesOn();
    void failuresLeaveNothingBehind_data();
    void failuresLeaveNothingBehind();
    void cancelInTheMiddleOfAStage();
    void unsupportedVersionWarns_data();
    void unsupportedVersionWarns();
    void jobFileThatCannotBeMadeRemovesTheRecord();
    void oldJobFileThatStaysIsReportedOnce();
    void cancelledFileChoiceDoesNothing();
    void windowShowsProgressAndCompletes();
    void windowCancelStopsTheImport();
};

void TestImportDriver::importsHeaderSegmentsAndJobRecord()
{
    Bench b;
    // two header records: only the one with "C" in column 17 is stored
    b.writeJob("21-1", 3,
               {mailDatHeaderRecord("21-1", {{"JOB_ID", kJob}, {"ORIG_JOB_NO", "DRAFT-1"}, {"JOB_NAME", "Draft"}}, 'O').bytes(),
                mailDatHeaderRecord("21-1", {{"JOB_ID", kJob},
                                             {"ORIG_JOB_NO", "JOBNO-77"},
                                             {"JOB_NAME", "Spring catalog"},
                                             {"DATE_PREPARED", "20231005"},
                                             {"TIME_PREPARED", "14:30"}})
                    .bytes()});
    taglog tlg;
    QCOMPARE(b.import({}, &tlg), uint8_t(1));
    QVERIFY2(b.messages.shown().empty(), qPrintable(shownTexts(b.messages)));

    // the job record by the first header record's version
    QCOMPARE(b.jobRecords(), int64_t(1));
    taglog stored;
    stored.SYSID = tlg.SYSID;
    QVERIFY(b.ctx.files->TLG().fetch(taglog::SYSID_KEY, stored));
    QCOMPARE(stored.JOB_ID, kJob);
    QCOMPARE(stored.JOBNUMBER, QStringLiteral("DRAFT-1"));
    QCOMPARE(stored.DESCRIPTION, QStringLiteral("Draft"));
    QCOMPARE(stored.IMPORTED, uint8_t(1));
    QCOMPARE(b.jobFiles(), QStringList{stored.FILENAME});

    JobFile jf(b.ctx.glo.DATAPATH, b.messages);
    QVERIFY(jf.SetJobTableNames(stored));
    QVERIFY(jf.OpenJobTables());
    const auto headers = allRows(jf.MDH());
    QCOMPARE(headers.size(), size_t(1));
    QCOMPARE(headers[0].JOB_NAME, QStringLiteral("Spring catalog"));
    QCOMPARE(DayNumbers::toDate(headers[0].DATE_PREPARED), QDate(2023, 10, 5));
    QCOMPARE(DayNumbers::toTime(headers[0].TIME_PREPARED), QTime(14, 30));
    const auto segments = allRows(jf.MDS());
    QCOMPARE(segments.size(), size_t(3));
    QCOMPARE(segments[2].SEGMENT_ID, QStringLiteral("0003"));
    QCOMPARE(segments[2].SEGMENT_DESC, QStringLiteral("Segment 3"));
    // the segment key is usable after the import
    msegment key;
    key.JOB_ID = kJob;
    key.SEGMENT_ID = QStringLiteral("0002");
    QVERIFY(jf.MDS().fetch(msegment::JOB_ID_KEY, key));
    QCOMPARE(key.SEGMENT_DESC, QStringLiteral("Segment 2"));
}

void TestImportDriver::lastHeaderRecordVersionGoesOn()
{
    // First record "05-1" (no CLR opened), last "02-2": the label stage
    // needs the CLR file, which is there and gets opened.
    Bench b;
    b.writeJob("02-2", 1,
               {mailDatHeaderRecord("05-1", {{"JOB_ID", kJob}}).bytes(),
                mailDatHeaderRecord("02-2", {{"JOB_ID", kJob}}).bytes()});
    taglog tlg;
    QCOMPARE(b.import({}, &tlg), uint8_t(1));
    QVERIFY2(!shownTexts(b.messages).contains("Process Error"), qPrintable(shownTexts(b.messages)));

    // Without the CLR file the import stops with a clear message.
    Bench c;
    c.writeJob("02-2", 1,
               {mailDatHeaderRecord("05-1", {{"JOB_ID", kJob}}).bytes(),
                mailDatHeaderRecord("02-2", {{"JOB_ID", kJob}}).bytes()});
    QFile::remove(c.path("JOB.CLR"));
    QCOMPARE(c.import(), uint8_t(0));
    QVERIFY2(shownTexts(c.messages).contains("Error opening mail container label file "), qPrintable(shownTexts(c.messages)));
    QVERIFY(shownTexts(c.messages).contains(c.path("JOB.CLR")));
    QCOMPARE(c.jobRecords(), int64_t(0));
    QCOMPARE(c.jobFiles(), QStringList());
}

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
    QTest::newRow("missing CLR of an old version") << "02-1" << "JOB.CLR" << "" << false
                                                   << "Error opening mail container label file " << false;
    QTest::newRow("empty CLR of an old version") << "98-1" << "" << "JOB.CLR" << false
                                                 << "Error reading mail container label file record " << false;
    QTest::newRow("missing header") << "21-1" << "JOB.HDR" << "" << false << "Error opening Mail.Dat file " << false;
    QTest::newRow("job form cancelled") << "21-1" << "" << "" << true << "" << true;
}

void TestImportDriver::failuresLeaveNothingBehind()
{
    QFETCH(QString, version);
    QFETCH(QString, remove);
    QFETCH(QString, empty);
    QFETCH(bool, cancelForm);
    QFETCH(QString, message);
    QFETCH(bool, formShown);
    Bench b;
    b.writeJob(version);
    if (!remove.isEmpty())
        QVERIFY(QFile::remove(b.path(remove)));
    if (!empty.isEmpty())
        QVERIFY(writeMailDatFile(b.path(empty), {}));
    b.formCancels = cancelForm;
    QCOMPARE(b.import(), uint8_t(0));
    if (message.isEmpty()) {
        QVERIFY2(b.messages.shown().empty(), qPrintable(shownTexts(b.messages)));
    } else {
        QCOMPARE(b.messages.shown().size(), size_t(1));
        QCOMPARE(b.messages.shown()[0].title, QStringLiteral("Process Error"));
        QVERIFY2(b.messages.shown()[0].text.startsWith(message), qPrintable(shownTexts(b.messages)));
    }
    QCOMPARE(b.formShown > 0, formShown);
    QCOMPARE(b.jobRecords(), int64_t(0));
    QCOMPARE(b.jobFiles(), QStringList());
}

void TestImportDriver::cancelInTheMiddleOfAStage()
{
    Bench b;
    b.writeJob("21-1", 3000);
    int stageAtCancel = 0;
    int percentAtCancel = -1;
    auto run = [&](ImportRunner &r) {
        while (r.runSlice(std::chrono::milliseconds(0)) == ImportRunner::Running) {
            if (r.stageNumber() == 2 && r.percent() > 0) {
                stageAtCancel = r.stageNumber();
                percentAtCancel = r.percent();
                r.cancel();
            }
        }
        return r.status() == ImportRunner::Done;
    };
    QCOMPARE(b.import(run), uint8_t(0));
    QCOMPARE(stageAtCancel, 2);
    QVERIFY(percentAtCancel > 0 && percentAtCancel < 100);
    QCOMPARE(b.jobRecords(), int64_t(0));
    QCOMPARE(b.jobFiles(), QStringList());
    QVERIFY2(b.messages.shown().empty(), qPrintable(shownTexts(b.messages)));
}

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
    Bench b;
    b.writeJob("24-1", 1);
    b.messages.answer(answer);
    QCOMPARE(b.import(), result);
    QVERIFY(!b.messages.shown().empty());
    const auto &m = b.messages.shown()[0];
    QCOMPARE(m.title, QStringLiteral("Warning"));
    QVERIFY2(m.text.contains("\"24-1\"") && m.text.contains("not supported"), qPrintable(m.text));
    QCOMPARE(m.buttons, int(Msg::Ok | Msg::Cancel));
    QCOMPARE(b.jobRecords(), int64_t(result));
    QCOMPARE(b.jobFiles().size(), qsizetype(result));
    if (result == 0)
        QCOMPARE(b.formShown, 0);
}

void TestImportDriver::jobFileThatCannotBeMadeRemovesTheRecord()
{
    Bench b;
    b.writeJob("21-1", 1);
    // The queue folder is a file: no job file can be made or opened there.
    const QString queue = JobFile::queueFolder(b.ctx.glo.DATAPATH);
    QVERIFY(QDir(queue).removeRecursively());
    QVERIFY(writeMailDatFile(queue, {"not a folder"}));
    QCOMPARE(b.import(), uint8_t(0));
    QCOMPARE(b.formShown, 1);
    QVERIFY(!b.messages.shown().empty()); // the user is told why
    QCOMPARE(b.jobRecords(), int64_t(0));
}

// An earlier job's file under the new job's number that cannot be removed:
// one message, the old file untouched, no job record.
void TestImportDriver::oldJobFileThatStaysIsReportedOnce()
{
    Bench b;
    b.writeJob("21-1", 1);
    const QString old = JobFile::queueFolder(b.ctx.glo.DATAPATH) + "/" + JobFile::fileNameFor(1);
    QVERIFY(writeMailDatFile(old, {"an old job's tags"}));
    if (!holdInPlace(old, true))
        QSKIP("no way to keep a file from being removed here");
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
    Bench b;
    // the file dialog closed without a choice
    QCOMPARE(ImportMailDat(b.ctx), uint8_t(0));
    QVERIFY(b.messages.shown().empty());
    QCOMPARE(b.formShown, 0);
    QCOMPARE(b.jobRecords(), int64_t(0));
}

void TestImportDriver::windowShowsProgressAndCompletes()
{
    Bench b;
    b.writeJob("21-1", 2000);
    QStringList texts;
    QList<int> values;
    QString title;
    auto run = [&](ImportRunner &r) {
        ProgressLook look;
        look.title = QStringLiteral("Mail.Dat Import");
        ProgressWindow w(r, look, b.messages);
        title = w.windowTitle();
        QObject::connect(&w, &ProgressWindow::progressShown, &w, [&](const QString &text, int value) {
            texts << text;
            values << value;
            QCOMPARE(w.descriptionLabel()->text(), text);
            QCOMPARE(w.progressBar()->value(), value);
        });
        return w.exec() == QDialog::Accepted && r.status() == ImportRunner::Done;
    };
    QCOMPARE(b.import(run), uint8_t(1));
    QCOMPARE(title, QStringLiteral("Mail.Dat Import"));
    const QString file = JobFile::queueFolder(b.ctx.glo.DATAPATH) + QLatin1Char('/') + JobFile::fileNameFor(1);
    QVERIFY2(texts.contains("Building " + file + "\\!mheader keys..."), qPrintable(texts.join('\n')));
    QVERIFY2(texts.contains("Building " + file + "\\!msegment keys..."), qPrintable(texts.join('\n')));
    for (int v : values)
        QVERIFY(v >= 0 && v <= 100);
    QCOMPARE(b.jobRecords(), int64_t(1));
}

void TestImportDriver::windowCancelStopsTheImport()
{
    Bench b;
    b.writeJob("21-1", 3000);
    bool clicked = false;
    // the window runs the stages; its Cancel stops the runner
    auto viaWindow = [&](ImportRunner &r) {
        QTimer::singleShot(5, [&] {
            for (QWidget *top : QApplication::topLevelWidgets())
                if (auto *w = qobject_cast<ProgressWindow *>(top)) {
                    QTest::mouseClick(w->cancelButton(), Qt::LeftButton);
                    clicked = true;
                }
        });
        ProgressLook look;
        return RunWithProgress(r, look, b.messages) == SlicedRun::Done;
    };
    QCOMPARE(b.import(viaWindow), uint8_t(0));
    QVERIFY(clicked);
    QCOMPARE(b.jobRecords(), int64_t(0));
    QCOMPARE(b.jobFiles(), QStringList());
}

QTEST_MAIN(TestImportDriver)
#include "test_importdriver.moc"
