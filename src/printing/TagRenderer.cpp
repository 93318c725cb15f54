/*
 * Paints tag layouts onto a paged device, working throughout in thousandths of an inch. Text is
 * measured through per-thread caches, shrunk until it fits its box, then placed by its capitals'
 * top; linear barcodes are redrawn as filled rectangles. TagPageWriter lays the bands out in a
 * grid of cells, row by row, and starts a new sheet when the next band finds the current one full.
 * The calls go begin(), add() for each band, then end(), which finishes the last sheet.
 */
#include "printing/TagRenderer.h"

#include <QFont>
#include <QFontMetricsF>
#include <QHash>
#include <QImage>
#include <QPageLayout>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QPdfWriter>

#include <cmath>

QString FaceFor(const QString &face)
{
    // Metric-compatible free faces (fonts-liberation).
    if (face == QLatin1String("TradeCond") || face == QLatin1String("Arial Narrow"))
        return QStringLiteral("Liberation Sans Narrow");
    if (face == QLatin1String("MS Sans Serif") || face == QLatin1String("Arial"))
        return QStringLiteral("Liberation Sans");
    if (face == QLatin1String("Courier") || face == QLatin1String("Courier New"))
        return QStringLiteral("Liberation Mono");
    return face;
}

namespace {

// Converts points to thousandths of an inch: 12 points give 12 * 1000 / 72 = 166.7, rounded to
// 167. The floor of 1 is needed because Qt rejects a pixel size of 0.
int pixelSizeAt(double points)
{
    return std::max(1, static_cast<int>(std::lround(points * 1000.0 / 72.0)));
}

// Sets the size in pixels, not points, so that text metrics do not depend on the device's
// resolution; the painter's scale does the conversion.
QFont fontAt(const LayoutItem &it, double points)
{
    QFont f(FaceFor(it.face));
    // One unit is a thousandth of an inch; a point is 1/72 inch.
    f.setPixelSize(pixelSizeAt(points));
    f.setBold(it.bold);
    return f;
}

// The ink's height below the capitals' top: capitals, plus the text's own
// descenders.
double inkHeight(const QFontMetricsF &fm, const QString &s)
{
    // The bounding rectangle is relative to the baseline with y growing downwards, so its bottom
    // is positive only for text that reaches below the baseline.
    return fm.capHeight() + std::max<qreal>(0, fm.tightBoundingRect(s).bottom());
}

// Uses the rounded pixel size, so point sizes that give the same font share an entry. The closing
// bar keeps the size apart from text appended by measure(); without it, size 16 with text "7A" and
// size 167 with "A" would share a key.
QString fontKey(const LayoutItem &it, double points)
{
    return it.face + QLatin1Char(it.bold ? 'b' : 'r') + QString::number(pixelSizeAt(points)) + QLatin1Char('|');
}

// Metrics of the font alone, independent of any text.
struct FontMeasure {
    double ascent = 0, capHeight = 0, descent = 0;
};

struct Measure {
    double advance = 0;
    double ink = 0;
    double capHeight = 0;
};

// Tags of a run repeat their fonts and texts: each is measured once.
FontMeasure fontMeasure(const LayoutItem &it, double points)
{
    // One cache per thread, so no lock is needed. Its keys hold no text, so it grows only with the
    // number of fonts and sizes.
    static thread_local QHash<QString, FontMeasure> known;
    const QString key = fontKey(it, points);
    const auto hit = known.constFind(key);
    if (hit != known.constEnd())
        return *hit;
    const QFontMetricsF fm(fontAt(it, points));
    const FontMeasure m{fm.ascent(), fm.capHeight(), fm.descent()};
    known.insert(key, m);
    return m;
}

Measure measure(const LayoutItem &it, double points)
{
    static thread_local QHash<QString, Measure> known;
    const QString key = fontKey(it, points) + it.text;
    const auto hit = known.constFind(key);
    if (hit != known.constEnd())
        return *hit;
    // Keys here include the text, which can differ from tag to tag, so the cache is emptied once
    // it passes 8192 entries to bound its memory.
    if (known.size() > 8192)
        known.clear();
    const QFontMetricsF fm(fontAt(it, points));
    const Measure m{fm.horizontalAdvance(it.text), inkHeight(fm, it.text), fm.capHeight()};
    known.insert(key, m);
    return m;
}

} // namespace

// Rounds up so that a box made from this width is not narrower than the text.
int32_t TextWidth(const LayoutItem &item)
{
    // The font's pixels are thousandths of an inch.
    return static_cast<int32_t>(std::ceil(measure(item, item.points).advance));
}

// Takes the item's y as the top of the font's ascent and moves down to the capitals' top. The top
// is rounded down and the height up. A width of 0 is replaced by the measured one.
QRect NominalTextBox(const LayoutItem &item)
{
    const FontMeasure fm = fontMeasure(item, item.points);
    const int32_t w = item.w > 0 ? item.w : TextWidth(item);
    const int32_t top = static_cast<int32_t>(std::floor(fm.ascent - fm.capHeight));
    return QRect(item.x, item.y + top, w, static_cast<int>(std::ceil(fm.capHeight + fm.descent)));
}

// Shrinks by the tighter of the width and height ratios and measures again. A 12-point text
// running 1250 in a box 1000 wide goes to 9.6 points and is then checked once more. Text without a
// box keeps its own size.
double FittedPoints(const LayoutItem &item)
{
    if (item.box.isEmpty() || item.text.isEmpty())
        return item.points;
    double points = item.points;
    // Glyph sizes are not quite linear in the font size: step down until it fits.
    for (int i = 0; i < 60; ++i) {
        const Measure m = measure(item, points);
        const double w = m.advance;
        const double h = m.ink;
        // The lower limits of 1.0 avoid dividing by zero for text without an advance or ink, and
        // the cap of 1.0 means that text is never enlarged.
        const double s = std::min({1.0, item.box.width() / std::max(1.0, w), item.box.height() / std::max(1.0, h)});
        if (s >= 1.0)
            break;
        // Each step shrinks by at least 2 percent; with a ratio such as 0.999 the rounded pixel
        // size might not change and the loop would stall. One point is the lower limit, and text
        // still too large there is clipped when painted.
        points = std::max(1.0, points * std::min(s, 0.98));
        if (points <= 1.0)
            break;
    }
    return points;
}

namespace {

// Places the text in its box, or in its nominal box when it has none. With a box starting at 100,
// 1000 wide, and an advance of 600, the left edge is 100, or 500 aligned right, or 300 centred.
// Right alignment wins if both flags are set.
QRectF inkAt(const LayoutItem &item, double points)
{
    const Measure m = measure(item, points);
    const double w = m.advance;
    const QRect box = item.box.isEmpty() ? NominalTextBox(item) : item.box;
    double x = box.left();
    if (item.alignRight)
        x = box.left() + box.width() - w;
    else if (item.alignCentre)
        x = box.left() + (box.width() - w) / 2;
    return QRectF(x, box.top(), w, m.ink);
}

} // namespace

// Goes through the same fitting and placing as PaintTagLayout, so the result matches what is
// painted.
QRectF TextInk(const LayoutItem &item)
{
    return inkAt(item, FittedPoints(item));
}

// Compares the middle row with four others and, if all agree, returns the middle row's dark runs.
// An empty result tells PaintTagLayout to draw the image as a picture; an image without dark
// pixels gives one too.
std::vector<std::pair<int, int>> LinearBars(const QImage &image)
{
    std::vector<std::pair<int, int>> bars;
    if (image.isNull() || image.width() < 2 || image.height() < 1)
        return bars;
    const int w = image.width();
    const int h = image.height();
    const bool mono = image.format() == QImage::Format_Mono && image.colorCount() == 2;
    // Either index of a two-colour image may be the dark one, so the colour table decides.
    const bool darkIndex[2] = {mono && qGray(image.color(0)) < 128, mono && qGray(image.color(1)) < 128};
    auto darkRow = [&](int y) {
        std::vector<bool> dark(w);
        if (mono) {  // the barcode service's own images: read the bits
            const uchar *p = image.constScanLine(y);
            // Format_Mono stores the leftmost pixel in the highest bit: pixel 10 is bit 5 of byte
            // 1.
            for (int x = 0; x < w; ++x)
                dark[x] = darkIndex[(p[x >> 3] >> (7 - (x & 7))) & 1];
            return dark;
        }
        // Converts just the one row, which spares a grey copy of the whole image.
        const QImage row = image.copy(0, y, w, 1).convertToFormat(QImage::Format_Grayscale8);
        const uchar *p = row.constScanLine(0);
        for (int x = 0; x < w; ++x)
            dark[x] = p[x] < 128;
        return dark;
    };
    const std::vector<bool> mid = darkRow(h / 2);
    // Linear only when the rows are alike (top, quarters, bottom).
    for (int y : {0, h / 4, (3 * h) / 4, h - 1})
        if (darkRow(y) != mid)
            return {};
    // Collects runs of dark pixels: dark columns 2, 3 and 5 give (2, 2) and (5, 1). The inner
    // loop's bounds check ends a bar that touches the right edge.
    int x = 0;
    while (x < w) {
        if (mid[x]) {
            const int start = x;
            while (x < w && mid[x])
                ++x;
            bars.emplace_back(start, x - start);
        } else {
            ++x;
        }
    }
    return bars;
}

// Items are painted in list order, so later ones cover earlier ones. The outer save and restore
// undo the shift to the band's corner, leaving the caller's scale for the next band.
void PaintTagLayout(QPainter &painter, const TagLayout &layout, int32_t x, int32_t y)
{
    painter.save();
    painter.translate(x, y);
    for (const LayoutItem &it : layout.items) {
        switch (it.kind) {
        case LayoutItem::Text: {
            const double points = FittedPoints(it);
            painter.setFont(fontAt(it, points));
            painter.setPen(Qt::black);
            const QRectF ink = inkAt(it, points);
            // Saved per item so that one text's clip does not cut the items after it.
            painter.save();
            if (!it.box.isEmpty())
                painter.setClipRect(it.box, Qt::IntersectClip);
            // drawText() takes the baseline, which lies one capital height below the top of the
            // ink.
            painter.drawText(QPointF(ink.left(), ink.top() + measure(it, points).capHeight), it.text);
            painter.restore();
            break;
        }
        case LayoutItem::Image: {
            // An image in memory takes precedence over the file name.
            const QImage img = it.image.isNull() ? QImage(it.imageFile) : it.image;
            if (img.isNull()) // a missing or unreadable image prints the band without it
                break;
            const std::vector<std::pair<int, int>> bars = LinearBars(img);
            if (bars.empty()) {
                painter.drawImage(QRect(it.x, it.y, it.w, it.h), img);
                break;
            }
            // The bars of a linear barcode as filled rectangles: exact edges
            // and small, quick pages.
            const double scale = static_cast<double>(it.w) / img.width();
            // Columns are scaled to the item's width: for a 200-pixel image printed 1000 wide, the
            // bar (10, 2) starts 50 units in and is 10 wide. Each bar takes the item's full
            // height.
            QList<QRectF> rects;
            rects.reserve(qsizetype(bars.size()));
            for (const auto &[from, width] : bars)
                rects.append(QRectF(it.x + from * scale, it.y, width * scale, it.h));
            // all bars in one call: one graphics state for the code
            painter.save();
            // An outline would widen the bars and narrow the gaps between them.
            painter.setPen(Qt::NoPen);
            painter.setBrush(Qt::black);
            painter.drawRects(rects);
            painter.restore();
            break;
        }
        case LayoutItem::Bar:
            painter.fillRect(QRect(it.x, it.y, it.w, it.h), Qt::black);
            break;
        }
    }
    painter.restore();
}

// Orientation 1 gives landscape; 0 and -1 both give portrait. Sizes below one thousandth of an
// inch are raised to it, and ExactMatch keeps a custom size from being snapped to a nearby
// standard one.
QPageLayout PageLayoutFor(const TagSheet &sheet)
{
    const QSizeF size(std::max(1, sheet.sheetWidth) / 1000.0, std::max(1, sheet.sheetHeight) / 1000.0);
    const QPageSize pageSize(size, QPageSize::Inch, QString(), QPageSize::ExactMatch);
    const QPageLayout::Orientation o = sheet.orientation == 1 ? QPageLayout::Landscape : QPageLayout::Portrait;
    return QPageLayout(pageSize, o, QMarginsF(0, 0, 0, 0), QPageLayout::Inch);
}

TagPageWriter::TagPageWriter(QPagedPaintDevice *device) : device_(device) {}

// Closes a painter left open when end() was not called; the outcome is not reported here.
TagPageWriter::~TagPageWriter()
{
    if (painter_ && painter_->isActive())
        painter_->end();
}

// Sets the page layout before opening the painter, since opening it starts the first page. The
// counters are reset, so the writer can begin another run after end().
bool TagPageWriter::begin(const TagSheet &sheet)
{
    sheet_ = sheet;
    const QPageLayout pl = PageLayoutFor(sheet);
    device_->setPageLayout(pl);
    // Takes the size from the layout, not the sheet, because landscape swaps width and height.
    const QRectF full = pl.fullRect(QPageLayout::Inch);
    pageW_ = static_cast<int32_t>(std::lround(full.width() * 1000));
    pageH_ = static_cast<int32_t>(std::lround(full.height() * 1000));
    cellW_ = std::max<int32_t>(1, sheet.tagWidth + sheet.gapX);
    cellH_ = std::max<int32_t>(1, sheet.tagHeight + sheet.gapY);
    // Whole cells only: a page 8500 wide with cells of 3500 holds 2 columns, and 11000 high with
    // cells of 2000 holds 5 rows. The minimum of 1 still places a tag larger than the page. A cell
    // includes its gap, even in the last column and row.
    columns_ = std::max<int32_t>(1, (pageW_ - sheet.offsetX) / cellW_);
    rows_ = std::max<int32_t>(1, (pageH_ - sheet.offsetY) / cellH_);
    painter_ = std::make_unique<QPainter>();
    if (!painter_->begin(device_)) {
        error_ = QStringLiteral("The printer could not be opened.");
        painter_.reset();
        return false;
    }
    const double dpi = device_->logicalDpiX();
    // Maps one unit to a thousandth of an inch, so at 1200 dpi a unit is 1.2 device pixels. The
    // scale stays in force across pages.
    painter_->scale(dpi / 1000.0, device_->logicalDpiY() / 1000.0);
    used_ = 0;
    sheets_ = 0;
    anyPage_ = false;
    return true;
}

bool TagPageWriter::isActive() const
{
    return painter_ && painter_->isActive();
}

// The return value tells whether the band was painted and the painter is still active; a change of
// sheet is reported through pageSent, which may be null.
bool TagPageWriter::add(const TagLayout &layout, bool *pageSent)
{
    if (pageSent)
        *pageSent = false;
    if (!isActive())
        return false;
    // The page is turned when the next band arrives, not when the sheet fills up, so a run that
    // exactly fills its last sheet leaves no blank page behind.
    if (used_ == columns_ * rows_) {
        if (!device_->newPage()) {
            error_ = QStringLiteral("The printer did not take the page.");
            return false;
        }
        used_ = 0;
        ++sheets_;
        if (pageSent)
            *pageSent = true;
    }
    // The first band opens the count, so a run without bands reports 0 sheets.
    if (sheets_ == 0)
        sheets_ = 1;
    // Fills each row before the next: with 2 columns, the fourth band (used_ is 3) goes to column
    // 1, row 1.
    const int col = used_ % columns_;
    const int row = used_ / columns_;
    PaintTagLayout(*painter_, layout, sheet_.offsetX + col * cellW_ + sheet_.bandX,
                   sheet_.offsetY + row * cellH_ + sheet_.bandY);
    ++used_;
    anyPage_ = true;
    return isActive();
}

// Finishing the painter completes the last sheet. The painter is dropped even on failure, so a
// second call returns false, as does a call after a failed begin().
bool TagPageWriter::end()
{
    if (!painter_)
        return false;
    const bool ok = painter_->end();
    painter_.reset();
    if (!ok)
        error_ = QStringLiteral("The printer did not take the last page.");
    return ok;
}
