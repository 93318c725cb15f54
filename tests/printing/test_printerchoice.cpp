// Printing without a system printer: the printer dialog's choice, and the
// offer of the dialog when no printer can be opened.
#include "common/PdfReadBack.h"
#include "common/PrintRig.h"
#include "common/ShownTexts.h"

#include "core/support/Messages.h"
#include "core/support/OutputDevices.h"
#include "printing/PrintDispatch.h"

#include <QPaintEngine>
#include <QPdfWriter>
#include <QtTest>

namespace {

// A printer that cannot be opened, as on a machine without printers.
class RefusingBeginEngine : public QPaintEngine {
public:
    RefusingBeginEngine() : QPaintEngine(AllFeatures) {}
    bool begin(QPaintDevice *) override { return false; }
    bool end() override { return true; }
    void updateState(const QPaintEngineState &) override {}
    void drawPixmap(const QRectF &, const QPixmap &, const QRectF &) override {}
    void drawTextItem(const QPointF &, const QTextItem &) override {}
    Type type() const override { return User; }
};
class NoPrinterWriter : public QPdfWriter {
public:
    using QPdfWriter::QPdfWriter;

protected:
    QPaintEngine *paintEngine() const override { return &engine_; }

private:
    mutable RefusingBeginEngine engine_;
};
class NoPrinterTarget : public PrintTarget {
public:
    NoPrinterTarget() : writer_(QStringLiteral("/dev/null")) {}
    QPagedPaintDevice *device() override { return &writer_; }
    void setTitle(const QString &) override {}

private:
    NoPrinterWriter writer_;
};

// No printer opens; a PDF file does. The dialog answers with `pdfChoice`
// (blank: Cancel).
class NoPrinterDevices : public OutputDevices {
public:
    std::unique_ptr<PrintTarget> open(const PrinterSetup &setup) override
    {
        opened.push_back(setup);
        if (!setup.pdfFile.isEmpty())
            return PdfTarget(setup.pdfFile);
        return std::make_unique<NoPrinterTarget>();
    }
    bool choosePrinter() override
    {
        ++dialogs;
        if (pdfChoice.isEmpty())
            return false;
        PrinterChoice c;
        c.pdfFile = pdfChoice;
        setChoice(c);
        return true;
    }
    std::vector<PrinterSetup> opened;
    QString pdfChoice;
    int dialogs = 0;
};

int marked(PrintRig &rig, uint8_t mark)
{
    int n = 0;
    for (const auto &[id, mcl] : rig.tags())
        n += mcl.TAG == mark;
    return n;
}

} // namespace

class TestPrinterChoice : public QObject {
    Q_OBJECT
private slots:
    // The printer setting wins; a blank one takes the dialog's choice, or
    // the system's default printer when nothing was chosen.
    void setupForSetting_data()
    {
        QTest::addColumn<QString>("setting");
        QTest::addColumn<QString>("chosenPrinter");
        QTest::addColumn<QString>("chosenPdf");
        QTest::addColumn<QString>("printer");
        QTest::addColumn<QString>("pdf");
        QTest::newRow("setting, nothing chosen") << "Zebra 1" << "" << "" << "Zebra 1" << "";
        QTest::newRow("setting over a choice") << "Zebra 1" << "Office" << "" << "Zebra 1" << "";
        QTest::newRow("blank, printer chosen") << "  " << "Office" << "" << "Office" << "";
        QTest::newRow("blank, PDF chosen") << "" << "" << "/tmp/t.pdf" << "" << "/tmp/t.pdf";
        QTest::newRow("blank, nothing chosen") << "" << "" << "" << "" << "";
    }
    void setupForSetting()
    {
        QFETCH(QString, setting);
        QFETCH(QString, chosenPrinter);
        QFETCH(QString, chosenPdf);
        QFETCH(QString, printer);
        QFETCH(QString, pdf);
        PdfOutputDevices devices(QStringLiteral("x.pdf"));
        PrinterChoice c;
        c.printerName = chosenPrinter;
        c.pdfFile = chosenPdf;
        devices.setChoice(c);
        const PrinterSetup s = devices.setupFor(setting);
        QCOMPARE(s.printerName, printer);
        QCOMPARE(s.pdfFile, pdf);
    }

    // No printer opens: the message names the printer tried and offers the
    // dialog; a PDF file chosen there takes the run, and the next run with
    // a blank printer setting goes to it at once.
    void unopenedPrinterOffersTheDialog_data()
    {
        QTest::addColumn<QString>("setting");
        QTest::addColumn<QString>("named");
        QTest::newRow("named printer") << "Warehouse Laser" << "The printer \"Warehouse Laser\" could not be opened.";
        QTest::newRow("blank setting") << "" << "none is set up on this computer";
    }
    void unopenedPrinterOffersTheDialog()
    {
        QFETCH(QString, setting);
        QFETCH(QString, named);
        PrintRig rig(true, trays(3));
        NoPrinterDevices devices;
        devices.pdfChoice = rig.fx.dataFolder() + QStringLiteral("chosen.pdf");
        rig.fx.ctx.devices = &devices;
        rig.fx.ctx.tco.TRAY_PRINTER = setting;
        rig.fx.messages.answer(Msg::Yes);
        rig.menus.answerPopup(1);
        PrintContainerTags(rig.env, 1);
        QCOMPARE(rig.fx.messages.shown().size(), size_t(1));
        QVERIFY2(rig.fx.messages.anyContains(named), qPrintable(shownTexts(rig.fx.messages)));
        QCOMPARE(rig.fx.messages.shown()[0].buttons, Msg::Yes | Msg::No);
        QCOMPARE(devices.dialogs, 1);
        QCOMPARE(marked(rig, 2), 3);
        QCOMPARE(PdfBarcodes(devices.pdfChoice, 300).size(), 3);

        // the choice stands for runs whose setting is blank
        rig.fx.messages.clear();
        devices.opened.clear();
        rig.fx.ctx.tco.TRAY_PRINTER.clear();
        for (const auto &[id, listed] : rig.tags()) {
            mcont_label m;
            m.SYSID = listed.SYSID;
            QVERIFY(rig.job->MCL().fetch(mcont_label::SYSID_KEY, m));
            m.TAG = 1;
            rig.job->MCL().updateRow(rig.job->MCL().rowId(), m);
        }
        rig.menus.answerPopup(1);
        PrintContainerTags(rig.env, 1);
        QVERIFY2(rig.fx.messages.shown().empty(), qPrintable(shownTexts(rig.fx.messages)));
        QCOMPARE(devices.opened.size(), size_t(1));
        QCOMPARE(devices.opened[0].pdfFile, devices.pdfChoice);
        QCOMPARE(devices.dialogs, 1);
        QCOMPARE(marked(rig, 2), 3);
    }

    // No, or Cancel in the dialog: nothing printed, nothing marked.
    void declinedDialogPrintsNothing_data()
    {
        QTest::addColumn<int>("answer");
        QTest::addColumn<int>("dialogs");
        QTest::newRow("No") << int(Msg::No) << 0;
        QTest::newRow("dialog cancelled") << int(Msg::Yes) << 1;
    }
    void declinedDialogPrintsNothing()
    {
        QFETCH(int, answer);
        QFETCH(int, dialogs);
        PrintRig rig(true, trays(3));
        NoPrinterDevices devices;
        rig.fx.ctx.devices = &devices;
        rig.fx.messages.answer(answer);
        rig.menus.answerPopup(1);
        PrintContainerTags(rig.env, 1);
        QCOMPARE(devices.dialogs, dialogs);
        QCOMPARE(rig.fx.messages.shown().size(), size_t(1));
        QCOMPARE(marked(rig, 1), 3);
        QCOMPARE(rig.segment(QStringLiteral("0001")).PCS_MAILED, 0);
        QVERIFY(!devices.choice().isSet());
    }
};

QTEST_MAIN(TestPrinterChoice)
#include "test_printerchoice.moc"
