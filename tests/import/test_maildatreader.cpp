/*
 * Checks how MailDatReader turns a text file into records of a fixed length and when it refuses
 * to. open() takes the path and the length, and next() moves to a record that record() then gives
 * out until it returns false. That false means either the end of the file or an error, and
 * failed() tells which. The tests write exact bytes to a temporary file, since line ends, padding
 * and cuts are the point.
 */
#include "import/MailDatReader.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

namespace {
// The file always has the same name, so a second call with the same folder replaces the first
// input. The QFile is closed on return, which puts the bytes on disk before a reader opens them.
QString writeBytes(const QTemporaryDir &dir, const QByteArray &bytes)
{
    const QString path = dir.filePath(QStringLiteral("input.txt"));
    QFile f(path);
    f.open(QIODevice::WriteOnly | QIODevice::Truncate);
    f.write(bytes);
    return path;
}

// Collects a copy of every record. A failed open gives one marker entry instead of an empty list,
// because an empty list is a valid result for an empty file.
QList<QByteArray> readAll(const QString &path, int length, int64_t *endBytes = nullptr)
{
    MailDatReader r;
    if (!r.open(path, length))
        return {QByteArray("<open failed>")};
    QList<QByteArray> out;
    while (r.next())
        out << QByteArray(r.record().data(), static_cast<qsizetype>(r.record().size()));
    if (endBytes)
        *endBytes = r.bytesRead();
    return out;
}
} // namespace

class TestMailDatReader : public QObject {
    Q_OBJECT
private slots:
    void lines_data();
    void lines();
    void latin1PassesThrough();
    void lineAcrossBufferRefills();
    void rewindStartsAgain();
    void missingFileReportsError();
    void missingLineBreaksFail_data();
    void missingLineBreaksFail();
};

void TestMailDatReader::lines_data()
{
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<int>("length");
    QTest::addColumn<QList<QByteArray>>("records");

    QTest::newRow("LF") << QByteArray("abcd\nefgh\n") << 4 << QList<QByteArray>{"abcd", "efgh"};
    QTest::newRow("CRLF") << QByteArray("abcd\r\nefgh\r\n") << 4 << QList<QByteArray>{"abcd", "efgh"};
    QTest::newRow("short line blank-padded") << QByteArray("ab\r\nc\n") << 4 << QList<QByteArray>{"ab  ", "c   "};
    QTest::newRow("long line cut") << QByteArray("abcdefgh\r\nij\r\n") << 4 << QList<QByteArray>{"abcd", "ij  "};
    // The length is 5, so the CR sits where the fifth character would be. It must become a blank
    // and not end up in the record.
    QTest::newRow("CR of a long line is not data") << QByteArray("abcd\r\n") << 5 << QList<QByteArray>{"abcd "};
    // Empty lines and lines of blanks give no record. The line of three blanks is longer than the
    // record length of 2 and is skipped all the same.
    QTest::newRow("blank lines skipped") << QByteArray("\r\nab\n\n   \r\ncd\n\r\n") << 2
                                         << QList<QByteArray>{"ab", "cd"};
    QTest::newRow("last line without terminator") << QByteArray("ab\ncd") << 2 << QList<QByteArray>{"ab", "cd"};
    QTest::newRow("end-of-file mark skipped") << QByteArray("ab\r\n\x1a") << 2 << QList<QByteArray>{"ab"};
    QTest::newRow("empty file") << QByteArray() << 3 << QList<QByteArray>{};
    QTest::newRow("leading blanks kept") << QByteArray("  x\n") << 4 << QList<QByteArray>{"  x "};
}

void TestMailDatReader::lines()
{
    QFETCH(QByteArray, input);
    QFETCH(int, length);
    QFETCH(QList<QByteArray>, records);
    QTemporaryDir dir;
    // Starts at -1 so that a count that was never set cannot pass for the 0 of the empty file.
    int64_t end = -1;
    QCOMPARE(readAll(writeBytes(dir, input), length, &end), records);
    // The count covers all bytes of the file, including skipped lines, line ends and the part cut
    // from long lines.
    QCOMPARE(end, int64_t(input.size()));
}

void TestMailDatReader::latin1PassesThrough()
{
    QTemporaryDir dir;
    // Eight bytes for a record of 8, three of them above 0x7f. Decoding them as UTF-8 would change
    // the bytes or their number.
    const QByteArray in("Caf\xe9 \xd1o\xff\r\n");
    const auto recs = readAll(writeBytes(dir, in), 8);
    QCOMPARE(recs.size(), 1);
    QCOMPARE(recs.front(), QByteArray("Caf\xe9 \xd1o\xff"));
}

void TestMailDatReader::lineAcrossBufferRefills()
{
    // Enough records of odd length that lines straddle the reader's buffer.
    QTemporaryDir dir;
    // Lines are 69 to 81 bytes long with their line end, about 1.5 million bytes in all, so a
    // refill can fall at many places within a line. Each is cut to 40 characters: the 7 digits and
    // 33 of the x.
    QByteArray in;
    const int count = 20000;
    for (int i = 0; i < count; ++i)
        in += QByteArray::number(i).rightJustified(7, '0') + QByteArray(60 + i % 13, 'x') + "\r\n";
    in += "tail\n";
    int64_t end = 0;
    const auto recs = readAll(writeBytes(dir, in), 40, &end);
    QCOMPARE(recs.size(), count + 1);
    for (int i = 0; i < count; ++i)
        QCOMPARE(recs[i], QByteArray::number(i).rightJustified(7, '0') + QByteArray(33, 'x'));
    QCOMPARE(recs[count], QByteArray("tail").leftJustified(40, ' '));
    QCOMPARE(end, int64_t(in.size()));
}

void TestMailDatReader::rewindStartsAgain()
{
    QTemporaryDir dir;
    MailDatReader r;
    QVERIFY(r.open(writeBytes(dir, "one\ntwo\n"), 3));
    QVERIFY(r.next());
    QVERIFY(r.next());
    QCOMPARE(std::string(r.record()), std::string("two"));
    // At the end of the file next() returns false without failed() being set, and rewind() can
    // then start over.
    QVERIFY(!r.next());
    QVERIFY(!r.failed());
    QVERIFY(r.rewind());
    QCOMPARE(r.bytesRead(), int64_t(0));
    QVERIFY(r.next());
    QCOMPARE(std::string(r.record()), std::string("one"));
    QCOMPARE(r.size(), int64_t(8));
}

void TestMailDatReader::missingFileReportsError()
{
    QTemporaryDir dir;
    MailDatReader r;
    QVERIFY(!r.open(dir.filePath(QStringLiteral("absent.seg")), 411));
    QVERIFY(!r.errorString().isEmpty());
    QVERIFY(!r.isOpen());
    // Asking a reader that has no file for a record gives false.
    QVERIFY(!r.next());
    QVERIFY(!r.open(dir.path(), 411)); // a folder is not a file
}

// Records glued together would read as one cut record and drop the rest:
// the read fails and says why.
void TestMailDatReader::missingLineBreaksFail_data()
{
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<int>("recordsBefore");
    // All rows are read with a record length of 4, so these 12 characters would be three records
    // run together.
    QTest::newRow("no line breaks") << QByteArray("abcdefghijkl") << 0;
    QTest::newRow("CR only") << QByteArray("abcd\refgh\rijkl\r") << 0;
    // The last line does end in LF but holds 12 characters for a length of 4 and fails. Eight
    // characters for a length of 4 are still cut without an error in lines().
    QTest::newRow("after good lines") << QByteArray("abcd\nefgh\nijklmnopqrst\n") << 2;
    QTest::newRow("across buffer refills") << QByteArray(3 << 20, 'x') << 0;
    QTest::newRow("CR only, two records, no end") << QByteArray("abcd\refgh") << 0;
    QTest::newRow("CR only, two records") << QByteArray("abcd\refgh\r") << 0;
    // A CR without an LF is no line end, even when exactly one record stands before it and nothing
    // follows.
    QTest::newRow("CR only, one record") << QByteArray("abcd\r") << 0;
    QTest::newRow("CR only, short records") << QByteArray("ab\rcd\r") << 0;
    QTest::newRow("CR only after good lines") << QByteArray("abcd\r\nefgh\rijkl") << 1;
    QTest::newRow("CR past a record, last line") << QByteArray("abcde\rfg") << 0;
    QTest::newRow("CR past a record after good lines") << QByteArray("abcd\nabcde\rf") << 1;
    QTest::newRow("CR only, one record past its length") << QByteArray("abcdefg\r") << 0;
    // The line starts with five blanks, more than a whole record. Judging it by its first four
    // characters would skip it as blank and lose the text behind them.
    QTest::newRow("CR only, text past a blank record") << QByteArray("abcd\r\n     xyz\r") << 1;
    // A megabyte follows the blank start, so the reader must notice the overlong line even though
    // an LF comes at its end.
    QTest::newRow("blank start running on") << QByteArray(4, ' ') + QByteArray(1 << 20, 'x') + "\n" << 0;
    QTest::newRow("blank start across refills") << QByteArray("abcd\n") + QByteArray(1 << 20, ' ') + QByteArray(1 << 20, 'y')
                                                << 1;
}

void TestMailDatReader::missingLineBreaksFail()
{
    QFETCH(QByteArray, input);
    QFETCH(int, recordsBefore);
    QTemporaryDir dir;
    MailDatReader r;
    QVERIFY(r.open(writeBytes(dir, input), 4));
    int read = 0;
    // The good lines before the damage are still delivered; the loop then ends through the
    // failure, not through the end of the file.
    while (r.next())
        ++read;
    QCOMPARE(read, recordsBefore);
    QVERIFY(r.failed());
    QVERIFY2(r.errorString().contains(QStringLiteral("line breaks are missing")), qPrintable(r.errorString()));
}

QTEST_GUILESS_MAIN(TestMailDatReader)
#include "test_maildatreader.moc"
