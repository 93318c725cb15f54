#include "core/settings/tagsetup.h"
#include "platform/DayNumbers.h"
#include "printing/TagLines.h"

#include <QtTest>

namespace {

TagStyle style(int kind, bool imTray = false, bool twoInch = false)
{
    TagStyle s;
    s.kind = kind;
    s.imTray = imTray;
    s.twoInchSack = twoInch;
    return s;
}

} // namespace

class TestTagLines : public QObject {
    Q_OBJECT
private slots:
    void presortWording_data()
    {
        QTest::addColumn<QString>("sortation");
        QTest::addColumn<QString>("cls");
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("expected");
        QTest::newRow("first class letters") << "Nonautomated" << "First Class" << "Letters" << "Manual";
        QTest::newRow("standard letters") << "Nonautomated" << "Standard" << "Letters" << "Manual";
        QTest::newRow("standard flats stay") << "Nonautomated" << "Standard" << "Flats" << "Nonautomated";
        QTest::newRow("manual periodicals") << "Manual" << "Periodicals" << "Letters" << "Nonautomated";
        QTest::newRow("manual flats") << "Manual" << "First Class" << "Flats" << "Nonautomated";
        QTest::newRow("manual letters stay") << "Manual" << "First Class" << "Letters" << "Manual";
        QTest::newRow("case matters") << "nonautomated" << "First Class" << "Letters" << "nonautomated";
        QTest::newRow("other wording") << "Automation" << "First Class" << "Letters" << "Automation";
    }
    void presortWording()
    {
        QFETCH(QString, sortation);
        QFETCH(QString, cls);
        QFETCH(QString, type);
        QFETCH(QString, expected);
        mcont_label mcl;
        mcl.SORTATION = sortation;
        mcl.CLS = cls;
        mcl.TYPE = type;
        ApplyPresortWording(mcl);
        QCOMPARE(mcl.SORTATION, expected);
    }

    void originLine_data()
    {
        QTest::addColumn<QString>("origin");
        QTest::addColumn<int>("kind");
        QTest::addColumn<bool>("imTray");
        QTest::addColumn<bool>("twoInch");
        QTest::addColumn<QString>("expected");
        QTest::newRow("im zip+4 removed") << "springfield IL 62701-1234" << 1 << true << false << "SPRINGFIELD IL ";
        QTest::newRow("im zip removed") << "SPRINGFIELD IL 62701" << 2 << true << false << "SPRINGFIELD IL ";
        QTest::newRow("im no digits") << "SPRINGFIELD" << 1 << true << false << "SPRINGFIELD";
        QTest::newRow("im only digits") << "6270112345" << 1 << true << false << "6270112345";
        QTest::newRow("im short") << "AB 62701" << 1 << true << false << "AB 62701";
        QTest::newRow("plain tray right-justified") << "SPRINGFIELD IL" << 1 << false << false
                                                    << QString(26, ' ') + "SPRINGFIELD IL";
        QTest::newRow("two-inch sack right-justified") << "SPRINGFIELD IL" << 2 << false << true
                                                       << QString(26, ' ') + "SPRINGFIELD IL";
        QTest::newRow("plain sack unchanged") << "SPRINGFIELD IL" << 2 << false << false << "SPRINGFIELD IL";
        QTest::newRow("pallet blank") << "SPRINGFIELD IL" << 3 << false << false << "";
    }
    void originLine()
    {
        QFETCH(QString, origin);
        QFETCH(int, kind);
        QFETCH(bool, imTray);
        QFETCH(bool, twoInch);
        QFETCH(QString, expected);
        QCOMPARE(OriginLineFor(origin, style(kind, imTray, twoInch)), expected);
    }

    void destinationLine_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<QString>("zip");
        QTest::addColumn<bool>("pallet");
        QTest::addColumn<QString>("expected");
        QTest::newRow("cut before zip") << "SPRINGFIELD IL 62701" << "62701" << false << "SPRINGFIELD IL ";
        QTest::newRow("pallet adds zip") << "SPRINGFIELD IL 62701" << "62701" << true << "SPRINGFIELD IL 62701";
        QTest::newRow("begins with zip") << "62701 SPRINGFIELD" << "62701" << false << "62701 SPRINGFIELD";
        QTest::newRow("zip absent") << "SCF SPRINGFIELD IL" << "62701" << false << "SCF SPRINGFIELD IL";
        QTest::newRow("blank zip") << "SCF SPRINGFIELD IL" << "" << false << "SCF SPRINGFIELD IL";
    }
    void destinationLine()
    {
        QFETCH(QString, line);
        QFETCH(QString, zip);
        QFETCH(bool, pallet);
        QFETCH(QString, expected);
        QCOMPARE(DestinationLineFor(line, zip, pallet), expected);
    }

    void zipTag_data()
    {
        QTest::addColumn<QString>("zipTag");
        QTest::addColumn<QString>("cls");
        QTest::addColumn<QString>("sortation");
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("expected");
        QTest::newRow("printed") << "123" << "Standard" << "Nonautomated" << 2 << "123";
        QTest::newRow("first three only") << "12345" << "Standard" << "Nonautomated" << 1 << "123";
        QTest::newRow("begins with S") << "S12" << "Standard" << "Nonautomated" << 2 << "";
        QTest::newRow("contains off") << "1oFf" << "Standard" << "Nonautomated" << 2 << "";
        QTest::newRow("other class") << "123" << "First Class" << "Nonautomated" << 2 << "";
        QTest::newRow("automated") << "123" << "Standard" << "Automation" << 2 << "";
        QTest::newRow("pallet") << "123" << "Standard" << "Nonautomated" << 3 << "";
    }
    void zipTag()
    {
        QFETCH(QString, zipTag);
        QFETCH(QString, cls);
        QFETCH(QString, sortation);
        QFETCH(int, kind);
        QFETCH(QString, expected);
        mcont_label mcl;
        mcl.ZIPTAG = zipTag;
        mcl.CLS = cls;
        mcl.TYPE = QStringLiteral("Irregular");
        mcl.SORTATION = sortation;
        mcl.SUBTYPE = QStringLiteral("ADC");
        QCOMPARE(ZipTagFor(mcl, style(kind)), expected);
    }

    void carrierRoute_data()
    {
        QTest::addColumn<QString>("entryType");
        QTest::addColumn<QString>("routeType");
        QTest::addColumn<QString>("route");
        QTest::addColumn<int>("zebra");
        QTest::addColumn<bool>("imTray");
        QTest::addColumn<QString>("expected");
        QTest::newRow("route") << "D" << "C" << "7" << 0 << true << "C007";
        QTest::newRow("not a number") << "D" << "C" << "X7" << 0 << true << "C000";
        QTest::newRow("auto") << "S" << "C" << "7" << 1 << true << "AUTO";
        QTest::newRow("nothing") << "S" << "C" << "7" << 0 << true << "";
        QTest::newRow("plain tray") << "D" << "C" << "7" << 1 << false << "";
    }
    void carrierRoute()
    {
        QFETCH(QString, entryType);
        QFETCH(QString, routeType);
        QFETCH(QString, route);
        QFETCH(int, zebra);
        QFETCH(bool, imTray);
        QFETCH(QString, expected);
        mcont_label mcl;
        mcl.ROUTETYPE = routeType;
        mcl.ROUTENUMBER = route;
        mcl.ZEBRA = static_cast<uint8_t>(zebra);
        mcont_summary mdc;
        mdc.ENTRY_POINT_FACILITY_TYPE = entryType;
        QCOMPARE(CarrierRouteFor(mcl, &mdc, style(1, imTray)), expected);
    }

    void originMailer_data()
    {
        QTest::addColumn<bool>("segment");
        QTest::addColumn<QString>("facility");
        QTest::addColumn<QString>("zip");
        QTest::addColumn<QString>("expected");
        QTest::newRow("five-digit zip") << true << "SPRINGFIELD P&DC" << "62701" << "SPRINGFIELD P&DC 62701";
        QTest::newRow("nine-digit zip") << true << "SPRINGFIELD P&DC" << "627011234" << "SPRINGFIELD P&DC 62701-1234";
        QTest::newRow("other zip") << true << "SPRINGFIELD P&DC" << "6270" << "SPRINGFIELD P&DC";
        QTest::newRow("blank facility") << true << "" << "" << "ACME MAILING";
        QTest::newRow("no segment") << false << "" << "" << "ACME MAILING";
    }
    void originMailer()
    {
        QFETCH(bool, segment);
        QFETCH(QString, facility);
        QFETCH(QString, zip);
        QFETCH(QString, expected);
        msegment mds;
        mds.VERIFICATIONFACILITY = facility;
        mds.VERIFICATIONFACILITYZIP = zip;
        QCOMPARE(OriginMailerFor(segment ? &mds : nullptr, QStringLiteral("ACME MAILING")), expected);
    }

    void placardValues()
    {
        QCOMPARE(GrossWeightLine(0.0), QString());
        QCOMPARE(GrossWeightLine(1234.5), QStringLiteral("Est. Gross Wgt:      1234.5000 Lbs"));
        QCOMPARE(InHomeLine(0), QString());
        QCOMPARE(InHomeLine(DayNumbers::fromDate(QDate(2026, 3, 7))), QStringLiteral("In Home Date:  03/07/2026"));
    }

    void motherPalletSummary()
    {
        tagcontainer tcn;
        tcn.FLATTRAYS = 4;
        tcn.OTHER = 2;
        const std::vector<SummaryLine> lines = MotherPalletSummary(&tcn);
        QCOMPARE(lines.size(), size_t(2));
        QCOMPARE(lines[0].prompt, QStringLiteral("Flat Trays:"));
        QCOMPARE(lines[0].count, 4);
        QCOMPARE(lines[1].prompt, QStringLiteral("Other:"));
        QVERIFY(MotherPalletSummary(nullptr).empty());
    }

    void wholeTag()
    {
        tagsetup tco;
        tco.MAILER = QStringLiteral("ACME MAILING");
        mcont_label mcl;
        mcl.CONTAINERTYPE = QStringLiteral("M");
        mcl.CONTAINERID = QStringLiteral("000010");
        mcl.DISPLAYCONTAINERID = QStringLiteral("000010");
        mcl.DESTINATIONPRINT = QStringLiteral("SPRINGFIELD IL 62701");
        mcl.DESTZIP = QStringLiteral("62701");
        mcl.CONTENTPRINT = QStringLiteral("STD FLTS BMC");
        mcl.ORIGINPRINT = QStringLiteral("CHICAGO IL 60601");
        mcl.LABELBARCODECHAR10 = QString();
        mcl.BARCODEPRINT = QStringLiteral("6270100001");
        mcont_summary mdc;
        mdc.PIECES = 312;
        mdc.CONTAINERGROSSWGT = 0;
        mdc.TOTAL_WEIGHT = 55;
        mheader mdh;
        mdh.ORIG_JOB_NO = QStringLiteral("J-77");
        tagcontainer tcn;
        tcn.SACKS2 = 3;
        uint8_t copies = 0;
        TagLineInput in;
        in.mcl = &mcl;
        in.mdc = &mdc;
        in.mdh = &mdh;
        in.tcn = &tcn;
        in.tco = &tco;
        in.gloCopies = &copies;
        const TagLines loc = BuildTagLines(in, style(3));
        QCOMPARE(loc.DESTINATIONPRINT, QStringLiteral("SPRINGFIELD IL 62701"));
        QCOMPARE(loc.CONTENTPRINT, QStringLiteral("STD FLTS NDC"));
        QCOMPARE(mcl.CONTENTPRINT, QStringLiteral("STD FLTS NDC")); // kept in the tag
        QCOMPARE(loc.ORIGINPRINT, QString());
        QCOMPARE(loc.LABELBARCODECHAR10, QStringLiteral("6270100001"));
        QCOMPARE(loc.MAILER, QStringLiteral("ACME MAILING"));
        QCOMPARE(loc.jobNumber, QStringLiteral("J-77"));
        QCOMPARE(loc.pieces, 312);
        QCOMPARE(loc.palletNo, QStringLiteral("000010"));
        QCOMPARE(loc.grossWeightLine, QString()); // gross weight 0 although the total weight is not
        QCOMPARE(loc.summary.size(), size_t(1));
        QCOMPARE(copies, uint8_t(1));
        QCOMPARE(mcl.COPIES, 1);
        QCOMPARE(loc.copies, 1);
    }
};

QTEST_GUILESS_MAIN(TestTagLines)
#include "test_taglines.moc"
