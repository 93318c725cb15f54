#include "common/BarcodeDecoding.h"

#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QTemporaryDir>

QStringList decodeBarcodeImage(const QString &imageFile)
{
    const QImage image(imageFile);
    if (image.isNull())
        return {};
    const int pad = std::max(100, image.width() / 5);
    QImage framed(image.width() + 2 * pad, image.height() + 2 * pad, QImage::Format_RGB32);
    framed.fill(Qt::white);
    {
        QPainter p(&framed);
        p.drawImage(pad, pad, image.convertToFormat(QImage::Format_RGB32));
    }
    QTemporaryDir dir;
    const QString padded = dir.filePath(QStringLiteral("framed.png"));
    if (!framed.save(padded))
        return {};
    QProcess zbar;
    zbar.start(QStringLiteral("/usr/bin/zbarimg"), {QStringLiteral("--raw"), QStringLiteral("-q"), padded});
    if (!zbar.waitForFinished(60000))
        return {};
    const QString out = QString::fromUtf8(zbar.readAllStandardOutput());
    return out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}
