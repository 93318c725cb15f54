/*
 * Runs a report's print dialog and its preview window, both on a high-resolution QPrinter that one
 * helper prepares from the caller's setup. The dialog writes printer, PDF file and copies back
 * when accepted with a target. The preview takes the setup as const, so a printer picked there
 * does not flow back to it.
 */
#include "gui/printing/ReportPreview.h"

#include "gui/printing/PrinterDialog.h"

#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrinter>

namespace {

void applySetup(QPrinter &printer, const PrinterSetup &setup)
{
    PrinterChoice c;
    c.printerName = setup.printerName;
    c.pdfFile = setup.pdfFile;
    ApplyPrinterChoice(printer, c);
    // A stored count of 0 or -3 becomes 1.
    printer.setCopyCount(setup.copies < 1 ? 1 : setup.copies);
    printer.setFullPage(true);
}

} // namespace

bool RunReportPrinterDialog(const QString &title, PrinterSetup &setup, QWidget *parent)
{
    QPrinter printer(QPrinter::HighResolution);
    applySetup(printer, setup);
    QPrintDialog dialog(&printer, parent);
    dialog.setObjectName(QStringLiteral("ReportDestination"));
    dialog.setWindowTitle(title);
    dialog.setOption(QAbstractPrintDialog::PrintToFile, true);
    dialog.setOption(QAbstractPrintDialog::PrintPageRange, false);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    const PrinterChoice chosen = PrinterChoiceOf(printer);
    if (!chosen.isSet())
        return false;
    setup.printerName = chosen.printerName;
    setup.pdfFile = chosen.pdfFile;
    setup.copies = printer.copyCount();
    return true;
}

bool RunReportPreview(const PrinterSetup &setup, const QString &title, const OutputDevices::PagePainter &paint,
                      QString *why, QWidget *parent)
{
    QPrinter printer(QPrinter::HighResolution);
    applySetup(printer, setup);
    printer.setDocName(title);
    QPrintPreviewDialog dialog(&printer, parent);
    dialog.setObjectName(QStringLiteral("ReportPreview"));
    dialog.setWindowTitle(title);
    bool ok = true;
    QString error;
    // The preview asks for its pages again when the layout changes or they are printed, so ok
    // stays false once a pass has failed, even if a later one works.
    QObject::connect(&dialog, &QPrintPreviewDialog::paintRequested, &dialog, [&](QPrinter *device) {
        if (!paint(*device, 1, &error))
            ok = false;
    });
    dialog.exec();
    if (!ok && why)
        *why = error;
    return ok;
}
