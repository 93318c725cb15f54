#include "PdfReadBack.h"

#include <QDir>
#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QTemporaryDir>

namespace {

QByteArray run(const QString &program, const QStringList &args, bool *ok = nullptr)
{
    QProcess p;
    p.start(program, args);
    const bool started = p.waitForStarted(10000);
    p.waitForFinished(120000);
    if (ok)
        *ok = started && p.exitStatus() == QProcess::NormalExit;
    return p.readAllStandardOutput();
}

} // namespace

QString PdfText(const QString &pdf)
{
    return QString::fromUtf8(run(QStringLiteral("/usr/bin/pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")}));
}

QStringList PdfBarcodes(const QString &pdf, int dpi)
{
    QStringList out;
    QTemporaryDir dir;
    if (!dir.isValid())
        return out;
    const QString prefix = dir.filePath(QStringLiteral("page"));
    run(QStringLiteral("/usr/bin/pdftoppm"), {QStringLiteral("-r"), QString::number(dpi), QStringLiteral("-gray"),
                                              QStringLiteral("-png"), pdf, prefix});
    QStringList pages = QDir(dir.path()).entryList({QStringLiteral("page*.png")}, QDir::Files, QDir::Name);
    for (const QString &name : pages) {
        const QImage page(dir.filePath(name));
        if (page.isNull())
            continue;
        // A white border, so a barcode at the edge has its quiet zone.
        const int pad = dpi / 2;
        QImage padded(page.width() + 2 * pad, page.height() + 2 * pad, QImage::Format_Grayscale8);
        padded.fill(Qt::white);
        {
            QPainter p(&padded);
            p.drawImage(pad, pad, page);
        }
        const QString file = dir.filePath(QStringLiteral("padded-") + name);
        padded.save(file);
        const QString text = QString::fromUtf8(
            run(QStringLiteral("/usr/bin/zbarimg"), {QStringLiteral("--raw"), QStringLiteral("-q"), file}));
        for (const QString &line : text.split(QLatin1Char('\n'), Qt::SkipEmptyParts))
            out << line.trimmed();
    }
    return out;
}
