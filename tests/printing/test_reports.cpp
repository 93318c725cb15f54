// The job report and the tags report, printed to PDF and read back.
#include "common/JobFixture.h"
#include "common/PdfReadBack.h"
#include "common/PrintRig.h"
#include "common/TableRows.h"

#include "core/containers/ContainerTypes.h"
#include "core/dictionary/GlobalTables.h"
#include "core/jobs/JobFile.h"
#include "platform/ProfileFile.h"
#include "printing/reports/PrintJobReport.h"
#include "printing/reports/TagsReport.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QtTest>

namespace {

// A job of the fixture with its lines filled in, open.
struct ReportJob {
    // Gives each tag texts computed from its container ID, so a test can work out a row's expected
    // words from the ID alone. Tag 000004 gets ZIP 60604, destination DEST4 IL 60604 and content
    // CONTENT4 BMC FLTS. The destination line ends with the tag's own ZIP and two texts say BMC,
    // because the tests look for both being changed on paper.
    explicit ReportJob(const std::vector<JobFixture::Tag> &tags = JobFixture::smallJob(), bool imported = true)
    {
        tlg = fx.makeJob(tags, imported);
        job = fx.openJob(tlg);
        for (auto &[row, m] : allRowsWithIds(job->MCL())) {
            const int n = m.CONTAINERID.toInt();
            m.DESTZIP = QStringLiteral("%1").arg(60600 + n);
            m.DESTINATIONPRINT = QStringLiteral("DEST%1 IL %2").arg(n).arg(m.DESTZIP);
            m.CONTENTPRINT = QStringLiteral("CONTENT%1 BMC FLTS").arg(n);
            m.EXTRANEOUSPRINT = QStringLiteral("EXTRA%1").arg(n);
            m.CLS = QStringLiteral("First-Class");
            m.TYPE = QStringLiteral("Letters");
            m.SORTATION = QStringLiteral("BMC Sort");
            m.SUBTYPE = QStringLiteral("Automation");
            // The edits above are made on the row read into m; this call puts them into the job's
            // table, where the report reads them.
            job->MCL().updateRow(row, m);
        }
        pdf = fx.ctx.glo.DATAPATH + QStringLiteral("printed.pdf");
    }
    // Reads the PDF anew at each call, so call it after the report has run.
    QString text() { return PdfText(pdf); }

    // Declared first and so destroyed last: the open job closes before the fixture that made it
    // goes away.
    JobFixture fx;
    taglog tlg;
    std::unique_ptr<JobFile> job;
    QString pdf;
};

// Where each part occurs in text, one after another; -1 for a part missing
// or out of order.
int inOrder(const QString &text, const QStringList &parts, QString *missing = nullptr)
{
    int at = 0;
    for (const QString &p : parts) {
        const int i = text.indexOf(p, at);
        if (i < 0) {
            if (missing)
                *missing = p;
            return -1;
        }
        // The next search starts behind this match, so one occurrence can't serve two parts. That
        // lets a list repeat a word such as First-Class for row after row and still demand one for
        // each. Other text between the parts is allowed, and an empty list gives 0.
        at = i + p.size();
    }
    return at;
}

// Fails after `after` rows, as a damaged file would.
class FailingRows : public ReportRows {
public:
    FailingRows(std::unique_ptr<ReportRows> rows, int after) : rows_(std::move(rows)), after_(after) {}
    // The counter is compared before it is raised: with after = 110, calls 1 to 110 pass through
    // to the real rows and call 111 gives Error, as does each call after it.
    Read next(mcont_label &mcl) override { return read_++ >= after_ ? Error : rows_->next(mcl); }
    QString errorText() const override { return QStringLiteral("Disk I/O error (10)"); }
    // Still announces the full number of rows, so the report expects more than it will get.
    int64_t total() override { return rows_->total(); }

private:
    std::unique_ptr<ReportRows> rows_;
    int after_;
    int read_ = 0;
};

// The report's printer dialog, answered.
class DialogDevices : public PdfOutputDevices {
public:
    using PdfOutputDevices::PdfOutputDevices;
    // Stands in for the dialog: it notes the title, fills in the copies and returns the prepared
    // answer. The copies are written even when accept is false, so the caller has to go by the
    // return value.
    bool chooseReportPrinter(const QString &title, PrinterSetup &setup) override
    {
        asked = title;
        setup.copies = copies;
        return accept;
    }
    bool accept = true;
    int copies = 1;
    QString asked;
};

// IDs run from 000001 to count without gaps, so a test can tell from an ID how far a report came.
// Type and fourth field change in a cycle of three: tag 1 is T with 1, tag 2 is T with 2, tag 3 is
// S with 0.
std::vector<JobFixture::Tag> manyTags(int count)
{
    std::vector<JobFixture::Tag> tags;
    for (int i = 1; i <= count; ++i)
        tags.push_back({QStringLiteral("0001"), i % 3 ? QStringLiteral("T") : QStringLiteral("S"),
                        QStringLiteral("%1").arg(i, 6, 10, QLatin1Char('0')), uint8_t(i % 3), 0});
    return tags;
}

QStringList pages(const QString &text)
{
    // Form feeds part the pages. One after the last page would leave an empty piece at the end, so
    // blank pieces there are dropped: A, form feed, B, form feed counts as two pages. A blank page
    // in the middle still counts.
    QStringList p = text.split(QLatin1Char('\f'));
    while (!p.isEmpty() && p.last().trimmed().isEmpty())
        p.removeLast();
    return p;
}

} // namespace

// Qt Test runs each private slot, once for each row of its _data slot where it has one. A test
// that prints builds its own ReportJob, queues the answers to the message boxes, runs the report,
// then checks the result and the PDF text. The answers must be queued before the run, as the
// questions come up inside the call. Answer 1 previews, 2 prints and 3 cancels; a report returns 1
// when it went through and 2 when it was cancelled or had nothing to show.
class TestReports : public QObject {
    Q_OBJECT
private slots:
    void jobReportListsEveryTagInOrder();
    void jobReportTitle_data();
    void jobReportTitle();
    void containerTextByJobKind_data();
    void containerTextByJobKind();
    void tagsReportKinds_data();
    void tagsReportKinds();
    void tagsReportPageOfPages();
    void destinationLoosesItsZip_data();
    void destinationLoosesItsZip();
    void readErrorSaysRowsAreMissing_data();
    void readErrorSaysRowsAreMissing();
    void nothingToReport_data();
    void nothingToReport();
    void previewQuestionCancel();
    void cancelDuringPreview_data();
    void cancelDuringPreview();
    void displayStringsFromSettings_data();
    void displayStringsFromSettings();
    void cancelWhilePagesGoOut();
    void printerDialogChoosesCopies_data();
    void printerDialogChoosesCopies();
};

void TestReports::jobReportListsEveryTagInOrder()
{
    ReportJob r;
    r.fx.messages.answer(2); // print
    QCOMPARE(rptPrintJob(r.fx.ctx, *r.job, r.tlg), uint8_t(1));
    QCOMPARE(r.fx.devices.previews(), 0);
    const QString text = r.text();
    QStringList parts{QStringLiteral("Job Report - 1234 / Test job"), QStringLiteral("Page:"),
                      QStringLiteral("Container ID"), QStringLiteral("Print Status"), QStringLiteral("Presort Level"),
                      QStringLiteral("Destination Code"), QStringLiteral("Extraneous")};
    // tags in container ID order; BMC reads NDC
    const QStringList status{"", "To Print", "", "Printed", "", "To Print", "To Print", "To Print", "Printed", ""};
    // Adds the expected words of each row from left to right. For n = 4 they are 000004, Printed,
    // First-Class, NDC Sort, 60604, DEST4 IL, CONTENT4 NDC FLTS and EXTRA4.
    for (int n = 1; n <= 10; ++n) {
        const QString id = QStringLiteral("%1").arg(n, 6, 10, QLatin1Char('0'));
        parts << id;
        // A tag without a status contributes no part here, since an empty string would match
        // anywhere and prove nothing.
        if (!status[n - 1].isEmpty())
            parts << status[n - 1];
        parts << QStringLiteral("First-Class") << QStringLiteral("NDC Sort") << QString::number(60600 + n)
              << QStringLiteral("DEST%1 IL").arg(n) << QStringLiteral("CONTENT%1 NDC FLTS").arg(n)
              << QStringLiteral("EXTRA%1").arg(n);
    }
    QString missing;
    QVERIFY2(inOrder(text, parts, &missing) >= 0, qPrintable(missing + QStringLiteral(" in:\n") + text));
    // Looks through the whole text, so it covers the sortation column as well as the content line,
    // both of which are stored with BMC.
    QVERIFY(!text.contains(QStringLiteral("BMC")));
    QVERIFY(!text.contains(QStringLiteral("Rows are missing")));
    // the stored tags keep their words
    QCOMPARE(allRows(r.job->MCL()).front().SORTATION, QStringLiteral("BMC Sort"));
    // the run's own texts
    QVERIFY(!r.fx.dialogs.progressWindows().empty());
    QCOMPARE(r.fx.dialogs.progressWindows().back().title, QStringLiteral("Printing Report"));
    QCOMPARE(r.fx.messages.shown().front().text, QStringLiteral("Do you wish to PREVIEW this Report?"));
    // The order of the captions gives the answers their numbers: &Yes is 1, &No is 2 and &Cancel
    // is 3, which is why answer 2 above means printing.
    QCOMPARE(r.fx.messages.shown().front().captions, QStringList({"&Yes", "&No", "&Cancel"}));
}

void TestReports::jobReportTitle_data()
{
    QTest::addColumn<QString>("number");
    QTest::addColumn<QString>("id");
    QTest::addColumn<QString>("description");
    QTest::addColumn<QString>("title");
    // Number and job ID are both filled here, and the number wins. The rows below take fields away
    // one at a time to show what steps in.
    QTest::newRow("number and description") << "1234" << "JOB1" << "Spring" << "Job Report - 1234 / Spring";
    // The blanks after the number must go, and without a description the slash goes too.
    QTest::newRow("number alone") << "1234  " << "JOB1" << "" << "Job Report - 1234";
    QTest::newRow("job ID") << "" << "JOB1" << "Spring" << "Job Report - JOB1 / Spring";
    QTest::newRow("description") << "" << "" << "Spring" << "Job Report - Spring";
    QTest::newRow("nothing") << "" << "" << "" << "Job Report";
}

void TestReports::jobReportTitle()
{
    QFETCH(QString, number);
    QFETCH(QString, id);
    QFETCH(QString, description);
    QFETCH(QString, title);
    // The title depends on the record alone, so no job is opened here.
    taglog tlg;
    tlg.JOBNUMBER = number;
    tlg.JOB_ID = id;
    tlg.DESCRIPTION = description;
    QCOMPARE(JobReportTitle(tlg), title);
}

// The same type letter can read differently: a job of our own gets the short words written out
// here, an imported one gets the name from ContainerTypeName.
void TestReports::containerTextByJobKind_data()
{
    QTest::addColumn<bool>("imported");
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("shown");
    QTest::newRow("own job, 1' tray") << false << "O" << "Tray";
    QTest::newRow("own job, pallet") << false << "P" << "Pallet";
    QTest::newRow("own job, sack 3") << false << "3" << "Sack";
    // The expected word comes from the function itself, so this row checks that the report uses
    // that name and leaves its wording open.
    QTest::newRow("imported, 1' tray") << true << "O" << ContainerTypeName(QStringLiteral("O"));
    QTest::newRow("imported, pallet") << true << "P" << ContainerTypeName(QStringLiteral("P"));
}

void TestReports::containerTextByJobKind()
{
    QFETCH(bool, imported);
    QFETCH(QString, type);
    QFETCH(QString, shown);
    ReportJob r({{QStringLiteral("0001"), type, QStringLiteral("000001"), 0, 0}}, imported);
    r.fx.messages.answer(2);
    QCOMPARE(rptPrintJob(r.fx.ctx, *r.job, r.tlg), uint8_t(1));
    const QString text = r.text();
    // The type has to stand between the container ID and the class, so the word turning up
    // elsewhere on the page isn't enough.
    QVERIFY2(inOrder(text, {QStringLiteral("000001"), shown, QStringLiteral("First-Class")}) >= 0, qPrintable(text));
}

void TestReports::tagsReportKinds_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QStringList>("listed");
    QTest::addColumn<bool>("status");
    // The IDs follow from the statuses of the small job: tags 4 and 9 are printed, while 2, 6, 7
    // and 8 are still to print. Tags 1, 3, 5 and 10 are neither and show up in kind 3 alone.
    QTest::newRow("printed") << 1 << "Printed Tags Report" << QStringList{"000004", "000009"} << false;
    QTest::newRow("marked") << 2 << "Marked Tags Report" << QStringList{"000002", "000006", "000007", "000008"}
                            << false;
    QStringList all;
    for (int n = 1; n <= 10; ++n)
        all << QStringLiteral("%1").arg(n, 6, 10, QLatin1Char('0'));
    QTest::newRow("all") << 3 << "All Tags Report" << all << true;
}

void TestReports::tagsReportKinds()
{
    QFETCH(int, kind);
    QFETCH(QString, name);
    QFETCH(QStringList, listed);
    QFETCH(bool, status);
    ReportJob r;
    r.fx.messages.answer(2);
    QCOMPARE(RunTagsReport(r.fx.ctx, *r.job, r.tlg, uint8_t(kind)), uint8_t(1));
    const QString text = r.text();
    QStringList parts{name, QStringLiteral("1234 / Test job"), QStringLiteral("ZipCode"), QStringLiteral("Destination"),
                      QStringLiteral("Description"), QStringLiteral("Container"), QStringLiteral("ID No")};
    // This report puts the ID last in the row: tag 4 reads 60604, DEST4 IL, CONTENT4 NDC FLTS,
    // 000004.
    for (const QString &id : listed) {
        const int n = id.toInt();
        parts << QString::number(60600 + n) << QStringLiteral("DEST%1 IL").arg(n)
              << QStringLiteral("CONTENT%1 NDC FLTS").arg(n) << id;
    }
    QString missing;
    QVERIFY2(inOrder(text, parts, &missing) >= 0, qPrintable(missing + QStringLiteral(" in:\n") + text));
    // The ordered search above accepts extra rows between the expected ones, so this loop checks
    // each of the ten IDs for being present or absent.
    for (int n = 1; n <= 10; ++n) {
        const QString id = QStringLiteral("%1").arg(n, 6, 10, QLatin1Char('0'));
        QCOMPARE(text.contains(id), listed.contains(id));
    }
    QCOMPARE(text.contains(QStringLiteral("Status")), status);
    // The status words also occur in the titles Marked Tags Report and Printed Tags Report. The
    // lookahead passes over a word followed by Tags, so what is left can only come from the status
    // column, which just the report of all tags has.
    QCOMPARE(text.contains(QRegularExpression(QStringLiteral("\\bMarked\\b(?! Tags)"))), status);
    QCOMPARE(text.contains(QRegularExpression(QStringLiteral("\\bPrinted\\b(?! Tags)"))), status);
    QVERIFY(!text.contains(QStringLiteral("Printed Tags Report")) || kind == 1);
    // the percentage of the progress window
    QCOMPARE(r.fx.dialogs.progressWindows().back().objectName, QStringLiteral("TagsReport"));
}

void TestReports::tagsReportPageOfPages()
{
    ReportJob r(manyTags(130));
    r.fx.messages.answer(2);
    QCOMPARE(RunTagsReport(r.fx.ctx, *r.job, r.tlg, 3), uint8_t(1));
    const QStringList p = pages(r.text());
    QCOMPARE(p.size(), 3);
    for (int i = 0; i < p.size(); ++i) {
        // The first page already has to name the total of 3, so the pages must be counted before
        // any goes out. The pattern allows any run of white space, as the text read back from a
        // PDF needn't keep the printed spacing.
        const QRegularExpression pageOf(QStringLiteral("Page:\\s+%1\\s+of\\s+3\\b").arg(i + 1));
        QVERIFY2(p[i].contains(pageOf), qPrintable(p[i].left(400)));
        QVERIFY(p[i].contains(QStringLiteral("All Tags Report")));
        QVERIFY(p[i].contains(QStringLiteral("Marked")));
    }
    // every tag once, in order, over the pages
    QStringList ids;
    // The blank in front ties each match to the start of a word, so an ID isn't found in the
    // middle of a longer string.
    for (int n = 1; n <= 130; ++n)
        ids << QStringLiteral(" %1").arg(n, 6, 10, QLatin1Char('0'));
    QVERIFY(inOrder(p.join(QString()), ids) >= 0);
    QVERIFY(p[0].contains(QStringLiteral("000001")) && !p[0].contains(QStringLiteral("000130")));
    QVERIFY(p[2].contains(QStringLiteral("000130")));
}

// The line is cut where the ZIP begins and the blank before it goes as well. With ZIP 606, SCF 606
// CHICAGO therefore keeps just SCF: what follows the ZIP is lost too.
void TestReports::destinationLoosesItsZip_data()
{
    QTest::addColumn<QString>("zip");
    QTest::addColumn<QString>("line");
    QTest::addColumn<QString>("printed");
    QTest::newRow("ends with the ZIP") << "60601" << "CHICAGO IL 60601" << "CHICAGO IL";
    QTest::newRow("ZIP inside") << "606" << "SCF 606 CHICAGO" << "SCF";
    QTest::newRow("no ZIP in it") << "60601" << "CHICAGO IL" << "CHICAGO IL";
    // A blank ZIP must leave the line whole. An empty string is found at index 0 of any text, so a
    // cut without a check for it would remove everything.
    QTest::newRow("blank ZIP") << "" << "CHICAGO IL 60601" << "CHICAGO IL 60601";
}

void TestReports::destinationLoosesItsZip()
{
    QFETCH(QString, zip);
    QFETCH(QString, line);
    QFETCH(QString, printed);
    mcont_label mcl;
    mcl.DESTZIP = zip;
    mcl.DESTINATIONPRINT = line;
    QCOMPARE(TagsReportDestination(mcl), printed);
}

void TestReports::readErrorSaysRowsAreMissing_data()
{
    QTest::addColumn<bool>("tagsReport");
    QTest::newRow("job report") << false;
    QTest::newRow("tags report") << true;
}

void TestReports::readErrorSaysRowsAreMissing()
{
    QFETCH(bool, tagsReport);
    // 150 tags with 110 readable put the failure well inside the report, with full pages already
    // behind it.
    ReportJob r(manyTags(150));
    r.fx.messages.answer(2);
    const int after = 110;
    // Wraps the report's usual rows, passing low and high on unchanged, so that the failing run
    // reads the same range as a normal one.
    ReportRowsSource failing = [after](JobFile &job, int low, int high) {
        return std::make_unique<FailingRows>(TableReportRows(job, low, high), after);
    };
    const uint8_t response = tagsReport ? RunTagsReport(r.fx.ctx, *r.job, r.tlg, 3, failing)
                                        : rptPrintJob(r.fx.ctx, *r.job, r.tlg, failing);
    // A read error doesn't turn into a cancel: the pages made up to then still go out and the
    // result is 1.
    QCOMPARE(response, uint8_t(1));
    QVERIFY(r.fx.messages.anyContains(
        QStringLiteral("Error: (Disk I/O error (10)) attempting to access a record from the mcont_label file.")));
    const QStringList p = pages(r.text());
    QVERIFY(p.size() >= 3);
    QVERIFY2(p.last().contains(QStringLiteral("Rows are missing from this report")), qPrintable(p.last()));
    // Stops one short of the last page, which is the one place where the notice belongs.
    for (int i = 0; i + 1 < p.size(); ++i)
        QVERIFY(!p[i].contains(QStringLiteral("Rows are missing")));
    const QString all = p.join(QString());
    // Tag 110 is the last one read and 111 the first one lost, so the report may neither drop the
    // rows it has nor go on after the error.
    QVERIFY(all.contains(QStringLiteral("000110")));
    QVERIFY(!all.contains(QStringLiteral("000111")));
    // The page total has to match the pages really printed, not the 150 rows that total() still
    // announces.
    if (tagsReport)
        QVERIFY(p.last().contains(QRegularExpression(QStringLiteral("Page:\\s+%1\\s+of\\s+%1\\b").arg(p.size()))));
}

void TestReports::nothingToReport_data()
{
    QTest::addColumn<int>("answer");
    QTest::addColumn<QString>("message");
    QTest::newRow("preview") << 1 << "Nothing to Preview.";
    QTest::newRow("print") << 2 << "Nothing to Print.";
}

void TestReports::nothingToReport()
{
    QFETCH(int, answer);
    QFETCH(QString, message);
    // None of these tags counts as printed, so kind 1 finds no row at all.
    ReportJob r(trays(3, 1));
    r.fx.messages.answer(answer);
    QCOMPARE(RunTagsReport(r.fx.ctx, *r.job, r.tlg, 1), uint8_t(2));
    // The wording follows the answer to the preview question, so that question comes up even
    // though there is nothing to list.
    QCOMPARE(r.fx.messages.shown().back().text, message);
    QCOMPARE(r.fx.messages.shown().back().title, QStringLiteral("NOTE..."));
    // The output and the progress window must both wait for the first row, or an empty report
    // would leave a file behind.
    QVERIFY(!QFile::exists(r.pdf));
    QVERIFY(r.fx.dialogs.progressWindows().empty());
}

void TestReports::previewQuestionCancel()
{
    ReportJob r;
    r.fx.messages.answer(3);
    // The small job does have rows to report, so the 2 comes from the cancel and not from an empty
    // list.
    QCOMPARE(rptPrintJob(r.fx.ctx, *r.job, r.tlg), uint8_t(2));
    QVERIFY(r.fx.dialogs.progressWindows().empty());
    QVERIFY(!QFile::exists(r.pdf));
}

void TestReports::cancelDuringPreview_data()
{
    QTest::addColumn<int>("partial");   // the answer to "Preview Report generated so far?"
    QTest::addColumn<uint8_t>("response");
    // -1 stands for a report that has pages but doesn't reach the last tag, and 400 for a complete
    // one.
    QTest::addColumn<int>("lastListed"); // 0: no pages
    QTest::newRow("preview so far") << 1 << uint8_t(1) << -1;
    QTest::newRow("stop") << 2 << uint8_t(2) << 0;
    QTest::newRow("go on") << 3 << uint8_t(1) << 400;
}

void TestReports::cancelDuringPreview()
{
    QFETCH(int, partial);
    QFETCH(uint8_t, response);
    QFETCH(int, lastListed);
    ReportJob r(manyTags(400));
    r.fx.messages.answer(1); // preview
    // Answers are used up in the order they were queued: the first goes to the preview question,
    // this one to the question that follows the cancel.
    r.fx.messages.answer(partial);
    int windows = 0;
    r.fx.dialogs.onProgress = [&windows](SlicedRun &run, const ProgressLook &) {
        // The first window gets one slice so that there is something to show, then the cancel; the
        // slice after that is where the run acts on it. Windows opened later run to their end,
        // undisturbed.
        if (windows++ == 0) {
            run.runSlice(std::chrono::milliseconds(0));
            run.cancel();
            return run.runSlice(std::chrono::milliseconds(0));
        }
        return run.runToEnd();
    };
    QCOMPARE(rptPrintJob(r.fx.ctx, *r.job, r.tlg), response);
    QCOMPARE(r.fx.dialogs.progressWindows().front().title, QStringLiteral("Generating Report"));
    const QString partialText = QStringLiteral("Report Cancellation Requested!||Preview Report generated so far?");
    QVERIFY(r.fx.messages.anyContains(partialText));
    // After stop there is no PDF, so the test leaves before trying to read one.
    if (lastListed == 0) {
        QVERIFY(!QFile::exists(r.pdf));
        return;
    }
    QCOMPARE(r.fx.devices.previews(), 1);
    const QString text = r.text();
    QVERIFY(text.contains(QStringLiteral("000001")));
    // For the partial preview lastListed is -1, so tag 400 must be absent; for go on it must be
    // there.
    QCOMPARE(text.contains(QStringLiteral("000400")), lastListed == 400);
}

void TestReports::displayStringsFromSettings_data()
{
    QTest::addColumn<bool>("longPath");
    QTest::newRow("window settings file") << false;
    // a name longer than 64 characters is cut, and the cut name reads nothing
    QTest::newRow("long folder name") << true;
}

void TestReports::displayStringsFromSettings()
{
    QFETCH(bool, longPath);
    ReportJob r(trays(2, 1));
    QString file = r.fx.ctx.glo.WINDOWSETTINGSFILE;
    if (longPath) {
        // Seventy letters in the folder name alone push the path past 64 characters, wherever the
        // temporary folder lies.
        const QString folder = r.fx.dataFolder() + QString(70, QLatin1Char('d'));
        // The folder must exist before the settings are written into it.
        QVERIFY(QDir().mkpath(folder));
        file = folder + QStringLiteral("/crln.ini");
        r.fx.ctx.glo.WINDOWSETTINGSFILE = file;
    } else if (file.size() > 64) {
        // The short case can't be tested when the usual path is itself over the limit, so it is
        // skipped and not reported as failed.
        QSKIP("the temporary folder's name is too long");
    }
    // Both rows really write the two texts to the file in use. With the long path the report must
    // still show its built-in words, because it looks under the cut name.
    ProfileFile::write(file, QStringLiteral("DISPLAY STRINGS 2.0"), QStringLiteral("AskPrvwDialogText"),
                       QStringLiteral("Preview it?"));
    ProfileFile::write(file, QStringLiteral("DISPLAY STRINGS 2.0"), QStringLiteral("ProgWinTitlePrnt"),
                       QStringLiteral("Out it goes"));
    r.fx.messages.answer(2);
    QCOMPARE(rptPrintJob(r.fx.ctx, *r.job, r.tlg), uint8_t(1));
    QCOMPARE(r.fx.messages.shown().front().text,
             longPath ? QStringLiteral("Do you wish to PREVIEW this Report?") : QStringLiteral("Preview it?"));
    QCOMPARE(r.fx.dialogs.progressWindows().back().title,
             longPath ? QStringLiteral("Printing Report") : QStringLiteral("Out it goes"));
}

void TestReports::printerDialogChoosesCopies_data()
{
    QTest::addColumn<bool>("accept");
    QTest::addColumn<int>("copies");
    QTest::newRow("cancelled") << false << 1;
    QTest::newRow("one copy") << true << 1;
    QTest::newRow("two copies") << true << 2;
}

void TestReports::printerDialogChoosesCopies()
{
    QFETCH(bool, accept);
    QFETCH(int, copies);
    ReportJob r(manyTags(40));
    // Prints to the same path that r.text() reads. It must live through the report call, as the
    // context gets a plain pointer to it.
    DialogDevices devices(r.pdf);
    devices.accept = accept;
    devices.copies = copies;
    r.fx.ctx.devices = &devices;
    // Queued for both outcomes; when the dialog is refused the question doesn't come up and this
    // answer stays unused.
    r.fx.messages.answer(2);
    QCOMPARE(rptPrintJob(r.fx.ctx, *r.job, r.tlg), uint8_t(accept ? 1 : 2));
    QCOMPARE(devices.asked, QStringLiteral("Report Destination"));
    if (!accept) {
        // no preview question, nothing printed
        QVERIFY(r.fx.messages.shown().empty());
        QVERIFY(!QFile::exists(r.pdf));
        return;
    }
    // 40 tags fill two pages; each copy is the whole report
    const QStringList p = pages(r.text());
    // Two copies give four pages, numbered 1, 2, 1, 2, so i % 2 tells the page within its copy.
    // Tag 000001 belongs to the first page of each copy and 000040 to the second; copies sorted
    // page by page would fail here.
    QCOMPARE(p.size(), 2 * copies);
    for (int i = 0; i < p.size(); ++i) {
        QVERIFY(p[i].contains(QRegularExpression(QStringLiteral("Page:\\s+%1\\b").arg(i % 2 + 1))));
        QCOMPARE(p[i].contains(QStringLiteral("000001")), i % 2 == 0);
        QCOMPARE(p[i].contains(QStringLiteral("000040")), i % 2 == 1);
    }
}

// The pages go out behind the progress window too; a cancel there ends the
// document with the pages sent so far.
void TestReports::cancelWhilePagesGoOut()
{
    ReportJob r(manyTags(130));
    r.fx.messages.answer(2);
    std::vector<int> percents;
    int windows = 0;
    r.fx.dialogs.onProgress = [&](SlicedRun &run, const ProgressLook &) {
        // The first window makes the pages and has to finish, or there would be nothing to send.
        // The second one sends them.
        if (windows++ == 0)
            return run.runToEnd();
        // One slice of no length still sends one page, and one of three pages is 33 percent in
        // whole numbers. The slice after the cancel sends no more, which leaves the single page
        // checked below.
        percents.push_back(run.percent());
        run.runSlice(std::chrono::milliseconds(0));
        percents.push_back(run.percent());
        run.cancel();
        return run.runSlice(std::chrono::milliseconds(0));
    };
    QCOMPARE(RunTagsReport(r.fx.ctx, *r.job, r.tlg, 3), uint8_t(2));
    QCOMPARE(windows, 2);
    QCOMPARE(percents, std::vector<int>({0, 33}));
    const QStringList p = pages(r.text());
    QCOMPARE(p.size(), 1);
    // The total stays 3 although one page came out, because it was settled before the sending
    // began.
    QVERIFY(p[0].contains(QRegularExpression(QStringLiteral("Page:\\s+1\\s+of\\s+3\\b"))));
}

// Starts the tests with Qt's application object, with GUI support where the build links it. The
// moc file is included after it because the Q_OBJECT class is declared in this source file and not
// in a header.
QTEST_MAIN(TestReports)
#include "test_reports.moc"
