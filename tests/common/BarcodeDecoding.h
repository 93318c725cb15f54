#pragma once
#include <QImage>
#include <QList>
#include <QString>
#include <QStringList>

// Reads the barcodes of an image file with zbarimg, the way a scanner
// would: the image is first framed with white (scanners need a quiet zone
// that drawn images may leave out). One text per symbol found; empty when
// none was read or zbarimg is missing.
QStringList decodeBarcodeImage(const QString &imageFile);

// What is drawn on the image (anything not white), in grey, with a white
// frame of pad pixels on every side; a null image when nothing is drawn.
QImage framedDrawing(const QImage &image, int pad);

// The symbols zbarimg reads in each image file, one zbarimg run per file,
// all of them side by side.
QList<QStringList> decodeBarcodeFiles(const QStringList &files);
