/*
 * Turns a text into the filled boxes of its Code 39 barcode. Code39Boxes looks up each character's
 * place in the symbol string, and drawSymbol draws the pattern at the same place while moving a
 * shared x to the right; DrawCode39 paints the result.
 */
#include "printing/act/Code39.h"

#include "platform/Text.h"

#include <QPainter>

const char kCode39Symbols[] = "1234567890ABCDEFGHIJKLMNOPQRSTUVWXYZ-. *$/+%";

namespace {

// Bar, space, bar ... of each symbol of kCode39Symbols: '1' wide, '0' narrow.
const char *const kPatterns[] = {
    "100100001", "001100001", "101100000", "000110001", "100110000", "001110000", "000100101", "100100100",
    "001100100", "000110100", // 1-9, 0
    "100001001", "001001001", "101001000", "000011001", "100011000", "001011000", "000001101", "100001100",
    "001001100", "000011100", "100000011", "001000011", "101000010", "000010011", "100010010", "001010010",
    "000000111", "100000110", "001000110", "000010110", "110000001", "011000001", "111000000", "010010001",
    "110010000", "011010000", // A-Z
    "010000101", "110000100", "011000100", "010010100", "010101000", "010100010", "010001010", "000101010",
};
// The symbol string's closing zero is not counted. This checks the number of patterns, not their
// order, so a new symbol must go to the same place in both.
static_assert(sizeof(kPatterns) / sizeof(kPatterns[0]) == sizeof(kCode39Symbols) - 1);

// Even elements are bars and become boxes; odd ones are spaces and just move x. The symbol '1' has
// bars of 40, 15, 15, 15 and 40 and moves x by 210 plus the gap of 40.
void drawSymbol(std::vector<QRect> &boxes, int &x, int y, int symbol, const Code39Widths &w)
{
    const char *p = kPatterns[symbol];
    for (int e = 0; e < 9; ++e) {
        const int width = p[e] == '1' ? w.wide : w.narrow;
        if (e % 2 == 0)
            boxes.emplace_back(x, y, width, w.height);
        x += width;
    }
    x += w.gap;
}

} // namespace

std::vector<QRect> Code39Boxes(int x, int y, const QString &text, const Code39Widths &widths)
{
    std::vector<QRect> boxes;
    const QString value = text.left(30);
    if (text::isBlank(value))
        return boxes;
    // The table has capitals only, so lower case letters would be skipped without this.
    const QByteArray upper = text::clip(value).toUpper().toLatin1();
    const QByteArray symbols(kCode39Symbols);
    const int star = symbols.indexOf('*');
    drawSymbol(boxes, x, y, star, widths);
    for (char c : upper) {
        const int at = symbols.indexOf(c);
        if (at >= 0)
            drawSymbol(boxes, x, y, at, widths);
    }
    drawSymbol(boxes, x, y, star, widths);
    return boxes;
}

void DrawCode39(QPainter &painter, int x, int y, const QString &text, const Code39Widths &widths)
{
    for (const QRect &r : Code39Boxes(x, y, text, widths))
        painter.fillRect(r, Qt::black);
}
