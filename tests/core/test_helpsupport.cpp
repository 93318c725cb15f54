/*
 * Checks topic names, help product lookup, support page addresses, prepared form values and the
 * database version text against literal expected strings. Most tests come as a pair: the _data
 * slot adds columns and rows, and Qt Test runs the slot of the same name once per row. Tests that
 * need settings or files build a Sandbox, write profile entries through set() and only then call
 * the function under test, so that the call finds them. The database version tests use no Sandbox:
 * one loads the sample lists into a temporary folder, the other passes no lists.
 */
#include "core/AppContext.h"
#include "core/settings/SiteSettings.h"
#include "core/support/DatabaseVersion.h"
#include "core/support/SupportLinks.h"
#include "core/support/Vandrel.h"
#include "platform/LabelingLists.h"
#include "platform/ProfileFile.h"

#include "common/TestSupport.h"
#include "common/XdgSandbox.h"

#include <QDir>
#include <QFile>
#include <QUrl>
#include <QtTest>

namespace {
// A fresh user whose program lies in <root>/bin.
struct Sandbox {
    // Declared before ctx, so the sandbox folders stand before the context is built and go only
    // after it is destroyed.
    XdgSandbox xdg;
    AppContext ctx;
    // Folders is built anew once xdg exists, then programFile is pointed below the sandbox root.
    // Only the bin folder is created; the program file itself is never written, since the tests
    // need just the folder it would lie in.
    Sandbox()
    {
        ctx.folders = Folders();
        ctx.folders.programFile = xdg.root() + QStringLiteral("/bin/crateline");
        QDir().mkpath(xdg.root() + QStringLiteral("/bin"));
        QDir().mkpath(xdg.makerFolder());
    }
    // A failed QVERIFY returns from this helper only: the test is marked as failed, but its caller
    // runs on without the setting.
    void set(const char *section, const char *key, const QString &value)
    {
        QVERIFY(ProfileFile::write(ctx.folders.installFile(), QLatin1String(section), QLatin1String(key), value));
    }
    // Gives the path only. The folder exists once a test has made it.
    QString shelf() const { return xdg.root() + QStringLiteral("/shelf"); }
};
} // namespace

class TestHelpSupport : public QObject {
    Q_OBJECT
private slots:
    void topicOfAReference_data();
    void topicOfAReference();
    void pagesTriedForATopic_data();
    void pagesTriedForATopic();
    void shelfGatesTheProduct_data();
    void shelfGatesTheProduct();
    void contactText();
    void pageAddresses_data();
    void pageAddresses();
    void versionIsEncodedForTheBrowser();
    void formValuesFromTheSettings();
    void databaseVersionText();
    void databaseVersionWithoutLists();
};

// A blank ends the reference: the first word is put in upper case and gets ".HTM", so "235 3.2"
// becomes "235.HTM". Text without a blank comes back as it stands, which is why "M010.1.2" keeps
// its form while the padded "235.3.2 " turns into "235.3.2.HTM". Blank or empty text falls back to
// the start page.
void TestHelpSupport::topicOfAReference_data()
{
    QTest::addColumn<QString>("argument");
    QTest::addColumn<QString>("topic");
    QTest::newRow("blank") << "        " << "DMMTC.HTM";
    QTest::newRow("empty") << "" << "DMMTC.HTM";
    QTest::newRow("section and paragraph") << "235 3.2" << "235.HTM";
    QTest::newRow("padded reference") << "235.3.2 " << "235.3.2.HTM";
    QTest::newRow("padded, lower case") << "m010    " << "M010.HTM";
    QTest::newRow("leading blanks, first word only") << "   m010 1.2" << "M010.HTM";
    QTest::newRow("full width, no blank") << "M010.1.2" << "M010.1.2";
    QTest::newRow("a page as it stands") << "DMMTC.HTM" << "DMMTC.HTM";
}

void TestHelpSupport::topicOfAReference()
{
    QFETCH(QString, argument);
    QFETCH(QString, topic);
    QCOMPARE(VandrelTopic(argument), topic);
}

// The order of the list matters, as it is the order of the tries: the topic itself, then the topic
// with ".HTM" if it lacks that ending, then the page of the part before the first dot. "M010.1.2"
// gives all three. "235.HTM" gives one, because its section page is the topic itself and no page
// is listed twice.
void TestHelpSupport::pagesTriedForATopic_data()
{
    QTest::addColumn<QString>("topic");
    QTest::addColumn<QStringList>("pages");
    QTest::newRow("page of a reference") << "235.3.2.HTM" << QStringList{"235.3.2.HTM", "235.HTM"};
    QTest::newRow("reference without extension") << "M010.1.2" << QStringList{"M010.1.2", "M010.1.2.HTM", "M010.HTM"};
    QTest::newRow("a section page") << "235.HTM" << QStringList{"235.HTM"};
    QTest::newRow("bare name") << "INDEX" << QStringList{"INDEX", "INDEX.HTM"};
}

void TestHelpSupport::pagesTriedForATopic()
{
    QFETCH(QString, topic);
    QFETCH(QStringList, pages);
    QCOMPARE(VandrelTopicPages(topic), pages);
}

// The first four columns set the scene and the last two are the expected flags. The BookShelf
// setting gates both flags; behind it the help file and the program are found or missed
// independently of each other.
void TestHelpSupport::shelfGatesTheProduct_data()
{
    QTest::addColumn<bool>("shelf");
    QTest::addColumn<bool>("helpFile");
    QTest::addColumn<bool>("program");
    QTest::addColumn<bool>("programSetting");
    QTest::addColumn<bool>("helpFound");
    QTest::addColumn<bool>("programFound");
    QTest::newRow("no shelf: nothing, though the help file is there") << false << true << true << true << false << false;
    QTest::newRow("shelf, no help file, program there") << true << false << true << true << false << true;
    QTest::newRow("shelf, help file, program there") << true << true << true << true << true << true;
    QTest::newRow("shelf, help file, program missing") << true << true << false << true << true << false;
    QTest::newRow("program name not set") << true << true << true << false << true << false;
}

void TestHelpSupport::shelfGatesTheProduct()
{
    QFETCH(bool, shelf);
    QFETCH(bool, helpFile);
    QFETCH(bool, program);
    QFETCH(bool, programSetting);
    QFETCH(bool, helpFound);
    QFETCH(bool, programFound);
    Sandbox s;
    // Made in every row, so what the "shelf" column varies is the setting and not the folder. The
    // program file can then be written there even when the setting is absent.
    QDir().mkpath(s.shelf());
    if (shelf)
        s.set("Quennell", "BookShelf", s.shelf());
    if (programSetting)
        s.set("Quennell", "VandrelProgram", QStringLiteral("vandrel"));
    if (helpFile)
        QVERIFY(writeTextFile(s.xdg.root() + QStringLiteral("/bin/dmmtc.chm"), "x"));
    if (program)
        QVERIFY(writeTextFile(s.shelf() + QStringLiteral("/vandrel"), "#!/bin/sh\n"));
    // The current folder belongs to the whole process, so a lookup that changed it and did not
    // change it back would break relative paths used later.
    const QString before = QDir::currentPath();
    InitVandrel(s.ctx);
    QCOMPARE(QDir::currentPath(), before);
    // Must hold before the next lines go through the pointer.
    QVERIFY(s.ctx.vandrel);
    QCOMPARE(s.ctx.vandrel->helpFileFound, helpFound);
    QCOMPARE(s.ctx.vandrel->programFound, programFound);
    if (helpFound)
        QCOMPARE(s.ctx.vandrel->helpFile, s.xdg.root() + QStringLiteral("/bin/dmmtc.chm"));
    if (programFound)
        QCOMPARE(s.ctx.vandrel->programFile, s.shelf() + QStringLiteral("/vandrel"));
    // found once: a program put there later is seen at the next start only
    if (shelf && programSetting && !program) {
        QVERIFY(writeTextFile(s.shelf() + QStringLiteral("/vandrel"), "#!/bin/sh\n"));
        QVERIFY(!Vandrel(s.ctx).programFound);
    }
}

// Both fields carry trailing blanks, which must be gone before the sentence is put together;
// otherwise gaps would show before "at" and "for".
void TestHelpSupport::contactText()
{
    Glo glo;
    glo.COMPANY = QStringLiteral("Quennell   ");
    glo.PHONE = QStringLiteral("555-0100  ");
    QCOMPARE(VandrelContactText(glo),
             QStringLiteral("Contact Quennell at 555-0100 for more information about our Vandrel"));
}

void TestHelpSupport::pageAddresses_data()
{
    QTest::addColumn<QString>("site");
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("address");
    QTest::newRow("bare host") << "www.example.org" << "/Learning" << "https://www.example.org/Learning";
    QTest::newRow("trailing slash") << "http://example.org/" << "/MakeSuggestions" << "http://example.org/MakeSuggestions";
    QTest::newRow("home page") << " example.org " << "" << "https://example.org";
    QTest::newRow("no site") << "  " << "/Learning" << "";
}

void TestHelpSupport::pageAddresses()
{
    QFETCH(QString, site);
    QFETCH(QString, path);
    QFETCH(QString, address);
    QCOMPARE(SupportPages::pageAddress(site, path), address);
}

// The version holds characters with a meaning of their own in an address. Left as they are, "&"
// would start a second parameter and "#" would cut off the rest as a fragment; encoded, they
// become %26 and %23.
void TestHelpSupport::versionIsEncodedForTheBrowser()
{
    const QString path = SupportPages::latestVersionPath(QStringLiteral("11.23 &x=1#"));
    QCOMPARE(path, QStringLiteral("/LatestVersion/LatestVersionForQNIProducts.asp?CLBuildVersion=11.23%20%26x%3D1%23"));
    // StrictMode does not repair bad encoding, so isValid() below is a real check of the text.
    const QUrl url(SupportPages::pageAddress(QStringLiteral("example.org"), path), QUrl::StrictMode);
    QVERIFY(url.isValid());
    QCOMPARE(url.fragment(), QString());
    QVERIFY(!url.query().contains(QLatin1String("&x=")));
}

void TestHelpSupport::formValuesFromTheSettings()
{
    Sandbox s;
    s.set("Customer", "Contact", QStringLiteral("Ann Lee"));
    s.set("Customer", "Company", QStringLiteral("Lee Mailing"));
    s.set("Customer", "Address1", QStringLiteral("1 Main St"));
    s.set("Customer", "Address2", QStringLiteral("Suite 2"));
    s.set("Customer", "ZIP", QStringLiteral("12345-6789"));
    s.set("Customer", "Phone", QStringLiteral("555-0100"));
    s.set("Customer", "Extension", QStringLiteral("12"));
    s.set("Customer", "EMail", QStringLiteral("ann@example.org"));
    const SiteSettings settings = LoadSiteSettings(s.ctx.folders);
    QCOMPARE(settings.customer.CONTACT, QStringLiteral("Ann Lee"));
    // Neither site was written to the settings, so both must stay empty.
    QVERIFY(settings.webSite.isEmpty());
    QVERIFY(settings.supportSite.isEmpty());

    auto value = [](const std::vector<PreparedValue> &values, const char *field) {
        for (const PreparedValue &v : values)
            if (v.field == QLatin1String(field))
                return v.value;
        return QStringLiteral("<none>");
    };
    const auto question = QuestionFormValues(s.ctx, settings.customer);
    // The hyphen of the ZIP code is dropped for both forms: "12345-6789" becomes "123456789".
    QCOMPARE(value(question, "p_icf_18"), QStringLiteral("123456789"));
    // The two forms differ on purpose of the comparison: two blanks and "Ext." here, one blank and
    // "EXT." in the CD request. The version likewise has three parts here and four there.
    QCOMPARE(value(question, "p_icf_2"), QStringLiteral("555-0100  Ext. 12"));
    QCOMPARE(value(question, "p_icf_10"), QStringLiteral("11.23.01"));
    QCOMPARE(value(question, "p_icf_14"), QStringLiteral("2"));
    QCOMPARE(value(question, "p_icf_23"), s.xdg.root() + QStringLiteral("/bin"));
    QCOMPARE(value(question, "p_icf_22"), s.ctx.folders.DataFolderOf(1));
    const auto cd = CdRequestValues(s.ctx, settings.customer);
    QCOMPARE(value(cd, "ZIPCode"), QStringLiteral("123456789"));
    QCOMPARE(value(cd, "Address"), QStringLiteral("1 Main St Suite 2"));
    QCOMPARE(value(cd, "Telephone"), QStringLiteral("555-0100 EXT. 12"));
    QCOMPARE(value(cd, "VersionNumber"), QStringLiteral("11.23.01.02"));
    QVERIFY(preparedText(cd).contains(QStringLiteral("E-mail address: ann@example.org\n")));
}

void TestHelpSupport::databaseVersionText()
{
    // Declared before lists, so the folder is removed only after lists has been destroyed.
    QTemporaryDir dir;
    LabelingLists lists(listOptions(sampleListsFolder(), dir.filePath(QStringLiteral("lists.sqlite"))));
    QVERIFY(loadLists(lists));
    const QString text = DatabaseVersionInformation(&lists);
    QVERIFY(text.startsWith(QStringLiteral("\r\n QNLL v ") + lists.getCurrentVersion()
                            + QStringLiteral(" Includes the following Labeling Lists:")));
    // Each date line must occur three times, once per loaded list. The number of tabs is part of
    // the expected text, and dates are written month first.
    QCOMPARE(text.count(QStringLiteral(" \tPublished:\t11/05/2026\r\n")), 3);
    QCOMPARE(text.count(QStringLiteral(" \tEffective:\t\t12/01/2026\r\n")), 3);
    QCOMPARE(text.count(QStringLiteral(" \tMandatory:\t01/01/2027\r\n")), 3);
    QCOMPARE(text.count(QStringLiteral(" \tExpires:\t\t12/31/2036")), 3);
    QVERIFY(!text.contains(QStringLiteral("N/A")));
    QCOMPARE(DatabaseVersionHeading().size(), 90);
    QCOMPARE(DatabaseVersionHeading().trimmed(), QStringLiteral("Database Version Information"));
}

// Without lists the text keeps its layout: three lists with four dates each give twelve times
// "N/A".
void TestHelpSupport::databaseVersionWithoutLists()
{
    const QString text = DatabaseVersionInformation(nullptr);
    QCOMPARE(text.count(QStringLiteral("N/A")), 12);
    QCOMPARE(listDateText(0), QStringLiteral("N/A"));
    // Zero and negative numbers both count as no date.
    QCOMPARE(listDateText(-5), QStringLiteral("N/A"));
    QCOMPARE(listDateText(LabelingLists::packDate(QDate(2027, 1, 2))), QStringLiteral("01/02/2027"));
}

QTEST_GUILESS_MAIN(TestHelpSupport)
#include "test_helpsupport.moc"
