/*
 * Stores the pages of a report as byte-coded drawing steps in a temporary file and later replays
 * them through a QPainter. Steps are written between beginPage() and endPage(), which share the
 * file, its stream and the list of page offsets; fonts stay in memory and steps name them by
 * index. Drawing goes through a Drawer, which opens the same file again for reading and needs
 * begin(), then next() until it answers false, then end(). drawPage() must read the fields in the
 * same order and widths as the step methods write them.
 */
#include "printing/reports/ReportPages.h"

#include <QDir>
#include <QFile>
#include <QFont>
#include <QPageLayout>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QPainterPath>

namespace {

// The first byte of a stored step. drawPage() decides by it which fields follow, so a new step
// needs a code here, a method that writes it and a case that reads it.
enum Op : quint8 { End = 0, Text = 1, PageNumber = 2, PageCount = 3, Line = 4, Box = 5, Check = 6 };

// Turns points into thousandths of an inch, rounded to the nearest: 10 points give 10036 / 72 =
// 139, where plain division would give 138.
int pixels(int points)
{
    return (points * 1000 + 36) / 72;
}

Qt::Alignment alignment(quint8 a)
{
    switch (a) {
    case ReportPages::AlignCenter: return Qt::AlignHCenter;
    case ReportPages::AlignRight: return Qt::AlignRight;
    default: return Qt::AlignLeft;
    }
}

} // namespace

ReportPages::ReportPages() : file_(QDir::tempPath() + QStringLiteral("/crateline-report-XXXXXX.pages"))
{
    // If this fails, out_ never gets a device and steps have nowhere to go, so a caller has to ask
    // isOpen() before adding pages.
    open_ = file_.open();
    if (!open_) {
        error_ = QStringLiteral("The report's pages could not be stored in %1: %2")
                     .arg(QDir::toNativeSeparators(QDir::tempPath()), file_.errorString());
        return;
    }
    out_.setDevice(&file_);
    out_.setVersion(QDataStream::Qt_6_0);
}

ReportPages::~ReportPages() = default;

// The font's pixel size is in page units, because the Drawer scales the painter. Steps keep the
// index in one byte, so only indexes 0 to 255 can be stored.
int ReportPages::addFont(const QString &family, int points, bool bold)
{
    QFont font(family);
    font.setStyleHint(QFont::SansSerif);
    font.setPixelSize(pixels(points));
    font.setBold(bold);
    fonts_.push_back(font);
    return int(fonts_.size()) - 1;
}

void ReportPages::beginPage()
{
    if (pageOpen_)
        endPage();
    // Taken before the page's first step, so that a Drawer can seek straight to it.
    offsets_.push_back(file_.pos());
    pageOpen_ = true;
}

void ReportPages::text(int x, int y, int width, int font, const QString &s, Align align)
{
    if (s.isEmpty())
        return;
    out_ << quint8(Text) << qint32(x) << qint32(y) << qint32(width) << quint8(font) << quint8(align) << s;
}

void ReportPages::pageNumber(int x, int y, int width, int font, Align align)
{
    out_ << quint8(PageNumber) << qint32(x) << qint32(y) << qint32(width) << quint8(font) << quint8(align);
}

// Only the place is stored, since the total is unknown while pages are still being added;
// drawPage() fills it in.
void ReportPages::pageCount(int x, int y, int width, int font, Align align)
{
    out_ << quint8(PageCount) << qint32(x) << qint32(y) << qint32(width) << quint8(font) << quint8(align);
}

void ReportPages::line(int x1, int y1, int x2, int y2)
{
    out_ << quint8(Line) << qint32(x1) << qint32(y1) << qint32(x2) << qint32(y2);
}

void ReportPages::box(int x, int y, int width, int height, int grey)
{
    out_ << quint8(Box) << qint32(x) << qint32(y) << qint32(width) << qint32(height) << quint8(grey);
}

void ReportPages::check(int x, int y, int size, int grey)
{
    out_ << quint8(Check) << qint32(x) << qint32(y) << qint32(size) << quint8(grey);
}

// Writes the closing code that stops drawPage(), then flushes. A stream error stays set, so once a
// write has failed the later pages fail here too, and error_ keeps the first message. With no page
// open the answer is just whether the file was opened.
bool ReportPages::endPage()
{
    if (!pageOpen_)
        return open_;
    pageOpen_ = false;
    out_ << quint8(End);
    if (out_.status() != QDataStream::Ok || !file_.flush()) {
        if (error_.isEmpty())
            error_ = QStringLiteral("The report's pages could not be written to %1: %2")
                         .arg(QDir::toNativeSeparators(file_.fileName()), file_.errorString());
        return false;
    }
    return true;
}

bool ReportPages::draw(QPagedPaintDevice &device, int copies, QString *why) const
{
    Drawer d(*this, device, copies);
    if (!d.begin(why))
        return false;
    while (d.next(why)) {
    }
    // next() answers false after the last page as well as on failure; the count tells the two
    // apart.
    return d.drawn() == d.total() && d.end(why);
}

ReportPages::Drawer::Drawer(const ReportPages &pages, QPagedPaintDevice &device, int copies)
    : pages_(pages), device_(device), total_(pages.pages() * std::max(1, copies))
{
}

// Ends a painter left active by an abandoned run, so the device must outlive the Drawer.
ReportPages::Drawer::~Drawer()
{
    if (painter_ && painter_->isActive())
        painter_->end();
}

bool ReportPages::Drawer::begin(QString *why)
{
    auto failed = [why](const QString &text) {
        if (why)
            *why = text;
        return false;
    };
    if (!pages_.open_)
        return failed(pages_.error_);
    // Steps still buffered in the writing file would be missing for the second file object.
    // Reading through its own object leaves the writing position alone.
    pages_.file_.flush();
    in_ = std::make_unique<QFile>(pages_.file_.fileName());
    if (!in_->open(QIODevice::ReadOnly))
        return failed(QStringLiteral("The report's pages could not be read: %1").arg(in_->errorString()));
    stream_ = std::make_unique<QDataStream>(in_.get());
    stream_->setVersion(QDataStream::Qt_6_0);
    // The page layout has to be set before the painter starts on the device.
    device_.setPageLayout(QPageLayout(QPageSize(QPageSize::Letter), QPageLayout::Portrait, QMarginsF(0, 0, 0, 0),
                                      QPageLayout::Inch));
    painter_ = std::make_unique<QPainter>();
    if (!painter_->begin(&device_))
        return failed(QStringLiteral("The printer could not be opened."));
    painter_->setRenderHint(QPainter::Antialiasing);
    // Device dots for each page unit: 600 dpi gives 0.6.
    sx_ = device_.logicalDpiX() / 1000.0;
    sy_ = device_.logicalDpiY() / 1000.0;
    return true;
}

bool ReportPages::Drawer::next(QString *why)
{
    if (!painter_ || !painter_->isActive() || drawn_ >= total_ || pages_.pages() == 0)
        return false;
    // Starting the painter has already given the first page, so a new one is asked for from the
    // second on.
    if (drawn_ > 0 && !device_.newPage()) {
        if (why)
            *why = QStringLiteral("The printer took no further page.");
        painter_->end();
        return false;
    }
    // Copies come out as whole reports: 3 pages twice are drawn as 0, 1, 2, 0, 1, 2.
    const int page = drawn_ % pages_.pages();
    // Reset first, or the scale and offset would build up from page to page.
    painter_->resetTransform();
    painter_->scale(sx_, sy_);
    painter_->translate(Left, Top);
    in_->seek(pages_.offsets_[size_t(page)]);
    if (!pages_.drawPage(*painter_, page, *stream_)) {
        if (why)
            *why = QStringLiteral("The report's pages could not be read back.");
        painter_->end();
        return false;
    }
    ++drawn_;
    return drawn_ < total_;
}

bool ReportPages::Drawer::end(QString *why)
{
    if (!painter_ || !painter_->isActive())
        return false;
    if (painter_->end())
        return true;
    if (why)
        *why = QStringLiteral("The printer did not take the report.");
    return false;
}

bool ReportPages::drawPage(QPainter &painter, int page, QDataStream &in) const
{
    // No stored index equals -1, so the page's first text always sets its font, whatever the page
    // before left in the painter.
    int current = -1;
    auto drawText = [&](qint32 x, qint32 y, qint32 w, quint8 f, quint8 a, const QString &s) {
        if (f >= fonts_.size())
            f = 0;
        if (current != f) {
            painter.setFont(fonts_.empty() ? QFont() : fonts_[f]);
            current = f;
        }
        painter.setPen(Qt::black);
        // A width of 0 or less runs to the right edge of the page area: x = 6156 leaves 1844.
        const int width = w > 0 ? w : Width - x;
        painter.drawText(QRectF(x, y, width, painter.font().pixelSize() * 1.5),
                         int(alignment(a) | Qt::AlignTop | Qt::TextSingleLine), s);
    };
    for (;;) {
        quint8 op = End;
        in >> op;
        // The file ended before the page's closing code.
        if (in.status() != QDataStream::Ok)
            return false;
        qint32 x = 0, y = 0, w = 0, h = 0;
        quint8 f = 0, a = 0, grey = 0;
        QString s;
        switch (op) {
        case End: return true;
        case Text:
            in >> x >> y >> w >> f >> a >> s;
            drawText(x, y, w, f, a, s);
            break;
        case PageNumber:
        case PageCount:
            in >> x >> y >> w >> f >> a;
            drawText(x, y, w, f, a, QString::number(op == PageNumber ? page + 1 : pages()));
            break;
        case Line:
            in >> x >> y >> w >> h;
            // For a line, w and h hold the second end point, not a size.
            painter.setPen(QPen(Qt::black, 10));
            painter.drawLine(x, y, w, h);
            break;
        case Box:
            in >> x >> y >> w >> h >> grey;
            painter.fillRect(QRect(x, y, w, h), QColor(grey, grey, grey));
            break;
        case Check: {
            in >> x >> y >> w >> grey;
            QPainterPath path;
            // A short stroke down and a long one up: size 120 at 0,0 goes from 0,66 over 42,108 to
            // 120,12 with a pen 17 wide.
            path.moveTo(x, y + w * 0.55);
            path.lineTo(x + w * 0.35, y + w * 0.9);
            path.lineTo(x + w, y + w * 0.1);
            painter.setPen(QPen(QColor(grey, grey, grey), std::max(1, w / 7), Qt::SolidLine, Qt::RoundCap,
                                Qt::RoundJoin));
            painter.setBrush(Qt::NoBrush);
            painter.drawPath(path);
            break;
        }
        // The length of an unknown step cannot be told, so nothing after it could be read.
        default: return false;
        }
        if (in.status() != QDataStream::Ok)
            return false;
    }
}
