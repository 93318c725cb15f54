#include "common/TestSupport.h"
#include "platform/LabelingLists.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>
#include <SQLiteCpp/SQLiteCpp.h>

namespace {

// A copy of the shipped sample set in its own folder, to change at will.
QString copySampleSet(const QTemporaryDir &dir, const QString &name = "lists")
{
    const QString to = dir.filePath(name);
    copySampleLists(to);
    return to;
}

std::unique_ptr<LabelingLists> loaded(const QString &folder, const QString &cache = {})
{
    auto lists = std::make_unique<LabelingLists>(LabelingLists::Options{folder, cache});
    lists->initialize(TYPGQNLLINIT{}, 1);
    return lists;
}

} // namespace

class TestLabelingLists : public QObject {
    Q_OBJECT

    std::unique_ptr<LabelingLists> sample;

private slots:
    void initTestCase()
    {
        sample = loaded(sampleListsFolder());
        QVERIFY2(sample->isLoaded(), qPrintable(sample->lastErrMsg()));
        QCOMPARE(sample->lastErrNo(), 0);
    }

    void versionAndDates()
    {
        QCOMPARE(sample->getCurrentVersion(), QString("2026.12 Sample Set"));
        for (uint8_t list = 1; list <= 3; ++list) {
            QCOMPARE(LabelingLists::unpackDate(sample->getExpirationDate(0, list)), QDate(2036, 12, 31));
            QCOMPARE(LabelingLists::unpackDate(sample->getPublicationDate(0, list)), QDate(2026, 11, 5));
            QCOMPARE(LabelingLists::unpackDate(sample->getEffectiveDate(0, list)), QDate(2026, 12, 1));
            QCOMPARE(LabelingLists::unpackDate(sample->getMandatoryDate(0, list)), QDate(2027, 1, 1));
        }
        QCOMPARE(sample->getExpirationDate(0, 4), 0);
    }

    void packedDates()
    {
        const int32_t packed = LabelingLists::packDate(QDate(2036, 12, 31));
        QCOMPARE(packed & 0xFF, 31);
        QCOMPARE((packed >> 8) & 0xFF, 12);
        QCOMPARE(packed >> 16, 2036);
        QCOMPARE(LabelingLists::unpackDate(packed), QDate(2036, 12, 31));
        QCOMPARE(LabelingLists::packDate(QDate()), 0);
        QVERIFY(!LabelingLists::unpackDate(0).isValid());
        QVERIFY(!LabelingLists::unpackDate(-5).isValid());
    }

    void cin_data()
    {
        QTest::addColumn<QStringList>("ask");   // class, type, sortation, subtype, origin, dest
        QTest::addColumn<int>("pallet");
        QTest::addColumn<QStringList>("first"); // contents, CIN, city, state, ZIP, record type
        QTest::addColumn<int>("mixed");
        QTest::newRow("FCM letters 3-digit to New York")
            << QStringList{"First Class", "Letters", "Automated", "3-Digit", "60601", "10001"} << 0
            << QStringList{"FCM LTR 3D BC", "244", "NEW YORK", "NY", "100", "3DGS"} << 0;
        QTest::newRow("class text in other case")
            << QStringList{"first class", "LETTERS", "automated", "3-digit", "60601", "10001"} << 0
            << QStringList{"FCM LTR 3D BC", "244", "NEW YORK", "NY", "100", "3DGS"} << 0;
        QTest::newRow("FCM letters 5-digit")
            << QStringList{"First Class", "Letters", "Automated", "5-Digit", "60601", "10001"} << 0
            << QStringList{"FCM LTR 5D BC", "242", "NEW YORK", "NY", "10001", "CITY"} << 0;
        QTest::newRow("mixed AADC goes to the origin's ADC")
            << QStringList{"First Class", "Letters", "Automated", "Mixed AADC", "60601", "10001"} << 0
            << QStringList{"FCM LTR BC WKG", "246", "ADC CHICAGO", "IL", "606", "ADC"} << 1;
        QTest::newRow("AADC")
            << QStringList{"Standard", "Letters", "Machinable", "AADC", "60601", "90012"} << 0
            << QStringList{"STD LTR AADC MACH", "558", "AADC LOS ANGELES", "CA", "900", "AADC"} << 0;
        QTest::newRow("periodicals SCF of a prefix")
            << QStringList{"Periodicals", "Flats", "Automated", "SCF", "60601", "10101"} << 0
            << QStringList{"PER FLTS SCF BC", "377", "SCF NEW YORK", "NY", "100", "SCF"} << 0;
        QTest::newRow("pallet to the NDC")
            << QStringList{"Standard", "Flats", "Automated", "Destination BMC", "60601", "10001"} << 1
            << QStringList{"STD FLTS BC/NBC BMC", "945", "NDC NEW JERSEY", "NJ", "07097", "NDC"} << 0;
        QTest::newRow("mixed NDC of the origin")
            << QStringList{"Package Services", "Irregular", "Bound Printed Matter", "Mixed BMC", "60601", "90001"} << 0
            << QStringList{"PSVC IRREG WKG", "694", "NDC CHICAGO", "IL", "60808", "NDC"} << 1;
        QTest::newRow("5-digit scheme")
            << QStringList{"Standard", "Flats", "Automated", "5-Digit Scheme", "60601", "10118"} << 0
            << QStringList{"STD FLTS 5D SCH BC", "932", "NEW YORK", "NY", "10118", "5DGS"} << 0;
        QTest::newRow("carrier route")
            << QStringList{"Periodicals", "Flats", "Nonautomated", "5-Digit Carrier Routes", "60601", "30303"} << 0
            << QStringList{"PER FLTS CR/5D", "339", "ATLANTA", "GA", "30303", "CITY"} << 0;
        QTest::newRow("destination ZIP of nine digits uses five")
            << QStringList{"First Class", "Letters", "Automated", "5-Digit", "60601", "100011234"} << 0
            << QStringList{"FCM LTR 5D BC", "242", "NEW YORK", "NY", "10001", "CITY"} << 0;
    }
    void cin()
    {
        QFETCH(QStringList, ask);
        QFETCH(int, pallet);
        QFETCH(QStringList, first);
        QFETCH(int, mixed);
        std::vector<TYPQQNCININFO> q;
        const int32_t n = sample->listCin(ask[0], ask[1], ask[2], ask[3], ask[4], ask[5], {}, 1,
                                          uint8_t(pallet), q);
        QVERIFY2(n >= 1, qPrintable(sample->lastErrMsg()));
        QCOMPARE(size_t(n), q.size());
        const TYPQQNCININFO &r = q.front();
        QCOMPARE(r.VERSIONNO, 101);
        QCOMPARE(r.GROUPSIZE, 324);
        QCOMPARE(r.CONTENTS, first[0]);
        QCOMPARE(r.CIN, first[1]);
        QCOMPARE(r.CITY, first[2]);
        QCOMPARE(r.STATEID, first[3]);
        QCOMPARE(r.ZIPCODE, first[4]);
        QCOMPARE(r.LLCSZRECORDTYPE, first[5]);
        QCOMPARE(int(r.ISMXD), mixed);
        QCOMPARE(r.DIGITS, uint8_t(first[4].size()));
    }

    // Every preparation the drop lists offer leads to content identifiers,
    // and every content identifier to a destination for a listed ZIP.
    void sampleSetIsConsistent()
    {
        std::vector<TYPQQNMAILCLASSINFO> classes;
        QVERIFY(sample->listMailClass("", "", classes) > 0);
        int cinRows = 0;
        for (const auto &cls : classes) {
            std::vector<TYPQQNMAILTYPEINFO> types;
            QVERIFY2(sample->listMailType(cls.CLS, "", types) > 0, qPrintable(cls.CLS));
            for (const auto &type : types) {
                for (uint8_t pallet = 0; pallet <= 1; ++pallet) {
                    std::vector<TYPQQNMAILSORTINFO> sorts;
                    sample->listMailSort(cls.CLS, type.TYPE, "", pallet, sorts);
                    for (const auto &sort : sorts) {
                        std::vector<TYPQQNMAILSUBTYPEINFO> subs;
                        QVERIFY(sample->listMailSubtype(cls.CLS, type.TYPE, sort.SORTATION, "", pallet, subs) > 0);
                        for (const auto &sub : subs) {
                            const QString what = cls.CLS + "/" + type.TYPE + "/" + sort.SORTATION + "/" + sub.SUBTYPE;
                            std::vector<TYPQQNCININFO> rows;
                            QVERIFY2(sample->listCin(cls.CLS, type.TYPE, sort.SORTATION, sub.SUBTYPE, "", "", "", 1, pallet, rows) > 0,
                                     qPrintable(what));
                            for (const auto &row : rows) {
                                ++cinRows;
                                QVERIFY2(row.CONTENTS.size() <= 30, qPrintable(row.CONTENTS));
                                const QString dest = row.LLCSZRECORDTYPE == "5DGS" ? "10118" : "10001";
                                std::vector<TYPQQNCININFO> found;
                                sample->listCin(cls.CLS, type.TYPE, sort.SORTATION, sub.SUBTYPE, "60601", dest,
                                                row.LLCSZRECORDTYPE, 1, pallet, found);
                                bool resolved = false;
                                for (const auto &f : found)
                                    resolved = resolved || (f.CINID == row.CINID && !f.CITY.isEmpty());
                                QVERIFY2(resolved, qPrintable(what + " " + row.CIN));
                            }
                        }
                    }
                }
            }
        }
        QVERIFY(cinRows > 0);
    }

    // Every content identifier of the sample is a public number with its
    // public content line, or a sample-only number in the 900s; mixed
    // containers carry a working content line.
    void sampleCinsArePublicOrSampleOnly()
    {
        static const QMap<QString, QString> publicCins = {
            {"242", "FCM LTR 5D BC"}, {"244", "FCM LTR 3D BC"}, {"245", "FCM LTR AADC BC"}, {"246", "FCM LTR BC WKG"},
            {"255", "FCM LTR 3D MACH"}, {"258", "FCM LTR AADC MACH"}, {"260", "FCM LTR MACH WKG"},
            {"267", "FCM LTR 5D MANUAL"}, {"268", "FCM LTR MANUAL WKG"}, {"269", "FCM LTR 3D MANUAL"},
            {"270", "FCM LTR ADC MANUAL"}, {"272", "FCM FLTS 5D BC"}, {"273", "FCM FLTS 3D BC"},
            {"274", "FCM FLTS ADC BC"}, {"275", "FCM FLTS BC WKG"}, {"278", "FCM FLTS 5D NON BC"},
            {"279", "FCM FLTS 3D NON BC"}, {"280", "FCM FLTS ADC NON BC"}, {"282", "FCM FLTS NON BC WKG"},
            {"289", "FCM PARCELS 5D"}, {"290", "FCM PARCELS 3D"}, {"291", "FCM PARCELS ADC"}, {"292", "FCM PARCELS WKG"},
            {"321", "PER FLTS 5D BC/NBC"}, {"322", "PER FLTS 3D BC/NBC"}, {"329", "PER FLTS SCF BC/NBC"},
            {"331", "PER FLTS ADC BC/NBC"}, {"332", "PER FLTS BC/NBC WKG"}, {"339", "PER FLTS CR/5D"},
            {"342", "PER LTRS 5D BC"}, {"344", "PER LTRS 3D BC"}, {"345", "PER LTRS AADC BC"}, {"346", "PER LTRS BC WKG"},
            {"372", "PER FLTS 5D BC"}, {"373", "PER FLTS 3D BC"}, {"374", "PER FLTS ADC BC"}, {"375", "PER FLTS BC WKG"},
            {"377", "PER FLTS SCF BC"}, {"378", "PER FLTS 5D NON BC"}, {"379", "PER FLTS 3D NON BC"},
            {"380", "PER FLTS ADC NON BC"}, {"382", "PER FLTS NON BC WKG"}, {"384", "PER FLTS SCF NON BC"},
            {"385", "PER FLTS CR1"}, {"386", "PER FLTS 5D CR-RTS"}, {"472", "NEWS FLTS 5D BC"},
            {"478", "NEWS FLTS 5D NON BC"}, {"479", "NEWS FLTS 3D NON BC"}, {"484", "NEWS FLTS SCF NON BC"},
            {"521", "STD FLTS 5D BC/NBC"}, {"522", "STD FLTS 3D BC/NBC"}, {"531", "STD FLTS ADC BC/NBC"},
            {"532", "STD FLTS BC/NBC WKG"}, {"542", "STD LTR 5D BC"}, {"544", "STD LTR 3D BC"},
            {"545", "STD LTR AADC BC"}, {"546", "STD LTR BC WKG"}, {"555", "STD LTR 3D MACH"},
            {"558", "STD LTR AADC MACH"}, {"560", "STD LTR MACH WKG"}, {"564", "STD LTR 5D CR-RT BC"},
            {"570", "STD IRREG NDC"}, {"572", "STD FLTS 5D BC"}, {"573", "STD FLTS 3D BC"}, {"574", "STD FLTS ADC BC"},
            {"575", "STD FLTS BC WKG"}, {"578", "STD FLTS 5D NON BC"}, {"579", "STD FLTS 3D NON BC"},
            {"580", "STD FLTS ADC NON BC"}, {"582", "STD FLTS NON BC WKG"}, {"590", "STD IRREG 5D"},
            {"591", "STD/PSVC IRREG 3D"}, {"592", "STD/PSVC IRREG ADC"}, {"594", "STD IRREG WKG"},
            {"596", "STD IRREG SCF"}, {"600", "STD IRREG WSH1"}, {"603", "STD MACH-IRREG 5D"},
            {"604", "STD LTR 5D MANUAL"}, {"605", "STD LTR MANUAL WKG"}, {"635", "PSVC FLTS 5D BC"},
            {"636", "PSVC FLTS 3D BC"}, {"637", "PSVC FLTS SCF BC"}, {"638", "PSVC FLTS ADC BC"},
            {"639", "PSVC FLTS BC WKG"}, {"680", "PSVC MACH 5D"}, {"682", "PSVC MACH ASF"}, {"683", "PSVC MACH NDC"},
            {"684", "PSVC MACH WKG"}, {"690", "PSVC IRREG 5D"}, {"694", "PSVC IRREG WKG"}, {"696", "PSVC IRREG SCF"},
            {"697", "PSVC IRREG CR1"}, {"698", "PSVC IRREG CR-RTS"},
        };
        std::vector<TYPQQNCININFO> rows;
        for (uint8_t pallet = 0; pallet <= 1; ++pallet)
            QVERIFY(sample->listCin("", "", "", "", "", "", "", 0, pallet, rows) > 0);
        for (const TYPQQNCININFO &r : rows) {
            const QString what = QString::number(r.CINID) + " " + r.CIN + " " + r.CONTENTS;
            QVERIFY2(r.CIN.size() == 3 && r.CIN.toInt() >= 200, qPrintable(what));
            if (r.CIN.startsWith('9'))
                QVERIFY2(!publicCins.contains(r.CIN), qPrintable(what));
            else
                QVERIFY2(publicCins.value(r.CIN) == r.CONTENTS, qPrintable(what));
            if (r.ISMXD)
                QVERIFY2(r.CONTENTS.endsWith(" WKG"), qPrintable(what));
        }
    }

    void cinSchemeTag()
    {
        std::vector<TYPQQNCININFO> q;
        QCOMPARE(sample->listCin("Standard", "Flats", "Automated", "5-Digit Scheme", "60601", "10199", {}, 1, 0, q), 1);
        QCOMPARE(q[0].ZIPTAG, QString("S SCHEME L001-0117"));
        QCOMPARE(q[0].ZIPKEY, QString("10199"));
        QCOMPARE(q[0].ZIPCODE, QString("10118"));

        // a 3-digit scheme takes the place of the prefix's own line
        q.clear();
        QCOMPARE(sample->listCin("First Class", "Letters", "Automated", "3-Digit", "60601", "75390", {}, 1, 0, q), 1);
        QCOMPARE(q[0].CITY, QString("DALLAS"));
        QCOMPARE(q[0].ZIPCODE, QString("752"));
        QCOMPARE(q[0].ZIPKEY, QString("753"));
        QCOMPARE(q[0].ZIPTAG, QString("S SCHEME L002-0752"));
    }

    void cinNotListed_data()
    {
        QTest::addColumn<QStringList>("ask");
        QTest::addColumn<int>("pallet");
        QTest::newRow("ZIP outside the lists") << QStringList{"First Class", "Letters", "Automated", "3-Digit", "60601", "99999"} << 0;
        QTest::newRow("5-digit ZIP without a city entry") << QStringList{"First Class", "Letters", "Automated", "5-Digit", "60601", "10002"} << 0;
        QTest::newRow("ZIP in no scheme") << QStringList{"Standard", "Flats", "Automated", "5-Digit Scheme", "60601", "10001"} << 0;
        QTest::newRow("pallet-only row asked for a tray") << QStringList{"Standard", "Flats", "Automated", "Destination BMC", "60601", "10001"} << 0;
        QTest::newRow("tray row asked for a pallet") << QStringList{"First Class", "Letters", "Automated", "3-Digit", "60601", "10001"} << 1;
        QTest::newRow("NDC wording is not the lists' wording") << QStringList{"Standard", "Flats", "Automated", "Destination NDC", "60601", "10001"} << 1;
        QTest::newRow("mixed without an origin in the lists") << QStringList{"First Class", "Letters", "Automated", "Mixed AADC", "55401", "10001"} << 0;
        QTest::newRow("unknown class") << QStringList{"Express", "Letters", "Automated", "3-Digit", "60601", "10001"} << 0;
    }
    void cinNotListed()
    {
        QFETCH(QStringList, ask);
        QFETCH(int, pallet);
        std::vector<TYPQQNCININFO> q;
        QCOMPARE(sample->listCin(ask[0], ask[1], ask[2], ask[3], ask[4], ask[5], {}, 1, uint8_t(pallet), q), 0);
        QVERIFY(q.empty());
        QCOMPARE(sample->lastErrNo(), int32_t(LabelingLists::NothingFound));
        QVERIFY(!sample->lastErrMsg().isEmpty());
    }

    void cinAppendsAndFilters()
    {
        std::vector<TYPQQNCININFO> q(1); // the caller's rows stay
        const int32_t n = sample->listCin("First Class", "Letters", "Automated", "", "", "", "CITY", 1, 0, q);
        QCOMPARE(n, 1);
        QCOMPARE(q.size(), size_t(2));
        QCOMPARE(q[1].CIN, QString("242"));
        QCOMPARE(q[1].CITY, QString()); // no ZIP: no destination

        q.clear();
        QCOMPARE(sample->listCin("First Class", "Letters", "", "", "", "", "", 1, 0, q), 12);
        q.clear();
        // without destinations the rows come even for a ZIP outside the lists
        QCOMPARE(sample->listCin("First Class", "Letters", "Automated", "3-Digit", "", "99999", "", 0, 0, q), 1);
        QCOMPARE(q[0].CITY, QString());
    }

    void cityStateZip_data()
    {
        QTest::addColumn<QStringList>("ask"); // record type, ZIP key, city, state, ZIP code, tag
        QTest::addColumn<int>("count");
        QTest::addColumn<QString>("firstKey");
        QTest::addColumn<QString>("firstCity");
        QTest::newRow("ADC of a 5-digit ZIP") << QStringList{"ADC", "60601", "", "", "", ""} << 1 << "606" << "ADC CHICAGO";
        QTest::newRow("record type in lower case") << QStringList{"adc", "60601", "", "", "", ""} << 1 << "606" << "ADC CHICAGO";
        QTest::newRow("city entry") << QStringList{"CITY", "10001", "", "", "", ""} << 1 << "10001" << "NEW YORK";
        QTest::newRow("no city entry") << QStringList{"CITY", "10002", "", "", "", ""} << 0 << "" << "";
        QTest::newRow("scheme member") << QStringList{"5DGS", "60602", "", "", "", ""} << 1 << "60602" << "CHICAGO";
        QTest::newRow("cities of a state, one per ZIP") << QStringList{"CITY", "", "", "IL", "", "U"} << 6 << "60601" << "CHICAGO";
        QTest::newRow("city prefix any case") << QStringList{"CITY", "", "los", "", "", ""} << 3 << "90001" << "LOS ANGELES";
        QTest::newRow("3-digit key lists the ZIPs inside") << QStringList{"CITY", "021", "", "", "", ""} << 3 << "02108" << "BOSTON";
        QTest::newRow("ZIP code filter") << QStringList{"NDC", "", "", "", "60808", ""} << 3 << "606" << "NDC CHICAGO";
        QTest::newRow("tag prefix") << QStringList{"5DGS", "", "", "", "", "S SCHEME L001-0462"} << 2 << "60601" << "CHICAGO";
        QTest::newRow("percent is no wildcard") << QStringList{"CITY", "", "%", "", "", ""} << 0 << "" << "";
        QTest::newRow("quote is plain text") << QStringList{"CITY", "", "' OR 1=1 --", "", "", ""} << 0 << "" << "";
        QTest::newRow("unknown record type") << QStringList{"L201A", "", "", "", "", ""} << 0 << "" << "";
    }
    void cityStateZip()
    {
        QFETCH(QStringList, ask);
        QFETCH(int, count);
        QFETCH(QString, firstKey);
        QFETCH(QString, firstCity);
        std::vector<TYPQQNLLCSZINFO> q;
        const int32_t n = sample->listLlcsz(ask[0], ask[1], ask[2], ask[3], ask[4], ask[5], "",
                                            "First Class", "60601", q, 0);
        QCOMPARE(n, count);
        QCOMPARE(q.size(), size_t(count));
        if (count) {
            QCOMPARE(q[0].GROUPSIZE, 91);
            QCOMPARE(q[0].ZIPKEY, firstKey);
            QCOMPARE(q[0].CITY, firstCity);
        } else {
            QCOMPARE(sample->lastErrNo(), int32_t(LabelingLists::NothingFound));
        }
    }

    void states()
    {
        std::vector<TYPQQNLLCSZSTATEIDINFO> q;
        QCOMPARE(sample->listLlcszStateId(q), 52);
        QCOMPARE(q.front().STATEID, QString("AK"));
        QCOMPARE(q.front().GROUPSIZE, 30);
        QCOMPARE(q.back().STATENAME, QString("Wyoming"));
    }

    void mailLists()
    {
        std::vector<TYPQQNMAILCLASSINFO> classes;
        QCOMPARE(sample->listMailClass("", "", classes), 5);
        QCOMPARE(classes[0].CLS, QString("First Class"));
        QCOMPARE(classes[4].CLS, QString("News"));
        QCOMPARE(classes[4].MAILCLASSID, 5);
        QCOMPARE(classes[0].GROUPSIZE, 53);

        std::vector<TYPQQNMAILTYPEINFO> types;
        QCOMPARE(sample->listMailType("Standard", "", types), 3);
        QCOMPARE(types[0].TYPE, QString("Letters"));
        QCOMPARE(types[2].TYPE, QString("Irregular"));

        std::vector<TYPQQNMAILSORTINFO> sorts;
        QCOMPARE(sample->listMailSort("Standard", "Flats", "", 1, sorts), 1);
        QCOMPARE(sorts[0].SORTATION, QString("Automated"));
        sorts.clear();
        QCOMPARE(sample->listMailSort("Standard", "Flats", "", 0, sorts), 2);

        std::vector<TYPQQNMAILSUBTYPEINFO> subs;
        QCOMPARE(sample->listMailSubtype("Standard", "Flats", "Automated", "", 1, subs), 6);
        QStringList names;
        for (const auto &s : subs)
            names << s.SUBTYPE;
        QCOMPARE(names, (QStringList{"5-Digit", "3-Digit", "SCF", "ADC", "Destination BMC", "Mixed BMC"}));
        subs.clear();
        QCOMPARE(sample->listMailSubtype("Standard", "Flats", "Automated", "SCF", 0, subs), 1);
        subs.clear();
        QCOMPARE(sample->listMailSubtype("Standard", "Parcels", "", "", 0, subs), 0);
        QCOMPARE(sample->lastErrNo(), int32_t(LabelingLists::NothingFound));
    }

    void actCodes_data()
    {
        QTest::addColumn<QString>("zip");
        QTest::addColumn<QString>("code");
        QTest::addColumn<QStringList>("codes");
        QTest::newRow("3-digit: its own entry before the 5-digit inside") << "606" << "" << QStringList{"ORD", "MDW"};
        QTest::newRow("5-digit: its own entry before its prefix") << "60666" << "" << QStringList{"MDW", "ORD"};
        QTest::newRow("5-digit covered by its prefix") << "60601" << "" << QStringList{"ORD"};
        QTest::newRow("no ACT code") << "608" << "" << QStringList{"XXX"};
        QTest::newRow("not listed") << "999" << "" << QStringList{};
        QTest::newRow("by code") << "" << "jfk" << QStringList{"JFK", "JFK", "JFK"};
        QTest::newRow("leading zero") << "21" << "" << QStringList{"BOS"};
    }
    void actCodes()
    {
        QFETCH(QString, zip);
        QFETCH(QString, code);
        QFETCH(QStringList, codes);
        std::vector<TYPQQNMAILACTINFO> q;
        QCOMPARE(sample->listMailAct(zip, code, q), int32_t(codes.size()));
        QStringList got;
        for (const auto &r : q)
            got << r.CODE;
        QCOMPARE(got, codes);
        if (codes.isEmpty())
            QCOMPARE(sample->lastErrNo(), int32_t(LabelingLists::NothingFound));
    }

    void actAllInZipOrder()
    {
        std::vector<TYPQQNMAILACTINFO> q;
        QCOMPARE(sample->listMailAct("", "", q), 16);
        QCOMPARE(q.front().ZIP, 21);
        QCOMPARE(q.front().GROUPSIZE, 19);
        for (size_t i = 1; i < q.size(); ++i) {
            const QString a = LabelingLists::zipText(QString::number(q[i - 1].ZIP)).leftJustified(5, '0');
            const QString b = LabelingLists::zipText(QString::number(q[i].ZIP)).leftJustified(5, '0');
            QVERIFY2(a <= b, qPrintable(a + " " + b));
        }
    }

    void actUpdateSurvivesReload()
    {
        QTemporaryDir dir;
        const QString folder = copySampleSet(dir);
        auto lists = loaded(folder, dir.filePath("cache.sqlite"));
        QVERIFY(lists->isLoaded());
        QCOMPARE(int(lists->updMailAct("606", "mdx")), 1);
        std::vector<TYPQQNMAILACTINFO> q;
        lists->listMailAct("606", "", q);
        QCOMPARE(q[0].CODE, QString("MDX"));

        // a changed list file rebuilds the cache; the user's code stays
        QVERIFY(appendTextLine(folder + "/cities.txt", "10002|NEW YORK|NY|"));
        QCOMPARE(int(lists->requestOnDemandDownload(0, 1)), 1);
        q.clear();
        lists->listMailAct("606", "", q);
        QCOMPARE(q[0].CODE, QString("MDX"));
        std::vector<TYPQQNCININFO> c;
        QCOMPARE(lists->listCin("First Class", "Letters", "Automated", "5-Digit", "", "10002", "", 1, 0, c), 1);
    }

    void actUpdateRefused_data()
    {
        QTest::addColumn<QString>("zip");
        QTest::addColumn<QString>("code");
        QTest::addColumn<int>("error");
        QTest::newRow("ZIP not listed") << "999" << "ABC" << int(LabelingLists::NothingFound);
        QTest::newRow("code too short") << "606" << "OR" << int(LabelingLists::BadArgument);
        QTest::newRow("code too long") << "606" << "ORDX" << int(LabelingLists::BadArgument);
        QTest::newRow("code with a quote") << "606" << "O'D" << int(LabelingLists::BadArgument);
    }
    void actUpdateRefused()
    {
        QFETCH(QString, zip);
        QFETCH(QString, code);
        QFETCH(int, error);
        QCOMPARE(int(sample->updMailAct(zip, code)), 0);
        QCOMPARE(sample->lastErrNo(), error);
        std::vector<TYPQQNMAILACTINFO> q;
        sample->listMailAct("606", "", q);
        QCOMPARE(q[0].CODE, QString("ORD"));
    }

    void cacheReusedAndRebuilt()
    {
        QTemporaryDir dir;
        const QString folder = copySampleSet(dir);
        const QString cache = dir.filePath("cache.sqlite");
        QVERIFY(loaded(folder, cache)->isLoaded());
        {
            SQLite::Database db(cache.toStdString(), SQLite::OPEN_READWRITE);
            db.exec("UPDATE version SET text = 'from the cache'");
        }
        QCOMPARE(loaded(folder, cache)->getCurrentVersion(), QString("from the cache"));
        QVERIFY(appendTextLine(folder + "/states.txt", "GU|Guam"));
        auto lists = loaded(folder, cache);
        QCOMPARE(lists->getCurrentVersion(), QString("2026.12 Sample Set"));
        std::vector<TYPQQNLLCSZSTATEIDINFO> q;
        QCOMPARE(lists->listLlcszStateId(q), 53);
        // another folder with the same files is a different source
        const QString other = copySampleSet(dir, "other");
        {
            SQLite::Database db(cache.toStdString(), SQLite::OPEN_READWRITE);
            db.exec("UPDATE version SET text = 'stale'");
        }
        QCOMPARE(loaded(other, cache)->getCurrentVersion(), QString("2026.12 Sample Set"));
    }

    void damagedCache()
    {
        QTemporaryDir dir;
        const QString cache = dir.filePath("cache.sqlite");
        QVERIFY(writeTextFile(cache, QByteArray(4096, 'x')));
        auto lists = loaded(sampleListsFolder(), cache);
        QVERIFY2(lists->isLoaded(), qPrintable(lists->lastErrMsg()));
        std::vector<TYPQQNMAILCLASSINFO> q;
        QCOMPARE(lists->listMailClass("", "", q), 5);
    }

    void missingFolder()
    {
        QTemporaryDir dir;
        auto lists = loaded(dir.filePath("nowhere"));
        QVERIFY(!lists->isLoaded());
        QCOMPARE(lists->lastErrNo(), int32_t(LabelingLists::FolderMissing));
        QVERIFY(lists->lastErrMsg().contains("nowhere"));
        lists->reset();
        // the reason stays for the later calls
        std::vector<TYPQQNCININFO> q;
        QCOMPARE(lists->listCin("First Class", "Letters", "Automated", "3-Digit", "", "10001", "", 1, 0, q), 0);
        QCOMPARE(lists->lastErrNo(), int32_t(LabelingLists::FolderMissing));
        QCOMPARE(lists->getExpirationDate(0, 3), 0);
        QCOMPARE(lists->getCurrentVersion(), QString());
        QCOMPARE(int(lists->updMailAct("606", "ORD")), 0);
    }

    void missingFile()
    {
        QTemporaryDir dir;
        const QString folder = copySampleSet(dir);
        QFile::remove(folder + "/act.txt");
        auto lists = loaded(folder);
        QVERIFY(!lists->isLoaded());
        QCOMPARE(lists->lastErrNo(), int32_t(LabelingLists::FileMissing));
        QVERIFY(lists->lastErrMsg().contains("act.txt"));
    }

    void badInitRecord()
    {
        LabelingLists lists({sampleListsFolder(), {}});
        TYPGQNLLINIT init;
        init.GROUPSIZE = 9;
        QCOMPARE(int(lists.initialize(init, 1)), 0);
        QCOMPARE(lists.lastErrNo(), int32_t(LabelingLists::BadArgument));
    }

    void badListFiles_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QByteArray>("from");
        QTest::addColumn<QByteArray>("to");
        QTest::addColumn<QString>("message");
        QTest::newRow("short line") << "cins.txt" << QByteArray("|FCM LTR 3D BC|01|244|3DGS|D|0|0|1||||235.3.2|")
                                    << QByteArray("|FCM LTR 3D BC|01|244") << "cins.txt, line 8: 20 fields expected, 10 found";
        QTest::newRow("content too long") << "cins.txt" << QByteArray("FCM LTR 3D BC|")
                                          << QByteArray("FCM LTR 3D BC AND A GREAT DEAL MORE TEXT HERE|") << "longer than 40";
        QTest::newRow("bad destination") << "destinations.txt" << QByteArray("|ADC CHICAGO IL 606|AADC CHICAGO IL 606|NDC CHICAGO IL 60808\n607")
                                         << QByteArray("|CHICAGO 606|AADC CHICAGO IL 606|NDC CHICAGO IL 60808\n607") << "destinations.txt, line 12";
        QTest::newRow("bad date") << "dates.txt" << QByteArray("2036-12-31\n2") << QByteArray("2036-13-31\n2") << "YYYY-MM-DD";
        QTest::newRow("unknown column") << "act.txt" << QByteArray("ZIP|CODE") << QByteArray("ZIP|CODE|EXTRA") << "unknown column";
        QTest::newRow("missing column") << "act.txt" << QByteArray("ZIP|CODE") << QByteArray("ZIP") << "the column CODE is missing";
        QTest::newRow("short ACT code") << "act.txt" << QByteArray("606|ORD") << QByteArray("606|OR") << "act.txt";
        QTest::newRow("ZIP twice") << "act.txt" << QByteArray("607|ORD") << QByteArray("606|ORD") << "listed twice";
        QTest::newRow("bad flag number") << "cins.txt" << QByteArray("|01|244|3DGS|D|0|0|1|") << QByteArray("|01|244|3DGS|D|0|0|yes|") << "ISZEBRA";
        QTest::newRow("bad scheme ZIP") << "schemes.txt" << QByteArray("60601,60602") << QByteArray("60601,6060") << "schemes.txt";
        QTest::newRow("ZIP from neither D nor O") << "cins.txt" << QByteArray("|01|244|3DGS|D|0|0|1|") << QByteArray("|01|244|3DGS|X|0|0|1|") << "ZIPFROM \"X\" is neither D nor O";
        QTest::newRow("pallet code out of range") << "sorts.txt" << QByteArray("1|First Class|Letters|Automated|0") << QByteArray("1|First Class|Letters|Automated|3") << "sorts.txt, line 4: PALLETCODE \"3\" is not a number from 0 to 2";
        QTest::newRow("class number not a number") << "classes.txt" << QByteArray("1|First Class|1") << QByteArray("1|First Class|one") << "classes.txt, line 4: CLSNO";
        QTest::newRow("preparation too long") << "subtypes.txt" << QByteArray("|Automated|5-Digit|0") << QByteArray("|Automated|5-Digit and a great deal more text than forty|0") << "subtypes.txt, line 4: SUBTYPE";
        QTest::newRow("piece type id not a number") << "types.txt" << QByteArray("1|First Class|Letters") << QByteArray("x|First Class|Letters") << "types.txt, line 3: MAILTYPEID";
        QTest::newRow("state name too long") << "states.txt" << QByteArray("AK|Alaska") << QByteArray("AK|Alaska and far more than twenty") << "states.txt, line 3: STATENAME";
    }
    void badListFiles()
    {
        QFETCH(QString, file);
        QFETCH(QByteArray, from);
        QFETCH(QByteArray, to);
        QFETCH(QString, message);
        QTemporaryDir dir;
        const QString folder = copySampleSet(dir);
        QByteArray bytes = readTextFile(folder + "/" + file);
        QVERIFY2(bytes.contains(from), "fixture text not found");
        bytes.replace(bytes.indexOf(from), from.size(), to);
        QVERIFY(writeTextFile(folder + "/" + file, bytes));
        auto lists = loaded(folder, dir.filePath("cache.sqlite"));
        QVERIFY(!lists->isLoaded());
        QCOMPARE(lists->lastErrNo(), int32_t(LabelingLists::BadListFile));
        QVERIFY2(lists->lastErrMsg().contains(message), qPrintable(lists->lastErrMsg()));
        // the good lists come back once the file is mended
        QVERIFY(writeTextFile(folder + "/" + file, readTextFile(sampleListsFolder() + "/" + file)));
        QCOMPARE(int(lists->requestOnDemandDownload(0, 1)), 1);
    }

    void crlfAndComments()
    {
        QTemporaryDir dir;
        const QString folder = copySampleSet(dir);
        QByteArray bytes = readTextFile(folder + "/act.txt");
        bytes.replace("\n", "\r\n");
        bytes.append("\r\n   \r\n# trailing comment\r\n");
        QVERIFY(writeTextFile(folder + "/act.txt", bytes));
        auto lists = loaded(folder);
        QVERIFY2(lists->isLoaded(), qPrintable(lists->lastErrMsg()));
        std::vector<TYPQQNMAILACTINFO> q;
        QCOMPARE(lists->listMailAct("", "", q), 16);
        QCOMPARE(q[0].CODE, QString("BOS"));
    }
};

QTEST_GUILESS_MAIN(TestLabelingLists)
#include "test_labelinglists.moc"
