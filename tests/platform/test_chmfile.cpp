#include "platform/ChmFile.h"

#include "common/ChmFixture.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

class TestChmFile : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void readsPagesAndPictures_data();
    void readsPagesAndPictures();
    void missingObjectSaysSo();
    void listsItsFiles();
    void refusesWhatIsNoHelpFile_data();
    void refusesWhatIsNoHelpFile();

private:
    QTemporaryDir dir_;
    QString chm_;
};

void TestChmFile::initTestCase()
{
    QVERIFY(dir_.isValid());
    QString error;
    chm_ = BuildReferenceHelpFixture(dir_.path(), &error);
    QVERIFY2(!chm_.isEmpty(), qPrintable(error));
}

void TestChmFile::readsPagesAndPictures_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("part");
    QTest::newRow("page") << "235.HTM" << QByteArray("<h1>235 Letters</h1>");
    QTest::newRow("leading slash") << "/M010.HTM" << QByteArray("M010 Mailable Items");
    QTest::newRow("other case") << "m010.htm" << QByteArray("M010 Mailable Items");
    QTest::newRow("backslash, sub-folder") << "img\\dot.gif" << QByteArray("GIF89a");
}

void TestChmFile::readsPagesAndPictures()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, part);
    ChmFile f;
    QVERIFY2(f.open(chm_), qPrintable(f.errorText()));
    QVERIFY(f.contains(name));
    const QByteArray data = f.read(name);
    QVERIFY2(data.contains(part), data.constData());
    if (part == "GIF89a")
        QCOMPARE(data, TinyGif());
}

void TestChmFile::missingObjectSaysSo()
{
    ChmFile f;
    QVERIFY(f.open(chm_));
    QVERIFY(!f.contains(QStringLiteral("999.HTM")));
    QVERIFY(!f.contains(QStringLiteral("  ")));
    QVERIFY(f.read(QStringLiteral("999.HTM")).isEmpty());
    QVERIFY(f.errorText().contains(QStringLiteral("999.HTM")));
    QVERIFY(f.errorText().contains(chm_));
    f.close();
    QVERIFY(!f.isOpen());
    QVERIFY(f.read(QStringLiteral("235.HTM")).isEmpty());
}

void TestChmFile::listsItsFiles()
{
    ChmFile f;
    QVERIFY(f.open(chm_));
    const QStringList files = f.files();
    for (const char *name : {"/DMMTC.HTM", "/235.HTM", "/M010.HTM", "/img/dot.gif"})
        QVERIFY2(files.contains(QLatin1String(name), Qt::CaseInsensitive), qPrintable(files.join(QLatin1Char(' '))));
    for (const QString &p : files)
        QVERIFY2(!p.startsWith(QLatin1String("/#")) && !p.startsWith(QLatin1String("/$")), qPrintable(p));
}

void TestChmFile::refusesWhatIsNoHelpFile_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("contents");
    QTest::addColumn<QString>("reason");
    QTest::newRow("missing") << "none.chm" << QByteArray() << "does not exist";
    QTest::newRow("text file") << "notes.chm" << QByteArray("just some text\n") << "not a compiled help file";
}

void TestChmFile::refusesWhatIsNoHelpFile()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, contents);
    QFETCH(QString, reason);
    const QString path = dir_.filePath(name);
    if (!contents.isEmpty()) {
        QFile out(path);
        QVERIFY(out.open(QIODevice::WriteOnly));
        out.write(contents);
    }
    ChmFile f;
    QVERIFY(!f.open(path));
    QVERIFY(!f.isOpen());
    QVERIFY2(f.errorText().contains(reason), qPrintable(f.errorText()));
    QVERIFY(f.errorText().contains(path));
}

QTEST_GUILESS_MAIN(TestChmFile)
#include "test_chmfile.moc"
