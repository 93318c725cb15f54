#include "common/BarcodeDecoding.h"

#include <QPainter>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <memory>
#include <vector>

QStringList decodeBarcodeImage(const QString &imageFile)
{
    const QImage image(imageFile);
    if (image.isNull())
        return {};
    const QImage framed = framedDrawing(image, std::max(100, image.width() / 5));
    if (framed.isNull())
        return {};
    QTemporaryDir dir;
    // PGM: nothing to compress or uncompress on either side
    const QString file = dir.filePath(QStringLiteral("framed.pgm"));
    if (!framed.save(file))
        return {};
    return decodeBarcodeFiles({file}).value(0);
}

QImage framedDrawing(const QImage &image, int pad)
{
    const QImage grey = image.convertToFormat(QImage::Format_Grayscale8);
    int top = grey.height(), bottom = -1, left = grey.width(), right = -1;
    for (int y = 0; y < grey.height(); ++y) {
        const uchar *line = grey.constScanLine(y);
        int first = 0;
        while (first < grey.width() && line[first] == 255)
            ++first;
        if (first == grey.width())
            continue;
        int last = grey.width() - 1;
        while (line[last] == 255)
            --last;
        top = std::min(top, y);
        bottom = y;
        left = std::min(left, first);
        right = std::max(right, last);
    }
    if (bottom < 0)
        return {};
    const QRect drawn(QPoint(left, top), QPoint(right, bottom));
    QImage framed(drawn.width() + 2 * pad, drawn.height() + 2 * pad, QImage::Format_Grayscale8);
    framed.fill(Qt::white);
    QPainter p(&framed);
    p.drawImage(QPoint(pad, pad), grey, drawn);
    return framed;
}

QList<QStringList> decodeBarcodeFiles(const QStringList &files)
{
    std::vector<std::unique_ptr<QProcess>> runs;
    for (const QString &file : files) {
        runs.push_back(std::make_unique<QProcess>());
        runs.back()->start(QStringLiteral("/usr/bin/zbarimg"), {QStringLiteral("--raw"), QStringLiteral("-q"), file});
    }
    QList<QStringList> out;
    for (const auto &zbar : runs) {
        QStringList codes;
        if (zbar->waitForFinished(120000)) {
            const QString text = QString::fromUtf8(zbar->readAllStandardOutput());
            codes = text.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        }
        out << codes;
    }
    return out;
}
