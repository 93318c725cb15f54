/*
 * Tests ACT label printing from single Code 39 bars up to whole print runs. The first tests call
 * the geometry, class letter and code functions directly. The later ones build an ActRig, print
 * through PrintACTLabels or PrintContainerTags, and compare what each run leaves behind: the
 * barcodes read back from the output, the TAG marks in the container table and the segment's
 * PCS_MAILED. A tag waiting to be printed has TAG 1 and a printed one has TAG 2, so a cancelled or
 * failed run shows up as tags still at 1.
 */
#include "common/BarcodeDecoding.h"
#include "common/DirectRig.h"
#include "common/PdfReadBack.h"
#include "common/PrintRig.h"
#include "common/TableRows.h"

#include "core/support/Dialogs.h"
#include "platform/ProfileFile.h"
#include "platform/Text.h"
#include "printing/PrintDispatch.h"
#include "printing/TagRenderer.h"
#include "printing/act/ActLabels.h"
#include "printing/act/Code39.h"

#include <QImage>
#include <QPainter>
#include <QTemporaryDir>
#include <QtTest>

#include <set>

namespace {

// Every printer is a PDF file of its own name in the data folder ("tags"
// for the default printer).
class NamedPdfDevices : public OutputDevices {
public:
    // The folder must end in a separator, because file names are appended to it directly.
    explicit NamedPdfDevices(QString folder) : folder_(std::move(folder)) {}
    std::unique_ptr<PrintTarget> open(const PrinterSetup &setup) override
    {
        // Counted before the path is chosen, so an attempt that cannot write counts too, and a
        // count of 0 proves that no device was asked for.
        ++opened;
        const QString name = setup.printerName.isEmpty() ? QStringLiteral("tags") : setup.printerName;
        return PdfTarget(unwritable ? QStringLiteral("/nonexistent-folder/x.pdf") : folder_ + name + QStringLiteral(".pdf"));
    }
    QString file(const QString &printer) const { return folder_ + printer + QStringLiteral(".pdf"); }
    bool unwritable = false;
    int opened = 0;

private:
    QString folder_;
};

// A print rig set up for ACT labels. rig must be declared before pdfs, whose folder comes from it.
// The context keeps a pointer to pdfs and the label generator captures this, so an ActRig must
// stay where it was built.
struct ActRig {
    explicit ActRig(const std::vector<JobFixture::Tag> &tags) : rig(true, tags), pdfs(rig.fx.dataFolder())
    {
        AppContext &ctx = rig.fx.ctx;
        ctx.devices = &pdfs;
        ctx.tco.PRINT_ACT = 1;
        ctx.tco.ACT_NAME = QStringLiteral("ACT");
        ctx.tco.ACT_PRINTER = QStringLiteral("ACTP");
        ctx.tco.TRAY_PRINTER = QStringLiteral("TRAYP");
        // Replaces the random characters with a running number, K001, K002 and so on, which makes
        // label codes predictable. drawn also tells how many labels asked for characters.
        rig.env.labelChars = [this] { return QStringLiteral("K%1").arg(++drawn, 3, 10, QLatin1Char('0')); };
        // The loop changes copies of the rows, so each one has to go back through updateRow.
        // Container 000005 gets the ACT code L05, and Standard gives the class letter A.
        for (auto &[row, m] : allRowsWithIds(rig.job->MCL())) {
            m.ACT = QStringLiteral("L%1").arg(m.CONTAINERID.right(2));
            m.CLS = QStringLiteral("Standard");
            rig.job->MCL().updateRow(row, m);
        }
    }
    PrintRig rig;
    NamedPdfDevices pdfs;
    int drawn = 0;
};

// Counts the tags whose TAG equals mark; each comparison adds 0 or 1.
int marked(PrintRig &rig, uint8_t mark)
{
    int n = 0;
    for (const auto &[id, m] : rig.tags())
        n += m.TAG == mark;
    return n;
}

} // namespace

class TestActLabels : public QObject {
    Q_OBJECT
private slots:
    void code39Geometry()
    {
        // Eight characters plus the start and stop symbols make ten symbols. With three wide
        // elements of 40 and six narrow ones of 15 a symbol is 210 wide, and the gap of 40 brings
        // the pitch to 250.
        const std::vector<QRect> boxes = Code39Boxes(250, 1250, QStringLiteral("A12A7QZ9"));
        // ten symbols of five bars, from 250 to the stop symbol's last bar
        QCOMPARE(boxes.size(), size_t(50));
        QCOMPARE(boxes.front().x(), 250);
        // Ten pitches of 250 include a gap after the last symbol that has no bar, hence the 40
        // taken off: the right edge is at 2710.
        QCOMPARE(boxes.back().x() + boxes.back().width(), 250 + 10 * 250 - 40);
        int wide = 0;
        for (const QRect &r : boxes) {
            QCOMPARE(r.height(), 2000);
            QCOMPARE(r.y(), 1250);
            QVERIFY(r.width() == 15 || r.width() == 40);
            wide += r.width() == 40;
        }
        // The loop would also accept bars that are all narrow, so at least one wide bar is
        // required here.
        QVERIFY(wide > 0);
        // the gap between two symbols is 40: a symbol ends and begins with a bar
        QCOMPARE(boxes[5].x() - (boxes[4].x() + boxes[4].width()), 40);
    }

    // The symbols column includes start and stop, so "a12a" gives 4 + 2 = 6. Text is cut at 30
    // characters, giving 32 symbols for 35 sevens. A blank text yields no bars at all, not even
    // start and stop.
    void code39Texts_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("same");
        QTest::addColumn<int>("symbols");
        QTest::newRow("lower case") << "a12a" << "A12A" << 6;
        QTest::newRow("number sign skipped") << "A#B" << "AB" << 4;
        QTest::newRow("35 characters") << QString(35, QLatin1Char('7')) << QString(30, QLatin1Char('7')) << 32;
        QTest::newRow("inner blank") << "A B" << "A B" << 5;
        QTest::newRow("blank") << "   " << "" << 0;
    }
    void code39Texts()
    {
        QFETCH(QString, text);
        QFETCH(QString, same);
        QFETCH(int, symbols);
        const std::vector<QRect> boxes = Code39Boxes(0, 0, text);
        QCOMPARE(boxes.size(), size_t(symbols * 5));
        // Both texts are drawn from the same origin, so equal boxes mean equal bar patterns and
        // not just equal counts.
        QCOMPARE(boxes, Code39Boxes(0, 0, same));
    }

    void classLetter_data()
    {
        QTest::addColumn<QString>("cls");
        QTest::addColumn<QString>("letter");
        QTest::newRow("first") << "First Class" << "F";
        QTest::newRow("standard") << "Standard" << "A";
        QTest::newRow("package") << "Package Services" << "B";
        QTest::newRow("periodicals") << "Periodicals" << "2";
        QTest::newRow("news") << "News" << "N";
        QTest::newRow("priority") << "Priority" << "P";
        // The whole class text has to match: a longer name that begins with a known class gets no
        // letter.
        QTest::newRow("more words") << "Standard Mail" << "";
        QTest::newRow("case matters") << "standard" << "";
    }
    void classLetter()
    {
        QFETCH(QString, cls);
        QFETCH(QString, letter);
        // A class without a letter gives one blank, which clip reduces to the empty string. The
        // size check that follows makes sure the blank is there, as the label code relies on its
        // fixed width.
        QCOMPARE(text::clip(ClassLetter(cls)), letter);
        QCOMPARE(ClassLetter(cls).size(), 1);
    }

    void randomChars()
    {
        // Two generators with the same seed must give the same strings, so the characters depend
        // on nothing but the generator passed in.
        std::mt19937 a(7), b(7);
        std::set<QChar> seen;
        for (int i = 0; i < 500; ++i) {
            const QString s = RandomLabelChars(a);
            QCOMPARE(s, RandomLabelChars(b));
            QCOMPARE(s.size(), 4);
            for (QChar c : s) {
                QVERIFY((c >= QLatin1Char('A') && c <= QLatin1Char('Z')) || (c >= QLatin1Char('0') && c <= QLatin1Char('9')));
                seen.insert(c);
            }
        }
        // 500 strings of four are 2000 characters, enough for all 26 letters and 10 digits to turn
        // up. The fixed seed keeps the result the same on each run.
        QCOMPARE(seen.size(), size_t(36));
        // the program's own generator is seeded: two runs of four draws differ
        QVERIFY(RandomLabelChars() + RandomLabelChars() != RandomLabelChars() + RandomLabelChars());
    }

    void labelCode()
    {
        mcont_label mcl;
        mcl.ACT = QStringLiteral("A12");
        mcl.CLS = QStringLiteral("Standard");
        QCOMPARE(ActLabelFor(mcl, QStringLiteral("XY12")).labelCode, QStringLiteral("A12AXY12"));
        // Without an ACT code its three places stay blank, and the unknown class adds a fourth, so
        // the random characters still start at the fifth place.
        mcl.ACT = QString();
        mcl.CLS = QStringLiteral("Other");
        QCOMPARE(ActLabelFor(mcl, QStringLiteral("XY12")).labelCode, QStringLiteral("    XY12"));
    }

    void decodesAtPrinterResolutions_data()
    {
        QTest::addColumn<int>("dpi");
        QTest::newRow("300 dpi") << 300;
        QTest::newRow("600 dpi") << 600;
    }
    void decodesAtPrinterResolutions()
    {
        QFETCH(int, dpi);
        tagmedia tme;
        tme.SHEETSIZEX = 4000;
        tme.SHEETSIZEY = 5000;
        tme.TAGSIZEX = 4000;
        tme.TAGSIZEY = 5000;
        const TagSheet sheet = ActSheetFor(tme);
        mcont_label mcl;
        mcl.ACT = QStringLiteral("L05");
        mcl.CLS = QStringLiteral("First Class");
        const ActLabel label = ActLabelFor(mcl, QStringLiteral("Q7Z2"));
        // Layout units are thousandths of an inch, so 1000 units become dpi pixels. A narrow bar
        // of 15 units is 4.5 pixels at 300 dpi and 9 at 600, which makes the lower resolution the
        // harder case.
        QImage img(sheet.tagWidth * dpi / 1000, sheet.tagHeight * dpi / 1000, QImage::Format_RGB32);
        img.fill(Qt::white);
        {
            // The painter lives in its own block so that it has finished with the image before the
            // image is saved.
            QPainter p(&img);
            p.scale(dpi / 1000.0, dpi / 1000.0);
            PaintTagLayout(p, ActLabelLayout(label, sheet), 0, 0);
        }
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("act.png"));
        QVERIFY(img.save(file));
        QCOMPARE(decodeBarcodeImage(file), QStringList{QStringLiteral("L05FQ7Z2")});
    }

    void currentTagLabel()
    {
        ActRig a({{"0001", "T", "000005", 1, 1}});
        mcont_label mcl = a.rig.tag(QStringLiteral("000005"));
        // Only this copy becomes First Class while the table row stays Standard. The F in the
        // expected code therefore shows that the label is made from env.mcl.
        mcl.CLS = QStringLiteral("First Class");
        // With no copies set on the tag, the general setting of 2 applies, and that number is
        // stored with the tag.
        mcl.COPIES = 0;
        a.rig.fx.ctx.glo.COPIES = 2;
        a.rig.env.mcl = &mcl;
        const msegment before = a.rig.segment(QStringLiteral("0001"));
        PrintACTLabels(a.rig.env, 0);
        PdfReadBack pdf(a.pdfs.file(QStringLiteral("ACTP")), 300);
        const QStringList lines = pdf.text().split(QLatin1Char('\n'));
        // Compares whole lines, since a plain search for L05 would already succeed inside
        // L05FK001.
        auto hasLine = [&](const QString &t) {
            return std::any_of(lines.begin(), lines.end(), [&](const QString &l) { return l.trimmed() == t; });
        };
        QVERIFY2(hasLine(QStringLiteral("L05")), qPrintable(pdf.text()));
        QVERIFY(hasLine(QStringLiteral("L05FK001")));
        QVERIFY(hasLine(QStringLiteral("F")));
        // two copies of one label
        QCOMPARE(pdf.barcodes(), (QStringList{QStringLiteral("L05FK001"), QStringLiteral("L05FK001")}));
        const mcont_label stored = a.rig.tag(QStringLiteral("000005"));
        QCOMPARE(stored.TAG, uint8_t(2));
        QCOMPARE(stored.COPIES, int32_t(2));
        // The caller's record is marked along with the table row, so the two do not drift apart.
        QCOMPARE(mcl.TAG, uint8_t(2));
        // a single label leaves the counters to PrintCurrentTag
        QCOMPARE(a.rig.segment(QStringLiteral("0001")).PCS_MAILED, before.PCS_MAILED);
    }

    void allMarkedLabels()
    {
        ActRig a({{"0001", "T", "000001", 1, 1}, {"0001", "S", "000002", 1, 1}, {"0001", "T", "000003", 0, 0}});
        const msegment before = a.rig.segment(QStringLiteral("0001"));
        // Mode 1 prints the marked tags of the table, where mode 0 prints the one in env.mcl.
        PrintACTLabels(a.rig.env, 1);
        QCOMPARE(a.rig.fx.dialogs.progressWindows().back().title, QStringLiteral("Printing ACT Labels"));
        // every marked tag, whatever its type
        QCOMPARE(PdfBarcodes(a.pdfs.file(QStringLiteral("ACTP"))).size(), 2);
        QCOMPARE(a.rig.tag(QStringLiteral("000001")).TAG, uint8_t(2));
        QCOMPARE(a.rig.tag(QStringLiteral("000002")).TAG, uint8_t(2));
        QCOMPARE(a.rig.tag(QStringLiteral("000003")).TAG, uint8_t(0));
        QCOMPARE(a.rig.segment(QStringLiteral("0001")).PCS_MAILED - before.PCS_MAILED, 2);
        // The response is 1 after a complete run and 2 after a cancelled one, as
        // cancelKeepsThePrintedOnes checks.
        QCOMPARE(a.rig.env.response, 1);
    }

    void cancelKeepsThePrintedOnes()
    {
        ActRig a(trays(6));
        // Takes the place of the progress window: two labels are printed, then the run is
        // cancelled and given one more slice to wind up. The cast holds because PrintACTLabels is
        // what starts the run here.
        a.rig.menus.onProgress = [](SlicedRun &run, const ProgressLook &) {
            static_cast<ActRun &>(run).step(2);
            run.cancel();
            return run.runSlice(std::chrono::milliseconds(10));
        };
        PrintACTLabels(a.rig.env, 1);
        // Of six trays the two printed before the cancel keep their mark of 2, and the other four
        // stay at 1 for a later run.
        QCOMPARE(marked(a.rig, 2), 2);
        QCOMPARE(marked(a.rig, 1), 4);
        QCOMPARE(PdfBarcodes(a.pdfs.file(QStringLiteral("ACTP"))).size(), 2);
        QCOMPARE(a.rig.env.response, 2);
    }

    void failedOutputMarksNothing()
    {
        ActRig a(trays(3));
        a.pdfs.unwritable = true;
        PrintACTLabels(a.rig.env, 1);
        // The tags may only be marked once the output has succeeded, otherwise they would be
        // missing from the next attempt.
        QCOMPARE(marked(a.rig, 1), 3);
        QVERIFY(!a.rig.fx.messages.shown().empty());
    }

    void missingMedia()
    {
        ActRig a(trays(2));
        a.rig.fx.ctx.tco.ACT_NAME = QStringLiteral("NOSUCH");
        PrintACTLabels(a.rig.env, 1);
        QCOMPARE(marked(a.rig, 1), 2);
        // The media is looked up before a device is opened, so a wrong ACT_NAME leaves no empty
        // output behind.
        QCOMPARE(a.pdfs.opened, 0);
        QCOMPARE(a.rig.fx.messages.shown().at(0).text,
                 QStringLiteral("A default ACT tag must be selected in Program Setup before you can print tags"));
    }

    // The ACT direct printer: its command file per label, each tag marked
    // once its lines went out.
    void directPrinter()
    {
        using namespace direct_rig;
        ActRig a(trays(2));
        AppContext &ctx = a.rig.fx.ctx;
        const QString lpt = a.rig.fx.dataFolder() + QStringLiteral("lpt1.prn");
        // Sends the port LPT1 to a plain file, where the test can read the bytes meant for the
        // printer.
        mapPort(ctx, a.rig.fx.dir.path() + QStringLiteral("/maker"), QStringLiteral("LPT1"), lpt);
        writeCommandFile(ctx, QStringLiteral("DMO2act.txt"), probeCommandFile(4));
        const tagprinters tpr = addPrinter(a.rig.files->TPR(), QStringLiteral("Thermal"), QStringLiteral("DMO2"),
                                           QStringLiteral("LPT1"));
        // This number selects the direct printer entry, so the labels bypass the PDF devices and
        // opened stays 0.
        ctx.tco.ACT_PRINTER_TYPE = static_cast<uint8_t>(tpr.PRINTERNUMBER);
        PrintACTLabels(a.rig.env, 1);
        QVERIFY(a.rig.fx.messages.shown().empty());
        QCOMPARE(marked(a.rig, 2), 2);
        QCOMPARE(a.pdfs.opened, 0);
        QFile f(lpt);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QByteArray sent = f.readAll();
        QVERIFY2(sent.contains("L01AK001") && sent.contains("L02AK002"), sent.constData());
    }

    // "Print Both" on both paths: the trays with an ACT code get their
    // label at once, each tray is marked once.
    void printBoth_data()
    {
        QTest::addColumn<QString>("path");
        QTest::newRow("one-pass") << "0";
        QTest::newRow("batch") << "1";
    }
    void printBoth()
    {
        QFETCH(QString, path);
        ActRig a(trays(3));
        {
            auto rows = allRowsWithIds(a.rig.job->MCL());
            // The second tray loses its ACT code: it must still get its tray tag, but no label.
            rows[1].second.ACT = QString();
            a.rig.job->MCL().updateRow(rows[1].first, rows[1].second);
        }
        ProfileFile::write(a.rig.fx.ctx.glo.SETTINGSFILE, QStringLiteral("Crateline Setup"),
                           QStringLiteral("NewTagPrint"), path);
        const msegment before = a.rig.segment(QStringLiteral("0001"));
        // The menu answers are used up in the order given, so the container kind has to come
        // before the print choice.
        a.rig.menus.answerPopup(1);   // Trays
        a.rig.menus.answerPopup(3);   // Print Both
        PrintContainerTags(a.rig.env, 1);
        QCOMPARE(marked(a.rig, 2), 3);
        QCOMPARE(a.rig.segment(QStringLiteral("0001")).PCS_MAILED - before.PCS_MAILED, 3);
        // the last ACT label is the only one left in its file
        QCOMPARE(PdfBarcodes(a.pdfs.file(QStringLiteral("ACTP"))), QStringList{QStringLiteral("L03AK002")});
        // Two draws for three trays: the tray without a code draws nothing, so the third tray gets
        // K002.
        QCOMPARE(a.drawn, 2);
        QCOMPARE(PdfBarcodes(a.pdfs.file(QStringLiteral("TRAYP"))).size(), 3);
        QCOMPARE(a.rig.fx.ctx.glo.PRINT_ACT, uint8_t(0));
    }
};

QTEST_MAIN(TestActLabels)
#include "test_actlabels.moc"
