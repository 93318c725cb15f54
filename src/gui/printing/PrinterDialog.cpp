/*
 * Turns a stored printer choice into a QPrinter and back, with the system print dialog run between
 * the two steps. The caller's choice is overwritten after the dialog was accepted and gave a
 * usable target; on cancel it keeps its old value.
 */
#include "gui/printing/PrinterDialog.h"

#include <QPrintDialog>
#include <QPrinter>

void ApplyPrinterChoice(QPrinter &printer, const PrinterChoice &choice)
{
    // A PDF file wins when both fields are filled: the printer name is then not looked at.
    if (!choice.pdfFile.isEmpty()) {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(choice.pdfFile);
    } else if (!choice.printerName.isEmpty()) {
        printer.setPrinterName(choice.printerName);
    }
}

PrinterChoice PrinterChoiceOf(const QPrinter &printer)
{
    PrinterChoice c;
    if (printer.outputFormat() == QPrinter::PdfFormat)
        c.pdfFile = printer.outputFileName();
    else
        c.printerName = printer.printerName();
    return c;
}

bool RunPrinterDialog(PrinterChoice &choice, QWidget *parent)
{
    QPrinter printer(QPrinter::HighResolution);
    ApplyPrinterChoice(printer, choice);
    QPrintDialog dialog(&printer, parent);
    dialog.setObjectName(QStringLiteral("PrinterSetup"));
    dialog.setWindowTitle(QStringLiteral("Printer Setup"));
    // the tags say how many copies and which pages
    dialog.setOption(QAbstractPrintDialog::PrintToFile, true);
    dialog.setOption(QAbstractPrintDialog::PrintPageRange, false);
    dialog.setOption(QAbstractPrintDialog::PrintCollateCopies, false);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    const PrinterChoice chosen = PrinterChoiceOf(printer);
    // Accepted, but without a target: reported like a cancel, with choice untouched.
    if (!chosen.isSet())
        return false;
    choice = chosen;
    return true;
}
