#include "core/AppContext.h"
#include "core/settings/SetupRules.h"

#include <QtTest>
#include <map>

namespace {

// Lists keyed by the selections above them.
class FakeLists : public TagDefaultLists {
public:
    QStringList classes() override
    {
        ++calls;
        return {QStringLiteral("Standard Mail"), QStringLiteral("First-Class Mail"), QStringLiteral("Periodicals")};
    }
    QStringList pieceTypes(const QString &cls) override
    {
        ++calls;
        asked << QStringLiteral("type:") + cls;
        if (cls == QLatin1String("Periodicals"))
            return {};
        return {cls.left(1) + QStringLiteral(" Letters"), cls.left(1) + QStringLiteral(" Flats")};
    }
    QStringList presortLevels(const QString &cls, const QString &type) override
    {
        ++calls;
        asked << QStringLiteral("sort:") + cls + QLatin1Char('/') + type;
        return {type + QStringLiteral(" 5-Digit"), type + QStringLiteral(" 3-Digit")};
    }
    QStringList preparations(const QString &cls, const QString &type, const QString &presort) override
    {
        ++calls;
        asked << QStringLiteral("prep:") + cls + QLatin1Char('/') + type + QLatin1Char('/') + presort;
        return {presort + QStringLiteral(" Tray"), presort + QStringLiteral(" Sack")};
    }
    int calls = 0;
    QStringList asked;
};

} // namespace

class TestSetupRules : public QObject {
    Q_OBJECT
private slots:
    void intelligentMailRule_data();
    void intelligentMailRule();
    void resetRows_data();
    void resetRows();
    void mailerIdEntry_data();
    void mailerIdEntry();
    void okChecks_data();
    void okChecks();
    void acceptHandsOverRunTimeCopies();
    void mailDatFolderKeptWhole();
    void cascadePositionsOnTheDefaults();
    void cascadeRefillsBelowAChoice();
    void cascadeWithoutEntriesKeepsTheFields();
};

void TestSetupRules::intelligentMailRule_data()
{
    QTest::addColumn<bool>("participate");
    QTest::newRow("on") << true;
    QTest::newRow("off") << false;
}

void TestSetupRules::intelligentMailRule()
{
    QFETCH(bool, participate);
    AppContext ctx;
    ctx.imb = {uint8_t(!participate), 1, 1, uint8_t(!participate), uint8_t(!participate)};
    ctx.tco.BPP4X7 = 1;
    ApplyIntelligentMailRule(ctx, participate);
    const int v = participate ? 1 : 0;
    QCOMPARE(int(ctx.imb.PARTICIPATEINIMB), v);
    QCOMPARE(int(ctx.imb.PRINTIMTB), v);
    QCOMPARE(int(ctx.imb.PRINTIMCB), v);
    // Switching on touches only the print flags.
    QCOMPARE(int(ctx.imb.OVERWRITEPALLETSWITHUCID), v);
    QCOMPARE(int(ctx.imb.OVERWRITETRAYSACKSLABEL24), v);
    QCOMPARE(int(ctx.tco.BPP4X7), v);
}

void TestSetupRules::resetRows_data()
{
    QTest::addColumn<int>("which");
    QTest::addColumn<QList<double>>("tray");     // resolution, IMTL, char10, ratio
    QTest::addColumn<QList<double>>("pallet");   // resolution, IMCL, IMCL 4x7
    const QList<double> trayBefore{1, 1, 1, 1};
    const QList<double> palletBefore{1, 1, 1};
    QTest::newRow("trays laser") << int(BarcodeDefaults::TraySackLaser) << QList<double>{600, 14.0, 14.778, 2.5}
                                 << palletBefore;
    QTest::newRow("trays thermal") << int(BarcodeDefaults::TraySackThermal)
                                   << QList<double>{203, 14.778, 14.778, 2.7} << palletBefore;
    QTest::newRow("pallets laser") << int(BarcodeDefaults::PalletLaser) << trayBefore << QList<double>{600, 23, 21};
}

void TestSetupRules::resetRows()
{
    QFETCH(int, which);
    QFETCH(QList<double>, tray);
    QFETCH(QList<double>, pallet);
    tagsetup tco;
    tco.LTRAYPRINTERRESOLUTION = 1;
    tco.RIMTL_XDIM = tco.RCHAR10_XDIM = tco.RCHAR10_RATIO = 1;
    tco.LPALPRINTERRESOLUTION = 1;
    tco.RIMCL_XDIM = tco.RIMCL4X7_XDIM = 1;
    ResetBarcodeDefaults(tco, BarcodeDefaults(which));
    QCOMPARE(double(tco.LTRAYPRINTERRESOLUTION), tray[0]);
    QCOMPARE(tco.RIMTL_XDIM, tray[1]);
    QCOMPARE(tco.RCHAR10_XDIM, tray[2]);
    QCOMPARE(tco.RCHAR10_RATIO, tray[3]);
    QCOMPARE(double(tco.LPALPRINTERRESOLUTION), pallet[0]);
    QCOMPARE(tco.RIMCL_XDIM, pallet[1]);
    QCOMPARE(tco.RIMCL4X7_XDIM, pallet[2]);
}

void TestSetupRules::mailerIdEntry_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("intelligentMail");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<int>("value");
    QTest::newRow("six digits") << "123456" << true << true << 123456;
    QTest::newRow("six with leading zeros") << "012345" << true << true << 12345;
    QTest::newRow("fewer than six") << "45" << true << true << 45;
    QTest::newRow("largest six") << "899999" << true << true << 899999;
    QTest::newRow("six beginning with 9") << "912345" << true << false << 0;
    QTest::newRow("seven digits") << "1234567" << true << false << 0;
    QTest::newRow("seven with a leading zero") << "0123456" << true << false << 0;
    QTest::newRow("eight digits") << "12345678" << false << false << 0;
    QTest::newRow("nine beginning with 9") << "901234567" << true << true << 901234567;
    QTest::newRow("nine not beginning with 9") << "123456789" << true << false << 0;
    QTest::newRow("nine with leading zeros") << "000123456" << true << false << 0;
    QTest::newRow("ten digits") << "9012345678" << true << false << 0;
    QTest::newRow("not digits") << "12a456" << true << false << 0;
    QTest::newRow("none, Intelligent Mail off") << "" << false << true << 0;
    QTest::newRow("zero, Intelligent Mail off") << "0" << false << true << 0;
    QTest::newRow("none, Intelligent Mail on") << "" << true << false << 0;
    QTest::newRow("zero, Intelligent Mail on") << "000000" << true << false << 0;
}

void TestSetupRules::mailerIdEntry()
{
    QFETCH(QString, typed);
    QFETCH(bool, intelligentMail);
    QFETCH(bool, ok);
    QFETCH(int, value);
    const MailerIdEntry e = CheckMailerIdEntry(typed, intelligentMail);
    QCOMPARE(e.ok, ok);
    QCOMPARE(e.value, value);
    QCOMPARE(e.message.isEmpty(), ok);
    if (!ok)
        QVERIFY(e.message.contains(QStringLiteral("six digits not beginning with 9")));
    // What is accepted shows as it will be read back.
    if (ok && value)
        QCOMPARE(CheckMailerIdEntry(MailerIdEntryText(value), intelligentMail).value, value);
}

void TestSetupRules::okChecks_data()
{
    QTest::addColumn<bool>("uniquePallets");
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("mailerId");
    QTest::addColumn<int>("refusal");
    QTest::addColumn<QString>("message");
    QTest::newRow("blank code, option off") << false << "" << "123456" << int(SetupRefusal::None) << "";
    QTest::newRow("blank code, option on") << true << "" << "123456" << int(SetupRefusal::LicenseCodeMissing)
                                           << "Please enter User License Code.";
    QTest::newRow("two characters") << false << "AB" << "123456" << int(SetupRefusal::LicenseCodeLength)
                                    << "User License Code must be 4 characters long.";
    QTest::newRow("trailing blanks do not count") << true << "ABC " << "123456"
                                                  << int(SetupRefusal::LicenseCodeLength)
                                                  << "User License Code must be 4 characters long.";
    QTest::newRow("four characters") << true << "AB12" << "123456" << int(SetupRefusal::None) << "";
    QTest::newRow("code first, then Mailer ID") << false << "AB" << "1234567"
                                                << int(SetupRefusal::LicenseCodeLength)
                                                << "User License Code must be 4 characters long.";
    QTest::newRow("bad Mailer ID") << false << "AB12" << "1234567" << int(SetupRefusal::MailerId)
                                   << "1234567 is not a Mailer ID.|The Mailer ID must be six digits not beginning "
                                      "with 9, or nine digits beginning with 9.";
}

void TestSetupRules::okChecks()
{
    QFETCH(bool, uniquePallets);
    QFETCH(QString, code);
    QFETCH(QString, mailerId);
    QFETCH(int, refusal);
    QFETCH(QString, message);
    AppContext ctx;
    ctx.imb.PARTICIPATEINIMB = 1;
    ctx.tco.BOPTIONTOOVERRIDEMDUCID = uniquePallets ? 1 : 0;
    ctx.tco.GCAPROVIDERCODE = code;
    const SetupCheck c = CheckSetupForOk(ctx, mailerId);
    QCOMPARE(int(c.refusal), refusal);
    QCOMPARE(c.message, message);
    if (refusal == int(SetupRefusal::None))
        QCOMPARE(c.mailerId, mailerId.toInt());
}

void TestSetupRules::acceptHandsOverRunTimeCopies()
{
    QTemporaryDir dir;
    AppContext ctx;
    ctx.glo.SETTINGSFILE = dir.filePath(QStringLiteral("tagtco.ini"));
    ctx.tco.CONTINUOUS_INSERT = 1;
    ctx.tco.PRINT_ON_ENTER = 1;
    ctx.tco.PRINT_ACT = 1;
    ctx.tco.ACT_ON_LABEL = 1;
    QVERIFY(AcceptSetup(ctx));
    QCOMPARE(int(ctx.glo.CONTINUOUS_INSERT + ctx.glo.PRINT_ON_ENTER + ctx.glo.PRINT_ACT + ctx.glo.ACT_ON_LABEL), 4);
    // A file that cannot be written: nothing handed over.
    AppContext other;
    other.glo.SETTINGSFILE = dir.filePath(QStringLiteral("missing/folder/tagtco.ini"));
    QVERIFY(QFile(dir.filePath(QStringLiteral("missing"))).open(QIODevice::WriteOnly));   // a file, not a folder
    other.tco.PRINT_ACT = 1;
    QVERIFY(!AcceptSetup(other));
    QCOMPARE(int(other.glo.PRINT_ACT), 0);
}

void TestSetupRules::mailDatFolderKeptWhole()
{
    tagsetup tco;
    const QString deep = QStringLiteral("/srv/mail/") + QString(90, QLatin1Char('a')) + QStringLiteral("/jobs");
    QVERIFY(deep.size() > 64);
    QString message;
    QVERIFY(TakeMailDatFolder(tco, deep, &message));
    QCOMPARE(tco.MAILDAT_DIRECTORY, deep);
    const QString tooLong = QStringLiteral("/") + QString(300, QLatin1Char('b'));
    QVERIFY(!TakeMailDatFolder(tco, tooLong, &message));
    QCOMPARE(tco.MAILDAT_DIRECTORY, deep);
    QVERIFY(message.contains(QStringLiteral("260")));
}

void TestSetupRules::cascadePositionsOnTheDefaults()
{
    FakeLists lists;
    TagDefaultCascade c(lists);
    tagsetup tco;
    tco.DEF_CLASS = QStringLiteral("Standard Mail");
    tco.DEF_PIECE = QStringLiteral("S Flats");
    tco.DEF_PRESORT = QStringLiteral("no such level");
    tco.DEF_PREPARATION = QStringLiteral("S Flats 3-Digit Sack");
    c.fill(tco);
    // sorted by the text shown
    QCOMPARE(c.entries(TagDefaultCascade::Class),
             QStringList({"First-Class Mail", "Periodicals", "Standard Mail"}));
    QCOMPARE(c.selectedText(TagDefaultCascade::Class), QStringLiteral("Standard Mail"));
    QCOMPARE(c.selectedText(TagDefaultCascade::PieceType), QStringLiteral("S Flats"));
    // not in the list: the first entry
    QCOMPARE(c.selectedText(TagDefaultCascade::PresortLevel), QStringLiteral("S Flats 3-Digit"));
    QCOMPARE(c.selectedText(TagDefaultCascade::Preparation), QStringLiteral("S Flats 3-Digit Sack"));
    QCOMPARE(lists.asked, QStringList({"type:Standard Mail", "sort:Standard Mail/S Flats",
                                       "prep:Standard Mail/S Flats/S Flats 3-Digit"}));
}

void TestSetupRules::cascadeRefillsBelowAChoice()
{
    FakeLists lists;
    TagDefaultCascade c(lists);
    tagsetup tco;
    c.fill(tco);
    QCOMPARE(c.selectedText(TagDefaultCascade::Class), QStringLiteral("First-Class Mail"));
    lists.asked.clear();
    // a new presort level refills only the preparations
    c.select(TagDefaultCascade::PresortLevel, 1);
    QCOMPARE(lists.asked, QStringList({"prep:First-Class Mail/F Flats/F Flats 5-Digit"}));
    lists.asked.clear();
    // a new class refills the three below, each filtered by the new choices
    c.select(TagDefaultCascade::Class, 2);
    QCOMPARE(lists.asked, QStringList({"type:Standard Mail", "sort:Standard Mail/S Flats",
                                       "prep:Standard Mail/S Flats/S Flats 3-Digit"}));
    c.takeInto(tco);
    QCOMPARE(tco.DEF_CLASS, QStringLiteral("Standard Mail"));
    QCOMPARE(tco.DEF_PIECE, QStringLiteral("S Flats"));
    QCOMPARE(tco.DEF_PRESORT, QStringLiteral("S Flats 3-Digit"));
    QCOMPARE(tco.DEF_PREPARATION, QStringLiteral("S Flats 3-Digit Sack"));
    // the same entry again refills nothing
    lists.asked.clear();
    c.select(TagDefaultCascade::Class, 2);
    QVERIFY(lists.asked.isEmpty());
}

void TestSetupRules::cascadeWithoutEntriesKeepsTheFields()
{
    FakeLists lists;
    TagDefaultCascade c(lists);
    tagsetup tco;
    tco.DEF_CLASS = QStringLiteral("Periodicals");
    tco.DEF_PIECE = QStringLiteral("Kept piece");
    c.fill(tco);
    QVERIFY(c.entries(TagDefaultCascade::PieceType).isEmpty());
    QCOMPARE(c.selected(TagDefaultCascade::PieceType), -1);
    c.takeInto(tco);
    QCOMPARE(tco.DEF_CLASS, QStringLiteral("Periodicals"));
    QCOMPARE(tco.DEF_PIECE, QStringLiteral("Kept piece"));
}

QTEST_GUILESS_MAIN(TestSetupRules)
#include "test_setuprules.moc"
