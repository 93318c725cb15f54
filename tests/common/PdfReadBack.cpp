#include "PdfReadBack.h"

#include "common/BarcodeDecoding.h"

#include <QDir>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>

namespace {

QByteArray run(const QString &program, const QStringList &args)
{
    QProcess p;
    p.start(program, args);
    p.waitForFinished(120000);
    return p.readAllStandardOutput();
}

} // namespace

PdfReadBack::PdfReadBack(QString pdf, int dpi) : pdf_(std::move(pdf)), dpi_(dpi) {}

const QString &PdfReadBack::text()
{
    if (!text_)
        text_ = QString::fromUtf8(
            run(QStringLiteral("/usr/bin/pdftotext"), {QStringLiteral("-layout"), pdf_, QStringLiteral("-")}));
    return *text_;
}

const QList<QStringList> &PdfReadBack::pageBarcodes()
{
    if (pages_)
        return *pages_;
    pages_.emplace();
    QTemporaryDir dir;
    if (!dir.isValid())
        return *pages_;
    // grey PGM pages: no compressing and uncompressing of big images
    const QString prefix = dir.filePath(QStringLiteral("page"));
    run(QStringLiteral("/usr/bin/pdftoppm"), {QStringLiteral("-r"), QString::number(dpi_), QStringLiteral("-gray"), pdf_, prefix});
    const QStringList pages = QDir(dir.path()).entryList({QStringLiteral("page*.pgm")}, QDir::Files, QDir::Name);
    QStringList framed;
    QList<int> pageOf;
    for (int i = 0; i < pages.size(); ++i) {
        const QImage drawing = framedDrawing(QImage(dir.filePath(pages[i])), dpi_ / 2);
        const QString file = dir.filePath(QStringLiteral("framed-") + pages[i]);
        if (drawing.isNull() || !drawing.save(file))
            continue;
        framed << file;
        pageOf << i;
    }
    pages_->resize(pages.size());
    const QList<QStringList> found = decodeBarcodeFiles(framed);
    for (int k = 0; k < found.size(); ++k)
        for (const QString &code : found[k])
            (*pages_)[pageOf[k]] << code.trimmed();
    return *pages_;
}

QStringList PdfReadBack::barcodes()
{
    QStringList out;
    for (const QStringList &page : pageBarcodes())
        out << page;
    return out;
}

QString PdfText(const QString &pdf)
{
    return PdfReadBack(pdf).text();
}

QStringList PdfBarcodes(const QString &pdf, int dpi)
{
    return PdfReadBack(pdf, dpi).barcodes();
}
