#include "common/TestSupport.h"
#include "core/AppContext.h"
#include "core/containers/ContainerTypes.h"
#include "core/containers/LabelLines.h"
#include "core/dictionary/GlobalTables.h"
#include "core/settings/tagsetup.h"
#include "core/dictionary/JobTables.h"
#include "core/services/LabelingListService.h"
#include "core/support/Messages.h"
#include "platform/DayNumbers.h"
#include "platform/LabelingLists.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

namespace {

int32_t sampleExpiration() { return DayNumbers::fromDate(QDate(2036, 12, 31)); }

// A context on a temporary data folder with scripted message boxes.
struct Context {
    QTemporaryDir dir;
    ScriptedMessages messages;
    AppContext ctx;
    std::unique_ptr<LabelingLists> lists;

    Context()
    {
        ctx.glo.DATAPATH = dir.path() + "/";
        ctx.glo.WEBSITE = "www.example.com";
        ctx.messages = &messages;
    }
    void start()
    {
        lists = MakeLabelingLists(ctx);
        ctx.lists = lists.get();
        StartLabelingList(ctx);
    }
};

mcont_label tray(const QString &cls, const QString &type, const QString &sortation,
                 const QString &subtype, const QString &zip)
{
    mcont_label mcl;
    mcl.CONTAINERTYPE = "T";
    mcl.CLS = cls;
    mcl.TYPE = type;
    mcl.SORTATION = sortation;
    mcl.SUBTYPE = subtype;
    mcl.ZIPCODE = zip;
    mcl.ORIGIN_ZIP = "60601";
    mcl.ZIPTAG = "OLD TAG";
    mcl.ZEBRA = 7;
    return mcl;
}

// A small list in the USPS export form.
QByteArray uspsList(const QByteArray &effective, const QByteArray &grace,
                    const QByteArray &newYork = "NEW YORK CITY NY 100")
{
    return "\"L002 3-Digit ZIP Code Prefix Matrix\"\r\n"
           "\"Effective Date: " + effective + "\"\r\n"
           "\"Grace Date: " + grace + "\"\r\n"
           "\"3-Digit ZIP Code Prefix\",\"\",\"Column A 3-Digit Destinations Label To\",\"\","
           "\"Column B 3-Digit/Scheme Destinations Label To\",\"\",\"Column C SCF Destinations Label To\"\r\n"
           "\"\t100-102\",\"\",\"\t" + newYork + " \",\"\tN\",\"\tNEW YORK CITY NY 100\",\"\",\"\tSCF NEW YORK NY 100\"\r\n";
}

} // namespace

class TestLabelingLookups : public QObject {
    Q_OBJECT
private slots:
    void startsWithTheShippedSet()
    {
        Context c;
        c.start();
        QVERIFY2(c.lists->isLoaded(), qPrintable(c.lists->lastErrMsg()));
        QCOMPARE(c.lists->folderInUse(), sampleListsFolder());
        QVERIFY(QFile::exists(c.dir.filePath("labelinglists.sqlite")));
        QVERIFY(c.messages.shown().empty());
        // the shipped dates let the program start for years without a message
        uint8_t restart = 9;
        CheckDestinationFileExpiry(c.ctx, restart);
        QCOMPARE(int(restart), 0);
        QVERIFY(c.messages.shown().empty());
        QVERIFY(!DestinationFilesRequireRestart(c.ctx));
    }

    void takesTheUserFolder()
    {
        Context c;
        const QString folder = c.dir.filePath("labeling-lists");
        copySampleLists(folder);
        QVERIFY(appendTextLine(folder + "/cities.txt", "10002|NEW YORK|NY|"));
        c.start();
        QCOMPARE(c.lists->folderInUse(), folder);
        std::vector<TYPQQNCININFO> q;
        QCOMPARE(c.lists->listCin("First Class", "Letters", "Automated", "5-Digit", "", "10002", "", 1, 0, q), 1);
    }

    void userFolderAddedLater()
    {
        Context c;
        c.start();
        QCOMPARE(c.lists->folderInUse(), sampleListsFolder());
        const QString folder = c.dir.filePath("labeling-lists");
        copySampleLists(folder);
        QVERIFY(appendTextLine(folder + "/cities.txt", "10002|NEW YORK|NY|"));
        QCOMPARE(int(c.lists->requestOnDemandDownload(c.ctx.glo.BFORCEMANUALQNLLDATAUPDATE, 1)), 1);
        QCOMPARE(c.lists->folderInUse(), folder);
        std::vector<TYPQQNCININFO> q;
        QCOMPARE(c.lists->listCin("First Class", "Letters", "Automated", "5-Digit", "", "10002", "", 1, 0, q), 1);
    }

    void cacheCannotBeOpened()
    {
        Context c;
        // a folder where the cache file should be: the lists still load
        QDir().mkpath(c.dir.filePath("labelinglists.sqlite"));
        c.start();
        QVERIFY2(c.lists->isLoaded(), qPrintable(c.lists->lastErrMsg()));
        QCOMPARE(LookupActCode(c.ctx, "606"), QString("ORD"));
    }

    void brokenUserFolderIsReportedOnce()
    {
        Context c;
        // a list file that cannot be read and no lists before it
        QDir().mkpath(c.dir.filePath("labeling-lists/version.txt"));
        c.start();
        QVERIFY(!c.lists->isLoaded());
        QVERIFY(c.messages.shown().empty()); // the start itself stays silent
        uint8_t restart = 9;
        CheckDestinationFileExpiry(c.ctx, restart);
        QCOMPARE(int(restart), 0);
        QCOMPARE(c.messages.shown().size(), size_t(1));
        const auto &m = c.messages.shown().front();
        QVERIFY(m.text.contains("The labeling lists could not be loaded."));
        QVERIFY(m.text.contains(QString::number(LabelingLists::FileMissing) + " "));
        QVERIFY(m.text.contains("version.txt"));
        QVERIFY(m.text.contains(QDir::toNativeSeparators(c.dir.filePath("labeling-lists"))));
        QVERIFY(!m.text.contains("xpiration"));
        QCOMPARE(m.icon, Msg::Icon::Exclamation);
    }

    void noListsAtAll()
    {
        Context c; // ctx.lists stays null
        uint8_t restart = 9;
        CheckDestinationFileExpiry(c.ctx, restart);
        QCOMPARE(int(restart), 0);
        QVERIFY(c.messages.anyContains("could not be loaded"));
        QCOMPARE(LabelFilesExpiration(nullptr), 0);
        QCOMPARE(LookupActCode(c.ctx, "606"), QString());
    }

    void expiryWindow_data()
    {
        QTest::addColumn<int>("daysLeft");
        QTest::addColumn<int>("button");
        QTest::addColumn<bool>("shown");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("restart");
        QTest::addColumn<int>("opened");
        QTest::addColumn<int>("cd");
        const int now = ExpiryButton::UpdateNow, later = ExpiryButton::UpdateLater,
                  cd = ExpiryButton::RequestCd;
        QTest::newRow("16 days: nothing") << 16 << later << false << "" << 0 << 0 << 0;
        QTest::newRow("15 days: warned") << 15 << later << true
            << "15 day(s) remaining before mandatory expiration of the Destination Files.  Update your files by going to https://www.example.com/softwareupdates/DestinationFileUpdateUtility.htm or running Internet Update"
            << 0 << 0 << 0;
        QTest::newRow("1 day") << 1 << later << true << "1 day(s) remaining" << 0 << 0 << 0;
        QTest::newRow("15 days, update now") << 15 << now << true << "15 day(s)" << 1 << 1 << 0;
        QTest::newRow("15 days, CD") << 15 << cd << true << "15 day(s)" << 0 << 0 << 1;
        QTest::newRow("0 days: stop even when later") << 0 << later << true
            << "Mandatory expiration of one or more of the Destination Files has occurred.  Update your files by going to https://www.example.com/softwareupdates/DestinationFileUpdateUtility.htm or running Internet Update"
            << 1 << 0 << 0;
        QTest::newRow("expired, CD still stops") << -30 << cd << true << "Mandatory expiration" << 1 << 0 << 1;
        QTest::newRow("expired, update now") << -1 << now << true << "Mandatory expiration" << 1 << 1 << 0;
    }
    void expiryWindow()
    {
        QFETCH(int, daysLeft);
        QFETCH(int, button);
        QFETCH(bool, shown);
        QFETCH(QString, text);
        QFETCH(int, restart);
        QFETCH(int, opened);
        QFETCH(int, cd);
        Context c;
        c.start();
        c.messages.answer(button);
        int openCalls = 0, cdCalls = 0;
        DestinationExpiryOptions options;
        options.today = sampleExpiration() - daysLeft;
        options.openUpdatePage = [&] { ++openCalls; };
        options.requestCd = [&] { ++cdCalls; };
        uint8_t restartNeeded = 9;
        CheckDestinationFileExpiry(c.ctx, restartNeeded, options);
        QCOMPARE(int(restartNeeded), restart);
        QCOMPARE(openCalls, opened);
        QCOMPARE(cdCalls, cd);
        QCOMPARE(c.messages.shown().size(), size_t(shown ? 1 : 0));
        if (shown) {
            const auto &m = c.messages.shown().front();
            QVERIFY2(m.text.startsWith(text), qPrintable(m.text));
            QCOMPARE(m.title, QString("Expiration Warning..."));
            QCOMPARE(m.icon, Msg::Icon::Exclamation);
            QCOMPARE(m.captions, QStringList({"Update &Now", "Update &Later", "&Request CD"}));
            QCOMPARE(m.defaultChoice, 1); // "Update &Now"
        }
    }

    void expirationOfListThree()
    {
        Context c;
        const QString folder = c.dir.filePath("labeling-lists");
        copySampleLists(folder);
        QByteArray bytes = readTextFile(folder + "/dates.txt");
        const qsizetype at = bytes.indexOf("\n3|");
        bytes.replace(bytes.lastIndexOf("2036-12-31"), 10, "2030-06-15");
        QVERIFY(at > 0);
        QVERIFY(writeTextFile(folder + "/dates.txt", bytes));
        c.start();
        QString name;
        QCOMPARE(LabelFilesExpiration(c.ctx.lists, 9, &name), DayNumbers::fromDate(QDate(2030, 6, 15)));
        QCOMPARE(name, QString("Crateline"));
        LabelFilesExpiration(c.ctx.lists, 40, &name);
        QCOMPARE(name, QString("Crateline Label File"));
    }

    // A USPS list with its Grace Date in the window: the earliest list
    // governs, and the warning names the file's dates.
    void expiryOfAUspsList()
    {
        Context c;
        const QString folder = c.dir.filePath("labeling-lists");
        QDir().mkpath(folder);
        QVERIFY(writeTextFile(folder + "/l002.csv", uspsList("2027-02-01", "2027-03-31")));
        c.start();
        QVERIFY2(c.lists->isLoaded(), qPrintable(c.lists->lastErrMsg()));
        const int32_t grace = DayNumbers::fromDate(QDate(2027, 3, 31));
        QCOMPARE(LabelFilesExpiration(c.ctx.lists), grace);

        c.messages.answer(ExpiryButton::UpdateLater);
        DestinationExpiryOptions options;
        options.today = grace - 10;
        uint8_t restart = 9;
        CheckDestinationFileExpiry(c.ctx, restart, options);
        QCOMPARE(int(restart), 0);
        QCOMPARE(c.messages.shown().size(), size_t(1));
        const QString text = c.messages.shown().front().text;
        QVERIFY2(text.startsWith("10 day(s) remaining before mandatory expiration"), qPrintable(text));
        QVERIFY2(text.contains("L002 (l002.csv): effective 2027-02-01, grace date 2027-03-31"), qPrintable(text));
        QVERIFY(!text.contains("2036")); // the sample's lists are not near their end

        c.messages.clear();
        c.messages.answer(ExpiryButton::UpdateLater);
        options.today = grace + 1;
        CheckDestinationFileExpiry(c.ctx, restart, options);
        QCOMPARE(int(restart), 1);
        QVERIFY(c.messages.shown().front().text.startsWith("Mandatory expiration"));

        c.messages.clear();
        options.today = grace - 16;
        CheckDestinationFileExpiry(c.ctx, restart, options);
        QCOMPARE(int(restart), 0);
        QVERIFY(c.messages.shown().empty());
    }

    void brokenUspsListIsReported()
    {
        Context c;
        const QString folder = c.dir.filePath("labeling-lists");
        QDir().mkpath(folder);
        QVERIFY(writeTextFile(folder + "/l002.csv", uspsList("2027-02-01", "2027-03-31")));
        c.start();
        QVERIFY(writeTextFile(folder + "/l002.csv", uspsList("2027-02-01", "2027-03-31", "NEW YORK 100")));
        c.start(); // the next start keeps the lists of the cache
        QVERIFY(c.lists->isLoaded());
        uint8_t restart = 9;
        DestinationExpiryOptions options;
        options.today = DayNumbers::fromDate(QDate(2027, 2, 10));
        CheckDestinationFileExpiry(c.ctx, restart, options);
        QCOMPARE(int(restart), 0);
        QCOMPARE(c.messages.shown().size(), size_t(1));
        const auto &m = c.messages.shown().front();
        QCOMPARE(m.title, QString("Labeling Lists Not Updated..."));
        QVERIFY2(m.text.contains("l002.csv, line 5: \"NEW YORK 100"), qPrintable(m.text));
        mcont_label mcl = tray("First Class", "Letters", "Automated", "3-Digit", "10001");
        std::vector<TYPQQNCININFO> q;
        QCOMPARE(c.lists->listCin(mcl.CLS, mcl.TYPE, mcl.SORTATION, mcl.SUBTYPE, mcl.ORIGIN_ZIP, mcl.ZIPCODE,
                                  QString(), 1, 0, q), 1);
        QCOMPARE(q[0].CITY, QString("NEW YORK CITY"));
    }

    void containerCin_data()
    {
        QTest::addColumn<QStringList>("label"); // class, type, sortation, subtype, ZIP, container type
        QTest::addColumn<QString>("zipTag");
        QTest::addColumn<int>("zebra");
        QTest::newRow("3-digit tray") << QStringList{"First Class", "Letters", "Automated", "3-Digit", "10001", "T"} << "" << 1;
        QTest::newRow("machinable: no zebra") << QStringList{"First Class", "Letters", "Machinable", "3-Digit", "10001", "T"} << "" << 0;
        QTest::newRow("3-digit scheme tag") << QStringList{"First Class", "Letters", "Automated", "3-Digit", "75390", "T"} << "S SCHEME L002-0752" << 1;
        QTest::newRow("city entry: no tag") << QStringList{"First Class", "Letters", "Automated", "5-Digit", "10001", "T"} << "" << 1;
        QTest::newRow("5-digit scheme: no tag") << QStringList{"Standard", "Flats", "Automated", "5-Digit Scheme", "10118", "T"} << "" << 1;
        QTest::newRow("pallet in NDC wording") << QStringList{"Standard", "Flats", "Automated", "Destination NDC", "10001", "P"} << "" << 1;
        QTest::newRow("tray asks no pallet rows") << QStringList{"Standard", "Flats", "Automated", "Destination NDC", "10001", "T"} << "" << 7;
        QTest::newRow("blank preparation keeps zebra") << QStringList{"First Class", "Letters", "Automated", "", "10001", "T"} << "" << 7;
        QTest::newRow("blank class") << QStringList{"", "Letters", "Automated", "3-Digit", "10001", "T"} << "" << 7;
        QTest::newRow("ZIP outside the lists") << QStringList{"First Class", "Letters", "Automated", "3-Digit", "99999", "T"} << "" << 7;
        QTest::newRow("blank ZIP: no entry found") << QStringList{"First Class", "Letters", "Automated", "3-Digit", "", "T"} << "" << 7;
    }
    void containerCin()
    {
        QFETCH(QStringList, label);
        QFETCH(QString, zipTag);
        QFETCH(int, zebra);
        Context c;
        c.start();
        mcont_label mcl = tray(label[0], label[1], label[2], label[3], label[4]);
        mcl.CONTAINERTYPE = label[5];
        LookupContainerCIN(mcl, c.ctx.lists);
        QCOMPARE(mcl.ZIPTAG, zipTag);
        QCOMPARE(int(mcl.ZEBRA), zebra);
    }

    void containerCinSchemeCut_data()
    {
        QTest::addColumn<QByteArray>("tag");
        QTest::addColumn<QString>("zipTag");
        QTest::newRow("cut to S SCHEME") << QByteArray("ABC S SCHEME 12") << "S SCHEME 12";
        QTest::newRow("found in lower case") << QByteArray("xy s scheme 9") << "s scheme 9";
        QTest::newRow("no scheme words") << QByteArray("S-TAG 4") << "S-TAG 4";
    }
    void containerCinSchemeCut()
    {
        QFETCH(QByteArray, tag);
        QFETCH(QString, zipTag);
        Context c;
        const QString folder = c.dir.filePath("labeling-lists");
        copySampleLists(folder);
        QVERIFY(appendTextLine(folder + "/schemes.txt", "3DGS|" + tag + "|BOSTON MA 021|021"));
        c.start();
        QVERIFY2(c.lists->isLoaded(), qPrintable(c.lists->lastErrMsg()));
        mcont_label mcl = tray("First Class", "Letters", "Automated", "3-Digit", "02108");
        LookupContainerCIN(mcl, c.ctx.lists);
        QCOMPARE(mcl.ZIPTAG, zipTag);
    }

    // The lines a preparer reads on the tag, from the shipped lists through
    // the label line rules.
    void sampleTagLines_data()
    {
        QTest::addColumn<QStringList>("label"); // class, type, sortation, subtype, ZIP, container type
        QTest::addColumn<QStringList>("lines"); // contents, destination, destination ZIP, barcode
        QTest::newRow("FCM letters 3-digit tray to New York")
            << QStringList{"First Class", "Letters", "Automated", "3-Digit", "10001", "T"}
            << QStringList{"FCM LTR 3D BC", "NEW YORK NY", "100", "1000024431"};
        QTest::newRow("FCM letters 5-digit tray")
            << QStringList{"First Class", "Letters", "Automated", "5-Digit", "10001", "T"}
            << QStringList{"FCM LTR 5D BC", "NEW YORK NY", "10001", "1000124231"};
        QTest::newRow("mixed AADC tray goes to the origin's ADC")
            << QStringList{"First Class", "Letters", "Automated", "Mixed AADC", "10001", "T"}
            << QStringList{"FCM LTR BC WKG", "MXD CHICAGO IL", "606", "6060024631"};
        QTest::newRow("marketing flats pallet in NDC wording")
            << QStringList{"Standard", "Flats", "Automated", "Destination NDC", "10001", "P"}
            << QStringList{"STD FLTS BC/NBC NDC", "NDC NEW JERSEY NJ", "07097", ""};
    }
    void sampleTagLines()
    {
        QFETCH(QStringList, label);
        QFETCH(QStringList, lines);
        Context c;
        c.start();
        mcont_label mcl = tray(label[0], label[1], label[2], label[3], label[4]);
        mcl.CONTAINERTYPE = label[5];
        std::vector<TYPQQNCININFO> q;
        QVERIFY2(c.lists->listCin(mcl.CLS, mcl.TYPE, NDCtoBMC(mcl.SORTATION), NDCtoBMC(mcl.SUBTYPE), mcl.ORIGIN_ZIP,
                                  mcl.ZIPCODE, QString(), 1, IsPalletType(mcl.CONTAINERTYPE), q) > 0,
                 qPrintable(c.lists->lastErrMsg()));
        const tagsetup tco;
        const taglog tlg;
        FillLabelLines(mcl, q.front(), 0, LabelLineEnv{tco, tlg, QStringLiteral("3 - Wednesday")});
        QCOMPARE(mcl.CONTENTPRINT.trimmed(), lines[0]);
        QCOMPARE(mcl.DESTINATIONPRINT.trimmed(), lines[1]);
        QCOMPARE(mcl.DESTZIP.trimmed(), lines[2]);
        QCOMPARE(mcl.LABELBARCODECHAR10.trimmed(), lines[3]);
    }

    void cityStateZip()
    {
        Context c;
        c.start();
        TYPQQNCININFO row;
        row.LLCSZRECORDTYPE = "ADC";
        row.CLS = "First Class";
        QCOMPARE(int(LookupCityStateZip(c.ctx.lists, row, "60601", "60601")), 1);
        QCOMPARE(int(LookupCityStateZip(c.ctx.lists, row, "99999", "60601")), 0);
        row.LLCSZRECORDTYPE = "CITY";
        QCOMPARE(int(LookupCityStateZip(c.ctx.lists, row, "10001", "")), 1);
        QCOMPARE(int(LookupCityStateZip(c.ctx.lists, row, "10002", "")), 0);
    }

    void cityStateZipBlankAsksNothing()
    {
        // a library that is not loaded would fail the call: a blank ZIP never gets there
        LabelingLists lists({QStringLiteral("/nonexistent"), {}});
        lists.initialize(TYPGQNLLINIT{}, 1);
        TYPQQNCININFO row;
        row.LLCSZRECORDTYPE = "CITY";
        std::vector<TYPQQNCININFO> dummy;
        lists.listCin("x", "", "", "", "", "", "", 1, 0, dummy); // leaves an error behind
        const int32_t before = lists.lastErrNo();
        const QString beforeText = lists.lastErrMsg();
        QCOMPARE(int(LookupCityStateZip(&lists, row, "   ", "60601")), 0);
        QCOMPARE(lists.lastErrNo(), before);
        QCOMPARE(lists.lastErrMsg(), beforeText);
        QCOMPARE(int(LookupCityStateZip(nullptr, row, "10001", "60601")), 0);
    }

    void actCode_data()
    {
        QTest::addColumn<QString>("zip3");
        QTest::addColumn<QStringList>("excluded");
        QTest::addColumn<QString>("code");
        QTest::newRow("listed") << "606" << QStringList{} << "ORD";
        QTest::newRow("most specific: the prefix itself") << "606" << QStringList{"MDW"} << "ORD";
        QTest::newRow("XXX gives blank") << "608" << QStringList{} << "";
        QTest::newRow("excluded 1") << "100" << QStringList{"JFK"} << "";
        QTest::newRow("excluded 6") << "900" << QStringList{"", "", "", "", "", "LAX"} << "";
        QTest::newRow("other code excluded") << "900" << QStringList{"JFK", "ORD"} << "LAX";
        QTest::newRow("not listed: blank, no message") << "999" << QStringList{} << "";
        QTest::newRow("longer text uses 3 digits") << "60666" << QStringList{} << "ORD";
    }
    void actCode()
    {
        QFETCH(QString, zip3);
        QFETCH(QStringList, excluded);
        QFETCH(QString, code);
        Context c;
        c.start();
        QString *fields[] = {&c.ctx.tco.NO_ACT_1, &c.ctx.tco.NO_ACT_2, &c.ctx.tco.NO_ACT_3,
                             &c.ctx.tco.NO_ACT_4, &c.ctx.tco.NO_ACT_5, &c.ctx.tco.NO_ACT_6};
        for (int i = 0; i < excluded.size(); ++i)
            *fields[i] = excluded[i];
        QCOMPARE(LookupActCode(c.ctx, zip3), code);
        QVERIFY(c.messages.shown().empty());
    }

    void actCodeFailureShownOncePerImport()
    {
        Context c;
        QDir().mkpath(c.dir.filePath("labeling-lists/version.txt")); // lists cannot load
        c.start();
        ActLookupState import;
        for (int tag = 0; tag < 5; ++tag)
            QCOMPARE(LookupActCode(c.ctx, "606", &import), QString());
        QCOMPARE(c.messages.shown().size(), size_t(1));
        const auto &m = c.messages.shown().front();
        QVERIFY(m.text.startsWith(QString::number(LabelingLists::FileMissing) + " "));
        QCOMPARE(m.title, QString());
        QCOMPARE(m.icon, Msg::Icon::None);
        QCOMPARE(m.buttons, int(Msg::Ok));
        QVERIFY(import.warned);
        // a single lookup outside an import reports each time
        LookupActCode(c.ctx, "606");
        QCOMPARE(c.messages.shown().size(), size_t(2));
    }

    void actCodeAfterUpdate()
    {
        Context c;
        c.start();
        QCOMPARE(int(c.ctx.lists->updMailAct("303", "PDK")), 1);
        QCOMPARE(LookupActCode(c.ctx, "303"), QString("PDK"));
    }
};

QTEST_GUILESS_MAIN(TestLabelingLookups)
#include "test_labelinglookups.moc"
