#pragma once
// Code 39 drawn as filled boxes: no image and no font. Units are those of
// the painter (the ACT label uses thousandths of an inch).
#include <QRect>
#include <QString>
#include <vector>

class QPainter;

struct Code39Widths {
    int narrow = 15;
    int wide = 40;
    int gap = 40;      // after every symbol, the stop symbol too
    int height = 2000;
};

// The symbols Code 39 draws, in the order of their patterns.
extern const char kCode39Symbols[];

// The bars of the text between the start and the stop symbol, left to
// right, from (x, y). The text is cut to 30 characters and drawn in upper
// case; characters Code 39 lacks are skipped. A blank text draws nothing.
std::vector<QRect> Code39Boxes(int x, int y, const QString &text, const Code39Widths &widths = {});

// Paints those bars in black.
void DrawCode39(QPainter &painter, int x, int y, const QString &text, const Code39Widths &widths = {});
