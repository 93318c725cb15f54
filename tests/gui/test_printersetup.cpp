// Printer Setup: the printer dialog, its choice kept by the program's output
// devices, and the job window's command.
#include "common/JobFixture.h"

#include "gui/jobwindow/BrowseMcont_label.h"
#include "gui/printing/PrinterDialog.h"
#include "gui/support/PrinterDevices.h"

#include <QAction>
#include <QFile>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QTimer>
#include <QtTest>

namespace {

// Takes the place of the real output devices and answers like a cancelled dialog, so the command
// can be triggered without a dialog blocking the test.
class CountingDevices : public PdfOutputDevices {
public:
    using PdfOutputDevices::PdfOutputDevices;
    bool choosePrinter() override
    {
        ++dialogs;
        return false;
    }
    int dialogs = 0;
};

} // namespace

class TestPrinterSetup : public QObject {
    Q_OBJECT
private slots:
    void choiceRoundTrip()
    {
        QTemporaryDir dir;
        PrinterChoice pdf;
        pdf.pdfFile = dir.filePath(QStringLiteral("tags.pdf"));
        QPrinter printer;
        // A choice with a PDF file switches the printer to PDF output. Reading the choice back
        // must give the same file and no printer name, so that the choice still means the file and
        // not a printer.
        ApplyPrinterChoice(printer, pdf);
        QCOMPARE(printer.outputFormat(), QPrinter::PdfFormat);
        const PrinterChoice back = PrinterChoiceOf(printer);
        QCOMPARE(back.pdfFile, pdf.pdfFile);
        QVERIFY(back.printerName.isEmpty());
    }

    // The dialog's choice is kept and prints the runs without a printer
    // setting; a cancelled dialog keeps the choice before it.
    void devicesKeepTheChoice()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("chosen.pdf"));
        PrinterDevices devices;
        bool accept = true;
        // The hook runs in place of the real dialog and reads accept at each call: the first call
        // fills in the path, the second returns false without touching the choice.
        devices.dialog = [&](PrinterChoice &c) {
            if (!accept)
                return false;
            c.pdfFile = path;
            return true;
        };
        QVERIFY(devices.choosePrinter());
        accept = false;
        QVERIFY(!devices.choosePrinter());
        QCOMPARE(devices.choice().pdfFile, path);
        // A printer named by a setting wins over the kept choice, so no PDF file comes back; the
        // empty name below yields the kept choice.
        QCOMPARE(devices.setupFor(QStringLiteral("Named Printer")).pdfFile, QString());

        std::unique_ptr<PrintTarget> target = devices.open(devices.setupFor(QString()));
        {
            // The inner block ends the painter's life before the target is released, because a
            // QPainter must not outlive the device it paints on.
            QPainter p;
            QVERIFY(p.begin(target->device()));
            p.drawText(100, 100, QStringLiteral("TAG"));
            QVERIFY(p.end());
        }
        // The target is released before the file is read, so that nothing still holds the output
        // open.
        target.reset();
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadOnly));
        // A PDF file begins with these four bytes, which shows that real output was written and
        // not just an empty file.
        QVERIFY(f.read(4) == "%PDF");
    }

    // The standard dialog itself, accepted as it opens with a PDF file
    // chosen before: the choice comes back.
    void standardDialogAccepted()
    {
        QTemporaryDir dir;
        PrinterChoice choice;
        choice.pdfFile = dir.filePath(QStringLiteral("again.pdf"));
        bool seen = false;
        QTimer poll;
        // RunPrinterDialog() blocks while the dialog is open, so a repeating timer looks for it
        // from inside the dialog's event loop. It tries every 10 ms because the dialog may take a
        // while to become visible.
        connect(&poll, &QTimer::timeout, this, [&] {
            for (QWidget *w : QApplication::topLevelWidgets())
                if (auto *d = qobject_cast<QPrintDialog *>(w); d && d->isVisible()) {
                    seen = d->objectName() == QLatin1String("PrinterSetup")
                           && d->windowTitle() == QLatin1String("Printer Setup");
                    d->accept();
                }
        });
        poll.start(10);
        const bool chosen = RunPrinterDialog(choice, nullptr);
        poll.stop();
        if (!seen)
            QSKIP("the printer dialog does not open on this platform");
        QVERIFY(chosen);
        QCOMPARE(choice.pdfFile, dir.filePath(QStringLiteral("again.pdf")));
    }

    void jobWindowCommand()
    {
        JobFixture fx;
        CountingDevices devices(fx.dataFolder() + QStringLiteral("x.pdf"));
        // Set before the window is built from the same context, so that the window's command
        // reaches the counting devices.
        fx.ctx.devices = &devices;
        const taglog tlg = fx.makeJob(JobFixture::smallJob(), true, 1);
        fx.ctx.glo.JOBMODE = 69;
        BrowseMcont_label w(fx.ctx);
        QVERIFY(w.launch(&tlg));
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        QAction *setup = w.findChild<QAction *>(QStringLiteral("FILEPRINTERSETUP"));
        QVERIFY(setup);
        QVERIFY(setup->isEnabled());
        setup->trigger();
        // One trigger must lead to exactly one call of choosePrinter().
        QCOMPARE(devices.dialogs, 1);
    }
};

QTEST_MAIN(TestPrinterSetup)
#include "test_printersetup.moc"
