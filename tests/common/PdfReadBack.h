#pragma once
// Reads a generated PDF back as a person would see it: its text through
// pdftotext, and the barcodes of its pages through pdftoppm and zbarimg.
// Each is read once, when first asked for: the pages are rendered in one
// pdftoppm run and every page image is scanned once for all its codes.
//
//   PdfReadBack pdf(rig.pdf, 400);
//   QVERIFY(pdf.text().contains("DEST 1 IL"));
//   QVERIFY(pdf.barcodes().contains(code));
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

class PdfReadBack {
public:
    // Pages are rendered at dpi; each is cut to what is drawn on it and
    // framed with half an inch of white, so a barcode at the edge has its
    // quiet zone.
    explicit PdfReadBack(QString pdf, int dpi = 300);

    // The text of the PDF (layout kept); empty when pdftotext fails.
    const QString &text();
    // The data of every barcode, page after page, in the order zbarimg
    // reports them on a page.
    QStringList barcodes();
    // The same, page by page.
    const QList<QStringList> &pageBarcodes();

private:
    QString pdf_;
    int dpi_;
    std::optional<QString> text_;
    std::optional<QList<QStringList>> pages_;
};

// A single look at one PDF.
QString PdfText(const QString &pdf);
QStringList PdfBarcodes(const QString &pdf, int dpi = 300);
