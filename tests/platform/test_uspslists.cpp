/*
 * Feeds invented USPS exports and an altered city file to LabelingLists and checks the
 * destinations, dates, list names and error messages that come out. A Rig gives each test its own
 * user folder and cache file on top of the shared sample set. A test puts files into the user
 * folder and then has them read, either by start(), which makes a new object over the same cache,
 * or by requestOnDemandDownload on a running one. Lookups go through destination(), which flattens
 * the first hit to one string for comparing.
 */
#include "common/TestSupport.h"
#include "platform/LabelingLists.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// One line of a USPS export: every field quoted, the values tab-prefixed.
QByteArray row(const QStringList &values)
{
    // An empty value stays a bare pair of quotes without the tab, so {"005", ""} becomes a quoted
    // tab and 005, a comma, and an empty quoted field.
    QStringList cells;
    for (const QString &v : values)
        cells << QLatin1Char('"') + (v.isEmpty() ? v : QLatin1Char('\t') + v) + QLatin1Char('"');
    return cells.join(QLatin1Char(',')).toLatin1() + "\r\n";
}

QByteArray header(const QStringList &titles)
{
    // Titles carry no tab, unlike the values in row().
    QStringList cells;
    for (const QString &t : titles)
        cells << QLatin1Char('"') + t + QLatin1Char('"');
    return cells.join(QLatin1Char(',')).toLatin1() + "\r\n";
}

// An invented 3-digit list in the real shape: prose, dates, a header found
// by its titles, flag columns, ragged rows, ranges and printed blanks.
QByteArray l002(const QString &effective = "2027-02-01", const QString &grace = "2027-03-31")
{
    QByteArray b;
    b += "\"L002 3-Digit ZIP Code Prefix Matrix\"\r\n";
    b += "\"Invented rows for the tests. Labeling lists are updated monthly.\"\r\n";
    b += "\"Effective Date: " + effective.toLatin1() + "\"\r\n";
    b += "\"Grace Date: " + grace.toLatin1() + "\"\r\n";
    b += "\"\"\r\n";
    // The blank titles sit over the flag columns. Labels are at cells 0, 2, 4 and 6, and rows may
    // run past the last title or stop before it.
    b += header({"3-Digit ZIP Code Prefix", "", "Column A 3-Digit Destinations Label To", "",
                 "Column B 3-Digit/Scheme Destinations Label To", "", "Column C SCF Destinations Label To"}); // line 6
    b += row({"005", "", "HOLTSVILLE NY 005  ", "N", "HOLTSVILLE NY 005", "", "SCF MID-ISLAND NY 117", "U"});
    b += row({"090-092", "", "APO AE 090", "", "APO AE 090"}); // line 8: no column C
    b += row({"100-102", "", "NEW  YORK NY 100 ", "", "NEW YORK NY 100", "", "SCF NEW YORK NY 100", "S", "D"});
    b += row({"606, 608", "", "CHICAGO IL 606", "", "CHICAGO IL 606", "", "SCF CHICAGO IL 606"});
    b += row({"752", "", "DALLAS TX 752", "", "DALLAS TX 752", "", "SCF DALLAS TX 752"});
    // Column A says 753 but column B says 752, which makes 752 a scheme: lookups for 753 and for
    // 752 itself are both expected to give 752 with a scheme tag. The 606 row, whose columns agree
    // and to which no other row points, gets no tag.
    b += row({"753", "", "DALLAS TX 753", "", "DALLAS TX 752", "", "SCF DALLAS TX 752"});
    b += "\"\"\r\n";
    b += "\"End of list.\"\r\n";
    return b;
}

// An invented NDC list: the label column names no list, the prose does;
// footnote columns and a footnote line after the table.
QByteArray l601(const QString &grace = "2027-03-15")
{
    QByteArray b;
    b += "\"Labeling List L601 - Network Distribution Centers\"\r\n";
    // Here the date stands in a cell of its own, while l002() has title and date in one cell; both
    // forms have to be read.
    b += "\"Effective Date:\",\"2027-02-01\"\r\n";
    b += "\"Grace Date:\",\"" + grace.toLatin1() + "\"\r\n";
    // "Column B Label To" could belong to any list, so L601 in the first line is what ties the
    // file to its list.
    b += header({"Column A ZIP Code Prefixes", "Column B Label To", "", "FT1", "FT2"});
    b += row({"005, 010-013, 100-102", "NDC NEW JERSEY NJ 07097", "", "1"});
    b += row({"463-464, 530-532, 534-535, 537-539, 549, 600-608, 610-611", "NDC CHICAGO IL 60808", "N", "", "2"});
    b += "\"FT1: invented footnote\"\r\n";
    return b;
}

// The folder member must stay first, because the two paths are built from it during
// initialization. Tests declare the lists after the rig, so the lists are destroyed before the
// temporary folder is removed.
struct Rig {
    QTemporaryDir dir;
    QString user = dir.filePath("user");
    QString cache = dir.filePath("cache.sqlite");

    Rig() { QDir().mkpath(user); }
    std::unique_ptr<LabelingLists> start() const
    {
        // The cache path is the same at every call, so a second start() behaves like a restart of
        // the program with what the first one stored. The outcome of initialize is not checked
        // here; callers look at isLoaded or lastErrNo.
        LabelingLists::Options o{sampleListsFolder(), cache, user};
        auto lists = std::make_unique<LabelingLists>(o);
        lists->initialize(TYPGQNLLINIT{}, 1);
        return lists;
    }
    // Writing alone changes nothing in lists that are already running; they need
    // requestOnDemandDownload or a new start().
    bool put(const QString &name, const QByteArray &bytes) const { return writeTextFile(user + "/" + name, bytes); }
};

// The first destination of a content identifier for a ZIP: city|state|ZIP|tag, or blank.
QString destination(LabelingLists &lists, const QString &cls, const QString &type, const QString &sortation,
                    const QString &subtype, const QString &zip, uint8_t pallet = 0)
{
    std::vector<TYPQQNCININFO> q;
    // No hit gives a null string, which QCOMPARE treats as equal to "", so the tests may expect
    // either.
    if (lists.listCin(cls, type, sortation, subtype, "60601", zip, {}, 1, pallet, q) == 0)
        return {};
    // The tag comes last, so a destination without one ends in a bar, as in "APO|AE|090|".
    return q[0].CITY + "|" + q[0].STATEID + "|" + q[0].ZIPCODE + "|" + q[0].ZIPTAG;
}

QString threeDigit(LabelingLists &lists, const QString &zip)
{
    return destination(lists, "First Class", "Letters", "Automated", "3-Digit", zip);
}

} // namespace

class TestUspsLists : public QObject {
    Q_OBJECT
private slots:
    void readsTheExportForm_data()
    {
        QTest::addColumn<QStringList>("ask"); // class, type, sortation, subtype, ZIP, pallet
        QTest::addColumn<QString>("found");
        // ZIP 10101 has prefix 101, inside the row 100-102. The last two words of "NEW  YORK NY
        // 100 " become ZIP and state, and the rest is the city with its double blank.
        QTest::newRow("3-digit line as printed, inner blanks kept")
            << QStringList{"First Class", "Letters", "Automated", "3-Digit", "10101", "0"} << "NEW  YORK|NY|100|";
        QTest::newRow("trailing blanks and flags")
            << QStringList{"First Class", "Letters", "Automated", "3-Digit", "00501", "0"} << "HOLTSVILLE|NY|005|";
        QTest::newRow("range") << QStringList{"First Class", "Letters", "Automated", "3-Digit", "09123", "0"}
                               << "APO|AE|090|";
        QTest::newRow("comma list") << QStringList{"First Class", "Letters", "Automated", "3-Digit", "60812", "0"}
                                    << "CHICAGO|IL|606|";
        QTest::newRow("not in the comma list") << QStringList{"First Class", "Letters", "Automated", "3-Digit", "60712", "0"}
                                               << "";
        QTest::newRow("SCF column") << QStringList{"Periodicals", "Flats", "Automated", "SCF", "10201", "0"}
                                    << "SCF NEW YORK|NY|100|";
        // Prefix 090 has a row but no SCF label, and the answer must then be blank rather than
        // borrowed from a neighbouring column.
        QTest::newRow("APO row without column C") << QStringList{"Periodicals", "Flats", "Automated", "SCF", "09001", "0"}
                                                  << "";
        QTest::newRow("3-digit scheme from column B") << QStringList{"First Class", "Letters", "Automated", "3-Digit", "75390", "0"}
                                                      << "DALLAS|TX|752|S SCHEME L002-752";
        QTest::newRow("the scheme's own prefix") << QStringList{"First Class", "Letters", "Automated", "3-Digit", "75201", "0"}
                                                 << "DALLAS|TX|752|S SCHEME L002-752";
        // Prefix 534 is matched by 534-535, in the middle of a cell that mixes single prefixes and
        // ranges.
        QTest::newRow("NDC from the prose's list, comma list and ranges")
            << QStringList{"Standard", "Flats", "Automated", "Destination BMC", "53401", "1"} << "NDC CHICAGO|IL|60808|";
        QTest::newRow("NDC of a 3-digit range") << QStringList{"Package Services", "Irregular", "Bound Printed Matter", "Destination BMC", "01201", "0"}
                                                << "NDC NEW JERSEY|NJ|07097|";
        // lists not given come from the shipped set
        QTest::newRow("ADC from the sample") << QStringList{"First Class", "Flats", "Automated", "ADC", "30303", "0"}
                                             << "ADC ATLANTA|GA|303|";
        QTest::newRow("city from the sample") << QStringList{"First Class", "Letters", "Automated", "5-Digit", "10001", "0"}
                                              << "NEW YORK|NY|10001|";
        QTest::newRow("5-digit scheme from the sample") << QStringList{"Standard", "Flats", "Automated", "5-Digit Scheme", "10118", "0"}
                                                        << "NEW YORK|NY|10118|S SCHEME L001-0117";
        // a given list replaces the sample's rows of that list
        QTest::newRow("sample 3-digit line gone") << QStringList{"First Class", "Letters", "Automated", "3-Digit", "30303", "0"}
                                                  << "";
        // Column C of the same l002 file supplies the SCF list, so one file replaces the sample's
        // rows of more than one list.
        QTest::newRow("sample SCF line gone") << QStringList{"Periodicals", "Flats", "Automated", "SCF", "30303", "0"} << "";
        QTest::newRow("sample NDC line gone") << QStringList{"Package Services", "Irregular", "Bound Printed Matter", "Destination BMC", "30303", "0"}
                                              << "";
    }
    void readsTheExportForm()
    {
        QFETCH(QStringList, ask);
        QFETCH(QString, found);
        Rig rig;
        QVERIFY(rig.put("l002.csv", l002()));
        // Neither the upper-case extension nor a file name without a list number may keep the file
        // from being read.
        QVERIFY(rig.put("ndc.CSV", l601()));
        auto lists = rig.start();
        QVERIFY2(lists->isLoaded(), qPrintable(lists->lastErrMsg()));
        // Being loaded is not enough as proof, because lists from an earlier read stay loaded when
        // a new file is refused.
        QVERIFY2(lists->updateProblem().isEmpty(), qPrintable(lists->updateProblem()));
        QCOMPARE(destination(*lists, ask[0], ask[1], ask[2], ask[3], ask[4], uint8_t(ask[5].toInt())), found);
    }

    void datesOfTheFiles()
    {
        Rig rig;
        QVERIFY(rig.put("l002.csv", l002("2027-02-01", "2027-03-31")));
        auto lists = rig.start();
        QVERIFY(lists->isLoaded());
        QCOMPARE(LabelingLists::unpackDate(lists->getEffectiveDate(0, 1)), QDate(2027, 2, 1));
        // The export carries one starting date, which serves as both effective and mandatory date.
        QCOMPARE(LabelingLists::unpackDate(lists->getMandatoryDate(0, 1)), QDate(2027, 2, 1));
        QCOMPARE(LabelingLists::unpackDate(lists->getExpirationDate(0, 1)), QDate(2027, 3, 31));
        QCOMPARE(lists->getPublicationDate(0, 1), 0); // the files give no other date
        QCOMPARE(lists->getListName(1), QString("L002 (l002.csv)"));
        // lists not given keep the sample's dates
        QCOMPARE(LabelingLists::unpackDate(lists->getExpirationDate(0, 3)), QDate(2036, 12, 31));

        QVERIFY(rig.put("ndc.csv", l601("2027-03-15")));
        // Rereads the user folder in the running object. List 3 moves from the sample's date to
        // the file's without a restart.
        QCOMPARE(int(lists->requestOnDemandDownload(0, 1)), 1);
        QCOMPARE(LabelingLists::unpackDate(lists->getExpirationDate(0, 3)), QDate(2027, 3, 15));
        QCOMPARE(lists->getListName(3), QString("L601 (ndc.csv)"));
    }

    void userFolderLayersFileByFile()
    {
        Rig rig;
        // Starts from the sample's full text, because the user's cities.txt is taken in place of
        // the sample's file; the added line is what the lookup of 10002 finds.
        QByteArray cities = readTextFile(sampleListsFolder() + "/cities.txt");
        cities += "10002|NEW YORK|NY|\n";
        QVERIFY(rig.put("cities.txt", cities));
        auto lists = rig.start();
        QVERIFY2(lists->isLoaded(), qPrintable(lists->lastErrMsg()));
        QCOMPARE(lists->folderInUse(), rig.user);
        QCOMPARE(destination(*lists, "First Class", "Letters", "Automated", "5-Digit", "10002"),
                 QString("NEW YORK|NY|10002|"));
        // everything else from the sample
        QCOMPARE(threeDigit(*lists, "30303"), QString("ATLANTA|GA|303|"));
        QCOMPARE(lists->getCurrentVersion(), QString("2026.12 Sample Set"));
    }

    void actCodesOfTheUserStay()
    {
        Rig rig;
        auto lists = rig.start();
        // The code is set before the new file is read, so the read has to carry it over into the
        // rebuilt lists.
        QCOMPARE(int(lists->updMailAct("606", "MDX")), 1);
        QVERIFY(rig.put("l002.csv", l002()));
        QCOMPARE(int(lists->requestOnDemandDownload(0, 1)), 1);
        QCOMPARE(threeDigit(*lists, "10101"), QString("NEW  YORK|NY|100|"));
        // The first pass asks the object that has just reread the folder, the second one a fresh
        // object over the same cache.
        for (int pass = 0; pass < 2; ++pass) {
            std::vector<TYPQQNMAILACTINFO> q;
            QVERIFY(lists->listMailAct("606", "", q) > 0);
            QCOMPARE(q[0].CODE, QString("MDX"));
            // The new object is built before the old one is destroyed, so for a moment two of them
            // use the same cache file.
            lists = rig.start(); // and at the next start
        }
    }

    void brokenFileKeepsTheLists_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("message");
        // Most rows copy this good file and spoil one spot in it, since replace() changes the
        // array it is called on. If the text in l002() changes and a replace finds nothing, the
        // file stays good and the row fails.
        QByteArray b = l002();
        QTest::newRow("quote not closed") << "l002.csv" << QByteArray(b).replace("NEW  YORK NY 100 \"", "NEW  YORK NY 100 ")
                                          << "l002.csv, line 9: a quoted field is not closed";
        // The second prefix has a capital letter O where a zero belongs.
        QTest::newRow("ZIP cell") << "l002.csv" << QByteArray(b).replace("\t606, 608", "\t606, 6O8")
                                  << "l002.csv, line 10: \"606, 6O8\" is not a ZIP, a ZIP range or a list of them";
        QTest::newRow("reversed range") << "l002.csv" << QByteArray(b).replace("\t090-092", "\t092-090")
                                        << "l002.csv, line 8: \"092-090\"";
        QTest::newRow("destination without a ZIP") << "l002.csv" << QByteArray(b).replace("\tDALLAS TX 753", "\tDALLAS TX")
                                                   << "l002.csv, line 12: \"DALLAS TX\" in the column \"Column A 3-Digit Destinations Label To\"";
        QTest::newRow("bad date") << "l002.csv" << l002("2027-02-01", "2027-02-30")
                                  << "l002.csv, line 4: \"2027-02-30\" is not a date";
        QTest::newRow("no Grace Date") << "l002.csv" << QByteArray(b).replace("Grace Date", "Grace")
                                       << "l002.csv, line 6: no \"Grace Date:\" line";
        QTest::newRow("no header") << "l002.csv" << QByteArray(b).replace("Label To", "Lines")
                                   << "l002.csv: no header row";
        // L002 has to go from the prose as well, or the list could be told from there in spite of
        // the unknown column title.
        QTest::newRow("column of no known list") << "other.csv"
                                                 << QByteArray(b).replace("L002 ", "").replace("Column C SCF Destinations", "Column C Facility")
                                                 << "other.csv, line 6: the column \"Column C Facility Label To\"";
        QTest::newRow("two files give one list") << "l002-january.csv" << b << "l002-january.csv and l002.csv both give the 3DGS list";
    }
    void brokenFileKeepsTheLists()
    {
        QFETCH(QString, file);
        QFETCH(QByteArray, bytes);
        QFETCH(QString, message);
        Rig rig;
        QVERIFY(rig.put("l002.csv", l002()));
        auto lists = rig.start();
        QCOMPARE(threeDigit(*lists, "10101"), QString("NEW  YORK|NY|100|"));

        // Removing the good file leaves other.csv alone in the folder. For the January row it is
        // put back, so that two files give the same list.
        if (file != "l002.csv")
            QFile::remove(rig.user + "/l002.csv");
        if (file == "l002-january.csv")
            QVERIFY(rig.put("l002.csv", l002()));
        QVERIFY(rig.put(file, bytes));
        // The call gives 1 although the file is refused, so the refusal shows in lastErrNo and
        // updateProblem.
        QCOMPARE(int(lists->requestOnDemandDownload(0, 1)), 1);
        QCOMPARE(lists->lastErrNo(), int32_t(LabelingLists::BadListFile));
        QVERIFY2(lists->lastErrMsg().contains(message), qPrintable(lists->lastErrMsg()));
        QCOMPARE(lists->updateProblem(), lists->lastErrMsg());
        // nothing changed, neither now nor at the next start
        QCOMPARE(threeDigit(*lists, "10101"), QString("NEW  YORK|NY|100|"));
        // The side file next to the cache must not outlive a refused read.
        QVERIFY(!QFile::exists(rig.cache + ".new"));
        // The next start meets the broken file again: it reports the problem anew but loads the
        // lists kept in the cache.
        auto next = rig.start();
        QVERIFY(next->isLoaded());
        QVERIFY2(next->updateProblem().contains(message), qPrintable(next->updateProblem()));
        QCOMPARE(threeDigit(*next, "10101"), QString("NEW  YORK|NY|100|"));
        // Blank here means that the cached file lists answer; the sample would have given Atlanta.
        QCOMPARE(threeDigit(*next, "30303"), QString());
    }

    void brokenFileWithoutEarlierLists()
    {
        Rig rig;
        QVERIFY(rig.put("l002.csv", QByteArray(l002()).replace("\t606, 608", "\tsix")));
        auto lists = rig.start();
        // With no cache from before there is nothing to keep, and the sample does not step in for
        // the refused file. The error is then in lastErrMsg, while updateProblem stays blank.
        QVERIFY(!lists->isLoaded());
        QCOMPARE(lists->lastErrNo(), int32_t(LabelingLists::BadListFile));
        QVERIFY(lists->lastErrMsg().startsWith("l002.csv, line 10: "));
        QVERIFY(lists->updateProblem().isEmpty());
        // once mended the lists load
        QVERIFY(rig.put("l002.csv", l002()));
        QCOMPARE(int(lists->requestOnDemandDownload(0, 1)), 1);
        QVERIFY(lists->updateProblem().isEmpty());
        QCOMPARE(threeDigit(*lists, "10101"), QString("NEW  YORK|NY|100|"));
    }

    void removedFileGivesTheSampleBack()
    {
        Rig rig;
        QVERIFY(rig.put("l002.csv", l002()));
        auto lists = rig.start();
        QCOMPARE(threeDigit(*lists, "30303"), QString());
        QVERIFY(QFile::remove(rig.user + "/l002.csv"));
        // Needs a new start over the old cache: a cache trusted without comparing it to the folder
        // would still answer with the removed file's rows.
        lists = rig.start(); // the cache notices the file is gone
        QCOMPARE(threeDigit(*lists, "30303"), QString("ATLANTA|GA|303|"));
        QCOMPARE(LabelingLists::unpackDate(lists->getExpirationDate(0, 1)), QDate(2036, 12, 31));
    }
};

QTEST_GUILESS_MAIN(TestUspsLists)
#include "test_uspslists.moc"
