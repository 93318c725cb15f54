#pragma once
#include <QPageLayout>
#include <QString>
#include <memory>

class QPagedPaintDevice;

// Where a run's pages go: a printer or a PDF file.
class PrintTarget {
public:
    virtual ~PrintTarget() = default;
    virtual QPagedPaintDevice *device() = 0;
    virtual void setTitle(const QString &title) = 0;
    // Pushes out what the device has written so far; false with the reason
    // when it could not be written (a full disk, say).
    virtual bool flush(QString *error)
    {
        (void)error;
        return true;
    }
};

// How a run wants its printer set up.
struct PrinterSetup {
    QString printerName;    // blank: the default printer
    int copies = 1;
    QPageLayout::Orientation orientation = QPageLayout::Portrait;
    int resolution = 0;     // dots per inch; 0: the printer's own
};

// Makes the paint devices that printing draws on. The windows layer's
// opens printers; tests and benchmarks write PDF files.
class OutputDevices {
public:
    virtual ~OutputDevices() = default;
    virtual std::unique_ptr<PrintTarget> open(const PrinterSetup &setup) = 0;
};

// A PDF file, 600 dpi.
std::unique_ptr<PrintTarget> PdfTarget(const QString &path);

// Every printer is a PDF file: the path given, or, when several runs
// print, the path with a running number before its extension.
class PdfOutputDevices : public OutputDevices {
public:
    explicit PdfOutputDevices(QString path) : path_(std::move(path)) {}
    std::unique_ptr<PrintTarget> open(const PrinterSetup &setup) override;
    void setPath(const QString &path) { path_ = path; }
    const QString &path() const { return path_; }
    // The setups asked for, newest last.
    const PrinterSetup &lastSetup() const { return last_; }
    int opened() const { return opened_; }

private:
    QString path_;
    PrinterSetup last_;
    int opened_ = 0;
};
