#include "gui/support/PrinterDevices.h"

#include <QPrinter>

namespace {

class PrinterTarget : public PrintTarget {
public:
    explicit PrinterTarget(const PrinterSetup &setup) : printer_(QPrinter::HighResolution)
    {
        if (!setup.printerName.isEmpty())
            printer_.setPrinterName(setup.printerName);
        printer_.setCopyCount(setup.copies < 1 ? 1 : setup.copies);
        printer_.setPageOrientation(setup.orientation);
        if (setup.resolution > 0)
            printer_.setResolution(setup.resolution);
        printer_.setFullPage(true);
    }
    QPagedPaintDevice *device() override { return &printer_; }
    void setTitle(const QString &title) override { printer_.setDocName(title); }

private:
    QPrinter printer_;
};

} // namespace

std::unique_ptr<PrintTarget> PrinterDevices::open(const PrinterSetup &setup)
{
    return std::make_unique<PrinterTarget>(setup);
}
