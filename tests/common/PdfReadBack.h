#pragma once
// Reads a generated PDF back as a person would see it: its text through
// pdftotext, and the barcodes of its pages through pdftoppm and zbarimg.
#include <QString>
#include <QStringList>

// The text of the PDF (layout kept); empty when pdftotext fails.
QString PdfText(const QString &pdf);
// The data of every barcode on every page, in the order zbarimg reports them.
// Each page is rendered at dpi and padded with a white border first.
QStringList PdfBarcodes(const QString &pdf, int dpi = 300);
