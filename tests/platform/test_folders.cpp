#include "platform/Folders.h"
#include "platform/Trace.h"

#include "common/TestSupport.h"
#include "common/XdgSandbox.h"

#include <QDir>
#include <QtTest>

class TestFolders : public QObject {
    Q_OBJECT
private slots:
    void defaultsWithoutInstallFile();
    void installFileNamesFolders();
    void ownStoreWhenInstallFileLacksKey();
    void installFileInAnyCase();
    void shelfMacro_data();
    void shelfMacro();
    void extractDir_data();
    void extractDir();
    void appendBackslash_data();
    void appendBackslash();
    void otherProductIsBlank();
    void tracesOnlyWhenSwitchOn();
};

namespace {
void writeInstall(const XdgSandbox &x, const QByteArray &body)
{
    QVERIFY(writeTextFile(x.makerFolder() + QStringLiteral("/QNIInstall.ini"), "[Quennell]\n" + body));
}
} // namespace

void TestFolders::defaultsWithoutInstallFile()
{
    XdgSandbox x;
    Folders f;
    f.programFile = QStringLiteral("/opt/crateline/bin/crateline");
    QCOMPARE(f.makerFolder, x.makerFolder());
    QCOMPARE(f.DataFolderOf(1), x.dataFolder());
    QCOMPARE(f.ProgramFolderOf(1), QStringLiteral("/opt/crateline/bin"));
    QCOMPARE(f.qnPrivDir(true), x.makerFolder() + QLatin1Char('/'));
    QCOMPARE(f.qnDir(true), QString());
    QCOMPARE(f.ProductDataPath(1, true), QString());
}

void TestFolders::installFileNamesFolders()
{
    XdgSandbox x;
    writeInstall(x, "PrivateDir=/srv/Private\nBookShelf=/srv/Shelf/\n"
                    "Crln707Path=/opt/Crln/crateline\nCrln707DataPath=/srv/Data/Crln/\n");
    Folders f;
    f.programFile = QStringLiteral("/somewhere/else/crateline");
    QCOMPARE(f.qnPrivDir(true), QStringLiteral("/srv/Private/"));
    QCOMPARE(f.qnPrivDir(false), QStringLiteral("/srv/Private"));
    QCOMPARE(f.qnDir(false), QStringLiteral("/srv/Shelf"));
    QCOMPARE(f.DataFolderOf(1), QStringLiteral("/srv/Data/Crln"));
    QCOMPARE(f.ProductDataPath(1, true), QStringLiteral("/srv/Data/Crln/"));
    QCOMPARE(f.ProgramFolderOf(1), QStringLiteral("/opt/Crln"));
}

void TestFolders::ownStoreWhenInstallFileLacksKey()
{
    XdgSandbox x;
    writeInstall(x, "BookShelf=/srv/Shelf\n");
    QVERIFY(writeTextFile(x.makerFolder() + QStringLiteral("/qnini.ini"),
                          "[Quennell]\nCrln707DataPath=/from/store\nBookShelf=/not/this\n"));
    Folders f;
    QCOMPARE(f.DataFolderOf(1), QStringLiteral("/from/store"));
    QCOMPARE(f.qnDir(false), QStringLiteral("/srv/Shelf"));
}

void TestFolders::installFileInAnyCase()
{
    XdgSandbox x;
    QVERIFY(writeTextFile(x.makerFolder() + QStringLiteral("/QniInstall.Ini"),
                          "[QUENNELL]\ncrln707datapath=/srv/Data\n"));
    Folders f;
    QCOMPARE(f.DataFolderOf(1), QStringLiteral("/srv/Data"));
}

void TestFolders::shelfMacro_data()
{
    QTest::addColumn<QByteArray>("value");
    QTest::addColumn<QString>("expected");
    QTest::newRow("shelf, trailing separator") << QByteArray("%BS%/Crln/Data/") << "/srv/Shelf/Crln/Data";
    QTest::newRow("windows separator") << QByteArray("%BS%\\Crln") << "/srv/Shelf/Crln";
    QTest::newRow("text before macro dropped") << QByteArray("junk%bs%/Crln") << "/srv/Shelf/Crln";
    QTest::newRow("network shelf") << QByteArray("%NBS%/Shared") << "/net/Shelf/Shared";
    QTest::newRow("no macro keeps case") << QByteArray("/Data/MixedCase") << "/Data/MixedCase";
}

void TestFolders::shelfMacro()
{
    QFETCH(QByteArray, value);
    QFETCH(QString, expected);
    XdgSandbox x;
    writeInstall(x, "BookShelf=/srv/Shelf/\nNetBookShelf=/net/Shelf\nCrln707DataPath=" + value + "\n");
    Folders f;
    QCOMPARE(f.DataFolderOf(1), expected);
}

void TestFolders::extractDir_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<bool>("backslash");
    QTest::addColumn<QString>("expected");
    QTest::newRow("bare name") << "ordtag.exe" << true << "";
    QTest::newRow("file, keep") << "/opt/a/prog" << true << "/opt/a/";
    QTest::newRow("file, drop") << "/opt/a/prog" << false << "/opt/a";
    QTest::newRow("folder path") << "/opt/a/" << true << "/opt/a/";
}

void TestFolders::extractDir()
{
    QFETCH(QString, path);
    QFETCH(bool, backslash);
    QFETCH(QString, expected);
    QCOMPARE(Folders::ExtractDirFromPathname(path, backslash), expected);
}

void TestFolders::appendBackslash_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("expected");
    QTest::newRow("blank") << "" << "";
    QTest::newRow("ending in separator") << "/data/" << "/data/";
    QTest::newRow("plain") << "/data" << "/data/";
}

void TestFolders::appendBackslash()
{
    QFETCH(QString, path);
    QFETCH(QString, expected);
    QCOMPARE(AppendBackslash(path), expected);
}

void TestFolders::otherProductIsBlank()
{
    XdgSandbox x;
    writeInstall(x, "Crln707DataPath=/srv/Data\n");
    Folders f;
    f.programFile = QStringLiteral("/opt/crateline/crateline");
    QCOMPARE(f.DataFolderOf(2), QString());
    QCOMPARE(f.ProductProgramPath(2, true), QString());
    QCOMPARE(f.ProgramFolderOf(2), QStringLiteral("/opt/crateline"));
}

void TestFolders::tracesOnlyWhenSwitchOn()
{
    XdgSandbox x;
    writeInstall(x, "PrivateDir=/srv/Private\n");
    const QString log = x.root() + QStringLiteral("/trace.log");
    Tracer t;
    t.setTraceFile(log);
    Folders f;
    f.tracer = &t;
    f.qnPrivDir(true);
    QVERIFY(readTextFile(log).isEmpty());
    t.setActive(true);
    f.qnPrivDir(true);
    const QByteArray text = readTextFile(log);
    QVERIFY(text.contains("cGenLib.QnNewLabelItem loc:path=/srv/Private/"));
    QVERIFY(text.contains("cGenLib.qnPrivDir loc:path=/srv/Private/"));
}

QTEST_GUILESS_MAIN(TestFolders)
#include "test_folders.moc"
