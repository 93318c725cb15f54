#include "printing/PrintEnv.h"

#include "core/AppContext.h"
#include "core/jobs/Counters.h"
#include "core/services/ImbSerials.h"
#include "platform/BarcodeService.h"
#include "printing/PopupMenus.h"

#include <QFile>
#include <QPdfWriter>
#include <QPrinter>

namespace {

// The writer writes through a file of ours, whose write errors it would
// not report.
class PdfTarget : public TagPrintTarget {
public:
    explicit PdfTarget(const QString &path) : file_(path), writer_(&file_)
    {
        file_.open(QIODevice::WriteOnly | QIODevice::Truncate);
        writer_.setResolution(600);
        writer_.setCreator(QStringLiteral("Crateline"));
    }
    QPagedPaintDevice *device() override { return &writer_; }
    void setTitle(const QString &title) override { writer_.setTitle(title); }
    bool flush(QString *error) override
    {
        if (file_.isOpen() && file_.flush() && file_.error() == QFileDevice::NoError)
            return true;
        if (error) {
            // the file engine does not always say why
            const QString why = file_.errorString();
            *error = why.isEmpty() || why == QLatin1String("Unknown error")
                         ? QStringLiteral("The file %1 could not be written.").arg(file_.fileName())
                         : QStringLiteral("The file %1 could not be written: %2").arg(file_.fileName(), why);
        }
        return false;
    }

private:
    QFile file_;
    QPdfWriter writer_;
};

class PrinterTarget : public TagPrintTarget {
public:
    explicit PrinterTarget(const QString &name) : printer_(QPrinter::HighResolution)
    {
        if (!name.isEmpty())
            printer_.setPrinterName(name);
        printer_.setCopyCount(1); // copies are printed band by band
        printer_.setFullPage(true);
    }
    QPagedPaintDevice *device() override { return &printer_; }
    void setTitle(const QString &title) override { printer_.setDocName(title); }

private:
    QPrinter printer_;
};

} // namespace

std::unique_ptr<TagPrintTarget> PdfTagTarget(const QString &path)
{
    return std::make_unique<PdfTarget>(path);
}

std::unique_ptr<TagPrintTarget> PrinterTagTarget(const QString &printerName)
{
    return std::make_unique<PrinterTarget>(printerName);
}

bool DrawTagImage(AppContext &ctx, const TagImageSpec &spec, const QString &folder, TagImage &out)
{
    out = TagImage{};
    if (!ctx.barcodes)
        return false;
    BarcodeRequest req{};
    BarcodeResponse resp{};
    req.CALLINGPROGRAMWILLMAKEKRDREQUEST = 0;
    req.WRITEXMLTOFILE = ctx.tco.WRITEOUTKRDXMLFILES;
    req.DONOTCHECKFORCONNECTIONPROBLEMS = 0;
    req.ATTEMPTTORESTARTKRD = 0;
    req.BARCODESYMBOLOGY = spec.symbology;
    req.IMAGEPATH = folder;
    req.BARCODEIMAGETYPE = QStringLiteral("Gif");
    req.CODE128CODESET = spec.codeSet;
    req.BARCODEDATA = spec.data;
    req.USECHECKCODE = spec.checkCode ? 1 : 0;
    req.VERTICAL = 0;
    req.RATIO = 0;
    req.ALIGNMENT = 0;
    req.GRAPHICSUNIT = QStringLiteral("Inch1000s");
    req.BARCODEHEIGHT = spec.height;
    req.RESOLUTIONHEIGHT = spec.resolution;
    req.RESOLUTIONWIDTH = spec.resolution;
    req.DIMENSIONHEIGHT = spec.xDim;
    req.DIMENSIONWIDTH = spec.xDim;
    req.QUIETZONEHEIGHT = 0;
    req.QUIETZONEWIDTH = 0;
    req.CONVERTTOBW = 0;
    ctx.barcodes->BARCODE(req, resp);
    if (resp.RESULT != 1)
        return false;
    QString path = resp.IMAGEPATH;
    if (!path.isEmpty() && !path.endsWith(QLatin1Char('/')))
        path += QLatin1Char('/');
    out.file = path + resp.IMAGENAME;
    const int32_t res = static_cast<int32_t>(spec.resolution);
    out.width = ImageMils(resp.IMAGEWIDTH, res);
    out.height = ImageMils(resp.IMAGEHEIGHT, res);
    return true;
}

void UseProgramServices(PrintEnv &env)
{
    AppContext *ctx = env.ctx;
    if (!env.files)
        env.files = ctx->files;
    if (!env.nextPalletNumber && ctx->counters)
        env.nextPalletNumber = [ctx] { return ctx->counters->NextPalletNumber(); };
    if (!env.assignSerials)
        env.assignSerials = [ctx, shown = std::make_shared<bool>(false)](const std::vector<ImbRequestItem> &rows) {
            // A run asks tag by tag: a service that fails says so once.
            std::vector<ImbResponseItem> answers;
            AssignIMbSerials(*ctx, rows, answers, shown.get());
            return answers;
        };
    if (!env.drawImage)
        env.drawImage = [ctx](const TagImageSpec &spec, const QString &folder, TagImage &out) {
            return DrawTagImage(*ctx, spec, folder, out);
        };
    if (!env.openTarget)
        env.openTarget = [](const QString &printer) { return PrinterTagTarget(printer); };
    if (!env.menus) {
        static QtPopupMenus screenMenus;
        env.menus = &screenMenus;
    }
}
