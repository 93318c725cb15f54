#pragma once
#include <QPageLayout>
#include <QString>
#include <functional>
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
    // How many sheets a print job holds before the run ends it and starts
    // the next, so that a run cut short loses little; 0: the whole run is
    // one document (a PDF file).
    virtual int sheetsPerDocument() const { return 0; }
    // After the painter's end(): the document is final (a file is on disk,
    // a printer has the job). False with the reason when it is not.
    virtual bool endDocument(QString *error) { return flush(error); }
};

// How a run wants its printer set up.
struct PrinterSetup {
    QString printerName;    // blank: the default printer
    int copies = 1;
    QPageLayout::Orientation orientation = QPageLayout::Portrait;
    int resolution = 0;     // dots per inch; 0: the printer's own
    QString pdfFile;        // not blank: a PDF file instead of a printer
};

// What the user chose in the printer dialog: a printer, or a PDF file.
struct PrinterChoice {
    QString printerName;
    QString pdfFile;
    bool isSet() const { return !printerName.isEmpty() || !pdfFile.isEmpty(); }
    // "HP LaserJet", or "the PDF file /home/me/tags.pdf"
    QString describe() const;
};

// Makes the paint devices that printing draws on. The windows layer's
// opens printers; tests and benchmarks write PDF files.
class OutputDevices {
public:
    virtual ~OutputDevices() = default;
    virtual std::unique_ptr<PrintTarget> open(const PrinterSetup &setup) = 0;

    // The printer dialog ("Printer Setup"). Its choice is the page printer,
    // until the program closes, of every run whose printer setting is blank.
    // True when the user chose a printer or a PDF file.
    virtual bool choosePrinter() { return false; }
    // The printer a setup opens when its name is blank; blank when the
    // system has none.
    virtual QString defaultPrinterName() const { return {}; }

    // A report's printer dialog, titled title, starting from setup: true
    // with the printer (or PDF file) and the copies chosen. Without a
    // dialog (headless runs) the setup stands.
    virtual bool chooseReportPrinter(const QString &title, PrinterSetup &setup)
    {
        (void)title;
        (void)setup;
        return true;
    }
    // Draws a report's pages the given number of times; false with the reason.
    using PagePainter = std::function<bool(QPagedPaintDevice &device, int copies, QString *why)>;
    // The preview window over the pages paint draws; from there the user
    // may print them. Without a window (headless runs) the pages go to the
    // setup's device at once. False with the reason when they could not
    // be drawn.
    virtual bool preview(const PrinterSetup &setup, const QString &title, const PagePainter &paint, QString *why);
    const PrinterChoice &choice() const { return choice_; }
    void setChoice(const PrinterChoice &choice) { choice_ = choice; }
    // The setup of a run whose printer setting is `setting`.
    PrinterSetup setupFor(const QString &setting) const;
    // The printer a setup names, for messages.
    QString describe(const PrinterSetup &setup) const;

private:
    PrinterChoice choice_;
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
    bool preview(const PrinterSetup &setup, const QString &title, const PagePainter &paint, QString *why) override;
    int previews() const { return previews_; }

private:
    QString path_;
    PrinterSetup last_;
    int opened_ = 0;
    int previews_ = 0;
};
