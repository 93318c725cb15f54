#pragma once
// Paints tag layouts onto a printer or a PDF file, band after band, across
// and down the sheet of the tag media.
#include "printing/TagLayout.h"

#include <QString>
#include <memory>
#include <utility>
#include <vector>

class QPagedPaintDevice;
class QImage;
class QPainter;
class QPageLayout;

// The free face that stands in for a face a tag asks for.
QString FaceFor(const QString &face);

// How wide a text item prints at its own size, in thousandths of an inch.
int32_t TextWidth(const LayoutItem &item);

// The box a text item would need at its own size: from the top of its
// capitals down to its descent, as wide as it runs.
QRect NominalTextBox(const LayoutItem &item);

// The size a text item prints at: its own, or smaller so that it fits its box.
double FittedPoints(const LayoutItem &item);

// Where a text item's ink goes at its fitted size (advance by capitals'
// top to the lowest descender of its own characters).
QRectF TextInk(const LayoutItem &item);

// The bars (first column, width in pixels) of an image whose rows are all
// alike, as a linear barcode's are; empty for any other image.
std::vector<std::pair<int, int>> LinearBars(const QImage &image);

// Paints one band with its top-left corner at (x, y), in thousandths of an
// inch; the painter is scaled so that one unit is one thousandth of an inch.
void PaintTagLayout(QPainter &painter, const TagLayout &layout, int32_t x, int32_t y);

// The page layout of a sheet.
QPageLayout PageLayoutFor(const TagSheet &sheet);

// One run's output: bands flow across and down each sheet; a sheet goes to
// the device when it is full, or at the end.
class TagPageWriter {
public:
    // The writer does not own the device.
    explicit TagPageWriter(QPagedPaintDevice *device);
    ~TagPageWriter();

    // Sets the sheet and opens the painter; false when the device refuses.
    bool begin(const TagSheet &sheet);
    // Places one band; true when the band started a new sheet whose
    // predecessor went to the device.
    bool add(const TagLayout &layout, bool *pageSent);
    // Sends the last sheet; false when the device failed.
    bool end();
    bool isActive() const;
    // The current sheet has no room for another band.
    bool sheetFull() const { return used_ == columns_ * rows_; }
    // The sheets begun since begin().
    int sheets() const { return sheets_; }
    QString error() const { return error_; }

private:
    QPagedPaintDevice *device_;
    std::unique_ptr<QPainter> painter_;
    TagSheet sheet_;
    int32_t pageW_ = 0, pageH_ = 0;
    int32_t cellW_ = 0, cellH_ = 0;
    int columns_ = 1, rows_ = 1;
    int used_ = 0;       // bands on the current sheet
    int sheets_ = 0;
    bool anyPage_ = false;
    QString error_;
};
