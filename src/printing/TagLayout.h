#pragma once
// A tag as a layout model: every text, image and bar with its place and size
// in thousandths of an inch relative to the tag's band, and its font. The
// renderer paints it; tests read it.
#include "printing/TagLines.h"

#include <QImage>
#include <QRect>
#include <QString>
#include <cstdint>
#include <vector>

struct tagmedia;

struct LayoutItem {
    enum Kind { Text, Image, Bar };
    Kind kind = Text;
    int32_t x = 0, y = 0, w = 0, h = 0; // w 0: text as wide as it runs
    QString text;                       // Text
    QString face;                       // the face the tag asks for ("TradeCond", "Courier", ...)
    double points = 12;
    bool bold = false;
    bool alignRight = false;
    bool alignCentre = false;
    QString imageFile;                  // Image: a file, or
    QImage image;                       // the image itself
    QString name;                       // control it stands for, for tests ("DESTINATIONPRINT")
    QRect box;                          // Text: where it may print, from its capitals' top down;
                                        // the text is cut to it and shrunk to fit

    static LayoutItem bar(const char *name, int32_t x, int32_t y, int32_t w, int32_t h);
};

struct TagLayout {
    int32_t width = 0, height = 0; // the band
    std::vector<LayoutItem> items;

    const LayoutItem *find(const QString &name) const;
};

// The sheet of a run, from the tag media.
struct TagSheet {
    int32_t sheetWidth = 8500, sheetHeight = 11000;
    int32_t offsetX = 0, offsetY = 0;  // report position
    int orientation = -1;              // 0 portrait, 1 landscape, -1 keep
    int32_t tagWidth = 3500, tagHeight = 2000;
    int32_t bandX = 0, bandY = 0;      // the band's place inside its cell
    int32_t gapX = 0, gapY = 0;
    int32_t footerY = 10900;
};

TagSheet SheetFor(const tagmedia &tme, const TagStyle &style);

// The barcode image of a tag, when there is one.
struct TagImage {
    QString file;                  // an image file, or
    int32_t width = 0, height = 0; // thousandths of an inch
    QImage image;                  // the image in memory
    bool valid() const { return !file.isEmpty() || !image.isNull(); }
};

TagLayout BuildTagLayout(const TagLines &loc, const TagStyle &style, const TagSheet &sheet,
                         const TagImage &image, const QString &act, bool actOnLabel);
