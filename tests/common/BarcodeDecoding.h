#pragma once
#include <QString>
#include <QStringList>

// Reads the barcodes of an image file with zbarimg, the way a scanner
// would: the image is first framed with white (scanners need a quiet zone
// that drawn images may leave out). One text per symbol found; empty when
// none was read or zbarimg is missing.
QStringList decodeBarcodeImage(const QString &imageFile);
