#include "printing/TagLayout.h"

#include "core/dictionary/GlobalTables.h"
#include "platform/Text.h"
#include "printing/TagRenderer.h"

namespace {

const QString kReportFace = QStringLiteral("TradeCond");
const QString kSansFace = QStringLiteral("MS Sans Serif");
const QString kCourier = QStringLiteral("Courier");

LayoutItem text(const QString &name, const QString &value, int32_t x, int32_t y, double points,
                const QString &face = kReportFace)
{
    LayoutItem it;
    it.kind = LayoutItem::Text;
    it.name = name;
    it.text = text::clip(value);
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
    it.x = x;
    it.y = y;
    it.w = img.width;
    it.h = img.height;
    return it;
}

LayoutItem bar(const char *name, int32_t x, int32_t y, int32_t w, int32_t h)
{
    LayoutItem it;
    it.kind = LayoutItem::Bar;
    it.name = QString::fromLatin1(name);
    it.x = x;
    it.y = y;
    it.w = w;
    it.h = h;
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
    add(l, text("EXTRANEOUSPRINT", loc.EXTRANEOUSPRINT, 177, 63, 6));
    add(l, text("DESTINATIONPRINT", loc.DESTINATIONPRINT, 177, 146, 8));
    add(l, text("CONTENTPRINT", loc.CONTENTPRINT, 177, 260, 8));
    add(l, text("ORIGINPRINT", loc.ORIGINPRINT, 177, 387, 6));
    add(l, text("MAILERID", loc.MAILERID, 1781, 385, 6));
    add(l, text("DESTZIP", loc.DESTZIP, 2354, 42, 20));
    add(l, text("CRRTPRINT", loc.CRRTPRINT, 2500, 313, 13));
    add(l, text("HUMANREADABLESTRL24", loc.HUMANREADABLESTRL24, 990, 1531, 6));
    if (img.valid())
        add(l, image(img, (3100 - img.width) / 2, 658));
}

void plainTrayOrSack(TagLayout &l, const TagLines &loc, const TagStyle &style, const TagImage &img,
                     const QString &act, bool actOnLabel)
{
    const bool trayLike = style.kind == TagKindTray || style.twoInchSack;
    if (trayLike) {
        add(l, text("DESTINATIONPRINT", loc.DESTINATIONPRINT, 150, 225, 16));
        add(l, text("CONTENTPRINT", loc.CONTENTPRINT, 150, 425, 16));
        add(l, text("ORIGINPRINT", loc.ORIGINPRINT, 1550, 1500, 8));
        add(l, text("EXTRANEOUSPRINT", loc.EXTRANEOUSPRINT, 150, 1650, 10));
        add(l, text("DESTZIP", loc.DESTZIP, 2395, 225, 22));
        add(l, text("ZIPTAG", loc.ZIPTAG, 2600, 445, 22));
    } else {
        add(l, text("DESTINATIONPRINT", loc.DESTINATIONPRINT, 1525, 100, 10));
        add(l, text("CONTENTPRINT", loc.CONTENTPRINT, 1525, 275, 10));
        add(l, text("ORIGINPRINT", loc.ORIGINPRINT, 1525, 450, 10));
        add(l, text("EXTRANEOUSPRINT", loc.EXTRANEOUSPRINT, 1525, 700, 10));
        add(l, text("DESTZIP", loc.DESTZIP, 2700, 85, 12));
        add(l, text("ZIPTAG", loc.ZIPTAG, 2800, 220, 12));
    }
    if (!img.valid())
        return;
    const int32_t ox = trayLike ? 200 : 100;
    const int32_t oy = trayLike ? 725 : 125;
    add(l, image(img, ox, oy));
    if (trayLike) {
        LayoutItem code = text("BARCODETEXT", loc.LABELBARCODECHAR10, ox, oy + 770, 10, kCourier);
        add(l, code);
    }
    if (style.kind == TagKindTray && actOnLabel && !text::clip(act).isEmpty())
        add(l, text("ACTTEXT", act, ox + 2100, oy + 770, 16, kCourier));
}

void pallet(TagLayout &l, const TagLines &loc, const TagStyle &style, const TagImage &img)
{
    const bool small = style.imPallet && style.placard4x7;
    const double big = small ? 36 : 48;
    LayoutItem dest = text("DESTINATIONPRINT", loc.DESTINATIONPRINT.left(30), 500, 200, big);
    add(l, dest);
    add(l, text("CONTENTPRINT", loc.CONTENTPRINT, 500, small ? 800 : 1050, big));
    if (small)
        add(l, text("ORIGINPRINT", loc.ORIGINPRINT, 1573, 1500, 8));
    else
        add(l, text("ORIGINPRINT", loc.ORIGINPRINT, 2500, 6900, 36));
    if (!small)
        add(l, text("EXTRANEOUSPRINT", loc.EXTRANEOUSPRINT, 500, 7500, 30));
    add(l, text("ZIPTAG", loc.ZIPTAG, 2885, 365, 14));

    add(l, text("MAILER", QStringLiteral("Origin Mailer: ") + text::clip(loc.MAILER), 500, small ? 1450 : 1900, 12));
    if (!small) {
        add(l, bar("RULE", 500, 4250, 10000, 25));
    }

    int32_t textX = 4260, textY = 3900;
    if (style.imPallet) {
        const int32_t c = small ? 2100 : 2600;
        const int32_t centre = small ? 3465 : 5490;
        const int32_t imgX = centre - img.width / 2;
        if (img.valid()) {
            add(l, image(img, imgX, c));
            for (int32_t barY : {c - 320, c + 1400})
                add(l, bar("SCANBAR", imgX, barY, img.width, 120));
        }
        // Set above the top bar so that the bar does not cover it.
        add(l, boldCentred(text("SCANREQUIRED", QStringLiteral("USPS SCAN REQUIRED"), small ? 2230 : 4260, c - 550,
                                14, kSansFace)));
        textX = small ? 2280 : 4260;
        textY = small ? 3250 : 3750;
    } else if (img.valid()) {
        add(l, image(img, 5580 - img.width / 2, 2280));
    }
    add(l, boldCentred(text("HUMANREADABLESTR2", loc.HUMANREADABLESTR2, textX, textY, 12, kSansFace)));

    if (small)
        return;
    int32_t y = 4500;
    const QString job = text::clip(loc.jobNumber);
    int32_t jobEnd = 0;
    if (!job.isEmpty()) {
        add(l, text("JOBPROMPT", QStringLiteral("Job:"), 500, y, 24));
        const LayoutItem jobItem = text("JOB", job, 2500, y, 24);
        jobEnd = jobItem.x + TextWidth(jobItem);
        add(l, jobItem);
    }
    if (loc.pieces != 0) {
        // The stand-in face runs wider than the one the spacing was made
        // for: the pieces never start inside the job number.
        const int32_t x = std::max(4600 + 140 * std::max<int32_t>(0, job.size() - 15), jobEnd + 200);
        add(l, text("PIECES", QStringLiteral("Pcs: ") + QString::number(loc.pieces), x, y, 24));
    }
    y += 400;
    const int32_t summaryTop = y;
    if (!loc.palletNo.isEmpty()) {
        add(l, text("PALLETPROMPT", QStringLiteral("Pallet No:"), 500, y, 24));
        add(l, text("PALLETNO", loc.palletNo, 2500, y, 24));
    }
    if (!loc.grossWeightLine.isEmpty()) {
        y += 400;
        add(l, text("GROSSWEIGHT", loc.grossWeightLine, 500, y, 24));
    }
    if (!loc.inHomeLine.isEmpty()) {
        y += 400;
        add(l, text("INHOME", loc.inHomeLine, 500, y, 24));
    }
    int32_t sy = summaryTop;
    for (const SummaryLine &s : loc.summary) {
        add(l, text("SUMMARYPROMPT", s.prompt, 5700, sy, 36));
        LayoutItem count = text("SUMMARYCOUNT", QString::number(s.count), 7500, sy, 36);
        count.w = 3000;
        count.alignRight = true;
        add(l, count);
        sy += 500;
    }
}

} // namespace

const LayoutItem *TagLayout::find(const QString &name) const
{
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
    s.orientation = tme.LANDSCAPE == 0 ? 0 : tme.LANDSCAPE == 1 ? 1 : -1;
    s.tagWidth = tme.TAGSIZEX;
    s.tagHeight = tme.TAGSIZEY;
    if (style.kind == TagKindPallet && style.imPallet && style.placard4x7) {
        s.tagWidth = 7000;
        s.tagHeight = 4000;
    }
    if ((style.kind == TagKindTray || style.kind == TagKindSack) && style.imTray) {
        s.tagWidth = std::max<int32_t>(s.tagWidth, 3250);
        s.tagHeight = std::max<int32_t>(s.tagHeight, 1900);
    }
    s.gapX = tme.TAGGAPX;
    s.gapY = tme.TAGGAPY;
    s.bandX = tme.TAGGAPX / 2;
    s.bandY = tme.TAGGAPY / 2;
    s.footerY = tme.SHEETSIZEY - 100;
    return s;
}

TagLayout BuildTagLayout(const TagLines &loc, const TagStyle &style, const TagSheet &sheet, const TagImage &image,
                         const QString &act, bool actOnLabel)
{
    TagLayout l;
    l.width = sheet.tagWidth;
    l.height = sheet.tagHeight;
    if (style.kind == TagKindPallet)
        pallet(l, loc, style, image);
    else if (style.imTray)
        imTray(l, loc, image);
    else
        plainTrayOrSack(l, loc, style, image, act, actOnLabel);
    return l;
}
