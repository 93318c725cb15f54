/*
 * Places the texts, bars and barcode of a tag in thousandths of an inch and works out the box each
 * text may fill. BuildTagLayout takes the tag size from the sheet, lets one builder append the
 * items for the kind and style, and then has fitBoxes settle overlaps. The builders append through
 * add, which drops empty texts, so a missing line takes no room from its neighbours. fitBoxes has
 * to come last, since it compares all items with one another.
 */
#include "printing/TagLayout.h"

#include "core/dictionary/GlobalTables.h"
#include "platform/Text.h"
#include "printing/TagRenderer.h"

#include <algorithm>
#include <cmath>

namespace {

const QString kReportFace = QStringLiteral("TradeCond");
const QString kSansFace = QStringLiteral("MS Sans Serif");
const QString kCourier = QStringLiteral("Courier");

// A text control showing `chars` characters of its value (its picture's width).
LayoutItem text(const QString &name, const QString &value, int32_t x, int32_t y, double points, int chars,
                const QString &face = kReportFace)
{
    LayoutItem it;
    it.kind = LayoutItem::Text;
    it.name = name;
    // The cut comes before the clip, so blanks inside the first `chars` characters count towards
    // the width; 0 takes the whole value. The function shares its name with the namespace, but a
    // name before :: is looked up among namespaces and types only.
    it.text = text::clip(chars > 0 ? value.left(chars) : value);
    it.x = x;
    it.y = y;
    it.points = points;
    it.face = face;
    return it;
}

void add(TagLayout &l, LayoutItem item)
{
    if (item.kind == LayoutItem::Text && item.text.isEmpty())
        return;
    l.items.push_back(std::move(item));
}

LayoutItem image(const TagImage &img, int32_t x, int32_t y)
{
    LayoutItem it;
    it.kind = LayoutItem::Image;
    it.name = QStringLiteral("BARCODE");
    it.imageFile = img.file;
    it.image = img.image;
    it.x = x;
    it.y = y;
    it.w = img.width;
    it.h = img.height;
    return it;
}

// A bold text centred in a box 2500 wide from its x.
LayoutItem boldCentred(LayoutItem it)
{
    it.bold = true;
    it.w = 2500;
    it.alignCentre = true;
    return it;
}

void imTray(TagLayout &l, const TagLines &loc, const TagImage &img)
{
    add(l, text("EXTRANEOUSPRINT", loc.EXTRANEOUSPRINT, 177, 63, 6, 50));
    add(l, text("DESTINATIONPRINT", loc.DESTINATIONPRINT, 177, 146, 8, 23));
    add(l, text("CONTENTPRINT", loc.CONTENTPRINT, 177, 260, 8, 25));
    add(l, text("ORIGINPRINT", loc.ORIGINPRINT, 177, 387, 6, 26));
    add(l, text("MAILERID", loc.MAILERID, 1781, 385, 6, 10));
    add(l, text("DESTZIP", loc.DESTZIP, 2354, 42, 20, 5));
    add(l, text("CRRTPRINT", loc.CRRTPRINT, 2500, 313, 13, 4));
    add(l, text("HUMANREADABLESTRL24", loc.HUMANREADABLESTRL24, 990, 1531, 6, 30));
    // Centred on a fixed width of 3100, not on the tag's: an image 2100 wide starts at 500.
    if (img.valid())
        add(l, image(img, (3100 - img.width) / 2, 658));
}

// A line right-justified in its characters ends at its box's right edge:
// the blanks before it are no measure in a proportional face.
LayoutItem rightJustified(LayoutItem it)
{
    if (it.text.startsWith(QLatin1Char(' '))) {
        it.text = it.text.trimmed();
        it.alignRight = true;
    }
    return it;
}

void plainTrayOrSack(TagLayout &l, const TagLines &loc, const TagStyle &style, const TagImage &img,
                     const QString &act, bool actOnLabel)
{
    // A two-inch sack shares the tray's places; other sacks have their texts to the right of the
    // barcode, from 1525 on.
    const bool trayLike = style.kind == TagKindTray || style.twoInchSack;
    if (trayLike) {
        add(l, text("DESTINATIONPRINT", loc.DESTINATIONPRINT, 150, 225, 16, 23));
        add(l, text("CONTENTPRINT", loc.CONTENTPRINT, 150, 425, 16, 30));
        add(l, rightJustified(text("ORIGINPRINT", loc.ORIGINPRINT, 1550, 1500, 8, 40)));
        add(l, text("EXTRANEOUSPRINT", loc.EXTRANEOUSPRINT, 150, 1650, 10, 40));
        add(l, text("DESTZIP", loc.DESTZIP, 2395, 225, 22, 5));
        add(l, text("ZIPTAG", loc.ZIPTAG, 2600, 445, 22, 3));
    } else {
        add(l, text("DESTINATIONPRINT", loc.DESTINATIONPRINT, 1525, 100, 10, 23));
        add(l, text("CONTENTPRINT", loc.CONTENTPRINT, 1525, 275, 10, 30));
        add(l, text("ORIGINPRINT", loc.ORIGINPRINT, 1525, 450, 10, 40));
        add(l, text("EXTRANEOUSPRINT", loc.EXTRANEOUSPRINT, 1525, 700, 10, 40));
        add(l, text("DESTZIP", loc.DESTZIP, 2700, 85, 12, 5));
        add(l, text("ZIPTAG", loc.ZIPTAG, 2800, 220, 12, 3));
    }
    // Without an image the code text and the ACT text are left out too, as both are placed from
    // the image's corner.
    if (!img.valid())
        return;
    const int32_t ox = trayLike ? 200 : 100;
    const int32_t oy = trayLike ? 725 : 125;
    add(l, image(img, ox, oy));
    if (trayLike) {
        // Placed from the image's origin, so the two move together: on a tray 725 + 770 = 1495.
        LayoutItem code = text("BARCODETEXT", loc.LABELBARCODECHAR10, ox, oy + 770, 10, 10, kCourier);
        add(l, code);
    }
    if (style.kind == TagKindTray && actOnLabel && !text::clip(act).isEmpty())
        add(l, text("ACTTEXT", act, ox + 2100, oy + 770, 16, 3, kCourier));
}

// "USPS SCAN REQUIRED" clear of what is around it: between the mailer line
// and the top bar on the large placard, under the bottom bar on the 4x7 one,
// where the mailer line leaves no room above.
LayoutItem scanRequired(int32_t x, int32_t above, int32_t barTop, int32_t barBottom, bool below)
{
    LayoutItem it = boldCentred(text("SCANREQUIRED", QStringLiteral("USPS SCAN REQUIRED"), x, 0, 14, 0, kSansFace));
    const QRectF ink = TextInk(it); // at y 0
    // The height is rounded up with 2 to spare, so the box does not clip the ink.
    const int32_t inkH = static_cast<int32_t>(std::ceil(ink.height())) + 2;
    int32_t top = below ? barBottom + 30 : barTop - 20 - inkH;
    int32_t height = inkH;
    // With a bar at 2280 and ink 150 high the text would start at 2110. If the mailer line ends at
    // 2100, that is too close: the top moves to 2120 and the height shrinks to 140, which keeps 20
    // free on both sides.
    if (!below && top <= above + 20) {
        top = above + 20;
        height = barTop - 20 - top;
    }
    // The ink starts somewhat below or above the text's own y; taking that offset away puts the
    // ink itself at `top`.
    it.y = top - static_cast<int32_t>(std::floor(ink.top()));
    // A text that brings its box skips the nominal one in fitBoxes, so this measured place is kept
    // as the starting point.
    it.box = QRect(x, top, it.w, height);
    return it;
}

void pallet(TagLayout &l, const TagLines &loc, const TagStyle &style, const TagImage &img)
{
    const bool small = style.imPallet && style.placard4x7;
    const double big = small ? 36 : 48;
    add(l, text("DESTINATIONPRINT", loc.DESTINATIONPRINT, 500, 200, big, 30));
    add(l, text("CONTENTPRINT", loc.CONTENTPRINT, 500, small ? 800 : 1050, big, 30));
    if (small)
        add(l, text("ORIGINPRINT", loc.ORIGINPRINT, 1573, 1500, 8, 40));
    else
        add(l, text("ORIGINPRINT", loc.ORIGINPRINT, 2500, 6900, 36, 40));
    if (!small)
        add(l, text("EXTRANEOUSPRINT", loc.EXTRANEOUSPRINT, 500, 7500, 30, 40));
    add(l, text("ZIPTAG", loc.ZIPTAG, 2885, 365, 14, 3));

    const LayoutItem mailer = text("MAILER", QStringLiteral("Origin Mailer: ") + text::clip(loc.MAILER.left(45)), 500,
                                   small ? 1450 : 1900, 12, 0);
    add(l, mailer);
    if (!small) {
        add(l, LayoutItem::bar("RULE", 500, 4250, 10000, 25));
    }

    int32_t textX = 4260, textY = 3900;
    if (style.imPallet) {
        // Top of the barcode, from which both bars are placed. On the large placard 2600 gives
        // bars at 2280-2400 and 4000-4120, with the readable text at 3750 between the barcode and
        // the lower bar.
        const int32_t c = small ? 2100 : 2600;
        const int32_t centre = small ? 3465 : 5490;
        const int32_t imgX = centre - img.width / 2;
        if (img.valid()) {
            add(l, image(img, imgX, c));
            for (int32_t barY : {c - 320, c + 1400})
                add(l, LayoutItem::bar("SCANBAR", imgX, barY, img.width, 120));
        }
        // Added even without an image; it then stands where the bars would have been.
        add(l, scanRequired(small ? 2230 : 4260, NominalTextBox(mailer).bottom(), c - 320, c + 1400 + 120, small));
        textX = small ? 2280 : 4260;
        textY = small ? 3250 : 3750;
    } else if (img.valid()) {
        add(l, image(img, 5580 - img.width / 2, 2280));
    }
    add(l, boldCentred(text("HUMANREADABLESTR2", loc.HUMANREADABLESTR2, textX, textY, 12, 27, kSansFace)));

    // The 4x7 placard ends here: job, pieces, weight, in-home line and summary exist on the large
    // one only.
    if (small)
        return;
    int32_t y = 4500;
    const QString job = text::clip(loc.jobNumber);
    int32_t jobEnd = 0;
    if (!job.isEmpty()) {
        add(l, text("JOBPROMPT", QStringLiteral("Job:"), 500, y, 24, 0));
        const LayoutItem jobItem = text("JOB", job, 2500, y, 24, 0);
        // Stays 0 when there is no job, so the pieces then start at 4600.
        jobEnd = jobItem.x + TextWidth(jobItem);
        add(l, jobItem);
    }
    if (loc.pieces != 0) {
        // The stand-in face runs wider than the one the spacing was made
        // for: the pieces never start inside the job number.
        const int32_t x = std::max(4600 + 140 * std::max<int32_t>(0, job.size() - 15), jobEnd + 200);
        add(l, text("PIECES", QStringLiteral("Pcs: ") + QString::number(loc.pieces), x, y, 24, 0));
    }
    y += 400;
    const int32_t summaryTop = y;
    if (!loc.palletNo.isEmpty()) {
        add(l, text("PALLETPROMPT", QStringLiteral("Pallet No:"), 500, y, 24, 0));
        add(l, text("PALLETNO", loc.palletNo, 2500, y, 24, 0));
    }
    if (!loc.grossWeightLine.isEmpty()) {
        // The pallet number's row at 4900 stays reserved even when blank. Weight and in-home line
        // move down only for what prints: without a weight the in-home line takes 5300 instead of
        // 5700.
        y += 400;
        add(l, text("GROSSWEIGHT", loc.grossWeightLine, 500, y, 24, 0));
    }
    if (!loc.inHomeLine.isEmpty()) {
        y += 400;
        add(l, text("INHOME", loc.inHomeLine, 500, y, 24, 0));
    }
    // The summary column, closer and smaller when its lines would run into
    // the extraneous line or off the placard.
    const int32_t columnEnd = text::clip(loc.EXTRANEOUSPRINT).isEmpty() ? l.height - 100 : 7500;
    const int n = static_cast<int>(loc.summary.size());
    // From 4900 to 7500 there is room for five lines at the full pitch. Eight lines get 2600 / 8 =
    // 325, and the type shrinks in step to 23.4 points. The test for 0 keeps an empty summary out
    // of the division.
    const int32_t pitch = n == 0 ? 500 : std::min<int32_t>(500, (columnEnd - summaryTop) / n);
    const double points = 36.0 * pitch / 500;
    int32_t sy = summaryTop;
    for (const SummaryLine &s : loc.summary) {
        add(l, text("SUMMARYPROMPT", s.prompt, 5700, sy, points, 0));
        LayoutItem count = text("SUMMARYCOUNT", QString::number(s.count), 7500, sy, points, 0);
        count.w = 3000;
        count.alignRight = true;
        // its box is as wide as the count, at the column's right edge
        const QRect nominal = NominalTextBox(count);
        const int32_t wide = TextWidth(count);
        // A count 400 wide gets a box from 10100 to the edge at 10500. The full 3000 would claim
        // the blank space before the number, and fitBoxes would cut the prompt for it.
        count.box = QRect(count.x + count.w - wide, nominal.top(), wide, nominal.height());
        add(l, count);
        sy += pitch;
    }
}

bool cutOption(const QRect &p, const QRect &q, bool horizontal, QRect &out, double &keep)
{
    // Shortens p to end 20 before q; `keep` is the share of p that remains. For p from 100, 1000
    // wide, and q at 620 the right edge becomes 599, the width 500 and keep 0.5. The extra 1 is
    // there because QRect::right() is the last point inside. A q that starts at or before p cannot
    // be avoided by such a cut.
    out = p;
    if (horizontal) {
        if (q.left() <= p.left())
            return false;
        out.setRight(q.left() - 20 - 1);
        keep = double(out.width()) / std::max(1, p.width());
    } else {
        if (q.top() <= p.top())
            return false;
        out.setBottom(q.top() - 20 - 1);
        keep = double(out.height()) / std::max(1, p.height());
    }
    return out.width() > 0 && out.height() > 0;
}

QRect boxOf(const LayoutItem &it)
{
    // A text counts with its current, perhaps already cut box; bars and images keep their full
    // place and are not cut.
    return it.kind == LayoutItem::Text ? it.box : QRect(it.x, it.y, it.w, it.h);
}

// Gives every text its box: from its place to the tag's edge, or to the
// next thing on its right or below it, whichever cut leaves it more room.
void fitBoxes(TagLayout &l)
{
    const int32_t margin = 50;
    const QRect tag(margin, margin, l.width - 2 * margin, l.height - 2 * margin);
    for (LayoutItem &it : l.items) {
        if (it.kind != LayoutItem::Text || !it.box.isEmpty())
            continue;
        QRect b = NominalTextBox(it);
        // A text without a width of its own may run to the tag's edge until something stands in
        // its way.
        if (it.w <= 0)
            b.setRight(tag.right());
        it.box = b;
    }
    // Applies to boxes brought along as well. One that lies wholly outside the tag becomes empty
    // and takes no further part.
    for (LayoutItem &it : l.items)
        if (it.kind == LayoutItem::Text)
            it.box = it.box.intersected(tag);
    // Boxes only shrink here, so the passes come to an end: the first one without a cut leaves the
    // loop.
    for (bool changed = true; changed;) {
        changed = false;
        for (size_t i = 0; i < l.items.size(); ++i) {
            for (size_t j = 0; j < l.items.size(); ++j) {
                LayoutItem &a = l.items[i];
                const LayoutItem &b = l.items[j];
                if (i == j || a.kind != LayoutItem::Text || a.box.isEmpty())
                    continue;
                const QRect qb = boxOf(b);
                if (qb.isEmpty() || !a.box.intersects(qb))
                    continue;
                // a text may be cut for what lies right of it or below it;
                // a text b is cut in its turn
                double best = -1;
                QRect bestBox;
                for (bool horizontal : {true, false}) {
                    QRect out;
                    double keep = 0;
                    // The cut that keeps the larger share wins, say 0.8 below over 0.5 on the
                    // right; on a tie the cut on the right stays, being tried first.
                    if (cutOption(a.box, qb, horizontal, out, keep) && keep > best) {
                        best = keep;
                        bestBox = out;
                    }
                }
                // Neither cut works for a, so it keeps its box; if b is a text, it gets its chance
                // when the roles are swapped.
                if (best < 0)
                    continue;
                if (b.kind == LayoutItem::Text) {
                    // when cutting b keeps more of b than cutting a keeps of a, b gives way
                    double other = -1;
                    for (bool horizontal : {true, false}) {
                        QRect out;
                        double keep = 0;
                        if (cutOption(qb, a.box, horizontal, out, keep))
                            other = std::max(other, keep);
                    }
                    // The strict comparison settles ties: at equal shares a is cut at once, so two
                    // texts cannot both wait for the other to give way.
                    if (other > best)
                        continue;
                }
                a.box = bestBox;
                changed = true;
            }
        }
    }
}

} // namespace

LayoutItem LayoutItem::bar(const char *name, int32_t x, int32_t y, int32_t w, int32_t h)
{
    LayoutItem it;
    it.kind = Bar;
    it.name = QString::fromLatin1(name);
    it.x = x;
    it.y = y;
    it.w = w;
    it.h = h;
    return it;
}

const LayoutItem *TagLayout::find(const QString &name) const
{
    // Names can repeat, as with the two SCANBAR items; the first one added is returned. The
    // pointer holds only while the items stay unchanged.
    for (const LayoutItem &it : items)
        if (it.name == name)
            return &it;
    return nullptr;
}

TagSheet SheetFor(const tagmedia &tme, const TagStyle &style)
{
    TagSheet s;
    s.sheetWidth = tme.SHEETSIZEX;
    s.sheetHeight = tme.SHEETSIZEY;
    s.offsetX = tme.SHEETOFFX;
    s.offsetY = tme.SHEETOFFY;
    // Values other than 0 and 1 become -1.
    s.orientation = tme.LANDSCAPE == 0 ? 0 : tme.LANDSCAPE == 1 ? 1 : -1;
    s.tagWidth = tme.TAGSIZEX;
    s.tagHeight = tme.TAGSIZEY;
    // This placard has a fixed size, whatever the media record says.
    if (style.kind == TagKindPallet && style.imPallet && style.placard4x7) {
        s.tagWidth = 7000;
        s.tagHeight = 4000;
    }
    // imTray uses fixed places, down to 1531 and centred on 3100, so smaller media sizes are
    // raised to hold them; larger ones stay.
    if ((style.kind == TagKindTray || style.kind == TagKindSack) && style.imTray) {
        s.tagWidth = std::max<int32_t>(s.tagWidth, 3250);
        s.tagHeight = std::max<int32_t>(s.tagHeight, 1900);
    }
    s.gapX = tme.TAGGAPX;
    s.gapY = tme.TAGGAPY;
    // Whole-number halves: a gap of 125 gives a band of 62.
    s.bandX = tme.TAGGAPX / 2;
    s.bandY = tme.TAGGAPY / 2;
    s.footerY = tme.SHEETSIZEY - 100;
    return s;
}

TagLayout BuildTagLayout(const TagLines &loc, const TagStyle &style, const TagSheet &sheet, const TagImage &image,
                         const QString &act, bool actOnLabel)
{
    TagLayout l;
    // The size must be set before the builders run: pallet reads the height to find where its
    // summary column ends.
    l.width = sheet.tagWidth;
    l.height = sheet.tagHeight;
    if (style.kind == TagKindPallet)
        pallet(l, loc, style, image);
    else if (style.imTray)
        imTray(l, loc, image);
    else
        plainTrayOrSack(l, loc, style, image, act, actOnLabel);
    fitBoxes(l);
    return l;
}
