/*
 * Opens print targets for a PrinterSetup and asks the user for printers through three replaceable
 * callbacks. The constructor fills the callbacks with the real dialogs, parented to the window
 * active when they are called. A setup with a PDF file name gets a PDF target; otherwise a
 * QPrinter is configured once, in the target's constructor, before painting starts.
 */
#include "gui/support/PrinterDevices.h"

#include "gui/printing/PrinterDialog.h"
#include "gui/printing/ReportPreview.h"

#include <QApplication>
#include <QPrinter>
#include <QPrinterInfo>

namespace {

class PrinterTarget : public PrintTarget {
public:
    explicit PrinterTarget(const PrinterSetup &setup) : printer_(QPrinter::HighResolution)
    {
        if (!setup.printerName.isEmpty())
            printer_.setPrinterName(setup.printerName);
        // A count below 1 is raised to 1, so a setup with copies 0 still prints one copy.
        printer_.setCopyCount(setup.copies < 1 ? 1 : setup.copies);
        printer_.setPageOrientation(setup.orientation);
        if (setup.resolution > 0)
            printer_.setResolution(setup.resolution);
        // Full page puts the painter's origin at the paper's corner instead of the printable
        // area's, so page coordinates include the margins.
        printer_.setFullPage(true);
    }
    QPagedPaintDevice *device() override { return &printer_; }
    void setTitle(const QString &title) override { printer_.setDocName(title); }
    // a job a run cut short never sends; a new one every so many sheets
    // keeps what is lost small
    int sheetsPerDocument() const override { return 50; }
    bool endDocument(QString *error) override
    {
        // Only the Error and Aborted states count as failure; error may be null when the caller
        // wants no text.
        if (printer_.printerState() != QPrinter::Error && printer_.printerState() != QPrinter::Aborted)
            return true;
        if (error)
            *error = QStringLiteral("The printer %1 did not take the print job.").arg(printer_.printerName());
        return false;
    }

private:
    QPrinter printer_;
};

} // namespace

PrinterDevices::PrinterDevices()
{
    dialog = [](PrinterChoice &choice) { return RunPrinterDialog(choice, QApplication::activeWindow()); };
    reportDialog = [](const QString &title, PrinterSetup &setup) {
        return RunReportPrinterDialog(title, setup, QApplication::activeWindow());
    };
    previewWindow = [](const PrinterSetup &setup, const QString &title, const PagePainter &paint, QString *why) {
        return RunReportPreview(setup, title, paint, why, QApplication::activeWindow());
    };
}

std::unique_ptr<PrintTarget> PrinterDevices::open(const PrinterSetup &setup)
{
    // The PDF file name wins even when a printer name is set too.
    if (!setup.pdfFile.isEmpty())
        return PdfTarget(setup.pdfFile);
    return std::make_unique<PrinterTarget>(setup);
}

bool PrinterDevices::choosePrinter()
{
    // The dialog edits a copy, so a cancelled dialog leaves the kept choice as it was.
    PrinterChoice c = choice();
    if (!dialog || !dialog(c))
        return false;
    setChoice(c);
    return true;
}

QString PrinterDevices::defaultPrinterName() const
{
    return QPrinterInfo::defaultPrinterName();
}

bool PrinterDevices::chooseReportPrinter(const QString &title, PrinterSetup &setup)
{
    // With no dialog set the answer is true and setup stays unchanged, whereas choosePrinter()
    // returns false in that case.
    return reportDialog ? reportDialog(title, setup) : true;
}

bool PrinterDevices::preview(const PrinterSetup &setup, const QString &title, const PagePainter &paint, QString *why)
{
    if (!previewWindow)
        return OutputDevices::preview(setup, title, paint, why);
    return previewWindow(setup, title, paint, why);
}
