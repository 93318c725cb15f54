#include "platform/BarcodeImage.h"

#include "platform/Text.h"

#include <QAtomicInteger>
#include <QDir>
#include <QFile>
#include <QImageWriter>
#include <QRandomGenerator>

#include <zint.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

namespace {

constexpr int kLargestSide = 32000;
const QChar kFnc1(0x00CA);

struct SymbolDeleter {
    void operator()(zint_symbol *s) const { ZBarcode_Delete(s); }
};

// GS1 application identifiers by their first two digits: 2, 3 or 4 digits.
int aiLength(const QString &element)
{
    const QString p = element.left(2);
    static const QStringList three = {"23", "24", "25", "40", "41", "42", "71"};
    static const QStringList four = {"31", "32", "33", "34", "35", "36", "39", "43",
                                     "70", "72", "80", "81", "82"};
    if (three.contains(p))
        return 3;
    if (four.contains(p))
        return 4;
    return 2;
}

// "FNC1 99M...FNC1 ..." as zint's bracketed GS1 input "[99]M...[..]...".
bool gs1Input(const QString &data, QString *out, QString *error)
{
    const QStringList elements = data.mid(1).split(kFnc1, Qt::SkipEmptyParts);
    if (elements.isEmpty()) {
        *error = QStringLiteral("There is no data after the FNC1 character.");
        return false;
    }
    QString text;
    for (const QString &el : elements) {
        const int n = aiLength(el);
        const QString ai = el.left(n);
        if (ai.size() != n || !text::allDigits(ai) || el.size() == n) {
            *error = QStringLiteral("\"%1\" does not begin with a GS1 application identifier and its data.").arg(el);
            return false;
        }
        text += QLatin1Char('[') + ai + QLatin1Char(']') + el.mid(n);
    }
    *out = text;
    return true;
}

} // namespace

namespace BarcodeImage {

int pixelsPerModule(double xDimMils, double dpi)
{
    return std::max(1, static_cast<int>(std::lround(xDimMils * dpi / 1000.0)));
}

int pixels(double mils, double dpi)
{
    return std::max(1, static_cast<int>(std::lround(mils * dpi / 1000.0)));
}

QImage draw(const BarcodeDrawing &d, QString *error)
{
    QString err;
    auto fail = [&](const QString &why) {
        if (error)
            *error = why;
        return QImage();
    };

    const QString kind = d.symbology.trimmed().toLower();
    QString data = d.data;
    while (data.endsWith(QLatin1Char(' ')))
        data.chop(1);
    if (data.trimmed().isEmpty())
        return fail(QStringLiteral("There is no barcode data to draw."));
    if (!(d.dpiWidth > 0) || !(d.dpiHeight > 0))
        return fail(QStringLiteral("The printer resolution must be above 0 dots per inch."));
    if (!(d.xDimMils > 0))
        return fail(QStringLiteral("The bar width (X dimension) must be above 0."));
    if (!(d.heightMils > 0))
        return fail(QStringLiteral("The barcode height must be above 0."));
    if (d.quietWidthMils < 0 || d.quietHeightMils < 0)
        return fail(QStringLiteral("The quiet zone cannot be negative."));

    std::unique_ptr<zint_symbol, SymbolDeleter> sym(ZBarcode_Create());
    if (!sym)
        return fail(QStringLiteral("The barcode library is out of memory."));
    sym->show_hrt = 0;
    sym->scale = 0.5f;  // one pixel per module; widened below
    sym->height = 1;
    sym->output_options = BARCODE_NO_QUIET_ZONES;
    sym->input_mode = UNICODE_MODE;

    if (kind == QLatin1String("code128")) {
        data.replace(QLatin1String("&#202;"), QString(kFnc1));
        if (data.startsWith(kFnc1)) {
            QString gs1;
            if (!gs1Input(data, &gs1, &err))
                return fail(err);
            sym->symbology = BARCODE_GS1_128;
            sym->input_mode = GS1_MODE;
            data = gs1;
        } else if (data.contains(kFnc1)) {
            return fail(QStringLiteral("FNC1 is drawn only at the start of a Code 128 barcode."));
        } else {
            sym->symbology = BARCODE_CODE128;
        }
    } else if (kind == QLatin1String("code39")) {
        sym->symbology = BARCODE_CODE39;
        sym->option_2 = d.checkCode ? 1 : 0;
    } else if (kind == QLatin1String("code25interleaved")) {
        if (!text::allDigits(data))
            return fail(QStringLiteral("Interleaved 2 of 5 takes digits only: \"%1\".").arg(data));
        sym->symbology = BARCODE_C25INTER;
        sym->option_2 = d.checkCode ? 1 : 0;
    } else {
        return fail(QStringLiteral("The symbology \"%1\" is not supported.").arg(d.symbology.trimmed()));
    }

    const QByteArray bytes = data.toUtf8();
    int rc = ZBarcode_Encode(sym.get(), reinterpret_cast<const unsigned char *>(bytes.constData()),
                             static_cast<int>(bytes.size()));
    if (rc >= ZINT_ERROR)
        return fail(QStringLiteral("The barcode \"%1\" cannot be drawn: %2")
                        .arg(d.data.trimmed(), QString::fromLatin1(sym->errtxt)));
    rc = ZBarcode_Buffer(sym.get(), 0);
    if (rc >= ZINT_ERROR || !sym->bitmap || sym->bitmap_width < 1)
        return fail(QStringLiteral("The barcode \"%1\" cannot be drawn: %2")
                        .arg(d.data.trimmed(), QString::fromLatin1(sym->errtxt)));

    const int modules = sym->bitmap_width;
    const int ppm = pixelsPerModule(d.xDimMils, d.dpiWidth);
    // Pixel edges of the modules. zint draws two-width codes at 3:1, a wide
    // element three modules; Interleaved 2 of 5 takes the ratio asked for.
    const unsigned char *row = reinterpret_cast<const unsigned char *>(sym->bitmap);
    auto dark = [row](int m) { return row[m * 3] < 128; };
    std::vector<int> edge(size_t(modules) + 1, 0);
    if (sym->symbology == BARCODE_C25INTER) {
        const double ratio = d.ratio > 0 ? std::clamp(d.ratio, 2.0, 3.0) : 2.5;
        const int wide = std::max(ppm + 1, static_cast<int>(std::lround(ppm * ratio)));
        for (int m = 0; m < modules;) {
            int run = 1;
            while (m + run < modules && dark(m + run) == dark(m))
                ++run;
            const int px = run == 3 ? wide : run * ppm;
            for (int i = 1; i <= run; ++i)
                edge[size_t(m + i)] = edge[size_t(m)] + (px * i) / run;
            m += run;
        }
    } else {
        for (int m = 1; m <= modules; ++m)
            edge[size_t(m)] = m * ppm;
    }
    const int barHeight = pixels(d.heightMils, d.dpiHeight);
    const int qw = d.quietWidthMils > 0 ? pixels(d.quietWidthMils, d.dpiWidth) : 0;
    const int qh = d.quietHeightMils > 0 ? pixels(d.quietHeightMils, d.dpiHeight) : 0;
    const qint64 width = qint64(edge.back()) + 2 * qw;
    const qint64 height = qint64(barHeight) + 2 * qh;
    if (width > kLargestSide || height > kLargestSide)
        return fail(QStringLiteral("The barcode image would be %1 by %2 pixels, too large to draw.")
                        .arg(width).arg(height));

    QImage image(static_cast<int>(width), static_cast<int>(height), QImage::Format_Mono);
    image.setColorCount(2);
    image.setColor(0, qRgb(255, 255, 255));
    image.setColor(1, qRgb(0, 0, 0));
    image.fill(0);
    // Draw one line of bars, then copy it down.
    for (int m = 0; m < modules; ++m) {
        if (!dark(m))
            continue;
        for (int x = qw + edge[size_t(m)]; x < qw + edge[size_t(m) + 1]; ++x)
            image.setPixel(x, qh, 1);
    }
    for (int y = qh + 1; y < qh + barHeight; ++y)
        memcpy(image.scanLine(y), image.constScanLine(qh), size_t(image.bytesPerLine()));
    image.setDotsPerMeterX(static_cast<int>(std::lround(d.dpiWidth / 0.0254)));
    image.setDotsPerMeterY(static_cast<int>(std::lround(d.dpiHeight / 0.0254)));
    return image;
}

QString save(const QImage &image, const QString &folder, const QString &format, QString *error)
{
    static QAtomicInteger<quint32> counter;
    const bool bmp = format.trimmed().compare(QLatin1String("bmp"), Qt::CaseInsensitive) == 0;
    const QString ext = bmp ? QStringLiteral("bmp") : QStringLiteral("png");
    const QDir dir(folder);
    if (folder.isEmpty() || !dir.exists()) {
        if (error)
            *error = QStringLiteral("The image folder %1 does not exist.").arg(folder);
        return QString();
    }
    for (int attempt = 0; attempt < 20; ++attempt) {
        const QString name = QStringLiteral("bc%1_%2.%3")
                                 .arg(++counter, 6, 10, QLatin1Char('0'))
                                 .arg(QRandomGenerator::global()->generate(), 8, 16, QLatin1Char('0'))
                                 .arg(ext);
        QFile file(dir.filePath(name));
        if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
            if (file.exists())
                continue;  // taken; try another name
            if (error)
                *error = QStringLiteral("No image file can be made in %1: %2").arg(folder, file.errorString());
            return QString();
        }
        QImageWriter writer(&file, bmp ? "bmp" : "png");
        if (!bmp)
            writer.setCompression(1);  // bars compress well even at the fastest level
        if (!writer.write(image)) {
            const QString why = writer.errorString();
            file.close();
            file.remove();
            if (error)
                *error = QStringLiteral("The barcode image could not be written into %1: %2").arg(folder, why);
            return QString();
        }
        file.close();
        if (file.error() != QFileDevice::NoError) {
            file.remove();
            if (error)
                *error = QStringLiteral("The barcode image could not be written into %1: %2")
                             .arg(folder, file.errorString());
            return QString();
        }
        return name;
    }
    if (error)
        *error = QStringLiteral("No new image file can be made in %1.").arg(folder);
    return QString();
}

} // namespace BarcodeImage
