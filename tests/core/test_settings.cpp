#include "core/AppContext.h"
#include "core/settings/Settings.h"

#include "common/TestSupport.h"
#include "common/XdgSandbox.h"

#include <QTemporaryDir>
#include <QtTest>

class TestSettings : public QObject {
    Q_OBJECT
private slots:
    void defaultsOnMissingFile();
    void roundTripKeepsEveryField();
    void saveWritesRetiredKeyAndLoadRemovesOld();
    void numbersFromText_data();
    void numbersFromText();
    void copiesForm_data();
    void copiesForm();
    void textCutToWidth();
    void keysInOrder();
    void saveToUnwritableFolderReportsFailure();
};

namespace {
const QString kSection = QStringLiteral("Crateline Setup");

struct Ctx {
    QTemporaryDir dir;
    AppContext ctx;
    Ctx() { ctx.glo.SETTINGSFILE = dir.filePath(QStringLiteral("tagtco.ini")); }
};
} // namespace

void TestSettings::defaultsOnMissingFile()
{
    Ctx c;
    c.ctx.tco.MAILER = QStringLiteral("left over");
    c.ctx.tco.STARTUP = 1;
    LoadSettings(c.ctx);
    const tagsetup &t = c.ctx.tco;
    QCOMPARE(t.LTRAYPRINTERRESOLUTION, 203);
    QCOMPARE(t.RIMTL_XDIM, 14.778);
    QCOMPARE(t.RCHAR10_XDIM, 14.778);
    QCOMPARE(t.RIMCL_XDIM, 23.0);
    QCOMPARE(t.RIMCL4X7_XDIM, 21.0);
    QCOMPARE(t.RCHAR10_RATIO, 2.3);
    QCOMPARE(t.LPALPRINTERRESOLUTION, 600);
    QCOMPARE(t.WRITEOUTKRDXMLFILES, uint8_t(1));
    QCOMPARE(t.DELETEKRDXMLFILESOLDERTHANDAYS, 30);
    QCOMPARE(c.ctx.glo.BFORCEMANUALQNLLDATAUPDATE, uint8_t(1));
    QCOMPARE(t.MAILER, QString());
    QCOMPARE(t.STARTUP, uint8_t(0));
    QCOMPARE(t.COPIES, int16_t(0));
    QCOMPARE(t.MAILERID, 0);
    QCOMPARE(c.ctx.imb.PARTICIPATEINIMB, uint8_t(0));
    // A new installation prints on the shipped stocks.
    QCOMPARE(t.TRAY_NAME, QStringLiteral("TRAY"));
    QCOMPARE(t.SACK_NAME, QStringLiteral("SACK"));
    QCOMPARE(t.PALLET_NAME, QStringLiteral("PALLET"));
    QCOMPARE(t.ACT_NAME, QStringLiteral("ACT"));
}

void TestSettings::roundTripKeepsEveryField()
{
    Ctx c;
    tagsetup &t = c.ctx.tco;
    t.MAILER = QStringLiteral("Acme Mailing, Inc.");
    t.ORIGIN_ZIP = QStringLiteral("20260");
    t.ORIGIN_CITY = QStringLiteral("Merrifield VA 22081");
    t.TRAY_PRINTER = QStringLiteral("Zebra on COM1");
    t.TRAY_PRINTER_TYPE = 3;
    t.SACK_PRINTER_TYPE = 255;
    t.TRAY_NAME = QStringLiteral("TRAY1");
    t.MAILDAT_DIRECTORY = QStringLiteral("/home/me/Mail Dat/in");
    t.CONTINUOUS_INSERT = 1;
    t.TIME = 1;
    t.USER_FIELD4 = QStringLiteral("Packages:");
    t.STARTUP = 1;
    t.NO_ACT_6 = QStringLiteral("A12");
    t.DEF_PREPARATION = QStringLiteral("5-DIGIT");
    t.COPIES = 12;
    t.PRINTCIDORDER = 2;
    t.MAILERID = 123456789;
    t.GCAPROVIDERCODE = QStringLiteral("ABCD");
    t.LTRAYPRINTERRESOLUTION = 300;
    t.RIMTL_XDIM = 14.778;
    t.RCHAR10_XDIM = 16.5;
    t.RCHAR10_RATIO = 2.5;
    t.RIMCL_XDIM = 23;
    t.RIMCL4X7_XDIM = 20.1234;
    t.LPALPRINTERRESOLUTION = 600;
    t.WRITEOUTKRDXMLFILES = 0;
    t.DELETEKRDXMLFILESOLDERTHANDAYS = 7;
    c.ctx.imb.PRINTIMCB = 1;
    c.ctx.imb.OVERWRITETRAYSACKSLABEL24 = 1;
    c.ctx.glo.BFORCEMANUALQNLLDATAUPDATE = 0;
    const tagsetup before = t;
    QVERIFY(SaveSettings(c.ctx));

    AppContext fresh;
    fresh.glo.SETTINGSFILE = c.ctx.glo.SETTINGSFILE;
    LoadSettings(fresh);
    const tagsetup &a = fresh.tco;
    QCOMPARE(a.MAILER, before.MAILER);
    QCOMPARE(a.ORIGIN_CITY, before.ORIGIN_CITY);
    QCOMPARE(a.TRAY_PRINTER, before.TRAY_PRINTER);
    QCOMPARE(a.TRAY_PRINTER_TYPE, before.TRAY_PRINTER_TYPE);
    QCOMPARE(a.SACK_PRINTER_TYPE, before.SACK_PRINTER_TYPE);
    QCOMPARE(a.MAILDAT_DIRECTORY, before.MAILDAT_DIRECTORY);
    QCOMPARE(a.CONTINUOUS_INSERT, before.CONTINUOUS_INSERT);
    QCOMPARE(a.TIME, before.TIME);
    QCOMPARE(a.USER_FIELD4, before.USER_FIELD4);
    QCOMPARE(a.STARTUP, before.STARTUP);
    QCOMPARE(a.NO_ACT_6, before.NO_ACT_6);
    QCOMPARE(a.DEF_PREPARATION, before.DEF_PREPARATION);
    QCOMPARE(a.COPIES, before.COPIES);
    QCOMPARE(a.PRINTCIDORDER, before.PRINTCIDORDER);
    QCOMPARE(a.MAILERID, before.MAILERID);
    QCOMPARE(a.GCAPROVIDERCODE, before.GCAPROVIDERCODE);
    QCOMPARE(a.LTRAYPRINTERRESOLUTION, before.LTRAYPRINTERRESOLUTION);
    QCOMPARE(a.RIMTL_XDIM, 14.778);
    QCOMPARE(a.RCHAR10_XDIM, 16.5);
    QCOMPARE(a.RCHAR10_RATIO, 2.5);
    QCOMPARE(a.RIMCL_XDIM, 23.0);
    QCOMPARE(a.RIMCL4X7_XDIM, 20.1234);
    QCOMPARE(a.WRITEOUTKRDXMLFILES, uint8_t(0));
    QCOMPARE(a.DELETEKRDXMLFILESOLDERTHANDAYS, 7);
    QCOMPARE(fresh.imb.PRINTIMCB, uint8_t(1));
    QCOMPARE(fresh.imb.OVERWRITETRAYSACKSLABEL24, uint8_t(1));
    QCOMPARE(fresh.imb.PRINTIMTB, uint8_t(0));
    QCOMPARE(fresh.glo.BFORCEMANUALQNLLDATAUPDATE, uint8_t(0));

    ProfileFile f(c.ctx.glo.SETTINGSFILE);
    QCOMPARE(f.get(kSection, QStringLiteral("IMTL_Xdim")), QStringLiteral("14.778"));
    QCOMPARE(f.get(kSection, QStringLiteral("rIMCL_Xdim")), QStringLiteral("23"));
    QCOMPARE(f.get(kSection, QStringLiteral("MailerID")), QStringLiteral("123456789"));
}

void TestSettings::saveWritesRetiredKeyAndLoadRemovesOld()
{
    Ctx c;
    QVERIFY(writeTextFile(c.ctx.glo.SETTINGSFILE,
                          "[Crateline Setup]\nUseKRDBarcodes=1\nUseKRDBarcodesForPal=1\nMailer=Old\n"
                          "[Other Program]\nUseKRDBarcodes=keep\n"));
    LoadSettings(c.ctx);
    QCOMPARE(c.ctx.tco.MAILER, QStringLiteral("Old"));
    QVERIFY(SaveSettings(c.ctx));
    ProfileFile f(c.ctx.glo.SETTINGSFILE);
    QCOMPARE(f.get(kSection, QStringLiteral("RevertToNonKRDSerialNo")), QStringLiteral("0"));
    QVERIFY(!f.contains(kSection, QStringLiteral("UseKRDBarcodes")));
    QVERIFY(!f.contains(kSection, QStringLiteral("UseKRDBarcodesForPal")));
    QCOMPARE(f.get(QStringLiteral("Other Program"), QStringLiteral("UseKRDBarcodes")), QStringLiteral("keep"));
}

void TestSettings::numbersFromText_data()
{
    QTest::addColumn<QByteArray>("line");
    QTest::addColumn<int>("expected");
    QTest::newRow("not a number") << QByteArray("Tray Printer Type=abc") << 0;
    QTest::newRow("byte keeps low 8 bits") << QByteArray("Tray Printer Type=258") << 2;
    QTest::newRow("blanks around") << QByteArray("Tray Printer Type=  7 ") << 7;
    QTest::newRow("fraction cut") << QByteArray("Tray Printer Type=4.9") << 4;
    QTest::newRow("resolution text") << QByteArray("TrayPrinterResolution=abc") << 0;
}

void TestSettings::numbersFromText()
{
    QFETCH(QByteArray, line);
    QFETCH(int, expected);
    Ctx c;
    QVERIFY(writeTextFile(c.ctx.glo.SETTINGSFILE, "[Crateline Setup]\n" + line + "\n"));
    LoadSettings(c.ctx);
    if (line.startsWith("TrayPrinterResolution"))
        QCOMPARE(c.ctx.tco.LTRAYPRINTERRESOLUTION, expected);
    else
        QCOMPARE(int(c.ctx.tco.TRAY_PRINTER_TYPE), expected);
}

void TestSettings::copiesForm_data()
{
    QTest::addColumn<int>("copies");
    QTest::addColumn<QString>("written");
    QTest::addColumn<int>("after");
    QTest::newRow("one") << 1 << "01" << 1;
    QTest::newRow("twelve") << 12 << "12" << 12;
    QTest::newRow("zero becomes one") << 0 << "01" << 1;
}

void TestSettings::copiesForm()
{
    QFETCH(int, copies);
    QFETCH(QString, written);
    QFETCH(int, after);
    Ctx c;
    c.ctx.tco.COPIES = int16_t(copies);
    QVERIFY(SaveSettings(c.ctx));
    QCOMPARE(int(c.ctx.tco.COPIES), after);
    QCOMPARE(ProfileFile(c.ctx.glo.SETTINGSFILE).get(kSection, QStringLiteral("Def Copies")), written);
}

void TestSettings::textCutToWidth()
{
    Ctx c;
    QVERIFY(writeTextFile(c.ctx.glo.SETTINGSFILE,
                          "[Crateline Setup]\nZip Origin=2026012345\nNot ACT1=ABCDEF\nTray Name=ABCDEFGHIJKLMN\n"));
    LoadSettings(c.ctx);
    QCOMPARE(c.ctx.tco.ORIGIN_ZIP, QStringLiteral("20260"));
    QCOMPARE(c.ctx.tco.NO_ACT_1, QStringLiteral("ABC"));
    QCOMPARE(c.ctx.tco.TRAY_NAME, QStringLiteral("ABCDEFGHIJ"));
}

void TestSettings::keysInOrder()
{
    Ctx c;
    QVERIFY(SaveSettings(c.ctx));
    const QStringList keys = ProfileFile(c.ctx.glo.SETTINGSFILE).keys(kSection);
    QCOMPARE(keys.size(), 79);
    QCOMPARE(keys.first(), QStringLiteral("Mailer"));
    QCOMPARE(keys.indexOf(QStringLiteral("Def Preparation")) + 1, keys.indexOf(QStringLiteral("Extraneous Override")));
    QCOMPARE(keys.indexOf(QStringLiteral("GCA Provider Code")) + 1, keys.indexOf(QStringLiteral("ParticipateIMB")));
    QCOMPARE(keys.indexOf(QStringLiteral("Pallet Placard 4x7")) + 1, keys.indexOf(QStringLiteral("lPalPrinterResolution")));
    const QStringList tail = keys.mid(keys.size() - 5);
    QCOMPARE(tail, QStringList({"UpdateDestFilesManually", "Def Copies", "RevertToNonKRDSerialNo",
                                "WriteOutKRDXMLFiles", "DeleteKRDXMLFilesOlderThanDays"}));
}

void TestSettings::saveToUnwritableFolderReportsFailure()
{
    Ctx c;
    c.ctx.glo.SETTINGSFILE = c.dir.filePath(QStringLiteral("missing/tagtco.ini"));
    QVERIFY(!SaveSettings(c.ctx));
}

QTEST_GUILESS_MAIN(TestSettings)
#include "test_settings.moc"
