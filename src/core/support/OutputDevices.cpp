#include "core/support/OutputDevices.h"

#include <QFile>
#include <QPdfWriter>

#include <cerrno>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The writer writes through a file of ours, whose write errors it would
// not report.
class PdfFileTarget : public PrintTarget {
public:
    explicit PdfFileTarget(const QString &path) : file_(path), writer_(&file_)
    {
        file_.open(QIODevice::WriteOnly | QIODevice::Truncate);
        writer_.setResolution(600);
        writer_.setCreator(QStringLiteral("Crateline"));
    }
    // A file known to be broken is not left for a finished one (a device
    // such as /dev/full stays).
    ~PdfFileTarget() override
    {
        struct stat st {};
        if (broken_ && file_.isOpen() && ::fstat(file_.handle(), &st) == 0 && S_ISREG(st.st_mode))
            ::unlink(QFile::encodeName(file_.fileName()).constData());
    }
    QPagedPaintDevice *device() override { return &writer_; }
    void setTitle(const QString &title) override { writer_.setTitle(title); }
    bool flush(QString *error) override
    {
        if (file_.isOpen() && file_.flush() && file_.error() == QFileDevice::NoError)
            return true;
        broken_ = true;
        // A write cut short (a disk that fills) leaves no reason; the rest
        // of the buffer, tried once more, fails with the system's own.
        if (file_.isOpen() && unknown(file_.errorString()))
            file_.flush();
        if (error) {
            // the file engine does not always say why
            const QString why = file_.errorString();
            *error = unknown(why)
                         ? QStringLiteral("The file %1 could not be written.").arg(file_.fileName())
                         : QStringLiteral("The file %1 could not be written: %2").arg(file_.fileName(), why);
        }
        return false;
    }
    bool endDocument(QString *error) override
    {
        if (!flush(error))
            return false;
        if (::fsync(file_.handle()) != 0) {
            broken_ = true;
            if (error)
                *error = QStringLiteral("The file %1 could not be written: %2")
                             .arg(file_.fileName(), QString::fromLocal8Bit(strerror(errno)));
            return false;
        }
        file_.close();
        return true;
    }

private:
    static bool unknown(const QString &why) { return why.isEmpty() || why == QLatin1String("Unknown error"); }
    QFile file_;
    QPdfWriter writer_;
    bool broken_ = false;
};

} // namespace

std::unique_ptr<PrintTarget> PdfTarget(const QString &path)
{
    return std::make_unique<PdfFileTarget>(path);
}

std::unique_ptr<PrintTarget> PdfOutputDevices::open(const PrinterSetup &setup)
{
    last_ = setup;
    ++opened_;
    return PdfTarget(setup.pdfFile.isEmpty() ? path_ : setup.pdfFile);
}

bool OutputDevices::preview(const PrinterSetup &setup, const QString &title, const PagePainter &paint, QString *why)
{
    std::unique_ptr<PrintTarget> target = open(setup);
    if (!target || !target->device()) {
        if (why)
            *why = QStringLiteral("The printer %1 could not be opened.").arg(describe(setup));
        return false;
    }
    target->setTitle(title);
    return paint(*target->device(), 1, why) && target->endDocument(why);
}

bool PdfOutputDevices::preview(const PrinterSetup &setup, const QString &title, const PagePainter &paint, QString *why)
{
    ++previews_;
    return OutputDevices::preview(setup, title, paint, why);
}

QString PrinterChoice::describe() const
{
    if (!pdfFile.isEmpty())
        return QStringLiteral("the PDF file %1").arg(pdfFile);
    return printerName;
}

PrinterSetup OutputDevices::setupFor(const QString &setting) const
{
    PrinterSetup setup;
    setup.printerName = setting.trimmed();
    if (setup.printerName.isEmpty() && choice_.isSet()) {
        setup.printerName = choice_.printerName;
        setup.pdfFile = choice_.pdfFile;
    }
    return setup;
}

QString OutputDevices::describe(const PrinterSetup &setup) const
{
    if (!setup.pdfFile.isEmpty())
        return QStringLiteral("the PDF file %1").arg(setup.pdfFile);
    if (!setup.printerName.isEmpty())
        return QStringLiteral("\"%1\"").arg(setup.printerName);
    const QString fallback = defaultPrinterName();
    return fallback.isEmpty() ? QStringLiteral("(the default printer; none is set up on this computer)")
                              : QStringLiteral("\"%1\" (the default printer)").arg(fallback);
}
