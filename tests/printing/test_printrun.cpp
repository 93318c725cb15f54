#include "common/PdfReadBack.h"
#include "common/PrintRig.h"
#include "common/ShownTexts.h"
#include "common/TableRows.h"

#include "core/dictionary/GlobalFiles.h"
#include "core/jobs/JobFile.h"
#include "platform/ProfileFile.h"
#include "core/support/Dialogs.h"
#include "core/support/OutputDevices.h"
#include "platform/Text.h"
#include "printing/PrintCommands.h"
#include "printing/PrintEnv.h"
#include "printing/PrintDispatch.h"
#include "printing/PrintTagLabels.h"

#include <SQLiteCpp/SQLiteCpp.h>

#include <QMap>
#include <QPaintEngine>
#include <QSet>
#include <QPdfWriter>
#include <QtTest>

#include <algorithm>
#include <map>

namespace {

// Read-back resolutions that draw the narrowest bar at least four pixels
// wide: 14.8 mils on tray and sack tags, 21 mils and more on pallet tags.
constexpr int kTrayDpi = 300;
constexpr int kPalletDpi = 200;

// Code 39 data as a scanner reports it: the data and its modulo 43 check character.
QString code39WithCheck(const QString &data)
{
    static const QString chars = QStringLiteral("0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ-. $/+%");
    int sum = 0;
    for (QChar c : data)
        sum += chars.indexOf(c);
    return data + chars.at(sum % 43);
}

// A printer that is one writer of its own to the file, at 300 dpi.
template <class Writer>
class WriterTarget : public PrintTarget {
public:
    explicit WriterTarget(const QString &path) : writer_(path) { writer_.setResolution(300); }
    QPagedPaintDevice *device() override { return &writer_; }
    void setTitle(const QString &) override {}

private:
    Writer writer_;
};

// A PDF writer whose printer takes the first sheet and refuses the next.
class OnePageWriter : public QPdfWriter {
public:
    using QPdfWriter::QPdfWriter;
    bool newPage() override { return pages_++ == 0 && QPdfWriter::newPage(); }

private:
    int pages_ = 0;
};
using OnePageTarget = WriterTarget<OnePageWriter>;

// A printer that takes every sheet it is given but fails at the end of
// the run, so the document never comes out.
class RefusingEndEngine : public QPaintEngine {
public:
    RefusingEndEngine() : QPaintEngine(AllFeatures) {}
    bool begin(QPaintDevice *) override { return true; }
    bool end() override { return false; }
    void updateState(const QPaintEngineState &) override {}
    void drawPixmap(const QRectF &, const QPixmap &, const QRectF &) override {}
    void drawImage(const QRectF &, const QImage &, const QRectF &, Qt::ImageConversionFlags) override {}
    void drawPath(const QPainterPath &) override {}
    void drawPolygon(const QPointF *, int, PolygonDrawMode) override {}
    void drawTextItem(const QPointF &, const QTextItem &) override {}
    Type type() const override { return User; }
};
class RefusingEndWriter : public QPdfWriter {
public:
    using QPdfWriter::QPdfWriter;
    bool newPage() override { return true; }

protected:
    QPaintEngine *paintEngine() const override { return &engine_; }

private:
    mutable RefusingEndEngine engine_;
};
using RefusingEndTarget = WriterTarget<RefusingEndWriter>;

// A printer whose jobs hold one sheet each, every job a PDF file of its
// own ("job1.pdf", ...); the job numbered failAt is lost at its end.
class OneSheetJobsTarget : public PrintTarget {
public:
    OneSheetJobsTarget(QString folder, int failAt) : folder_(std::move(folder)), failAt_(failAt) {}
    QPagedPaintDevice *device() override
    {
        if (!writer_) {
            ++jobs_;
            writer_ = std::make_unique<QPdfWriter>(folder_ + QStringLiteral("job%1.pdf").arg(jobs_));
            writer_->setResolution(300);
        }
        return writer_.get();
    }
    void setTitle(const QString &) override {}
    int sheetsPerDocument() const override { return 1; }
    bool endDocument(QString *error) override
    {
        writer_.reset();
        if (jobs_ != failAt_)
            return true;
        *error = QStringLiteral("The job %1 was lost.").arg(jobs_);
        return false;
    }

private:
    QString folder_;
    int failAt_;
    int jobs_ = 0;
    std::unique_ptr<QPdfWriter> writer_;
};

} // namespace

class TestPrintRun : public QObject {
    Q_OBJECT
private slots:
    // The marked trays of a job on PDF: every line readable, every 24-digit
    // code decoded exactly as stored, each tag marked printed once.
    void markedTraysReadBack()
    {
        PrintRig rig(true);
        rig.menus.answerPopup(1); // Trays
        PrintContainerTags(rig.env, 1);
        QCOMPARE(rig.env.response, 1);
        const auto tags = rig.tags();
        PdfReadBack pdf(rig.pdf, kTrayDpi);
        const QString text = pdf.text();
        const QStringList codes = pdf.barcodes();
        int printed = 0;
        for (const auto &[id, mcl] : tags) {
            const bool tray = mcl.CONTAINERTYPE == QLatin1String("T") || mcl.CONTAINERTYPE == QLatin1String("O");
            if (!tray)
                continue;
            if (id == QLatin1String("000002") || id == QLatin1String("000006")) {
                ++printed;
                QCOMPARE(mcl.TAG, uint8_t(2));
                QCOMPARE(mcl.LABELBARCODECHAR24.size(), 24);
                QVERIFY2(codes.contains(mcl.LABELBARCODECHAR24), qPrintable(codes.join(',')));
                QVERIFY2(text.contains(QStringLiteral("DEST %1 IL").arg(id.toInt())), qPrintable(text));
                QVERIFY(text.contains(QStringLiteral("NDC CONTENT")));
                QVERIFY(text.contains(QStringLiteral("EXTRA LINE %1").arg(id.toInt())));
                QVERIFY(text.contains(QStringLiteral("CHICAGO IL")));
                QVERIFY(!text.contains(QStringLiteral("60601"))); // the origin ZIP is cut on these tags
                QVERIFY(text.contains(HumanReadable24(mcl.LABELBARCODECHAR24, 6)));
            } else if (id != QLatin1String("000009")) {
                QCOMPARE(mcl.TAG, uint8_t(0));
            }
        }
        QCOMPARE(printed, 2);
        QCOMPARE(codes.size(), 2);
        const msegment s1 = rig.segment(QStringLiteral("0001"));
        QCOMPARE(s1.PCS_TAGGED, 0);  // 000002 and 000006 were its marked trays
        QCOMPARE(s1.PCS_MAILED, 3);  // and 000004 was printed before
        QVERIFY(rig.fx.messages.shown().empty());
    }

    // With the program's own serial service the run takes its serials in
    // blocks: each tag's code is its own and reads back from the PDF, and
    // the store keeps exactly the serials printed, each with its container.
    void serialsOfTheStoreReadBack()
    {
        PrintRig rig(true, trays(40));
        rig.fx.ctx.imb.PARTICIPATEINIMB = 1;
        UseProgramServices(rig.env);
        rig.env.files = rig.files.get();
        rig.menus.answerPopup(1);
        PrintContainerTags(rig.env, 1);
        QCOMPARE(rig.env.response, 1);
        QVERIFY(!rig.barcodes->holdsSerialBlocks());
        const QStringList codes = PdfReadBack(rig.pdf, kTrayDpi).barcodes();
        QSet<QString> seen;
        QMap<int64_t, int> expected;
        for (const auto &[id, mcl] : rig.tags()) {
            QCOMPARE(mcl.TAG, uint8_t(2));
            QCOMPARE(mcl.LABELBARCODECHAR24.size(), 24);
            QVERIFY2(!seen.contains(mcl.LABELBARCODECHAR24), qPrintable(mcl.LABELBARCODECHAR24));
            seen.insert(mcl.LABELBARCODECHAR24);
            QVERIFY2(codes.contains(mcl.LABELBARCODECHAR24), qPrintable(codes.join(',')));
            expected.insert(mcl.LABELBARCODECHAR24.mid(15, 8).toLongLong(), id.toInt());
        }
        QCOMPARE(codes.size(), 40);
        QMap<int64_t, int> stored;
        SQLite::Database db(rig.barcodes->storeFile().toStdString(), SQLite::OPEN_READONLY);
        SQLite::Statement q(db, "SELECT SERIAL, CONTAINERID FROM imbserial");
        while (q.executeStep())
            stored.insert(q.getColumn(0).getInt64(), q.getColumn(1).getInt());
        QCOMPARE(stored, expected);
    }

    void plainCodesReadBack_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<bool>("im");
        QTest::newRow("sacks, 10-digit code") << 2 << false;
        QTest::newRow("pallets, pallet number") << 3 << false;
        QTest::newRow("pallets, 99M code") << 3 << true;
    }
    void plainCodesReadBack()
    {
        QFETCH(int, kind);
        QFETCH(bool, im);
        std::vector<JobFixture::Tag> tags = {
            {"0001", "S", "000011", 1, 1}, {"0001", "S", "000012", 1, 1},
            {"0001", "P", "000013", 1, 1}, {"0001", "M", "000014", 1, 1},
        };
        PrintRig rig(true, tags);
        rig.fx.ctx.imb.PRINTIMTB = 0;
        rig.fx.ctx.imb.PRINTIMCB = im ? 1 : 0;
        rig.menus.answerPopup(kind);
        PrintContainerTags(rig.env, 1);
        PdfReadBack pdf(rig.pdf, kind == 3 ? kPalletDpi : kTrayDpi);
        const QString text = pdf.text();
        const QStringList codes = pdf.barcodes();
        int n = 0;
        for (const auto &[id, mcl] : rig.tags()) {
            if (LabelToPrint(mcl.CONTAINERTYPE, QStringLiteral("0")) != kind)
                continue;
            ++n;
            QCOMPARE(mcl.TAG, uint8_t(2));
            QString expected;
            if (kind == 2)
                expected = mcl.LABELBARCODECHAR10;
            else if (im)
                expected = mcl.LABELBARCODECHAR24;
            else
                expected = code39WithCheck(mcl.UNIQUECONTAINERID);
            QVERIFY(!expected.isEmpty());
            QVERIFY2(codes.contains(expected), qPrintable(codes.join(',') + " / " + expected));
            if (kind == 3) {
                QVERIFY(text.contains(QStringLiteral("Origin Mailer:")));
                QVERIFY(text.contains(QStringLiteral("DEST %1 IL").arg(id.toInt())));
            }
        }
        QCOMPARE(n, 2);
        if (kind == 3 && !im) {
            QCOMPARE(rig.tag("000013").UNIQUECONTAINERID, QStringLiteral("P0000001"));
            QCOMPARE(rig.tag("000014").UNIQUECONTAINERID, QStringLiteral("P0000002"));
        }
    }

    void entryPoints_data()
    {
        QTest::addColumn<bool>("current");
        QTest::addColumn<bool>("imported");
        QTest::addColumn<int>("earlier");
        QTest::addColumn<int>("after");
        QTest::addColumn<int>("taggedChange");
        QTest::addColumn<int>("mailedChange");
        QTest::newRow("current, imported, unmarked") << true << true << 0 << 2 << 0 << 1;
        QTest::newRow("current, imported, marked") << true << true << 1 << 2 << -1 << 1;
        QTest::newRow("current, imported, printed") << true << true << 2 << 2 << 0 << 0;
        QTest::newRow("current, not imported, marked") << true << false << 1 << 2 << 0 << 0;
        QTest::newRow("marked tags, imported, unmarked") << false << true << 0 << 0 << 0 << 0;
        QTest::newRow("marked tags, imported, marked") << false << true << 1 << 2 << -1 << 1;
        QTest::newRow("marked tags, imported, printed") << false << true << 2 << 2 << 0 << 0;
        QTest::newRow("marked tags, not imported, marked") << false << false << 1 << 2 << 0 << 0;
    }
    void entryPoints()
    {
        QFETCH(bool, current);
        QFETCH(bool, imported);
        QFETCH(int, earlier);
        QFETCH(int, after);
        QFETCH(int, taggedChange);
        QFETCH(int, mailedChange);
        const uint8_t mark = static_cast<uint8_t>(earlier);
        PrintRig rig(imported, {{"0001", "T", "000001", mark, mark}, {"0001", "S", "000002", 1, 1}});
        const msegment before = rig.segment(QStringLiteral("0001"));
        if (current) {
            mcont_label mcl = rig.tag(QStringLiteral("000001"));
            rig.env.mcl = &mcl;
            const uint8_t result = PrintCurrentTag(rig.env);
            QCOMPARE(result, uint8_t(1));
            QCOMPARE(mcl.TAG, uint8_t(after));
        } else {
            rig.menus.answerPopup(1);
            PrintContainerTags(rig.env, 1);
        }
        QCOMPARE(rig.tag(QStringLiteral("000001")).TAG, uint8_t(after));
        QCOMPARE(rig.tag(QStringLiteral("000002")).TAG, uint8_t(1)); // the sack is not touched
        if (imported) {
            const msegment now = rig.segment(QStringLiteral("0001"));
            QCOMPARE(now.PCS_TAGGED - before.PCS_TAGGED, taggedChange);
            QCOMPARE(now.PCS_MAILED - before.PCS_MAILED, mailedChange);
        }
        QCOMPARE(rig.fx.ctx.glo.PRINT_ACT, uint8_t(0));
    }

    void currentTagMenu_data()
    {
        QTest::addColumn<int>("answer");
        QTest::addColumn<QString>("actPrinter");
        QTest::addColumn<int>("after");
        QTest::addColumn<int>("mailedChange");
        QTest::newRow("tray tag") << 1 << "ACTP" << 2 << 1;
        QTest::newRow("act label") << 2 << "ACTP" << 2 << 1;
        QTest::newRow("both") << 3 << "ACTP" << 2 << 1;
        // one printer for both: "Print Both" is greyed, choosing it closes the menu
        QTest::newRow("both greyed, one printer") << 3 << "TRAYP" << 1 << 0;
        QTest::newRow("cancel") << 4 << "ACTP" << 1 << 0;
    }
    void currentTagMenu()
    {
        QFETCH(int, answer);
        QFETCH(QString, actPrinter);
        QFETCH(int, after);
        QFETCH(int, mailedChange);
        PrintRig rig(true, {{"0001", "T", "000001", 1, 1}});
        rig.fx.ctx.tco.PRINT_ACT = 1;
        rig.fx.ctx.tco.TRAY_PRINTER = QStringLiteral("TRAYP");
        rig.fx.ctx.tco.ACT_PRINTER = actPrinter;
        rig.fx.ctx.tco.ACT_NAME = QStringLiteral("ACT");
        mcont_label mcl = rig.tag(QStringLiteral("000001"));
        mcl.ACT = QStringLiteral("L01");
        rig.env.mcl = &mcl;
        rig.menus.answerPopup(answer);
        const msegment before = rig.segment(QStringLiteral("0001"));
        QCOMPARE(PrintCurrentTag(rig.env), uint8_t(after == 2 ? 1 : 0));
        QCOMPARE(rig.tag(QStringLiteral("000001")).TAG, uint8_t(after));
        QCOMPARE(rig.segment(QStringLiteral("0001")).PCS_MAILED - before.PCS_MAILED, mailedChange);
        QCOMPARE(rig.menus.popups().value(0), actPrinter == QLatin1String("TRAYP")
                                                  ? QStringLiteral("Print Tray Tag|Print ACT Label|~Print Both|-|Cancel")
                                                  : QStringLiteral("Print Tray Tag|Print ACT Label|Print Both|-|Cancel"));
        QCOMPARE(rig.fx.ctx.glo.PRINT_ACT, uint8_t(0));
    }

    void singleTagTitleAndCopies()
    {
        PrintRig rig(false, {{"0001", "T", "000001", 0, 0}});
        mcont_label mcl = rig.tag(QStringLiteral("000001"));
        mcl.COPIES = 3;
        rig.env.mcl = &mcl;
        QCOMPARE(PrintCurrentTag(rig.env), uint8_t(1));
        PdfReadBack pdf(rig.pdf, kTrayDpi);
        QCOMPARE(pdf.text().count(QStringLiteral("EXTRA LINE 1")), 3);
        QCOMPARE(pdf.barcodes().value(0), rig.tag(QStringLiteral("000001")).LABELBARCODECHAR24);
        QProcess info;
        info.start(QStringLiteral("/usr/bin/pdfinfo"), {rig.pdf});
        info.waitForFinished();
        QVERIFY(QString::fromUtf8(info.readAllStandardOutput()).contains(QStringLiteral("Crateline Label CntrID: 000001")));
        QCOMPARE(rig.tag(QStringLiteral("000001")).TAG, uint8_t(2));
    }

    // Cancel after some tags: those handled stay printed and marked, the
    // others stay marked for printing; the counters move only for the first.
    void cancelledRunMarksOnlyPrinted()
    {
        PrintRig rig(true, trays(30));
        rig.menus.answerPopup(1);
        OnePassRun run(rig.env, 1);
        QVERIFY(run.start());
        QVERIFY(run.step(5));
        run.cancel();
        QVERIFY(!run.step(5));
        run.finish();
        int printed = 0, marked = 0;
        for (const auto &[id, mcl] : rig.tags())
            (mcl.TAG == 2 ? printed : marked) += mcl.TAG == 2 || mcl.TAG == 1;
        QCOMPARE(printed, 5);
        QCOMPARE(marked, 25);
        const msegment s = rig.segment(QStringLiteral("0001"));
        QCOMPARE(s.PCS_TAGGED, 25);
        QCOMPARE(s.PCS_MAILED, 5);
        QCOMPARE(PdfBarcodes(rig.pdf, kTrayDpi).size(), 5);
    }

    void jobRecordOfFile()
    {
        PrintRig rig(true, trays(1));
        rig.fx.ctx.files = rig.files.get();
        const taglog found = JobRecordOf(rig.fx.ctx, *rig.job);
        QCOMPARE(found.SYSID, rig.tlg.SYSID);
        QCOMPARE(found.IMPORTED, uint8_t(1));
        JobFile quick(rig.fx.ctx.glo.DATAPATH, rig.fx.messages);
        quick.SetJobTableNames(QStringLiteral("quicktag.tps"));
        QCOMPARE(JobRecordOf(rig.fx.ctx, quick).SYSID, 0);
    }

    // The printer fails part way (ten tags a sheet): the tags of the sheets
    // it took are printed and marked, those of the sheet it did not take
    // and those never drawn stay marked for printing, their counters unmoved.
    // A document that fails at its end is lost whole: none of its tags is
    // marked.
    void failedRunLeavesUnprintedMarked_data()
    {
        QTest::addColumn<bool>("lastSheet");
        QTest::addColumn<int>("printed");
        QTest::addColumn<QString>("message");
        QTest::newRow("second sheet refused") << false << 10 << "did not take the page";
        QTest::newRow("document not ended") << true << 0 << "did not take the last page";
    }
    void failedRunLeavesUnprintedMarked()
    {
        QFETCH(bool, lastSheet);
        QFETCH(int, printed);
        QFETCH(QString, message);
        PrintRig rig(true, trays(25));
        rig.devices.make = [&rig, lastSheet]() -> std::unique_ptr<PrintTarget> {
            if (lastSheet)
                return std::make_unique<RefusingEndTarget>(rig.pdf);
            return std::make_unique<OnePageTarget>(rig.pdf);
        };
        rig.menus.answerPopup(1);
        PrintContainerTags(rig.env, 1);
        QStringList done;
        for (const auto &[id, mcl] : rig.tags()) {
            QVERIFY(mcl.TAG == 1 || mcl.TAG == 2);
            if (mcl.TAG == 2)
                done << id;
        }
        QStringList expected;
        for (int i = 1; i <= printed; ++i)
            expected << QStringLiteral("%1").arg(i, 6, 10, QLatin1Char('0'));
        QCOMPARE(done, expected);
        const msegment s = rig.segment(QStringLiteral("0001"));
        QCOMPARE(s.PCS_TAGGED, 25 - printed);
        QCOMPARE(s.PCS_MAILED, printed);
        QCOMPARE(rig.env.response, 2);
        QVERIFY2(rig.fx.messages.anyContains(message), qPrintable(shownTexts(rig.fx.messages)));
    }

    // A long run on a printer goes out as several jobs (here one sheet of
    // ten tags each): the tags of each job are marked once it ended, and a
    // job lost at its end leaves its own tags and the later ones unprinted.
    void longRunSentAsSeveralJobs_data()
    {
        QTest::addColumn<int>("failAt");
        QTest::addColumn<int>("printed");
        QTest::addColumn<int>("jobs");
        QTest::newRow("all jobs out") << 0 << 25 << 3;
        QTest::newRow("second job lost") << 2 << 10 << 2;
        QTest::newRow("last job lost") << 3 << 20 << 3;
    }
    void longRunSentAsSeveralJobs()
    {
        QFETCH(int, failAt);
        QFETCH(int, printed);
        QFETCH(int, jobs);
        PrintRig rig(true, trays(25));
        const QString folder = rig.fx.dataFolder();
        rig.devices.make = [folder, failAt] { return std::make_unique<OneSheetJobsTarget>(folder, failAt); };
        rig.menus.answerPopup(1);
        PrintContainerTags(rig.env, 1);
        QStringList done;
        for (const auto &[id, mcl] : rig.tags())
            if (mcl.TAG == 2)
                done << id;
        QStringList expected;
        for (int i = 1; i <= printed; ++i)
            expected << QStringLiteral("%1").arg(i, 6, 10, QLatin1Char('0'));
        QCOMPARE(done, expected);
        const msegment s = rig.segment(QStringLiteral("0001"));
        QCOMPARE(s.PCS_MAILED, printed);
        QCOMPARE(s.PCS_TAGGED, 25 - printed);
        for (int j = 1; j <= 3; ++j) {
            const QString pdf = folder + QStringLiteral("job%1.pdf").arg(j);
            QCOMPARE(QFile::exists(pdf), j <= jobs);
            if (j > jobs || j == failAt)
                continue;
            const QString text = PdfText(pdf);
            for (int t = 1; t <= 25; ++t)
                QCOMPARE(text.contains(QRegularExpression(QStringLiteral("\\bDEST %1 IL\\b").arg(t))),
                         (t - 1) / 10 + 1 == j);
        }
        if (failAt) {
            QCOMPARE(rig.env.response, 2);
            QVERIFY2(rig.fx.messages.anyContains(QStringLiteral("The job %1 was lost.").arg(failAt)),
                     qPrintable(shownTexts(rig.fx.messages)));
        } else {
            QCOMPARE(rig.env.response, 1);
            QVERIFY(rig.fx.messages.shown().empty());
        }
    }

    // A tag printed again: with overwrite off the serial drawn the first time
    // was stored and prints again, no new one is drawn; with overwrite on a
    // new serial is drawn and stored. Either way the PDF shows the stored code.
    void reprintShowsStoredCode_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<bool>("overwrite");
        QTest::addColumn<int>("length");
        QTest::newRow("tray, overwrite off") << "T" << false << 24;
        QTest::newRow("tray, overwrite on") << "T" << true << 24;
        QTest::newRow("pallet 99M, overwrite off") << "P" << false << 21;
        QTest::newRow("pallet 99M, overwrite on") << "P" << true << 21;
    }
    void reprintShowsStoredCode()
    {
        QFETCH(QString, type);
        QFETCH(bool, overwrite);
        QFETCH(int, length);
        PrintRig rig(true, {{"0001", type, "000001", 0, 0}});
        rig.fx.ctx.imb.PRINTIMCB = 1;
        rig.fx.ctx.imb.OVERWRITETRAYSACKSLABEL24 = overwrite ? 1 : 0;
        rig.fx.ctx.imb.OVERWRITEPALLETSWITHUCID = overwrite ? 1 : 0;
        QStringList stored, printed;
        QList<int64_t> serials;
        for (int run = 0; run < 2; ++run) {
            rig.pdf = rig.fx.dataFolder() + QStringLiteral("run%1.pdf").arg(run);
            mcont_label mcl = rig.tag(QStringLiteral("000001"));
            rig.env.mcl = &mcl;
            QCOMPARE(PrintCurrentTag(rig.env), uint8_t(1));
            stored << rig.tag(QStringLiteral("000001")).LABELBARCODECHAR24;
            printed << PdfBarcodes(rig.pdf, type == QLatin1String("P") ? kPalletDpi : kTrayDpi).value(0);
            serials << rig.serial;
        }
        QCOMPARE(stored[0].size(), length);
        QCOMPARE(printed, stored);
        QCOMPARE(serials[0], int64_t(2)); // one serial drawn by the first print
        QCOMPARE(serials[1], int64_t(overwrite ? 3 : 2));
        QCOMPARE(stored[1] != stored[0], overwrite);
        QVERIFY(rig.fx.messages.shown().empty());
    }

    // A print that fails leaves the stored copies as they were; the serial
    // drawn for the tag is kept all the same.
    void failedPrintKeepsCopies_data()
    {
        QTest::addColumn<bool>("single");
        QTest::newRow("one tag, printer not opened") << true;
        QTest::newRow("marked tags, second sheet refused") << false;
    }
    void failedPrintKeepsCopies()
    {
        QFETCH(bool, single);
        PrintRig rig(true, trays(single ? 1 : 25));
        for (const auto &[id, listed] : rig.tags()) {
            mcont_label mcl;
            mcl.SYSID = listed.SYSID;
            QVERIFY(rig.job->MCL().fetch(mcont_label::SYSID_KEY, mcl));
            mcl.COPIES = 0;
            mcl.LABELBARCODECHAR24.clear();
            QVERIFY(rig.job->MCL().updateRow(rig.job->MCL().rowId(), mcl));
        }
        mcont_label buffer = rig.tag(QStringLiteral("000001"));
        if (single) {
            rig.pdf = rig.fx.dataFolder() + QStringLiteral("no/such/folder/tags.pdf");
            rig.env.mcl = &buffer;
            QCOMPARE(PrintCurrentTag(rig.env), uint8_t(0));
            QCOMPARE(buffer.COPIES, 0);
            QCOMPARE(buffer.TAG, uint8_t(1));
            QCOMPARE(buffer.LABELBARCODECHAR24, rig.tag(QStringLiteral("000001")).LABELBARCODECHAR24);
        } else {
            rig.devices.make = [&rig]() -> std::unique_ptr<PrintTarget> { return std::make_unique<OnePageTarget>(rig.pdf); };
            rig.menus.answerPopup(1);
            PrintContainerTags(rig.env, 1);
        }
        int unprinted = 0;
        for (const auto &[id, mcl] : rig.tags()) {
            QCOMPARE(mcl.COPIES, mcl.TAG == 2 ? 1 : 0);
            unprinted += mcl.TAG == 1;
            if (mcl.TAG == 1 && id <= QLatin1String("000020")) // drawn, not printed
                QCOMPARE(text::clip(mcl.LABELBARCODECHAR24).size(), 24);
        }
        QCOMPARE(unprinted, single ? 1 : 15);
    }

    void unopenablePrinterPrintsNothing()
    {
        PrintRig rig(true, trays(3));
        rig.pdf = rig.fx.dataFolder() + QStringLiteral("no/such/folder/tags.pdf");
        rig.menus.answerPopup(1);
        PrintContainerTags(rig.env, 1);
        for (const auto &[id, mcl] : rig.tags())
            QCOMPARE(mcl.TAG, uint8_t(1));
        const msegment s = rig.segment(QStringLiteral("0001"));
        QCOMPARE(s.PCS_TAGGED, 3);
        QCOMPARE(s.PCS_MAILED, 0);
        QVERIFY(!rig.fx.messages.shown().empty());
    }

    // A PDF that cannot be written, at the start or once pages go out:
    // a message names the file, no tag is marked printed, no counter moves.
    void unwritablePdf_data()
    {
        QTest::addColumn<QString>("path"); // "" : in a folder that is not there
        QTest::newRow("folder missing") << "";
        QTest::newRow("disk full") << "/dev/full";
    }
    void unwritablePdf()
    {
        QFETCH(QString, path);
        if (!path.isEmpty() && !QFileInfo(path).isWritable())
            QSKIP("no /dev/full here");
        PrintRig rig(true, trays(25));
        rig.pdf = path.isEmpty() ? rig.fx.dataFolder() + QStringLiteral("no/such/folder/tags.pdf") : path;
        rig.devices.make = [&rig] { return PdfTarget(rig.pdf); };
        rig.menus.answerPopup(1);
        PrintContainerTags(rig.env, 1);
        for (const auto &[id, mcl] : rig.tags())
            QCOMPARE(mcl.TAG, uint8_t(1));
        const msegment s = rig.segment(QStringLiteral("0001"));
        QCOMPARE(s.PCS_TAGGED, 25);
        QCOMPARE(s.PCS_MAILED, 0);
        QCOMPARE(rig.env.response, 2);
        QVERIFY2(rig.fx.messages.anyContains(QStringLiteral("The file %1 could not be written").arg(rig.pdf)),
                 qPrintable(shownTexts(rig.fx.messages)));
    }

    void missingTagMedia_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("message");
        QTest::newRow("tray") << 1 << "A default tray tag must be selected in Program Setup before you can print tags";
        QTest::newRow("sack") << 2 << "A default sack tag must be selected in Program Setup before you can print tags";
        QTest::newRow("pallet") << 3
                                << "A default pallet tag must be selected in Program Setup before you can print tags";
    }
    void missingTagMedia()
    {
        QFETCH(int, kind);
        QFETCH(QString, message);
        PrintRig rig(true);
        rig.fx.ctx.tco.TRAY_NAME = QStringLiteral("NOSUCH");
        rig.fx.ctx.tco.SACK_NAME = QString();
        rig.fx.ctx.tco.PALLET_NAME = QStringLiteral("NOSUCH");
        const auto before = rig.tags();
        rig.menus.answerPopup(kind);
        PrintContainerTags(rig.env, 1);
        QCOMPARE(rig.fx.messages.shown().size(), size_t(1));
        QCOMPARE(rig.fx.messages.shown()[0].text, message);
        QCOMPARE(rig.fx.messages.shown()[0].title, QStringLiteral("Process Error"));
        for (const auto &[id, mcl] : rig.tags())
            QCOMPARE(mcl.TAG, before.at(id).TAG);
        QVERIFY(!QFile::exists(rig.pdf));
    }

    // A barcode that cannot be drawn: the tag prints without it and the
    // user is told which tags those were; when the printer fails later, a
    // tag whose sheet never came out is not among them.
    // A serial service that fails on every call says so once in a run,
    // not once per tag.
    void serialFailureShownOncePerRun()
    {
        PrintRig rig(true, trays(5));
        rig.fx.ctx.imb.PARTICIPATEINIMB = 1;
        rig.env.assignSerials = {};
        UseProgramServices(rig.env);
        rig.fx.ctx.barcodes = nullptr;
        rig.menus.answerPopup(1);
        PrintContainerTags(rig.env, 1);
        int failures = 0;
        for (const ScriptedMessages::Shown &m : rig.fx.messages.shown())
            failures += m.text.startsWith(QStringLiteral("The call of QNKRD:IMBM function has failed."));
        QCOMPARE(failures, 1);
    }

    void tagsWithoutBarcodeAreNamed_data()
    {
        QTest::addColumn<bool>("printerFails");
        QTest::newRow("run completes") << false;
        QTest::newRow("printer refuses the second sheet") << true;
    }
    void tagsWithoutBarcodeAreNamed()
    {
        QFETCH(bool, printerFails);
        PrintRig rig(true, trays(printerFails ? 25 : 3));
        if (printerFails)
            rig.devices.make = [&rig] { return std::make_unique<OnePageTarget>(rig.pdf); };
        // the trays 000002 and 000016 (the second sheet)
        rig.env.drawImage = [&rig](const TagImageSpec &spec, const QString &folder, TagImage &out) {
            if (spec.data.startsWith(QStringLiteral("10001")) || spec.data.startsWith(QStringLiteral("10015")))
                return false;
            return DrawTagImage(rig.fx.ctx, spec, folder, out);
        };
        rig.menus.answerPopup(1);
        PrintContainerTags(rig.env, 1);
        const auto tags = rig.tags();
        QCOMPARE(tags.at(QStringLiteral("000002")).TAG, uint8_t(2));
        if (printerFails)
            QCOMPARE(tags.at(QStringLiteral("000016")).TAG, uint8_t(1));
        else
            for (const auto &[id, mcl] : tags)
                QCOMPARE(mcl.TAG, uint8_t(2));
        QStringList named;
        for (const ScriptedMessages::Shown &m : rig.fx.messages.shown())
            if (m.text.contains(QStringLiteral("without a barcode")))
                named << m.text.section(QLatin1Char('|'), 1);
        QCOMPARE(named, QStringList{QStringLiteral("000002")});
        QCOMPARE(rig.fx.messages.shown().size(), size_t(printerFails ? 2 : 1));
        if (!printerFails)
            QCOMPARE(PdfBarcodes(rig.pdf, kTrayDpi).size(), 2);
    }

    void kindMenus_data()
    {
        QTest::addColumn<int>("printAct");
        QTest::addColumn<QString>("actPrinter");
        QTest::addColumn<QList<int>>("answers");
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("printBoth");
        QTest::addColumn<QString>("secondMenu");
        const QString trayMenu = QStringLiteral("Print Tray Tags|Print ACT Labels|Print Both|-|Cancel");
        const QString onePrinterMenu = QStringLiteral("Print Tray Tags|Print ACT Labels|~Print Both|-|Cancel");
        QTest::newRow("cancel") << 0 << "" << QList<int>{4} << 0 << 0 << "";
        QTest::newRow("sacks") << 1 << "ACTP" << QList<int>{2} << 2 << 0 << "";
        QTest::newRow("trays without ACT") << 0 << "ACTP" << QList<int>{1} << 1 << 0 << "";
        QTest::newRow("tray tags") << 1 << "ACTP" << QList<int>{1, 1} << 1 << 0 << trayMenu;
        // the ACT labels are printed instead: the run ends without trays
        QTest::newRow("act labels") << 1 << "ACTP" << QList<int>{1, 2} << 0 << 0 << trayMenu;
        QTest::newRow("both") << 1 << "ACTP" << QList<int>{1, 3} << 1 << 1 << trayMenu;
        // a greyed item counts as closed: the trays print
        QTest::newRow("both greyed, one printer") << 1 << "TRAYP" << QList<int>{1, 3} << 1 << 0 << onePrinterMenu;
        QTest::newRow("second menu closed") << 1 << "ACTP" << QList<int>{1, 0} << 1 << 0 << "";
        QTest::newRow("second cancel") << 1 << "ACTP" << QList<int>{1, 4} << 0 << 0 << "";
    }
    void kindMenus()
    {
        QFETCH(int, printAct);
        QFETCH(QString, actPrinter);
        QFETCH(QList<int>, answers);
        QFETCH(int, kind);
        QFETCH(int, printBoth);
        QFETCH(QString, secondMenu);
        AppContext ctx;
        ctx.tco.PRINT_ACT = static_cast<uint8_t>(printAct);
        ctx.tco.TRAY_PRINTER = QStringLiteral("TRAYP");
        ctx.tco.ACT_PRINTER = actPrinter;
        ScriptedDialogs menus;
        ctx.dialogs = &menus;
        for (int a : answers)
            menus.answerPopup(a);
        PrintEnv env;
        env.ctx = &ctx;
        QCOMPARE(ChooseRunKind(env), kind);
        QCOMPARE(int(ctx.glo.PRINT_ACT), printBoth);
        QCOMPARE(menus.popups().value(0), QStringLiteral("Trays|Sacks|Pallets|-|Cancel"));
        if (!secondMenu.isEmpty())
            QCOMPARE(menus.popups().value(1), secondMenu);
    }

    void newTagPrintSetting_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("expected");
        QTest::newRow("missing") << "" << "1";
        QTest::newRow("two") << "2" << "1";
        QTest::newRow("zero") << "0" << "0";
        QTest::newRow("one") << "1" << "1";
    }
    void newTagPrintSetting()
    {
        QFETCH(QString, stored);
        QFETCH(QString, expected);
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("tagtco.ini"));
        if (!stored.isEmpty())
            ProfileFile::write(file, QStringLiteral("Crateline Setup"), QStringLiteral("NewTagPrint"), stored);
        QCOMPARE(NewTagPrintSetting(file), expected);
        QCOMPARE(ProfileFile::read(file, QStringLiteral("Crateline Setup"), QStringLiteral("NewTagPrint")), expected);
    }

    // "1" prints through the batch path.
    void batchSettingPrintsBatch()
    {
        PrintRig rig(true, trays(2));
        ProfileFile::write(rig.fx.ctx.glo.SETTINGSFILE, QStringLiteral("Crateline Setup"), QStringLiteral("NewTagPrint"),
                           QStringLiteral("1"));
        rig.menus.answerPopup(1);
        PrintContainerTags(rig.env, 1);
        for (const auto &[id, mcl] : rig.tags())
            QCOMPARE(mcl.TAG, uint8_t(2));
    }

    void printOrder_data()
    {
        QTest::addColumn<int>("order");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("display id") << 0 << QStringList{"A", "B", "C"};
        QTest::newRow("container id") << 1 << QStringList{"B", "C", "A"};
    }
    void printOrder()
    {
        QFETCH(int, order);
        QFETCH(QStringList, expected);
        PrintRig rig(false, {{"0001", "T", "000003", 1, 1}, {"0001", "T", "000001", 1, 1}, {"0001", "T", "000002", 1, 1}});
        // Display IDs that sort differently from the container IDs.
        const std::map<QString, QString> display = {{"000001", "B"}, {"000002", "C"}, {"000003", "A"}};
        for (auto &[row, m] : allRowsWithIds(rig.job->MCL())) {
            m.DISPLAYCONTAINERID = display.at(m.CONTAINERID);
            rig.job->MCL().updateRow(row, m);
        }
        QStringList got;
        for (const auto &[row, m] : MarkedTagsOfKind(*rig.job, TagKindTray, static_cast<uint8_t>(order)))
            got << m.DISPLAYCONTAINERID;
        QCOMPARE(got, expected);
    }
};

QTEST_MAIN(TestPrintRun)
#include "test_printrun.moc"
