#pragma once
#include <QImage>
#include <QString>

// Draws one linear barcode with zint: bars only, no text. The module width
// is the X dimension at the printer's resolution, in whole pixels; the wide
// elements of Interleaved 2 of 5 are the ratio times that, rounded.
struct BarcodeDrawing {
    QString symbology;        // "Code128", "Code39", "Code25Interleaved" (any case)
    QString codeSet;          // Code 128: "B", "C" or blank (zint picks the sets)
    QString data;             // Code 128: "&#202;" or "\u00CA" is FNC1 (GS1-128 when it leads)
    bool checkCode = false;   // Code 39 and Interleaved 2 of 5: append the check character
    double heightMils = 0;    // bar height, thousandths of an inch
    double dpiHeight = 0;
    double dpiWidth = 0;
    double xDimMils = 0;      // narrow bar width, thousandths of an inch
    double ratio = 0;         // Interleaved 2 of 5: wide to narrow, 2 to 3; 0 for 2.5
    double quietHeightMils = 0;
    double quietWidthMils = 0;
};

namespace BarcodeImage {

// Pixels per module: X dimension (mils) x dpi / 1000, rounded, at least 1.
int pixelsPerModule(double xDimMils, double dpi);
// Pixels for a length in thousandths of an inch, rounded, at least 1.
int pixels(double mils, double dpi);

// The image (one bit per pixel, white background, resolution recorded), or
// a null image with a reason.
QImage draw(const BarcodeDrawing &drawing, QString *error);

// Writes the image into folder under a new name of its own (never replacing
// a file); returns the base name, or blank with a reason. "bmp" writes BMP,
// anything else PNG.
QString save(const QImage &image, const QString &folder, const QString &format, QString *error);

} // namespace BarcodeImage
