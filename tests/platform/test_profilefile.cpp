/*
 * Runs an INI-style settings store against real files and checks both what it returns and which
 * bytes it leaves on disk. Tests typically seed a file or leave it absent, act through a
 * ProfileFile object or the static read and write calls, then look again through a new object or
 * the raw bytes, so a change held only in memory would not pass. Each test builds its path inside
 * its own QTemporaryDir, so no state is shared and the tests may run in any order.
 */
#include "platform/ProfileFile.h"

#include "common/TestSupport.h"
#include "common/XdgSandbox.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

// Qt Test calls the private slots by name and runs a slot once per row of the slot with the same
// name plus _data. A failed QVERIFY or QCOMPARE returns from the slot at once, so later checks can
// rely on earlier ones.
class TestProfileFile : public QObject {
    Q_OBJECT
private slots:
    void missingFileReadsEmptyAndIsCreatedByFirstWrite();
    void namesWithoutCase_data();
    void namesWithoutCase();
    void putWithoutValueRemovesEntry();
    void untouchedLinesAndOrderKept();
    void heldWritesReachFileOnFlush();
    void writeIntoMissingFolderFails();
    void emptyValueIsKept();
    void lineBreakInValueAddsNoEntry();
    void singleByteTextReadsAsLatin1();
    void malformedLineKeptOnce_data();
    void malformedLineKeptOnce();
    void byteOrderMarkKept();
};

void TestProfileFile::missingFileReadsEmptyAndIsCreatedByFirstWrite()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("tagtco.ini"));
    ProfileFile f(path);
    QCOMPARE(f.get(QStringLiteral("Crateline Setup"), QStringLiteral("Mailer"), QStringLiteral("dflt")),
             QStringLiteral("dflt"));
    QVERIFY(f.sections().isEmpty());
    // Looking up a key and listing sections must not create the file; only the put below may.
    QVERIFY(!QFile::exists(path));
    QVERIFY(f.put(QStringLiteral("Crateline Setup"), QStringLiteral("Last File"), QStringLiteral("00000042")));
    QVERIFY(QFile::exists(path));
    QCOMPARE(readTextFile(path).trimmed(), QByteArray("[Crateline Setup]\nLast File=00000042"));
}

void TestProfileFile::namesWithoutCase_data()
{
    QTest::addColumn<QString>("section");
    QTest::addColumn<QString>("key");
    QTest::newRow("as written") << "Crateline Setup" << "Last File";
    QTest::newRow("upper") << "CRATELINE SETUP" << "LAST FILE";
    QTest::newRow("lower") << "crateline setup" << "last file";
    // Only put sees the padding, because the get call trims the key first. The padded name must
    // still land on the existing entry and not add a second one.
    QTest::newRow("padded") << "Crateline Setup" << " Last File ";
}

void TestProfileFile::namesWithoutCase()
{
    QFETCH(QString, section);
    QFETCH(QString, key);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("a.ini"));
    QVERIFY(writeTextFile(path, "[Crateline Setup]\r\nLast File = 00000007 \r\n"));
    ProfileFile f(path);
    // Spaces around the equals sign and after the value are dropped, while the leading zeros stay:
    // values are text, not numbers.
    QCOMPARE(f.get(section, key.trimmed()), QStringLiteral("00000007"));
    // Writing through another spelling changes the one entry.
    QVERIFY(f.put(section, key, QStringLiteral("8")));
    ProfileFile again(path);
    QCOMPARE(again.keys(QStringLiteral("Crateline Setup")).size(), 1);
    QCOMPARE(again.get(QStringLiteral("Crateline Setup"), QStringLiteral("Last File")), QStringLiteral("8"));
}

void TestProfileFile::putWithoutValueRemovesEntry()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("a.ini"));
    QVERIFY(writeTextFile(path, "[S]\nUseKRDBarcodes=1\nKeep=2\n"));
    ProfileFile f(path);
    // Leaving out the value removes the entry, here through a lower-case spelling of both names.
    // This differs from storing an empty value, which keeps the key.
    QVERIFY(f.put(QStringLiteral("s"), QStringLiteral("usekrdbarcodes")));
    ProfileFile again(path);
    QVERIFY(!again.contains(QStringLiteral("S"), QStringLiteral("UseKRDBarcodes")));
    QCOMPARE(again.get(QStringLiteral("S"), QStringLiteral("UseKRDBarcodes"), QStringLiteral("d")), QStringLiteral("d"));
    QCOMPARE(again.get(QStringLiteral("S"), QStringLiteral("Keep")), QStringLiteral("2"));
}

void TestProfileFile::untouchedLinesAndOrderKept()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("crln.ini"));
    QVERIFY(writeTextFile(path, "; written by hand\n[Other]\nZeta=z\nAlpha=a\n[Main]\nXPos=10\nYPos=20\n"));
    QVERIFY(ProfileFile(path).put(QStringLiteral("Main"), QStringLiteral("XPos"), QStringLiteral("11")));
    const QByteArray text = readTextFile(path);
    QVERIFY(text.contains("; written by hand"));
    const QList<QByteArray> order = {"[Other]", "Zeta=z", "Alpha=a", "[Main]", "XPos=11", "YPos=20"};
    // Starting at -1 makes an absent line fail too, since indexOf then returns -1 and -1 > -1 is
    // false. Otherwise each match must start after the previous one: in the seeded text [Other] is
    // at 18 and Zeta=z at 26.
    qsizetype at = -1;
    for (const QByteArray &line : order) {
        const qsizetype next = text.indexOf(line);
        QVERIFY2(next > at, line.constData());
        at = next;
    }
}

void TestProfileFile::heldWritesReachFileOnFlush()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("a.ini"));
    ProfileFile f(path);
    // From here put still reports success but the file stays absent until flush, which writes both
    // entries together.
    f.holdWrites();
    QVERIFY(f.put(QStringLiteral("S"), QStringLiteral("A"), QStringLiteral("1")));
    QVERIFY(f.put(QStringLiteral("S"), QStringLiteral("B"), QStringLiteral("2")));
    QVERIFY(!QFile::exists(path));
    QVERIFY(f.flush());
    QCOMPARE(ProfileFile(path).keys(QStringLiteral("S")), QStringList({"A", "B"}));
}

void TestProfileFile::writeIntoMissingFolderFails()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("no/such/folder/a.ini"));
    // Missing parent folders are not created; the write reports failure by returning false.
    QVERIFY(!ProfileFile::write(path, QStringLiteral("S"), QStringLiteral("A"), QStringLiteral("1")));
    QVERIFY(!QFile::exists(path));
}

void TestProfileFile::emptyValueIsKept()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("a.ini"));
    // A null QString passed as the value still stores the key. The later get must then return
    // empty text instead of the default "d"; QString() compares equal to any empty string.
    QVERIFY(ProfileFile::write(path, QStringLiteral("S"), QStringLiteral("Mailer"), QString()));
    ProfileFile f(path);
    QVERIFY(f.contains(QStringLiteral("S"), QStringLiteral("Mailer")));
    QCOMPARE(f.get(QStringLiteral("S"), QStringLiteral("Mailer"), QStringLiteral("d")), QString());
}

void TestProfileFile::lineBreakInValueAddsNoEntry()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("a.ini"));
    // Written out raw, this value would read back as an extra key Startup and an extra section
    // Main. The test fixes only that the stored value begins with Acme, not what becomes of the
    // rest.
    QVERIFY(ProfileFile::write(path, QStringLiteral("Crateline Setup"), QStringLiteral("Mailer"),
                               QStringLiteral("Acme\r\nStartup=1\n[Main]")));
    ProfileFile f(path);
    QCOMPARE(f.sections(), QStringList({"Crateline Setup"}));
    QCOMPARE(f.keys(QStringLiteral("Crateline Setup")), QStringList({"Mailer"}));
    QVERIFY(f.get(QStringLiteral("Crateline Setup"), QStringLiteral("Mailer")).startsWith(QLatin1String("Acme")));
}

void TestProfileFile::singleByteTextReadsAsLatin1()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("a.ini"));
    // The two values use different encodings in one file: a lone E9 is not valid UTF-8 and is read
    // as Latin-1, while C3 B6 is valid UTF-8 and must give one letter, not two. The choice
    // therefore cannot be made once for the whole file.
    QVERIFY(writeTextFile(path, "[S]\nMailer=Caf\xe9 Postal\nCity=K\xc3\xb6ln\n"));
    ProfileFile f(path);
    QCOMPARE(f.get(QStringLiteral("S"), QStringLiteral("Mailer")), QString::fromUtf8("Caf\u00e9 Postal"));
    QCOMPARE(f.get(QStringLiteral("S"), QStringLiteral("City")), QString::fromUtf8("K\u00f6ln"));
    // Writing another key leaves those bytes as they were.
    QVERIFY(f.put(QStringLiteral("S"), QStringLiteral("B"), QStringLiteral("1")));
    // Re-encoding the text as UTF-8 would turn E9 into C3 A9 and fail here.
    QVERIFY(readTextFile(path).contains("Mailer=Caf\xe9 Postal\n"));
}

// A line the reader cannot take (a section header without its "]", a line
// without "=" or key, a NUL byte, a CR inside a line) stays as it is, the
// entries after it keep their places, and writes never add copies of it.
void TestProfileFile::malformedLineKeptOnce_data()
{
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<QByteArray>("broken");
    QTest::newRow("section without ]") << QByteArray("[Crateline Setup\r\nMailer=Acme\r\n[Other]\r\nA=1\r\n")
                                       << QByteArray("[Crateline Setup");
    QTest::newRow("after a good section") << QByteArray("[Other]\nA=1\n[Broken\nB=2\n") << QByteArray("[Broken");
    // With no line end after the broken text, an entry added straight behind it would join it,
    // giving [BrokenN=0.
    QTest::newRow("last line") << QByteArray("[Other]\nA=1\n[Broken") << QByteArray("[Broken");
    QTest::newRow("only line") << QByteArray("\n[Broken\n") << QByteArray("[Broken");
    QTest::newRow("line without =") << QByteArray("[Other]\nA=1\nno equals here\nB=2\n")
                                    << QByteArray("no equals here");
    QTest::newRow("first line without =") << QByteArray("no equals here\n[Other]\nA=1\n")
                                          << QByteArray("no equals here");
    QTest::newRow("blank key") << QByteArray("[Other]\nA=1\n = v\n") << QByteArray(" = v");
    QTest::newRow("empty section name") << QByteArray("[]\n[Other]\nA=1\n") << QByteArray("[]");
    // The explicit lengths 26 and 5 are needed because a QByteArray built from a plain literal
    // stops at the first NUL. Update them whenever the text changes.
    QTest::newRow("a NUL byte") << QByteArray("[Other]\nA=1\nab\0cd\n[T]\nx=1\n", 26) << QByteArray("ab\0cd", 5);
    QTest::newRow("a comment in the form the reader keeps lines") << QByteArray("[Other]\nA=1\n;\x1fnot hex\nB=2\n")
                                                                 << QByteArray(";\x1fnot hex");
    // The first mark opens the file and the second belongs to the line. The expected bytes include
    // just one mark, so they occur once in the input.
    QTest::newRow("a second byte-order mark") << QByteArray("\xEF\xBB\xBF\xEF\xBB\xBF;\x1f=[v\n[Other]\nA=1\n")
                                              << QByteArray("\xEF\xBB\xBF;\x1f=[v");
    QTest::newRow("a byte-order mark on a line of its own") << QByteArray("\n\xEF\xBB\xBF\n[Other]\nA=1\n")
                                                           << QByteArray("\xEF\xBB\xBF");
    // Lines here end in CR LF, so the lone CR is content. The x=1 entry behind it must remain
    // readable in section T.
    QTest::newRow("a CR inside a line") << QByteArray("[Other]\r\nA=1\r\n[T]\r\nk=1\rj=2\r\nx=1\r\n")
                                        << QByteArray("k=1\rj=2");
}

void TestProfileFile::malformedLineKeptOnce()
{
    QFETCH(QByteArray, input);
    QFETCH(QByteArray, broken);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("tagtco.ini"));
    {
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(input);
    }
    // Each static write starts again from the file on disk, so a line duplicated on every load and
    // save would pile up over three rounds. N ends as 2.
    for (int i = 0; i < 3; ++i)
        QVERIFY(ProfileFile::write(path, QStringLiteral("Other"), QStringLiteral("N"), QString::number(i)));
    ProfileFile p(path);
    // The "only line" row has no A entry, so this check depends on the input.
    if (input.contains("A=1"))
        QCOMPARE(p.get(QStringLiteral("Other"), QStringLiteral("A")), QStringLiteral("1"));
    QCOMPARE(p.get(QStringLiteral("Other"), QStringLiteral("N")), QStringLiteral("2"));
    if (input.contains("x=1"))
        QCOMPARE(p.get(QStringLiteral("T"), QStringLiteral("x")), QStringLiteral("1"));
    QFile f(path);
    QVERIFY(f.open(QIODevice::ReadOnly));
    const QByteArray out = f.readAll();
    QCOMPARE(out.count(broken), qsizetype(1));
    // The count alone would accept text glued to the end of the broken line, so it must also be
    // followed by a line end or close the file.
    QVERIFY2(out.contains(broken + "\n") || out.contains(broken + "\r\n") || out.endsWith(broken), out.constData());
    f.close();
    // the same write again leaves the file as it is
    QVERIFY(ProfileFile::write(path, QStringLiteral("Other"), QStringLiteral("N"), QStringLiteral("2")));
    QVERIFY(f.open(QIODevice::ReadOnly));
    // Hex makes NUL, CR and mark bytes visible when the comparison fails.
    QCOMPARE(f.readAll().toHex(' '), out.toHex(' '));
}

void TestProfileFile::byteOrderMarkKept()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("tagtco.ini"));
    {
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("\xEF\xBB\xBF[Other]\nA=1\n");
    }
    QVERIFY(ProfileFile::write(path, QStringLiteral("Other"), QStringLiteral("N"), QStringLiteral("2")));
    // Finding A shows that the leading mark is not taken as part of the section name.
    QCOMPARE(ProfileFile::read(path, QStringLiteral("Other"), QStringLiteral("A")), QStringLiteral("1"));
    QFile f(path);
    QVERIFY(f.open(QIODevice::ReadOnly));
    const QByteArray out = f.readAll();
    // The mark must stay directly before [Other] and occur once, so saving neither drops it nor
    // adds another.
    QVERIFY2(out.startsWith("\xEF\xBB\xBF[Other]") && out.count("\xEF\xBB\xBF") == 1, out.constData());
}

// Runs the tests with a QCoreApplication, so no display is needed. The .moc include that follows
// is required because the Q_OBJECT class is defined in a .cpp file.
QTEST_GUILESS_MAIN(TestProfileFile)
#include "test_profilefile.moc"
