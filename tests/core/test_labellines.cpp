#include "core/containers/LabelLines.h"
#include "core/dictionary/GlobalTables.h"
#include "core/dictionary/JobTables.h"
#include "core/settings/tagsetup.h"

#include <QtTest>

namespace {

// A label ready for FillLabelLines: its four class texts set.
mcont_label readyLabel(const QString &type)
{
    mcont_label mcl;
    mcl.CONTAINERTYPE = type;
    mcl.CLS = "First Class";
    mcl.TYPE = "Letters";
    mcl.SORTATION = "Automated";
    mcl.SUBTYPE = "3-Digit";
    mcl.ZIPCODE = "10001";
    mcl.DISPLAYCONTAINERID = "000042";
    return mcl;
}

TYPQQNCININFO entry(const QString &cin, const QString &city, const QString &state,
                    const QString &zip, const QString &contents = "FCM LTR 3D BC")
{
    TYPQQNCININFO e;
    e.CIN = cin;
    e.CITY = city;
    e.STATEID = state;
    e.ZIPCODE = zip;
    e.CONTENTS = contents;
    e.PCODE = "01";
    e.DIGITS = uint8_t(zip.size());
    return e;
}

QDateTime fixedNow() { return QDateTime(QDate(2026, 3, 7), QTime(9, 5, 30)); }

} // namespace

class TestLabelLines : public QObject {
    Q_OBJECT

    tagsetup tco;
    taglog tlg;
    LabelLineEnv env() { return LabelLineEnv{tco, tlg, QStringLiteral("3 - Wednesday"), fixedNow}; }

private slots:
    void init()
    {
        tco = tagsetup{};
        tlg = taglog{};
    }

    void bmcNdc_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("toNdc");
        QTest::addColumn<QString>("toBmc");
        QTest::newRow("one word") << "Destination BMC" << "Destination NDC" << "Destination BMC";
        QTest::newRow("twice, first only") << "BMC MXD BMC" << "NDC MXD BMC" << "BMC MXD BMC";
        QTest::newRow("lower case untouched") << "mixed bmc" << "mixed bmc" << "mixed bmc";
        QTest::newRow("NDC text") << "Mixed NDC" << "Mixed NDC" << "Mixed BMC";
        QTest::newRow("none") << "5-Digit" << "5-Digit" << "5-Digit";
        QTest::newRow("cut to 40")
            << QString(45, 'x') << QString(40, 'x') << QString(40, 'x');
        QTest::newRow("word past 40 not seen")
            << QString(39, 'x') + "BMC" << QString(39, 'x') + "B" << QString(39, 'x') + "B";
    }
    void bmcNdc()
    {
        QFETCH(QString, text);
        QFETCH(QString, toNdc);
        QFETCH(QString, toBmc);
        QCOMPARE(BMCtoNDC(text), toNdc);
        QCOMPARE(NDCtoBMC(text), toBmc);
    }

    void classTexts_data()
    {
        QTest::addColumn<QString>("classCode");
        QTest::addColumn<QString>("newspaper");
        QTest::addColumn<QString>("category");
        QTest::addColumn<QString>("content");
        QTest::addColumn<int>("zebra");
        QTest::addColumn<QString>("upgradeable");
        QTest::addColumn<QString>("cls");
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("sortation");
        QTest::newRow("news flats FSS") << "2" << "Y" << "FL" << "NEWS FLTS FSS" << 0 << "" << "News" << "Flats" << "Merged";
        QTest::newRow("periodicals flats") << "2" << "N" << "FL" << "PER FLTS 5D" << 0 << "" << "Periodicals" << "Flats" << "Nonautomated";
        QTest::newRow("periodicals flats zebra") << "2" << "N" << "FL" << "PER FLTS 5D BC" << 1 << "" << "Periodicals" << "Flats" << "Automated";
        QTest::newRow("FCM flats") << "1" << "" << "FL" << "FCM FLT 5D" << 0 << "" << "First Class" << "Flats" << "Presorted";
        QTest::newRow("PS flats") << "4" << "" << "FL" << "PSVC FLTS 5D" << 0 << "" << "Package Services" << "Flats" << "Bound Printed Matter";
        QTest::newRow("FSS first class stays presorted") << "1" << "" << "FL" << "FCM FSS" << 0 << "" << "First Class" << "Flats" << "Presorted";
        QTest::newRow("FSS priority") << "D" << "" << "FL" << "PRI FSS" << 0 << "" << "Priority" << "Flats" << "Nonautomated";
        QTest::newRow("priority flats") << "D" << "" << "FL" << "PRI FLTS" << 0 << "" << "Priority" << "Flats" << "Regular";
        QTest::newRow("FCM parcels") << "1" << "" << "" << "FCM PARCELS 5D" << 0 << "" << "First Class" << "Parcels" << "Presorted";
        QTest::newRow("STD parcels become priority") << "3" << "" << "" << "STD PARCELS 5D" << 0 << "" << "Priority" << "Parcels" << "Regular";
        QTest::newRow("irregular PS") << "4" << "" << "" << "PSVC IRREG SCF" << 0 << "" << "Package Services" << "Irregular" << "Bound Printed Matter";
        QTest::newRow("irregular STD") << "3" << "" << "LT" << "STD IRREG SCF" << 1 << "" << "Standard" << "Irregular" << "Nonautomated";
        QTest::newRow("drop ship") << "3" << "" << "FL" << "DROP SHIP" << 0 << "" << "Priority" << "Drop Shipment" << "Regular";
        QTest::newRow("manual") << "1" << "" << "FL" << "FCM LTR MANUAL" << 0 << "" << "First Class" << "Letters" << "Manual";
        QTest::newRow("letters upgradable") << "3" << "" << "LT" << "STD LTR UPGR" << 0 << "Y" << "Standard" << "Letters" << "Upgradable";
        QTest::newRow("FCM letters from flag Y") << "1" << "" << "LT" << "FCM LTR 5D" << 0 << "Y" << "First Class" << "Letters" << "Machinable";
        QTest::newRow("STD cards from flag U") << "3" << "" << "CD" << "STD CARDS" << 0 << "U" << "Standard" << "Letters" << "Automated";
        QTest::newRow("FCM letters zebra") << "1" << "" << "LT" << "FCM LTR 5D BC" << 1 << "N" << "First Class" << "Letters" << "Automated";
        QTest::newRow("periodical letters") << "2" << "" << "LT" << "PER LTRS" << 0 << "" << "Periodicals" << "Letters" << "Nonautomated";
        QTest::newRow("priority letters") << "D" << "" << "LT" << "PRI LTRS" << 0 << "" << "Priority" << "Letters" << "Regular";
        QTest::newRow("category IR") << "3" << "" << "IR" << "STD MACH" << 0 << "" << "Standard" << "Irregular" << "Nonautomated";
        QTest::newRow("category NP PS") << "4" << "" << "NP" << "PSVC" << 0 << "" << "Package Services" << "Irregular" << "Bound Printed Matter";
        QTest::newRow("category MP") << "4" << "" << "MP" << "PSVC MACH" << 0 << "" << "Package Services" << "Machinable" << "DNDC Rate";
        QTest::newRow("category NA") << "3" << "" << "NA" << "STD NFM" << 0 << "" << "Standard" << "NFM<6oz" << "Nonautomated";
        QTest::newRow("category NB") << "3" << "" << "NB" << "STD NFM" << 0 << "" << "Standard" << "NFM>=6oz" << "Nonautomated";
        QTest::newRow("nothing matches") << "X" << "" << "ZZ" << "SOMETHING" << 0 << "" << "Old class" << "Old type" << "Old sort";
        QTest::newRow("content words are case sensitive") << "3" << "" << "ZZ" << "std parcels" << 0 << "" << "Standard" << "Old type" << "Old sort";
    }
    void classTexts()
    {
        QFETCH(QString, classCode);
        QFETCH(QString, newspaper);
        QFETCH(QString, category);
        QFETCH(QString, content);
        QFETCH(int, zebra);
        QFETCH(QString, upgradeable);
        QFETCH(QString, cls);
        QFETCH(QString, type);
        QFETCH(QString, sortation);
        mcont_label mcl;
        mcl.CLS = "Old class";
        mcl.TYPE = "Old type";
        mcl.SORTATION = "Old sort";
        mcl.CONTENTPRINT = content;
        mcl.ZEBRA = uint8_t(zebra);
        mcl.CONTAINERTYPE = "T";
        msegment mds;
        mds.CLASS_DEF_PREP = classCode;
        mds.NEWSPAPER_TREATMENT = newspaper;
        mds.PROCESSING_CATEGORY = category;
        mcont_summary mdc;
        mdc.UPGRADEABLE_MAILPIECE = upgradeable;
        SetLabelClassTexts(mcl, mds, mdc);
        QCOMPARE(mcl.CLS, cls);
        QCOMPARE(mcl.TYPE, type);
        // zebra alone sets "Automated" before the table
        QCOMPARE(mcl.SORTATION, (zebra && sortation == "Old sort") ? QString("Automated") : sortation);
    }

    void levelTexts_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("level");
        QTest::addColumn<QString>("subtype");
        QTest::addColumn<QString>("route");
        QTest::newRow("tray SA: no text") << "T" << "SA" << "Old" << "";
        QTest::newRow("sack SA") << "S" << "SA" << "Basic Carrier Route" << "C";
        QTest::newRow("tray TA") << "T" << "TA" << "Carrier Route" << "C";
        QTest::newRow("pallet PA: no route") << "P" << "PA" << "Carrier Route" << "";
        QTest::newRow("mother MA") << "M" << "MA" << "Carrier Route" << "";
        QTest::newRow("mother uses M, not P") << "M" << "PA" << "Old" << "";
        QTest::newRow("sack SB") << "1" << "SB" << "5-Digit Carrier Routes" << "C";
        QTest::newRow("tray TC") << "E" << "TC" << "3-Digit Carrier Routes" << "C";
        QTest::newRow("tray TD") << "O" << "TD" << "5-Digit" << "";
        QTest::newRow("sack SE") << "V" << "SE" << "3-Digit" << "";
        QTest::newRow("pallet PF") << "Z" << "PF" << "SCF" << "";
        QTest::newRow("pallet PG") << "P" << "PG" << "5-Digit Scheme" << "";
        QTest::newRow("tray TH") << "T" << "TH" << "3-Digit" << "";
        QTest::newRow("pallet PI") << "P" << "PI" << "Destination NDC" << "";
        QTest::newRow("sack SJ") << "S" << "SJ" << "SCF" << "";
        QTest::newRow("mother MJ") << "M" << "MJ" << "Mixed NDC" << "";
        QTest::newRow("sack SK") << "S" << "SK" << "ADC" << "";
        QTest::newRow("tray TK: empty cell") << "T" << "TK" << "Old" << "";
        QTest::newRow("tray TL") << "T" << "TL" << "5-Digit Scheme" << "";
        QTest::newRow("sack SM") << "S" << "SM" << "Mixed ADC" << "";
        QTest::newRow("pallet PN") << "P" << "PN" << "SCF" << "";
        QTest::newRow("tray TO") << "T" << "TO" << "ADC" << "";
        QTest::newRow("sack SP") << "S" << "SP" << "Destination NDC" << "";
        QTest::newRow("sack SQ") << "S" << "SQ" << "Mixed NDC" << "";
        QTest::newRow("tray TR") << "F" << "TR" << "FSS Scheme" << "";
        QTest::newRow("sack SS") << "S" << "SS" << "5-Digit Scheme" << "";
        QTest::newRow("mother MS") << "M" << "MS" << "FSS Scheme" << "";
        QTest::newRow("tray TT") << "T" << "TT" << "FSS Facility" << "";
        QTest::newRow("tray TV") << "T" << "TV" << "Mixed ADC" << "";
        QTest::newRow("tray TW") << "T" << "TW" << "Mixed AADC" << "";
        QTest::newRow("pallet PX") << "P" << "PX" << "FSS Facility" << "";
        QTest::newRow("tray TY") << "L" << "TY" << "AADC" << "";
        QTest::newRow("tray TZ") << "T" << "TZ" << "3-Digit / 3-Digit Scheme" << "";
        QTest::newRow("tray AH") << "T" << "AH" << "Origin MxADC" << "";
        QTest::newRow("bedload AH") << "B" << "AH" << "Origin MxADC" << "";
        QTest::newRow("bedload TD: no group") << "B" << "TD" << "Old" << "";
        QTest::newRow("lower-case level") << "T" << "td" << "Old" << "";
        QTest::newRow("unknown letter") << "T" << "TU" << "Old" << "";
    }
    void levelTexts()
    {
        QFETCH(QString, type);
        QFETCH(QString, level);
        QFETCH(QString, subtype);
        QFETCH(QString, route);
        mcont_label mcl;
        mcl.CONTAINERTYPE = type;
        mcl.SUBTYPE = "Old";
        msegment mds;
        mcont_summary mdc;
        mdc.CONTAINER_LEVEL = level;
        SetLabelClassTexts(mcl, mds, mdc);
        QCOMPARE(mcl.SUBTYPE, subtype);
        QCOMPARE(mcl.ROUTETYPE, route);
    }

    void levelTableKeepsItsRows()
    {
        int count = 0;
        const ContainerLevelRow *rows = containerLevelTable(&count);
        QCOMPARE(count, 25);
        // duplicates are kept as given: B and C both read 5-Digit for pallets
        QCOMPARE(QString(rows[1].pallet), QString("5-Digit"));
        QCOMPARE(QString(rows[2].pallet), QString("5-Digit"));
        QCOMPARE(QString(rows[5].mother), QString(rows[13].mother));
    }

    // A blank class text leaves every line as it stood; a blank ZIP clears
    // the content and destination lines and keeps the others.
    void fillWithABlankField_data()
    {
        QTest::addColumn<int>("blankField"); // class, type, sortation, subtype, ZIP
        QTest::addColumn<bool>("linesCleared");
        const char *names[] = {"class", "type", "sortation", "subtype", "zip"};
        for (int i = 0; i < 5; ++i)
            QTest::newRow(names[i]) << i << (i == 4);
    }
    void fillWithABlankField()
    {
        QFETCH(int, blankField);
        QFETCH(bool, linesCleared);
        tco.CONTAINER_ID = 1;
        mcont_label mcl = readyLabel("T");
        QString *fields[] = {&mcl.CLS, &mcl.TYPE, &mcl.SORTATION, &mcl.SUBTYPE, &mcl.ZIPCODE};
        *fields[blankField] = " ";
        mcl.CONTENTPRINT = "OLD CONTENT";
        mcl.DESTINATIONPRINT = "OLD DEST";
        mcl.LABELBARCODECHAR10 = "1234567890";
        mcl.EXTRANEOUSPRINT = "OLD EXTRA";
        FillLabelLines(mcl, entry("231", "NEW YORK", "NY", "100"), 0, env());
        QCOMPARE(mcl.CONTENTPRINT, linesCleared ? QString() : QString("OLD CONTENT"));
        QCOMPARE(mcl.DESTINATIONPRINT, linesCleared ? QString() : QString("OLD DEST"));
        QCOMPARE(mcl.LABELBARCODECHAR10, QString("1234567890"));
        QCOMPARE(mcl.EXTRANEOUSPRINT, QString("OLD EXTRA"));
    }

    void fillBarcodes_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<int>("enclosed");
        QTest::addColumn<QString>("cls");
        QTest::addColumn<QString>("zip");
        QTest::addColumn<int>("entryZebra");
        QTest::addColumn<QString>("barcode");
        QTest::addColumn<QString>("destZip");
        QTest::addColumn<int>("zebra");
        QTest::newRow("tray 3-digit") << "T" << 0 << "First Class" << "100" << 1 << "100002313" "1" << "100" << 1;
        QTest::newRow("tray 5-digit") << "O" << 0 << "First Class" << "10001" << 0 << "100012313" "1" << "10001" << 0;
        QTest::newRow("sack") << "S" << 0 << "First Class" << "10001" << 1 << "10001231" << "10001" << 1;
        QTest::newRow("sack 3-digit") << "3" << 0 << "First Class" << "606" << 0 << "60600231" << "606" << 0;
        QTest::newRow("enclosed 1") << "T" << 1 << "Standard" << "100" << 0 << "1000023131" << "100" << 1;
        QTest::newRow("enclosed 2") << "T" << 2 << "Standard" << "100" << 1 << "1000023131" << "100" << 0;
        QTest::newRow("enclosed 3 FCM") << "T" << 3 << "First Class" << "100" << 0 << "1000023131" << "100" << 1;
        QTest::newRow("enclosed 3 STD") << "T" << 3 << "Standard" << "100" << 0 << "1000023137" << "100" << 1;
        QTest::newRow("enclosed 4 FCM") << "E" << 4 << "First Class" << "100" << 0 << "1000023131" << "100" << 1;
        QTest::newRow("enclosed 5") << "F" << 5 << "First Class" << "100" << 0 << "1000023137" << "100" << 1;
        QTest::newRow("enclosed 6") << "L" << 6 << "First Class" << "100" << 1 << "1000023137" << "100" << 0;
        QTest::newRow("pallet not imported: no barcode") << "P" << 0 << "First Class" << "100" << 1 << "OLDCODE" << "100" << 1;
        QTest::newRow("bedload: no barcode") << "B" << 0 << "First Class" << "100" << 0 << "OLDCODE" << "100" << 0;
    }
    void fillBarcodes()
    {
        QFETCH(QString, type);
        QFETCH(int, enclosed);
        QFETCH(QString, cls);
        QFETCH(QString, zip);
        QFETCH(int, entryZebra);
        QFETCH(QString, barcode);
        QFETCH(QString, destZip);
        QFETCH(int, zebra);
        mcont_label mcl = readyLabel(type);
        mcl.CLS = cls;
        mcl.ENCLOSEDMAILCODE = uint8_t(enclosed);
        mcl.LABELBARCODECHAR10 = "OLDCODE";
        TYPQQNCININFO e = entry("231", "NEW YORK", "NY", zip);
        e.ISZEBRA = uint8_t(entryZebra);
        FillLabelLines(mcl, e, 0, env());
        QCOMPARE(mcl.LABELBARCODECHAR10, barcode);
        QCOMPARE(mcl.DESTZIP, destZip);
        QCOMPARE(int(mcl.ZEBRA), zebra);
        QCOMPARE(mcl.DESTINATIONPRINT, QString("NEW YORK NY"));
        QCOMPARE(mcl.CONTENTPRINT, QString("FCM LTR 3D BC"));
    }

    void fillZipFromKey()
    {
        mcont_label mcl = readyLabel("S");
        TYPQQNCININFO e = entry("231", "NEW YORK", "NY", "");
        e.ZIPKEY = "10001";
        FillLabelLines(mcl, e, 0, env());
        QCOMPARE(mcl.DESTZIP, QString("10001"));
        QCOMPARE(mcl.LABELBARCODECHAR10, QString("10001231"));
    }

    void fillContentConvertsNetworkWord()
    {
        mcont_label mcl = readyLabel("S");
        FillLabelLines(mcl, entry("624", "NDC CHICAGO", "IL", "60808", "STD FLTS BC/NBC BMC"), 0, env());
        QCOMPARE(mcl.CONTENTPRINT, QString("STD FLTS BC/NBC NDC"));
        QCOMPARE(mcl.DESTINATIONPRINT, QString("NDC CHICAGO IL"));
    }

    void fillKeepsContentWhenEntryHasNone()
    {
        mcont_label mcl = readyLabel("T");
        mcl.CONTENTPRINT = "KEPT LINE";
        FillLabelLines(mcl, entry("231", "NEW YORK", "NY", "100", ""), 0, env());
        QCOMPARE(mcl.CONTENTPRINT, QString("KEPT LINE"));
    }

    void fillPallets_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<int>("imported");
        QTest::addColumn<QString>("content");
        QTest::newRow("imported pallet keeps its line") << "P" << 1 << "IMPORTED LINE";
        QTest::newRow("imported mother pallet keeps its line") << "M" << 1 << "IMPORTED LINE";
        QTest::newRow("hand-made pallet takes the entry") << "P" << 0 << "FCM LTR 3D BC";
        QTest::newRow("imported tray takes the entry") << "T" << 1 << "FCM LTR 3D BC";
    }
    void fillPallets()
    {
        QFETCH(QString, type);
        QFETCH(int, imported);
        QFETCH(QString, content);
        tlg.IMPORTED = uint8_t(imported);
        mcont_label mcl = readyLabel(type);
        mcl.CONTENTPRINT = "IMPORTED LINE";
        FillLabelLines(mcl, entry("231", "NEW YORK", "NY", "100"), 0, env());
        QCOMPARE(mcl.CONTENTPRINT, content);
    }

    void fillMixed_data()
    {
        QTest::addColumn<QString>("city");
        QTest::addColumn<QString>("line");
        QTest::newRow("ADC word replaced") << "ADC CHICAGO" << "MXD CHICAGO IL";
        QTest::newRow("SCF word replaced") << "SCF CHICAGO" << "MXD CHICAGO IL";
        QTest::newRow("MXD stays MXD") << "MXD CHICAGO" << "MXD CHICAGO IL";
        QTest::newRow("OMX stays") << "OMX CHICAGO" << "OMX CHICAGO IL";
        QTest::newRow("city gets MXD in front") << "CHICAGO" << "MXD CHICAGO IL";
        QTest::newRow("NDC gets MXD in front") << "NDC CHICAGO" << "MXD NDC CHICAGO IL";
        QTest::newRow("ADC inside a word is a city") << "ADCX CITY" << "MXD ADCX CITY IL";
        QTest::newRow("cut to 30")
            << "ABCDEFGHIJKLMNOPQRSTUVWXYZABC" << "MXD ABCDEFGHIJKLMNOPQRSTUVWXYZ";
    }
    void fillMixed()
    {
        QFETCH(QString, city);
        QFETCH(QString, line);
        mcont_label mcl = readyLabel("T");
        TYPQQNCININFO e = entry("236", city, "IL", "606");
        e.ISMXD = 1;
        FillLabelLines(mcl, e, 0, env());
        QCOMPARE(mcl.DESTINATIONPRINT, line);
    }

    void fillZipTagAndCx_data()
    {
        QTest::addColumn<QString>("cin");
        QTest::addColumn<QString>("zipTag");
        QTest::addColumn<int>("digits");
        QTest::addColumn<QString>("mclZipTag");
        QTest::addColumn<QString>("content");
        QTest::addColumn<QString>("barcode");
        QTest::newRow("scheme tag") << "591" << "S SCHEME L001-0117" << 5 << "SCHEME L001-0117" << "STD FLT" << "100015913" "2";
        QTest::newRow("S tag without SCHEME") << "591" << "SX" << 5 << "SCHEME" << "STD FLT" << "100015913" "2";
        QTest::newRow("tag not starting with S") << "591" << "ABC S SCHEME 12" << 5 << "OLD TAG" << "STD FLT" << "100015913" "2";
        QTest::newRow("lower-case scheme found") << "591" << "S scheme 7" << 5 << "scheme 7" << "STD FLT" << "100015913" "2";
        QTest::newRow("CX with scheme") << "5CX" << "S SCHEME 12" << 5 << "SCHEME 12" << "STD FLT BC SCHEME 12" << "100015433" "2";
        QTest::newRow("CX 3-digit") << "5CX" << "" << 3 << "OLD TAG" << "STD FLT 3D BC" << "100015443" "2";
        QTest::newRow("cx lower case 3-digit") << "5cx" << "" << 3 << "OLD TAG" << "STD FLT 3D BC" << "100015443" "2";
        QTest::newRow("CX 5-digit no scheme") << "5CX" << "" << 5 << "OLD TAG" << "STD FLT" << "100015CX3" "2";
    }
    void fillZipTagAndCx()
    {
        QFETCH(QString, cin);
        QFETCH(QString, zipTag);
        QFETCH(int, digits);
        QFETCH(QString, mclZipTag);
        QFETCH(QString, content);
        QFETCH(QString, barcode);
        mcont_label mcl = readyLabel("T");
        mcl.ZIPTAG = "OLD TAG";
        TYPQQNCININFO e = entry(cin, "NEW YORK", "NY", "10001", "STD FLT");
        e.ZIPTAG = zipTag;
        e.DIGITS = uint8_t(digits);
        e.PCODE = "02";
        FillLabelLines(mcl, e, 0, env());
        QCOMPARE(mcl.ZIPTAG, mclZipTag);
        QCOMPARE(mcl.CONTENTPRINT, content);
        QCOMPARE(mcl.LABELBARCODECHAR10, barcode);
    }

    void fillCarrierRoute_data()
    {
        QTest::addColumn<QString>("subtype");
        QTest::addColumn<QString>("routeType");
        QTest::addColumn<QString>("routeNumber");
        QTest::addColumn<QString>("content");
        QTest::addColumn<QString>("newRouteType");
        QTest::newRow("route 7") << "Carrier Route" << "" << "7" << "PER FLTS CR-RT C007" << "C";
        QTest::newRow("route 123 of type B") << "5-Digit" << "B" << "123" << "PER FLTS CR-RT B123" << "B";
        QTest::newRow("upper-cased subtype match") << "5-digit carrier routes" << "" << "42" << "PER FLTS CR-RT C042" << "C";
        QTest::newRow("no route number") << "Carrier Route" << "" << "" << "PER FLTS CR-RT" << "C";
        QTest::newRow("not carrier route") << "5-Digit" << "" << "7" << "PER FLTS CR-RT" << "";
    }
    void fillCarrierRoute()
    {
        QFETCH(QString, subtype);
        QFETCH(QString, routeType);
        QFETCH(QString, routeNumber);
        QFETCH(QString, content);
        QFETCH(QString, newRouteType);
        mcont_label mcl = readyLabel("S");
        mcl.SUBTYPE = subtype;
        mcl.ROUTETYPE = routeType;
        mcl.ROUTENUMBER = routeNumber;
        FillLabelLines(mcl, entry("421", "NEW YORK", "NY", "10001", "PER FLTS CR-RT"), 0, env());
        QCOMPARE(mcl.CONTENTPRINT, content);
        QCOMPARE(mcl.ROUTETYPE, newRouteType);
    }

    void fillBuildsExtraneousLine()
    {
        tco.CONTAINER_ID = 1;
        tco.PIECES = 1;
        mcont_label mcl = readyLabel("T");
        mcl.DISPLAYCONTAINERID = "  4711";
        FillLabelLines(mcl, entry("231", "NEW YORK", "NY", "100"), 0, env());
        QCOMPARE(mcl.EXTRANEOUSPRINT, QString("4711")); // no pieces from the tag form
        FillLabelLines(mcl, entry("231", "NEW YORK", "NY", "100"), 1, env());
        QCOMPARE(mcl.EXTRANEOUSPRINT, QString());
    }

    void extraneous_data()
    {
        QTest::addColumn<QString>("settings");   // letters: I P K J D T
        QTest::addColumn<int>("pieces");
        QTest::addColumn<int>("singleTag");
        QTest::addColumn<QString>("line");
        QTest::newRow("id and pieces") << "IP" << 1250 << 0 << "4711 Pcs: 1,250";
        QTest::newRow("pieces alone") << "P" << 1250 << 0 << "Pcs: 1,250";
        QTest::newRow("pieces zero left out") << "IP" << 0 << 0 << "4711";
        QTest::newRow("million") << "P" << 1234567 << 0 << "Pcs: 1,234,567";
        QTest::newRow("packages") << "IK" << 0 << 0 << "4711 Pkg: 12 bundles";
        QTest::newRow("packages alone") << "K" << 0 << 0 << "Pkg: 12 bundles";
        QTest::newRow("job") << "IJ" << 0 << 0 << "4711 Job: J-77";
        QTest::newRow("job alone") << "J" << 0 << 0 << "Job: J-77";
        QTest::newRow("date and time") << "IDT" << 0 << 0 << "4711 260307 0905";
        QTest::newRow("date alone") << "D" << 0 << 0 << "260307";
        QTest::newRow("time alone") << "T" << 0 << 0 << "0905";
        QTest::newRow("one tag: no id, no job") << "IJP" << 5 << 1 << "Pcs: 5";
        QTest::newRow("one tag: only id") << "I" << 0 << 1 << "";
        QTest::newRow("everything, cut at 40")
            << "IPKJDT" << 1250 << 0 << "4711 Pcs: 1,250 Pkg: 12 bundles Job: J-7";
    }
    void extraneous()
    {
        QFETCH(QString, settings);
        QFETCH(int, pieces);
        QFETCH(int, singleTag);
        QFETCH(QString, line);
        tco.CONTAINER_ID = settings.contains('I');
        tco.PIECES = settings.contains('P');
        tco.PACKAGES = settings.contains('K');
        tco.JOBNUMBER = settings.contains('J');
        tco.DATE = settings.contains('D');
        tco.TIME = settings.contains('T');
        tco.USER_FIELD4 = "12 bundles";
        tlg.JOBNUMBER = "J-77";
        mcont_label mcl;
        mcl.DISPLAYCONTAINERID = "  4711";
        mcl.EXTRANEOUSPRINT = "OLD";
        BuildExtraneousLine(mcl, pieces, uint8_t(singleTag), env());
        QCOMPARE(mcl.EXTRANEOUSPRINT, line);
        QVERIFY(mcl.EXTRANEOUSPRINT.size() <= 40);
    }

    void extraneousUserItems_data()
    {
        QTest::addColumn<QStringList>("prompts");
        QTest::addColumn<QStringList>("values");
        QTest::addColumn<bool>("withId");
        QTest::addColumn<QString>("line");
        QTest::newRow("only value 2, no prompt") << QStringList{"", "", ""} << QStringList{"", "RUSH", ""} << false << "RUSH";
        QTest::newRow("prompt and value starts the line") << QStringList{"Dept", "", ""} << QStringList{"42", "", ""} << false << "Dept 42";
        QTest::newRow("after the id") << QStringList{"Dept", "", "Lot"} << QStringList{"42", "", "A7"} << true << "4711 Dept 42 Lot A7";
        QTest::newRow("prompt without value skipped") << QStringList{"Dept", "Note", ""} << QStringList{"", "", "X"} << false << "X";
        QTest::newRow("cut at 40")
            << QStringList{"Prompt one is long", "Prompt two", ""}
            << QStringList{"Value number one", "Value two", ""} << false
            << "Prompt one is long Value number one Prom";
    }
    void extraneousUserItems()
    {
        QFETCH(QStringList, prompts);
        QFETCH(QStringList, values);
        QFETCH(bool, withId);
        QFETCH(QString, line);
        tco.CONTAINER_ID = withId;
        tco.USER_PROMPT1 = prompts[0];
        tco.USER_PROMPT2 = prompts[1];
        tco.USER_PROMPT3 = prompts[2];
        tco.USER_FIELD1 = values[0];
        tco.USER_FIELD2 = values[1];
        tco.USER_FIELD3 = values[2];
        mcont_label mcl;
        mcl.DISPLAYCONTAINERID = "  4711";
        BuildExtraneousLine(mcl, 0, 0, env());
        QCOMPARE(mcl.EXTRANEOUSPRINT, line);
    }

    void extraneousLeftAlone_data()
    {
        QTest::addColumn<int>("imported");
        QTest::addColumn<int>("override");
        QTest::addColumn<bool>("anySetting");
        QTest::addColumn<QString>("line");
        QTest::newRow("nothing set keeps the line") << 0 << 0 << false << "KEPT";
        QTest::newRow("nothing set keeps an imported line") << 1 << 0 << false << "KEPT";
        QTest::newRow("imported with override keeps") << 1 << 1 << true << "KEPT";
        QTest::newRow("override of a hand-made job builds") << 0 << 1 << true << "4711";
        QTest::newRow("imported without override builds") << 1 << 0 << true << "4711";
    }
    void extraneousLeftAlone()
    {
        QFETCH(int, imported);
        QFETCH(int, override);
        QFETCH(bool, anySetting);
        QFETCH(QString, line);
        tlg.IMPORTED = uint8_t(imported);
        tco.EXTRANEOUSOVERRIDE = uint8_t(override);
        tco.CONTAINER_ID = anySetting;
        tco.USER_PROMPT1 = "Prompt without value";
        mcont_label mcl;
        mcl.DISPLAYCONTAINERID = "4711";
        mcl.EXTRANEOUSPRINT = "KEPT";
        BuildExtraneousLine(mcl, 99, 0, env());
        QCOMPARE(mcl.EXTRANEOUSPRINT, line);
    }

    void piecesFormat_data()
    {
        QTest::addColumn<int>("pieces");
        QTest::addColumn<QString>("text");
        QTest::newRow("1") << 1 << "1";
        QTest::newRow("999") << 999 << "999";
        QTest::newRow("1000") << 1000 << "1,000";
        QTest::newRow("1250") << 1250 << "1,250";
        QTest::newRow("largest, never cut") << 2147483647 << "2,147,483,647";
        QTest::newRow("negative") << -1250 << "-1,250";
    }
    void piecesFormat()
    {
        QFETCH(int, pieces);
        QFETCH(QString, text);
        QCOMPARE(formatPieces(pieces), text);
    }
};

QTEST_GUILESS_MAIN(TestLabelLines)
#include "test_labellines.moc"
