#pragma once
#include "core/support/OutputDevices.h"

#include <functional>

class QWidget;

// Printers by name, through Qt Print Support. Printer Setup's choice is
// kept here for the life of the program.
class PrinterDevices : public OutputDevices {
public:
    PrinterDevices();
    std::unique_ptr<PrintTarget> open(const PrinterSetup &setup) override;
    bool choosePrinter() override;
    QString defaultPrinterName() const override;
    bool chooseReportPrinter(const QString &title, PrinterSetup &setup) override;
    bool preview(const PrinterSetup &setup, const QString &title, const PagePainter &paint, QString *why) override;

    // Shows the printer dialog: the standard one over the active window
    // unless a test puts another in.
    std::function<bool(PrinterChoice &)> dialog;
    // The report's printer dialog and preview window, likewise.
    std::function<bool(const QString &title, PrinterSetup &setup)> reportDialog;
    std::function<bool(const PrinterSetup &setup, const QString &title, const PagePainter &paint, QString *why)>
        previewWindow;
};
