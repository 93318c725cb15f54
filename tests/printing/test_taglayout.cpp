#include "core/dictionary/GlobalTables.h"
#include "core/settings/TagmediaSeed.h"
#include "printing/TagLayout.h"
#include "printing/TagRenderer.h"

#include <QImage>
#include <QPainter>
#include <QPageLayout>
#include <QtTest>

namespace {

tagmedia media(int32_t tagX, int32_t tagY)
{
    tagmedia t;
    t.SHEETSIZEX = 8500;
    t.SHEETSIZEY = 11000;
    t.TAGSIZEX = tagX;
    t.TAGSIZEY = tagY;
    return t;
}

TagStyle style(int kind, bool im = false, bool twoInch = false, bool fourBySeven = false)
{
    TagStyle s;
    s.kind = kind;
    s.imTray = im && kind != TagKindPallet;
    s.imPallet = im && kind == TagKindPallet;
    s.twoInchSack = twoInch;
    s.placard4x7 = fourBySeven;
    return s;
}

TagLines lines()
{
    TagLines l;
    l.DESTINATIONPRINT = QStringLiteral("SCF SPRINGFIELD IL");
    l.CONTENTPRINT = QStringLiteral("STD FLTS 3D");
    l.ORIGINPRINT = QStringLiteral("CHICAGO IL");
    l.EXTRANEOUSPRINT = QStringLiteral("EXTRA");
    l.DESTZIP = QStringLiteral("62701");
    l.LABELBARCODECHAR10 = QStringLiteral("6270100101");
    l.HUMANREADABLESTR2 = QStringLiteral("99  M  123456  000000001234");
    l.MAILER = QStringLiteral("ACME");
    return l;
}

// A stored field filled to its width, with a descender at its end.
QString full(int width)
{
    return QString(width - 1, QLatin1Char('W')) + QLatin1Char('y');
}

tagmedia seedStock(const char *name)
{
    for (const tagmedia &t : TagmediaSeedRows())
        if (t.NAME == QLatin1String(name))
            return t;
    return tagmedia{};
}

// Every field a tag of the style prints, at its full stored width.
TagLines fullLines(const TagStyle &st)
{
    TagLines l;
    l.DESTINATIONPRINT = full(30);
    l.CONTENTPRINT = full(30);
    l.EXTRANEOUSPRINT = full(50);
    l.DESTZIP = QStringLiteral("88888");
    l.ACT = QStringLiteral("WWW");
    l.LABELBARCODECHAR10 = QStringLiteral("8888888888");
    if (st.kind != TagKindPallet) {
        l.ORIGINPRINT = full(40);
        l.ZIPTAG = QStringLiteral("888");
    }
    if (st.imTray) {
        l.CRRTPRINT = QStringLiteral("WWWW");
        l.MAILERID = QStringLiteral("888888888");
        l.HUMANREADABLESTRL24 = QStringLiteral("888888888 888888 888 888888");
    }
    if (st.kind == TagKindPallet) {
        l.MAILER = full(45);
        l.HUMANREADABLESTR2 = full(27);
        l.jobNumber = full(25);
        l.pieces = 999999999;
        l.palletNo = QStringLiteral("WWWWWW");
        l.grossWeightLine = QStringLiteral("Est. Gross Wgt:") + QString(15, QLatin1Char('8')) + QStringLiteral(" Lbs");
        l.inHomeLine = QStringLiteral("In Home Date:  12/28/2026");
        for (const char *prompt : {"#1 Sacks:", "#2 Sacks:", "#3 Sacks:", "1 ft MM Trays:", "2 ft MM Trays:",
                                   "2 ft MM Trays (card):", "2 ft EMM Trays:", "Flat Trays:", "Other:"})
            l.summary.push_back({QString::fromLatin1(prompt), 2147483647});
    }
    return l;
}

} // namespace

class TestTagLayout : public QObject {
    Q_OBJECT
private slots:
    void bandSize_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<bool>("im");
        QTest::addColumn<bool>("fourBySeven");
        QTest::addColumn<int>("tagX");
        QTest::addColumn<int>("tagY");
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("height");
        QTest::newRow("im tray raised") << 1 << true << false << 3000 << 1500 << 3250 << 1900;
        QTest::newRow("im tray kept") << 1 << true << false << 3500 << 2000 << 3500 << 2000;
        QTest::newRow("plain tray") << 1 << false << false << 3000 << 1500 << 3000 << 1500;
        QTest::newRow("im pallet 4x7") << 3 << true << true << 11000 << 8500 << 7000 << 4000;
        QTest::newRow("plain pallet with 4x7 on") << 3 << false << true << 11000 << 8500 << 11000 << 8500;
    }
    void bandSize()
    {
        QFETCH(int, kind);
        QFETCH(bool, im);
        QFETCH(bool, fourBySeven);
        QFETCH(int, tagX);
        QFETCH(int, tagY);
        QFETCH(int, width);
        QFETCH(int, height);
        const TagSheet sheet = SheetFor(media(tagX, tagY), style(kind, im, false, fourBySeven));
        QCOMPARE(sheet.tagWidth, width);
        QCOMPARE(sheet.tagHeight, height);
    }

    void sheetPlaces()
    {
        tagmedia t = media(3500, 2000);
        t.SHEETOFFX = 250;
        t.SHEETOFFY = 0;
        t.TAGGAPX = 501;
        t.TAGGAPY = 0;
        t.LANDSCAPE = 1;
        const TagSheet s = SheetFor(t, style(1));
        QCOMPARE(s.offsetX, 250);
        QCOMPARE(s.offsetY, 0);
        QCOMPARE(s.bandX, 250); // half the gap, whole numbers
        QCOMPARE(s.bandY, 0);
        QCOMPARE(s.orientation, 1);
        QCOMPARE(s.footerY, 10900);
        const QPageLayout pl = PageLayoutFor(s);
        QCOMPARE(pl.fullRect(QPageLayout::Inch).size(), QSizeF(11.0, 8.5));
    }

    void plainTrayWithImage()
    {
        const TagImage img{QStringLiteral("x.png"), 2000, 492};
        const TagLayout l = BuildTagLayout(lines(), style(1), SheetFor(media(3500, 2000), style(1)), img,
                                           QStringLiteral("L01"), true);
        const LayoutItem *bar = l.find(QStringLiteral("BARCODE"));
        QVERIFY(bar);
        QCOMPARE(QRect(bar->x, bar->y, bar->w, bar->h), QRect(200, 725, 2000, 492));
        const LayoutItem *code = l.find(QStringLiteral("BARCODETEXT"));
        QVERIFY(code);
        QCOMPARE(QPoint(code->x, code->y), QPoint(200, 1495));
        QCOMPARE(code->face, QStringLiteral("Courier"));
        const LayoutItem *act = l.find(QStringLiteral("ACTTEXT"));
        QVERIFY(act);
        QCOMPARE(QPoint(act->x, act->y), QPoint(2300, 1495));
        QCOMPARE(act->points, 16.0);
        const LayoutItem *dest = l.find(QStringLiteral("DESTINATIONPRINT"));
        QCOMPARE(QPoint(dest->x, dest->y), QPoint(150, 225));
        QCOMPARE(dest->points, 16.0);
        QCOMPARE(l.find(QStringLiteral("DESTZIP"))->points, 22.0);
    }

    // Without its image a tag gets none of the texts that belong to it.
    void plainTrayWithoutImage()
    {
        const TagLayout l = BuildTagLayout(lines(), style(1), SheetFor(media(3500, 2000), style(1)), TagImage{},
                                           QStringLiteral("L01"), true);
        QVERIFY(!l.find(QStringLiteral("BARCODE")));
        QVERIFY(!l.find(QStringLiteral("BARCODETEXT")));
        QVERIFY(!l.find(QStringLiteral("ACTTEXT")));
        QVERIFY(l.find(QStringLiteral("DESTINATIONPRINT")));
    }

    void twoInchSackLikeTray()
    {
        const TagImage img{QStringLiteral("x.png"), 2000, 492};
        const TagStyle st = style(2, false, true);
        const TagLayout l = BuildTagLayout(lines(), st, SheetFor(media(3500, 2000), st), img, QStringLiteral("L01"), true);
        QCOMPARE(QPoint(l.find(QStringLiteral("BARCODE"))->x, l.find(QStringLiteral("BARCODE"))->y), QPoint(200, 725));
        QVERIFY(l.find(QStringLiteral("BARCODETEXT")));
        QVERIFY(!l.find(QStringLiteral("ACTTEXT")));
        QCOMPARE(l.find(QStringLiteral("DESTINATIONPRINT"))->points, 16.0);
    }

    void plainSack()
    {
        const TagImage img{QStringLiteral("x.png"), 2000, 492};
        const TagLayout l = BuildTagLayout(lines(), style(2), SheetFor(media(3500, 1000), style(2)), img,
                                           QStringLiteral("L01"), true);
        QCOMPARE(QPoint(l.find(QStringLiteral("BARCODE"))->x, l.find(QStringLiteral("BARCODE"))->y), QPoint(100, 125));
        QVERIFY(!l.find(QStringLiteral("BARCODETEXT")));
        const LayoutItem *dest = l.find(QStringLiteral("DESTINATIONPRINT"));
        QCOMPARE(QPoint(dest->x, dest->y), QPoint(1525, 100));
        QCOMPARE(dest->points, 10.0);
    }

    void imTrayImageCentred()
    {
        const TagImage img{QStringLiteral("x.png"), 2500, 700};
        const TagLayout l = BuildTagLayout(lines(), style(1, true), SheetFor(media(3250, 1900), style(1, true)), img,
                                           QString(), false);
        QCOMPARE(l.find(QStringLiteral("BARCODE"))->x, 300);
        QCOMPARE(l.find(QStringLiteral("BARCODE"))->y, 658);
        QCOMPARE(l.find(QStringLiteral("DESTINATIONPRINT"))->points, 8.0);
    }

    void palletPiecesMoveWithLongJobNumber_data()
    {
        QTest::addColumn<QString>("job");
        QTest::addColumn<int>("x");
        QTest::newRow("short") << "J-77" << 4600;
        QTest::newRow("narrow twenty characters") << "iiiiiiiiiiiiiiiiiiii" << 5300;
        QTest::newRow("fourteen wide characters") << "BENCH-BENCH001" << 0;  // after the job number
        QTest::newRow("twenty digits") << "12345678901234567890" << 0;
    }
    void palletPiecesMoveWithLongJobNumber()
    {
        QFETCH(QString, job);
        QFETCH(int, x);
        TagLines l = lines();
        l.jobNumber = job;
        l.pieces = 312;
        const TagLayout t = BuildTagLayout(l, style(3), SheetFor(media(11000, 8500), style(3)), TagImage{}, QString(), false);
        const LayoutItem *jobItem = t.find(QStringLiteral("JOB"));
        const LayoutItem *pieces = t.find(QStringLiteral("PIECES"));
        if (x != 0)
            QCOMPARE(pieces->x, x);
        else // clear of the job number as it prints
            QVERIFY2(pieces->x >= jobItem->x + TextWidth(*jobItem) + 100, qPrintable(QString::number(pieces->x)));
        QCOMPARE(pieces->y, 4500);
        QCOMPARE(t.find(QStringLiteral("PIECES"))->text, QStringLiteral("Pcs: 312"));
    }

    void motherPalletSummaryColumn()
    {
        TagLines l = lines();
        l.palletNo = QStringLiteral("000010");
        l.summary = {{QStringLiteral("Flat Trays:"), 4}, {QStringLiteral("Other:"), 2}};
        const TagLayout t = BuildTagLayout(l, style(3), SheetFor(media(11000, 8500), style(3)), TagImage{}, QString(), false);
        std::vector<const LayoutItem *> prompts, counts;
        for (const LayoutItem &it : t.items) {
            if (it.name == QLatin1String("SUMMARYPROMPT"))
                prompts.push_back(&it);
            if (it.name == QLatin1String("SUMMARYCOUNT"))
                counts.push_back(&it);
        }
        QCOMPARE(prompts.size(), size_t(2));
        QCOMPARE(QPoint(prompts[0]->x, prompts[0]->y), QPoint(5700, 4900));
        QCOMPARE(QPoint(prompts[1]->x, prompts[1]->y), QPoint(5700, 5400));
        QCOMPARE(counts[1]->text, QStringLiteral("2"));
        QVERIFY(counts[1]->alignRight);
        QCOMPARE(counts[1]->w, 3000);
        QCOMPARE(t.find(QStringLiteral("PALLETNO"))->y, 4900);
    }

    void imPalletOn4x7()
    {
        const TagImage img{QStringLiteral("x.png"), 3000, 1020};
        TagLines l = lines();
        l.jobNumber = QStringLiteral("J-77");
        const TagStyle st = style(3, true, false, true);
        const TagLayout t = BuildTagLayout(l, st, SheetFor(media(11000, 8500), st), img, QString(), false);
        QCOMPARE(QPoint(t.find(QStringLiteral("BARCODE"))->x, t.find(QStringLiteral("BARCODE"))->y), QPoint(1965, 2100));
        QCOMPARE(t.find(QStringLiteral("MAILER"))->y, 1450);
        QCOMPARE(QPoint(t.find(QStringLiteral("HUMANREADABLESTR2"))->x, t.find(QStringLiteral("HUMANREADABLESTR2"))->y),
                 QPoint(2280, 3250));
        // under the bottom bar: the mailer line leaves no room above the top one
        QCOMPARE(t.find(QStringLiteral("SCANREQUIRED"))->x, 2230);
        QVERIFY(t.find(QStringLiteral("SCANREQUIRED"))->box.top() > 3620);
        QVERIFY(!t.find(QStringLiteral("EXTRANEOUSPRINT")));
        QVERIFY(!t.find(QStringLiteral("RULE")));
        QVERIFY(!t.find(QStringLiteral("JOB")));
        int bars = 0;
        for (const LayoutItem &it : t.items)
            bars += it.name == QLatin1String("SCANBAR") && it.w == 3000 && it.h == 120
                    && (it.y == 1780 || it.y == 3500);
        QCOMPARE(bars, 2);
    }

    // "USPS SCAN REQUIRED" must stay readable: no bar may cover its ink.
    void scanRequiredNotUnderBar_data()
    {
        QTest::addColumn<bool>("fourBySeven");
        QTest::newRow("placard") << false;
        QTest::newRow("4x7 placard") << true;
    }

    void scanRequiredNotUnderBar()
    {
        QFETCH(bool, fourBySeven);
        const TagImage img{QStringLiteral("missing-image.png"), 3000, 1020};
        const TagStyle st = style(3, true, false, fourBySeven);
        const TagLayout full = BuildTagLayout(lines(), st, SheetFor(media(11000, 8500), st), img, QString(), false);
        TagLayout without = full, alone = full;
        without.items.clear();
        alone.items.clear();
        for (const LayoutItem &it : full.items)
            (it.name == QLatin1String("SCANREQUIRED") ? alone : without).items.push_back(it);
        QCOMPARE(alone.items.size(), size_t(1));
        auto paint = [&](const TagLayout &t) {
            QImage page(1100, 850, QImage::Format_Grayscale8); // ten thousandths of an inch a pixel
            page.fill(255);
            QPainter p(&page);
            p.scale(0.1, 0.1);
            PaintTagLayout(p, t, 0, 0);
            return page;
        };
        const QImage a = paint(without), b = paint(full), c = paint(alone);
        int ink = 0, visible = 0;
        for (int y = 0; y < c.height(); ++y)
            for (int x = 0; x < c.width(); ++x)
                if (qGray(c.pixel(x, y)) < 128) {
                    ++ink;
                    visible += qGray(a.pixel(x, y)) >= 128 && qGray(b.pixel(x, y)) < 128;
                }
        QVERIFY(ink > 100);
        QCOMPARE(visible, ink);
    }

    // With every field at its full width nothing prints over anything else
    // and no text leaves the tag.
    void fullFieldsKeepApart_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<bool>("im");
        QTest::addColumn<bool>("twoInch");
        QTest::addColumn<bool>("fourBySeven");
        QTest::addColumn<QString>("stock");
        QTest::addColumn<int>("imageWidth");
        QTest::addColumn<int>("imageHeight");
        QTest::newRow("tray") << 1 << false << false << false << "TRAY" << 2000 << 492;
        QTest::newRow("tray roll") << 1 << false << false << false << "TRAYROLL" << 2900 << 700;
        QTest::newRow("im tray") << 1 << true << false << false << "TRAY" << 2500 << 725;
        QTest::newRow("im tray on a small tag") << 1 << true << false << false << "SACK" << 2500 << 725;
        QTest::newRow("sack") << 2 << false << false << false << "SACK" << 2000 << 492;
        QTest::newRow("im sack") << 2 << true << false << false << "SACK" << 2500 << 725;
        QTest::newRow("2-inch sack") << 2 << false << true << false << "SACK2IN" << 2000 << 492;
        QTest::newRow("pallet") << 3 << false << false << false << "PALLET" << 6000 << 1500;
        QTest::newRow("im pallet") << 3 << true << false << false << "PALLET" << 5000 << 1020;
        QTest::newRow("im pallet 4x7") << 3 << true << false << true << "PALLET4X7" << 3000 << 1020;
        QTest::newRow("im pallet 4x7 on the large stock") << 3 << true << false << true << "PALLET" << 3000 << 1020;
    }
    void fullFieldsKeepApart()
    {
        QFETCH(int, kind);
        QFETCH(bool, im);
        QFETCH(bool, twoInch);
        QFETCH(bool, fourBySeven);
        QFETCH(QString, stock);
        QFETCH(int, imageWidth);
        QFETCH(int, imageHeight);
        const TagStyle st = style(kind, im, twoInch, fourBySeven);
        const tagmedia tme = seedStock(stock.toLatin1().constData());
        QVERIFY(!tme.NAME.isEmpty());
        const TagImage img{QStringLiteral("x.png"), imageWidth, imageHeight};
        const TagLines l = fullLines(st);
        const TagLayout t = BuildTagLayout(l, st, SheetFor(tme, st), img, l.ACT, true);
        const QRect tag(0, 0, t.width, t.height);
        int texts = 0;
        for (size_t i = 0; i < t.items.size(); ++i) {
            const LayoutItem &a = t.items[i];
            if (a.kind != LayoutItem::Text)
                continue;
            ++texts;
            const QString what = a.name + QLatin1Char(' ') + a.text;
            QVERIFY2(!a.box.isEmpty(), qPrintable(what));
            QVERIFY2(tag.contains(a.box), qPrintable(what));
            const QRectF ink = TextInk(a);
            QVERIFY2(QRectF(a.box).adjusted(-1, -1, 1, 1).contains(ink), qPrintable(what));
            for (size_t j = 0; j < t.items.size(); ++j) {
                const LayoutItem &b = t.items[j];
                if (i == j)
                    continue;
                const QRect other = b.kind == LayoutItem::Text ? b.box : QRect(b.x, b.y, b.w, b.h);
                if (b.kind == LayoutItem::Text || a.name == QLatin1String("SCANREQUIRED"))
                    QVERIFY2(!a.box.intersects(other), qPrintable(what + QStringLiteral(" / ") + b.name));
            }
        }
        QVERIFY(texts >= 5);
        // cut to their pictures
        QVERIFY(t.find(QStringLiteral("DESTINATIONPRINT"))->text.size() == (kind == 3 ? 30 : 23));
        if (kind == 3)
            QVERIFY(t.find(QStringLiteral("SCANREQUIRED")) || !im);
    }

    // Text that fits its box prints at its own size; text that runs wider is
    // shrunk, never overprinted.
    void shrinksOnlyWhatRunsOver()
    {
        TagLines l = lines();
        l.DESTINATIONPRINT = QStringLiteral("NDC SOUTHERN CONNECTICUT");
        l.DESTZIP = QStringLiteral("30302");
        const TagLayout t = BuildTagLayout(l, style(1), SheetFor(seedStock("TRAY"), style(1)), TagImage{}, QString(), false);
        const LayoutItem *dest = t.find(QStringLiteral("DESTINATIONPRINT"));
        const LayoutItem *zip = t.find(QStringLiteral("DESTZIP"));
        QCOMPARE(dest->text, QStringLiteral("NDC SOUTHERN CONNECTICU")); // 23 characters
        QVERIFY(TextInk(*dest).right() < TextInk(*zip).left());
        QVERIFY(FittedPoints(*dest) <= 16.0);
        QCOMPARE(FittedPoints(*zip), 22.0);
        QCOMPARE(FittedPoints(*t.find(QStringLiteral("CONTENTPRINT"))), 16.0);
    }

    void linearBars()
    {
        QImage img(10, 4, QImage::Format_Grayscale8);
        img.fill(255);
        for (int y = 0; y < 4; ++y)
            for (int x : {1, 2, 5})
                img.setPixel(x, y, qRgb(0, 0, 0));
        const auto bars = LinearBars(img);
        QCOMPARE(bars.size(), size_t(2));
        QCOMPARE(bars[0], std::make_pair(1, 2));
        QCOMPARE(bars[1], std::make_pair(5, 1));
        img.setPixel(8, 0, qRgb(0, 0, 0)); // a row that differs: not linear
        QVERIFY(LinearBars(img).empty());
    }

    void freeFaces()
    {
        QCOMPARE(FaceFor(QStringLiteral("TradeCond")), QStringLiteral("Liberation Sans Narrow"));
        QCOMPARE(FaceFor(QStringLiteral("MS Sans Serif")), QStringLiteral("Liberation Sans"));
        QCOMPARE(FaceFor(QStringLiteral("Courier")), QStringLiteral("Liberation Mono"));
    }
};

QTEST_MAIN(TestTagLayout)
#include "test_taglayout.moc"
