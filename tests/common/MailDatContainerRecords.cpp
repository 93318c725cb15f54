/*
 * Builds fixed-width container and label records for tests, with each field at the columns of the
 * asked Mail.Dat version. csmRecord and clrRecord start from a line of blanks, choose the columns
 * by version and write through putColumns, so a field that a version does not have stays blank.
 * The label lines go through one shared helper, because their order and widths are the same in
 * both records and only the start and the last width differ.
 */
#include "MailDatContainerRecords.h"

#include <QStringList>

// Columns count from 1: from 9 with width 4 fills bytes 8 to 11. Text is padded with blanks on the
// right, or with zeros on the left when rightAlign is set, so 42 in width 8 becomes "00000042".
// Longer text keeps its first characters in both cases, so a number that is too wide loses its
// last digits.
void putColumns(QByteArray &line, int from, int width, const QString &text, bool rightAlign)
{
    // A short line is first lengthened with blanks, so that the replacement below swaps exactly
    // width bytes and moves nothing after them.
    if (line.size() < from - 1 + width)
        line.append(QByteArray(from - 1 + width - line.size(), ' '));
    QByteArray v = text.toLatin1().left(width);
    if (rightAlign)
        v = QByteArray(width - v.size(), '0') + v;
    else
        v = v + QByteArray(width - v.size(), ' ');
    line.replace(from - 1, width, v);
}

namespace {

// Compares whole entries, so "1-1" does not match "11-1"; the list must be parted by single
// blanks.
bool in(const QString &v, const char *list)
{
    return QString::fromLatin1(list).split(QLatin1Char(' ')).contains(v);
}

QString digits(long n)
{
    return QString::number(n);
}

// The label lines one after the other from column from: three of 30, one
// of 20, one of 30, then the user information.
void putLabelLines(QByteArray &l, int from, int userInfoWidth, const LabelLineFields &f)
{
    putColumns(l, from, 30, f.destLine1);
    putColumns(l, from + 30, 30, f.destLine2);
    putColumns(l, from + 60, 30, f.contents1);
    putColumns(l, from + 90, 20, f.contents2);
    putColumns(l, from + 110, 30, f.entryLine);
    // The five lines before it take 30 + 30 + 30 + 20 + 30 = 140 columns. From 416, the user
    // information starts at column 556.
    putColumns(l, from + 140, userInfoWidth, f.userInfo);
}

} // namespace

QByteArray csmRecord(const QString &v, const CsmFields &f)
{
    QByteArray l(852, ' ');
    putColumns(l, 1, 8, f.job);
    putColumns(l, 9, 4, f.segment);

    const bool v11plus = in(v, "11-1 11-2 12-1 12-2 13-1 14-1 14-2 15-1 17-1 17-2 18-1 19-1 21-1 22-1 23-1 "
                                  "24-1 25-1 26-1");
    const bool v08 = in(v, "08-1 08-2 09-1");
    const bool v00to07 = in(v, "00-1 02-1 02-2 05-1 05-2 07-1");
    // The type is two columns wide here and one in the other layouts, which moves the ID from
    // column 14 to 15 and the display ID from 20 to 21. A version in none of the lists falls
    // through to the last layout.
    if (v11plus) {
        putColumns(l, 13, 2, f.type);
        putColumns(l, 15, 6, f.id);
        putColumns(l, 21, 6, f.display);
        putColumns(l, 36, 6, f.destZip);
        putColumns(l, 42, 2, f.level);
        putColumns(l, 44, 6, f.entryPoint);
        putColumns(l, 70, 6, f.parent);
    } else if (v08 || v00to07) {
        putColumns(l, 13, 1, f.type);
        putColumns(l, 14, 6, f.id);
        putColumns(l, 20, 6, f.display);
        putColumns(l, 35, 6, f.destZip);
        putColumns(l, 41, 2, f.level);
        putColumns(l, 43, 6, f.entryPoint);
        // The 08 and 09 versions have the parent at column 68, the earlier ones at 60.
        putColumns(l, v08 ? 68 : 60, 6, f.parent);
    } else { // 98-x
        // This layout has no display ID, so the destination ZIP follows the ID directly; the
        // parent's ZIP and level are written in this layout only.
        putColumns(l, 13, 1, f.type);
        putColumns(l, 14, 6, f.id);
        putColumns(l, 20, 6, f.destZip);
        putColumns(l, 26, 2, f.level);
        putColumns(l, 28, 6, f.entryPoint);
        putColumns(l, 44, 6, f.parent);
        putColumns(l, 50, 6, f.parentZip);
        putColumns(l, 56, 2, f.parentLevel);
    }

    // ship date, copies, pieces, weight (width), unique ID, upgradeable
    int ship = 0, copies = 0, pieces = 0, weight = 0, weightWidth = 0, unique = 0, upgr = 0;
    // In every row copies, pieces, weight and unique ID follow one another: pieces is copies + 8,
    // weight is pieces + 8, and unique is weight + weightWidth. For 21-1 that is 200, 208, 216 and
    // 216 + 12 = 228. A changed column has to keep these sums. An upgr of 0 means no such column.
    if (in(v, "21-1 22-1 23-1 24-1 25-1 26-1")) {
        ship = 113; copies = 200; pieces = 208; weight = 216; weightWidth = 12; unique = 228;
    } else if (in(v, "18-1 19-1")) {
        ship = 103; copies = 190; pieces = 198; weight = 206; weightWidth = 12; unique = 218;
    } else if (in(v, "14-2 15-1 17-1 17-2")) {
        ship = 103; copies = 177; pieces = 185; weight = 193; weightWidth = 12; unique = 205; upgr = 219;
    } else if (in(v, "11-2 12-1 12-2 13-1 14-1")) {
        ship = 103; copies = 206; pieces = 214; weight = 222; weightWidth = 12; unique = 234; upgr = 255;
    } else if (v == QLatin1String("11-1")) {
        ship = 103; copies = 206; pieces = 214; weight = 222; weightWidth = 5; unique = 227; upgr = 247;
    } else if (v == QLatin1String("09-1")) {
        ship = 101; copies = 204; pieces = 212; weight = 220; weightWidth = 5; unique = 225; upgr = 245;
    } else if (in(v, "08-1 08-2")) {
        ship = 101; copies = 165; pieces = 173; weight = 181; weightWidth = 5; unique = 186; upgr = 199;
    } else if (v00to07) {
        ship = 93; copies = 139; pieces = 147; weight = 155; weightWidth = 5; unique = 160; upgr = 173;
    } else {
        ship = 85; copies = 131; pieces = 139; weight = 147; weightWidth = 5; unique = 152; upgr = 165;
    }
    putColumns(l, ship, 8, f.shipDate);
    putColumns(l, copies, 8, digits(f.copies), true);
    putColumns(l, pieces, 8, digits(f.pieces), true);
    // An empty weight must be skipped: right alignment would turn it into zeros, while the record
    // should show blanks.
    if (!f.weight.isEmpty())
        putColumns(l, weight, weightWidth, f.weight, true);
    putColumns(l, unique, 12, f.uniqueId);
    if (upgr)
        putColumns(l, upgr, 1, f.upgradeable);

    // label part: first destination line, barcode 24, barcode 10 (0 = derived), zebra column
    int dest = 0, bc24 = 0, bc10 = 0, zebraCol = 0;
    // The barcodes and the label lines adjoin where both barcodes are present: bc10 is bc24 + 24
    // and dest is bc10 + 10, as in 405, 429 and 439. The zebra column, where set, is the one just
    // before bc24. Versions before 05-1 match no row and keep dest at 0, so the label part is left
    // out of their record.
    if (in(v, "21-1 22-1 23-1 24-1 25-1 26-1")) {
        dest = 416; bc24 = 368;
    } else if (in(v, "18-1 19-1")) {
        dest = 406; bc24 = 358;
    } else if (in(v, "15-1 17-1 17-2")) {
        dest = 394; bc24 = 346;
    } else if (v == QLatin1String("14-2")) {
        dest = 370; bc24 = 346;
    } else if (in(v, "11-2 12-1 12-2 13-1 14-1")) {
        dest = 439; bc24 = 405; bc10 = 429;
    } else if (v == QLatin1String("11-1")) {
        dest = 424; bc24 = 390; bc10 = 414;
    } else if (v == QLatin1String("09-1")) {
        dest = 422; bc24 = 388; bc10 = 412;
    } else if (in(v, "08-1 08-2")) {
        dest = 349; bc24 = 315; bc10 = 339; zebraCol = 314;
    } else if (in(v, "05-1 05-2 07-1")) {
        dest = 334; bc24 = 300; bc10 = 324; zebraCol = 299;
    }
    if (dest) {
        putLabelLines(l, dest, 40, f);
        putColumns(l, bc24, 24, f.barcode24);
        if (bc10)
            putColumns(l, bc10, 10, f.barcode10);
        if (zebraCol && f.zebraMark)
            putColumns(l, zebraCol, 1, QStringLiteral("Z"));
    }
    return l;
}

QByteArray clrRecord(const QString &v, const ClrFields &f)
{
    QByteArray l(352, ' ');
    putColumns(l, 1, 8, f.job);
    // These versions identify the container by its ID alone, at column 9; the others put segment
    // and type before it.
    if (in(v, "02-1 02-2 00-1")) {
        putColumns(l, 9, 6, f.id);
        if (v == QLatin1String("00-1")) {
            // The label block from 15 puts the user information at 155. With 30 columns it ends at
            // 184, so the mark is at 185 and the barcode at 186; the 40 columns of the other
            // branch move both by ten.
            putLabelLines(l, 15, 30, f);
            putColumns(l, 186, 12, f.barcode);
            if (f.zebraMark)
                putColumns(l, 185, 1, QStringLiteral("B"));
        } else {
            putLabelLines(l, 15, 40, f);
            putColumns(l, 196, 12, f.barcode);
            if (f.zebraMark)
                putColumns(l, 195, 1, QStringLiteral("B"));
        }
    } else {
        putColumns(l, 9, 4, f.segment);
        putColumns(l, 13, 1, f.type);
        putColumns(l, 14, 6, f.id);
        // Starting at 20, the label lines end at column 189 and the barcode follows at 190.
        putLabelLines(l, 20, 30, f);
        putColumns(l, 190, 12, f.barcode);
        if (f.zebraMark)
            putColumns(l, 201, 1, QStringLiteral("B"));
    }
    return l;
}
