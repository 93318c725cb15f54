#pragma once
// The pages of a report, collected as drawing steps in a temporary file
// (thousandths of an inch from the page area's top left corner), so that a
// long report holds little in memory. They are drawn afterwards on any
// paged device, as many times as asked, with the page number and the total
// number of pages filled in.
#include <QString>
#include <QTemporaryFile>

#include <QDataStream>
#include <QFont>
#include <cstdint>
#include <memory>
#include <vector>

class QFile;

class QPagedPaintDevice;
class QPainter;

class ReportPages {
public:
    // Page area of a letter sheet, portrait, thousandths of an inch.
    static constexpr int Width = 8000;
    static constexpr int Height = 10500;
    static constexpr int Left = 250;
    static constexpr int Top = 250;

    enum Align : uint8_t { AlignLeft = 0, AlignCenter = 1, AlignRight = 2 };

    ReportPages();
    ~ReportPages();
    ReportPages(const ReportPages &) = delete;
    ReportPages &operator=(const ReportPages &) = delete;

    // False with error() set when no temporary file could be made.
    bool isOpen() const { return open_; }
    const QString &error() const { return error_; }

    // A font; the answer names it in the steps below.
    int addFont(const QString &family, int points, bool bold = false);

    void beginPage();
    void text(int x, int y, int width, int font, const QString &s, Align align = AlignLeft);
    // The page's own number, and the report's number of pages.
    void pageNumber(int x, int y, int width, int font, Align align = AlignLeft);
    void pageCount(int x, int y, int width, int font, Align align = AlignLeft);
    void line(int x1, int y1, int x2, int y2);
    // A filled box in grey (0 black to 255 white).
    void box(int x, int y, int width, int height, int grey);
    // A check mark in grey (0 black).
    void check(int x, int y, int size, int grey);
    // False with error() set when the file could not be written.
    bool endPage();

    int pages() const { return int(offsets_.size()); }
    bool pageOpen() const { return pageOpen_; }

    // Draws every page `copies` times on the device (letter, portrait, no
    // margins), starting with its current page. False with *why set when
    // the pages could not be read or painted.
    bool draw(QPagedPaintDevice &device, int copies, QString *why) const;

    // The same, a page at a time.
    class Drawer {
    public:
        Drawer(const ReportPages &pages, QPagedPaintDevice &device, int copies);
        ~Drawer();
        bool begin(QString *why);
        // Draws the next page; false when none is left or it failed (then
        // *why is set).
        bool next(QString *why);
        bool end(QString *why);
        int drawn() const { return drawn_; }
        int total() const { return total_; }

    private:
        const ReportPages &pages_;
        QPagedPaintDevice &device_;
        std::unique_ptr<QFile> in_;
        std::unique_ptr<QDataStream> stream_;
        std::unique_ptr<QPainter> painter_;
        double sx_ = 1, sy_ = 1;
        int total_;
        int drawn_ = 0;
    };

private:
    bool drawPage(QPainter &painter, int page, QDataStream &in) const;

    mutable QTemporaryFile file_;
    QDataStream out_;
    std::vector<qint64> offsets_;
    std::vector<QFont> fonts_;
    bool open_ = false;
    bool pageOpen_ = false;
    QString error_;
};
