// The reports over an imported job, from the job window, and in the
// preview window.
#include "common/ImportBench.h"
#include "common/JobFixture.h"
#include "common/MailDatContainerRecords.h"
#include "common/MailDatWriter.h"
#include "common/PdfReadBack.h"
#include "common/TableRows.h"

#include "core/containers/ContainerTypes.h"
#include "core/containers/LabelLines.h"
#include "core/jobs/JobFile.h"
#include "gui/jobwindow/BrowseMcont_label.h"
#include "gui/support/PrinterDevices.h"
#include "platform/Text.h"
#include "printing/reports/PrintJobReport.h"
#include "printing/reports/TagsReport.h"

#include <QAction>
#include <QApplication>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QTimer>
#include <QtTest>

#include <algorithm>

namespace {

// Each part is searched for from the end of the match before it, so the parts must stand in the
// text in this order, with anything between them. In "A B A" the parts A, B, A match and 5 is
// returned; B, A, B stops at the second B. On failure *missing holds the part that wasn't found;
// on success it is left alone.
int inOrder(const QString &text, const QStringList &parts, QString *missing)
{
    int at = 0;
    for (const QString &p : parts) {
        const int i = text.indexOf(p, at);
        if (i < 0) {
            *missing = p;
            return -1;
        }
        // Stepping past the match keeps one printed value from standing in for two rows that share
        // it, such as the same container type.
        at = i + p.size();
    }
    return at;
}

// The rows come by value, so the caller's order is untouched. The stable sort leaves rows with
// equal container IDs in the order they came.
std::vector<mcont_label> byContainerId(std::vector<mcont_label> rows)
{
    std::stable_sort(rows.begin(), rows.end(), [](const mcont_label &a, const mcont_label &b) {
        return text::compareKey(a.CONTAINERID, b.CONTAINERID) < 0;
    });
    return rows;
}

} // namespace

class TestReportsGui : public QObject {
    Q_OBJECT
private slots:
    void importedJobReports_data();
    void importedJobReports();
    void jobWindowPrintsItsJob();
    void previewShowsEveryPage();
};

void TestReportsGui::importedJobReports_data()
{
    QTest::addColumn<int>("kind"); // 0: the job report
    QTest::newRow("job report") << 0;
    QTest::newRow("printed tags") << 1;
    QTest::newRow("marked tags") << 2;
    QTest::newRow("all tags") << 3;
}

// Writes a small mail file, imports it, prints one report to a PDF and compares its text with the
// rows read back from the job's table. The expected fields come from those rows, not from the
// literals below.
void TestReportsGui::importedJobReports()
{
    QFETCH(int, kind);
    ImportBench b;
    const QString v = QStringLiteral("21-1");
    b.writeJob(v, 2);
    // trays and sacks in two segments, with their label lines
    QList<QByteArray> csm, clr;
    // The IDs run 3, 1, 5, 2, 4, so a report that printed in file order would fail the check by
    // container ID below.
    const struct {
        const char *segment, *type, *id, *zip, *dest, *contents;
    } containers[] = {
        {"0001", "T", "000003", "60601", "CHICAGO IL 60601", "FCM LTR BMC 5D MACH"},
        {"0001", "T", "000001", "60602", "CHICAGO IL 60602", "FCM LTR 3D MACH"},
        {"0002", "S", "000005", "75201", "SCF DALLAS TX 752", "STD FLTS 3D BC"},
        {"0002", "T", "000002", "30304", "ATLANTA GA 30304", "FCM LTR AADC MACH"},
        {"0001", "S", "000004", "10001", "NEW YORK NY 10001", "STD FLTS 5D BC"},
    };
    for (const auto &c : containers) {
        CsmFields f;
        f.job = ImportBench::jobId();
        f.segment = QString::fromLatin1(c.segment);
        f.type = QString::fromLatin1(c.type);
        f.id = QString::fromLatin1(c.id);
        f.display = f.id;
        f.destZip = QString::fromLatin1(c.zip);
        f.level = QStringLiteral("D");
        f.pieces = 120;
        f.destLine1 = QString::fromLatin1(c.dest);
        f.contents1 = QString::fromLatin1(c.contents);
        csm << csmRecord(v, f);
        ClrFields l;
        l.job = f.job;
        l.id = f.id;
        l.destLine1 = f.destLine1;
        l.contents1 = f.contents1;
        clr << clrRecord(v, l);
    }
    QVERIFY(writeMailDatFile(b.path(QStringLiteral("JOB.CSM")), csm));
    QVERIFY(writeMailDatFile(b.path(QStringLiteral("JOB.CLR")), clr));
    taglog tlg;
    QCOMPARE(b.import({}, &tlg), uint8_t(1));
    PdfOutputDevices devices(b.ctx.glo.DATAPATH + QStringLiteral("report.pdf"));
    b.ctx.devices = &devices;
    JobFile job(b.ctx.glo.DATAPATH, b.messages);
    QVERIFY(job.SetJobTableNames(tlg));
    QVERIFY(job.OpenJobTables());
    // one tag of each mark
    const auto stored = allRowsWithIds(job.MCL());
    // With i % 3 the rows get marks 0, 1, 2, 0, 1 and so on, so three rows are the fewest that
    // give both tag filters something to list.
    QVERIFY(stored.size() >= 3);
    for (size_t i = 0; i < stored.size(); ++i) {
        mcont_label m = stored[i].second;
        m.TAG = uint8_t(i % 3);
        QVERIFY(job.MCL().updateRow(stored[i].first, m));
    }

    // The answer is queued first because the report asks where to go while it runs; 2 prints and 1
    // previews.
    b.messages.answer(2); // print
    const uint8_t response = kind == 0 ? rptPrintJob(b.ctx, job, tlg) : RunTagsReport(b.ctx, job, tlg, uint8_t(kind));
    QCOMPARE(response, uint8_t(1));
    const QString text = PdfText(devices.path());

    // the job's header fields head the report
    const QString number = text::clip(tlg.JOBNUMBER).isEmpty() ? text::clip(tlg.JOB_ID) : text::clip(tlg.JOBNUMBER);
    QCOMPARE(number, QStringLiteral("JOBNO-77"));
    const QString jobLine = number + QStringLiteral(" / Spring catalog");
    QStringList parts;
    if (kind == 0)
        parts << QStringLiteral("Job Report - ") + jobLine;
    else
        parts << TagsReportName(uint8_t(kind)) << jobLine;
    int listed = 0;
    for (mcont_label m : byContainerId(allRows(job.MCL()))) {
        // The kinds and marks are crossed: kind 1 lists the tags marked 2 and kind 2 those marked
        // 1, while 0 and 3 take every row.
        const bool in = kind == 0 || kind == 3 || (kind == 1 && m.TAG == 2) || (kind == 2 && m.TAG == 1);
        if (!in) {
            // The ID is looked for with a space or line end after it, so 000001 inside a longer
            // number such as 0000012 isn't taken for a listed row.
            QVERIFY2(!text.contains(text::clip(m.CONTAINERID) + QLatin1Char(' '))
                         && !text.contains(text::clip(m.CONTAINERID) + QLatin1Char('\n')),
                     qPrintable(m.CONTAINERID));
            continue;
        }
        ++listed;
        // The reports print the contents after BMCtoNDC, so the stored text can't be compared
        // directly.
        const QString content = text::clip(BMCtoNDC(m.CONTENTPRINT));
        // The two layouts put the columns in different orders: the job report starts with the
        // container ID, the tag reports end with it and cut the type name to 16 characters.
        if (kind == 0) {
            parts << text::clip(m.CONTAINERID) << ContainerTypeName(m.CONTAINERTYPE);
            if (!text::clip(m.DESTZIP).isEmpty())
                parts << text::clip(m.DESTZIP);
            parts << text::clip(m.DESTINATIONPRINT) << content;
        } else {
            if (!text::clip(m.DESTZIP).isEmpty())
                parts << text::clip(m.DESTZIP);
            parts << TagsReportDestination(m) << content << ContainerTypeName(m.CONTAINERTYPE).left(16)
                  << text::clip(m.CONTAINERID);
        }
    }
    // Without a listed row the order check would look at the heading alone.
    QVERIFY(listed > 0);
    // indexOf finds an empty part at any position, so it would prove nothing.
    parts.removeAll(QString());
    QString missing;
    QVERIFY2(inOrder(text, parts, &missing) >= 0, qPrintable(missing + QStringLiteral(" missing in:\n") + text));
    QVERIFY(!text.contains(QStringLiteral("Rows are missing")));
}

void TestReportsGui::jobWindowPrintsItsJob()
{
    JobFixture fx;
    const taglog tlg = fx.makeJob(JobFixture::smallJob(), true, 1);
    fx.ctx.glo.JOBMODE = 69;
    fx.ctx.glo.CMD_RUNNABLE = {3, 4, 5, 6, 8};
    BrowseMcont_label w(fx.ctx);
    QVERIFY(w.launch(&tlg));
    w.show();
    QAction *print = w.action(QStringLiteral("FILEPRINTJOB"));
    QVERIFY(print->isEnabled());
    // trigger() runs the whole report before it returns, so the answer must be waiting and the PDF
    // can be read straight after.
    fx.messages.answer(2); // print
    print->trigger();
    const QString text = PdfText(fx.dataFolder() + QStringLiteral("printed.pdf"));
    QVERIFY2(text.contains(QStringLiteral("Job Report - 1234 / Test job")), qPrintable(text));
    QVERIFY(text.contains(QStringLiteral("000010")));
    QCOMPARE(fx.dialogs.progressWindows().back().objectName, QStringLiteral("rptPrintJob"));
    w.close();
}

void TestReportsGui::previewShowsEveryPage()
{
    JobFixture fx;
    std::vector<JobFixture::Tag> tags;
    for (int i = 1; i <= 120; ++i)
        tags.push_back({QStringLiteral("0001"), QStringLiteral("T"), QStringLiteral("%1").arg(i, 6, 10, QLatin1Char('0')),
                        1, 1});
    const taglog tlg = fx.makeJob(tags, true);
    PrinterDevices devices;
    QString askedTitle;
    devices.reportDialog = [&askedTitle](const QString &title, PrinterSetup &) {
        askedTitle = title;
        return true;
    };
    fx.ctx.devices = &devices;
    JobFile job(fx.ctx.glo.DATAPATH, fx.messages);
    QVERIFY(job.SetJobTableNames(tlg));
    fx.messages.answer(1); // preview

    int shownPages = -1;
    QString shownTitle;
    auto *timer = new QTimer(this);
    timer->setInterval(20);
    // The preview is modal and rptPrintJob doesn't return until it closes, so this timer works
    // inside the dialog's own event loop. It tries again every 20 ms until the preview has laid
    // out pages, notes the count and title, then rejects the dialog to let the report go on.
    connect(timer, &QTimer::timeout, this, [&] {
        auto *d = qobject_cast<QPrintPreviewDialog *>(QApplication::activeModalWidget());
        if (!d)
            return;
        auto *widget = d->findChild<QPrintPreviewWidget *>();
        if (!widget || widget->pageCount() == 0)
            return;
        timer->stop();
        shownPages = widget->pageCount();
        shownTitle = d->windowTitle();
        d->reject();
    });
    timer->start();
    QCOMPARE(rptPrintJob(fx.ctx, job, tlg), uint8_t(1));
    timer->stop();
    QCOMPARE(askedTitle, QStringLiteral("Report Destination"));
    QCOMPARE(shownTitle, QStringLiteral("Job Report - 1234 / Test job"));
    // 31 tags a page
    QCOMPARE(shownPages, 4);
}

QTEST_MAIN(TestReportsGui)
#include "test_reports.moc"
