/*
 * Checks the lookup of version codes and the table that copies fixed columns of a text record into
 * the members of a struct. A ColumnMap row names the versions it applies to, a member, the first
 * and last column and a conversion; apply() runs the rows that fit the given version, and
 * problems() checks a table against a record length. The data functions supply version codes,
 * column texts and expected values, and the tests build small tables over Sample to run them.
 */
#include "import/ColumnMap.h"
#include "import/MailDatVersions.h"
#include "platform/DayNumbers.h"

#include <QtTest>

namespace {
// A target with members of different types, so that conversions can be matched and mismatched with
// them. The numbers start at 0, which is what a member keeps when no row applies to it.
struct Sample {
    QString A;
    QString B;
    int32_t D = 0;
    int32_t N = 0;
    double W = 0;
    uint8_t S = 0;
};

using V = MailDatVersion;

// Builds a blank record and lays each text over it at a column counted from 1, as in the maps: {3,
// "NEWA"} fills columns 3 to 6, string positions 2 to 5. A text must end within the length, or
// replace() makes the record longer.
std::string rec(std::initializer_list<std::pair<int, const char *>> parts, int length = 40)
{
    std::string r(static_cast<size_t>(length), ' ');
    for (const auto &[at, text] : parts)
        r.replace(static_cast<size_t>(at - 1), std::strlen(text), text);
    return r;
}
} // namespace

class TestColumnMap : public QObject {
    Q_OBJECT
private slots:
    void versions_data();
    void versions();
    void codeIndexRoundTrip();
    void conversions_data();
    void conversions();
    void rowsChosenByVersion_data();
    void rowsChosenByVersion();
    void problemsFound();
};

void TestColumnMap::versions_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<bool>("known");
    QTest::addColumn<bool>("old");
    QTest::addColumn<bool>("levelList");
    // The two 98 codes are old and outside the level list, while 00-1 to 02-2 are old and inside
    // it, so neither answer can be derived from the other.
    QTest::newRow("98-1") << "98-1" << true << true << false;
    QTest::newRow("98-2") << "98-2" << true << true << false;
    QTest::newRow("00-1") << "00-1" << true << true << true;
    QTest::newRow("02-1") << "02-1" << true << true << true;
    QTest::newRow("02-2") << "02-2" << true << true << true;
    QTest::newRow("05-1") << "05-1" << true << false << true;
    QTest::newRow("14-2") << "14-2" << true << false << true;
    QTest::newRow("23-1") << "23-1" << true << false << true;
    QTest::newRow("24-1") << "24-1" << true << false << true;
    QTest::newRow("25-1") << "25-1" << true << false << true;
    QTest::newRow("26-1") << "26-1" << true << false << true;
    // A blank code is not a known version but still counts as old, unlike other unlisted codes
    // such as 27-1 below.
    QTest::newRow("blank") << "    " << false << true << false;
    QTest::newRow("empty (clipped blank)") << "" << false << true << false;
    QTest::newRow("outside the list") << "27-1" << false << false << false;
    QTest::newRow("lower-case lookalike") << "o5-1" << false << false << false;
    QTest::newRow("not exact length") << "05-1 " << false << false << false;
}

void TestColumnMap::versions()
{
    QFETCH(QString, code);
    QFETCH(bool, known);
    QFETCH(bool, old);
    QFETCH(bool, levelList);
    const QByteArray b = code.toLatin1();
    // The view points into b, which therefore has to be a named variable that lives as long as the
    // view.
    const std::string_view sv(b.constData(), static_cast<size_t>(b.size()));
    QCOMPARE(isKnownMailDatVersion(sv), known);
    QCOMPARE(IsOldMailDatVersion(sv), old);
    // The QString overloads must give the same answers as the string_view ones.
    QCOMPARE(IsOldMailDatVersion(code), old);
    QCOMPARE(MatchesLevelList(sv), levelList);
    QCOMPARE(MatchesLevelList(code), levelList);
}

void TestColumnMap::codeIndexRoundTrip()
{
    // The listed codes in ascending order. A code added to the list also needs the count below
    // raised.
    const char *codes[] = {"98-1", "98-2", "00-1", "02-1", "02-2", "05-1", "05-2", "07-1", "08-1",
                           "08-2", "09-1", "11-1", "11-2", "12-1", "12-2", "13-1", "14-1", "14-2",
                           "15-1", "17-1", "17-2", "18-1", "19-1", "21-1", "22-1", "23-1", "24-1", "25-1", "26-1"};
    QSet<int> seen;
    for (const char *c : codes) {
        // From code to index and back must give the same text, and the index must not be the one
        // for unlisted codes.
        const MailDatVersion v = mailDatVersionIndex(std::string_view(c));
        QVERIFY2(v != V::Other, c);
        QCOMPARE(mailDatVersionCode(v), std::string_view(c));
        seen.insert(static_cast<int>(v));
    }
    QCOMPARE(seen.size(), 29);
    // Both ends of a range count and their neighbours do not: 14-2 follows 14-1 directly, and 00-1
    // comes just before 02-1.
    QVERIFY(versionRange(V::V02_1, V::V14_1).contains(V::V09_1));
    QVERIFY(!versionRange(V::V02_1, V::V14_1).contains(V::V14_2));
    QVERIFY(!versionRange(V::V02_1, V::V14_1).contains(V::V00_1));
    QVERIFY(!levelListVersions().contains(V::Other));
}

void TestColumnMap::conversions_data()
{
    QTest::addColumn<QByteArray>("columns");
    QTest::addColumn<int>("conv");
    QTest::addColumn<QVariant>("expected");
    // The type of the expected value decides which member the test fills: a QString goes to the
    // text, a double to the real number and anything else to the integer.
    auto add = [](const char *name, const char *cols, Conv c, QVariant v) {
        QTest::newRow(name) << QByteArray(cols) << static_cast<int>(c) << v;
    };
    // Trailing blanks go and inner ones stay.
    add("text clipped", "AB C  ", Conv::Text, QString("AB C"));
    add("text keeps leading blanks", "  AB", Conv::Text, QString("  AB"));
    add("text latin-1", "Caf\xe9", Conv::Text, QString::fromLatin1("Caf\xe9"));
    add("text blank", "    ", Conv::Text, QString());
    add("first char left-aligned", " P", Conv::FirstChar, QString("P"));
    add("first char blank", "  ", Conv::FirstChar, QString());
    add("digits of a ZIP+4", "12345-6789", Conv::Digits, QString("123456789"));
    add("date", "20231005", Conv::Date, DayNumbers::fromDate(QDate(2023, 10, 5)));
    add("date leap day", "20240229", Conv::Date, DayNumbers::fromDate(QDate(2024, 2, 29)));
    // 2023 is not a leap year, so the eight digits are well formed but name no day and give 0.
    add("date not a day", "20230229", Conv::Date, 0);
    add("date month 13", "20231305", Conv::Date, 0);
    // Eight characters, the full width of a date, but not all digits.
    add("date with separators", "2023-10-", Conv::Date, 0);
    add("date blank", "        ", Conv::Date, 0);
    add("time afternoon", "14:30", Conv::Time, DayNumbers::fromTime(QTime(14, 30)));
    add("time midnight", "00:00", Conv::Time, DayNumbers::fromTime(QTime(0, 0)));
    add("time hour 24", "24:00", Conv::Time, 0);
    add("time no colon", "14300", Conv::Time, 0);
    add("time blank", "     ", Conv::Time, 0);
    add("number zero-padded", "000123", Conv::Number, 123);
    add("number blank-padded", "  42  ", Conv::Number, 42);
    add("number blank", "      ", Conv::Number, 0);
    // One stray letter makes the whole field 0; the leading 12 is not kept.
    add("number garbled", "12a456", Conv::Number, 0);
    add("tenths", "12345", Conv::Tenths, 1234.5);
    // The last four digits are decimals: 123456 / 10000 = 12.3456.
    add("ten-thousandths", "000000123456", Conv::TenThousandths, 12.3456);
    // Written 0.0 and not 0, since an int here would send the row to the integer member.
    add("scaled blank", "     ", Conv::Tenths, 0.0);
}

void TestColumnMap::conversions()
{
    QFETCH(QByteArray, columns);
    QFETCH(int, conv);
    QFETCH(QVariant, expected);
    const Conv c = static_cast<Conv>(conv);
    std::string r(columns.constData(), static_cast<size_t>(columns.size()));
    // Columns count from 1 and the last one is included, so 1 to the record's size covers the
    // whole text.
    const int to = static_cast<int>(r.size());
    Sample s;
    if (expected.typeId() == QMetaType::QString) {
        ColumnMap<Sample> m{{allVersions(), &Sample::A, 1, to, c}};
        // filled over an earlier text that another string shares, then over its own
        s.A = QStringLiteral("an earlier, longer text").toLower();
        // QString copies share their characters until one is changed. Filling s.A in place without
        // detaching would alter this copy too, which the check below would show.
        const QString shared = s.A;
        m.apply(V::V21_1, r, s);
        QCOMPARE(s.A, expected.toString());
        QCOMPARE(shared, QStringLiteral("an earlier, longer text"));
        m.apply(V::V21_1, r, s);
        QCOMPARE(s.A, expected.toString());
    } else if (expected.typeId() == QMetaType::Double) {
        ColumnMap<Sample> m{{allVersions(), &Sample::W, 1, to, c}};
        m.apply(V::V21_1, r, s);
        // QCOMPARE allows doubles a small relative difference, but none when zero is expected.
        QCOMPARE(s.W, expected.toDouble());
    } else {
        ColumnMap<Sample> m{{allVersions(), &Sample::N, 1, to, c}};
        m.apply(V::V21_1, r, s);
        QCOMPARE(s.N, expected.toInt());
    }
}

void TestColumnMap::rowsChosenByVersion_data()
{
    QTest::addColumn<int>("version");
    QTest::addColumn<QString>("a");
    QTest::addColumn<QString>("b");
    QTest::addColumn<int>("n");
    QTest::newRow("new range") << int(V::V21_1) << "NEWA" << "AL" << 7;
    // 14-2 is the first version of its range, so this shows that the lower bound is included.
    QTest::newRow("first of new range") << int(V::V14_2) << "NEWA" << "AL" << 7;
    // No number row covers this version, so the 07 in the record is ignored and the member stays
    // 0.
    QTest::newRow("middle range") << int(V::V05_1) << "MIDA" << "AL" << 0;
    QTest::newRow("old") << int(V::V98_1) << "OLDA" << "AL" << 0;
    // An unlisted code gets the oldest layout because that row adds otherVersions() to its range;
    // the row for all versions applies to it too.
    QTest::newRow("other code") << int(V::Other) << "OLDA" << "AL" << 0;
}

void TestColumnMap::rowsChosenByVersion()
{
    QFETCH(int, version);
    QFETCH(QString, a);
    QFETCH(QString, b);
    QFETCH(int, n);
    // Three rows fill the same member from different columns. That is allowed because their
    // version sets do not overlap, so at most one of them applies to a record.
    const ColumnMap<Sample> m{{
        {allVersions(), &Sample::B, 1, 2, Conv::Text},
        {versionRange(V::V14_2, V::V23_1), &Sample::A, 3, 6, Conv::Text},
        {versionRange(V::V02_1, V::V14_1), &Sample::A, 7, 10, Conv::Text},
        {versionRange(V::V98_1, V::V00_1) | otherVersions(), &Sample::A, 11, 14, Conv::Text},
        {versionRange(V::V14_2, V::V23_1), &Sample::N, 15, 16, Conv::Number},
    }};
    QVERIFY(m.problems(40).isEmpty());
    // The texts sit side by side, so a row read with the wrong bounds would pick up letters of its
    // neighbour.
    const std::string r = rec({{1, "AL"}, {3, "NEWA"}, {7, "MIDA"}, {11, "OLDA"}, {15, "07"}});
    Sample s;
    m.apply(static_cast<MailDatVersion>(version), r, s);
    QCOMPARE(s.A, a);
    QCOMPARE(s.B, b);
    QCOMPARE(s.N, n);
}

void TestColumnMap::problemsFound()
{
    // Each row after the first breaks one rule: a member already mapped for 05-1, columns past the
    // record's end, text into an integer, a scaled number into a byte, and an empty version set.
    // The last element names the row in the messages.
    const ColumnMap<Sample> m{{
        {allVersions(), &Sample::A, 1, 8, Conv::Text, "A"},
        {versionSet({V::V05_1}), &Sample::A, 9, 10, Conv::Text, "A again"},
        {allVersions(), &Sample::B, 30, 45, Conv::Text, "B"},
        {allVersions(), &Sample::N, 1, 2, Conv::Text, "N as text"},
        {allVersions(), &Sample::S, 1, 2, Conv::Tenths, "S scaled"},
        {VersionSet(), &Sample::D, 1, 8, Conv::Date, "D"},
    }};
    // Joined into one text, so the checks do not depend on the order of the messages and a failure
    // prints them all.
    const QString all = m.problems(40).join(QLatin1Char('\n'));
    QVERIFY2(all.contains("mapped twice for version 05-1"), qPrintable(all));
    QVERIFY2(all.contains("B: columns 30-45 outside 1-40"), qPrintable(all));
    QVERIFY2(all.contains("N as text: conversion does not suit"), qPrintable(all));
    QVERIFY2(all.contains("S scaled: a scaled number needs a REAL"), qPrintable(all));
    QVERIFY2(all.contains("D: no versions"), qPrintable(all));
}

QTEST_GUILESS_MAIN(TestColumnMap)
#include "test_columnmap.moc"
