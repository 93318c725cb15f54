/*
 * Checks how one Mail.Dat header or segment line becomes a stored record, and how the job record
 * is filled from the header line. Each test builds a line of fixed columns, hands its bytes to the
 * import's reader and compares the fields that come back. For the tests that go through the
 * versions, valuesFor fills a layout, the line is built from it, and compareAll checks the record
 * against what expectedValue reads off that same line. Single columns, status letters and
 * fallbacks have tests of their own with values put in by hand. The tests share no state beyond
 * the version list.
 */
#include "common/TestSupport.h"
#include "common/MailDatWriter.h"
#include "core/dictionary/JobTables.h"
#include "import/HeaderImport.h"
#include "import/ImportMailDat.h"
#include "import/SegmentImport.h"
#include "platform/DayNumbers.h"

#include <QtTest>

namespace {

// Each code is four characters wide, as it stands in the header line, so the blank version is four
// spaces and not an empty string. "27-1" is here as a code that the import does not list.
const QStringList kVersions = {"98-1", "98-2", "00-1", "02-1", "02-2", "05-1", "05-2", "07-1", "08-1", "08-2",
                               "09-1", "11-1", "11-2", "12-1", "12-2", "13-1", "14-1", "14-2", "15-1", "17-1",
                               "17-2", "18-1", "19-1", "21-1", "22-1", "23-1", "24-1", "25-1", "26-1",
                               "27-1", "    "};

// A distinct value for every field, fitting its columns.
QMap<QString, QString> valuesFor(const QList<MailDatField> &layout)
{
    QMap<QString, QString> values;
    int i = 0;
    for (const MailDatField &f : layout) {
        const int width = f.to - f.from + 1;
        ++i;
        switch (f.kind) {
        // The last digit runs from 1 to 9, which keeps the date valid: field 10 gives 10 % 9 + 1 =
        // 2, so 20231002.
        case MailDatField::Date: values[f.name] = QStringLiteral("2023100") + QString::number(i % 9 + 1); break;
        // The minutes are padded to two digits and wrap at 60, so field 7 gives 14:07, which the
        // hh:mm pattern in expectedValue can parse.
        case MailDatField::Time: values[f.name] = QStringLiteral("14:%1").arg(i % 60, 2, 10, QLatin1Char('0')); break;
        case MailDatField::Count: values[f.name] = QString::number(100 + i).rightJustified(width, QLatin1Char('0')); break;
        case MailDatField::Text:
            // The cut to the column width comes last. Field 12, MAILING_FACILITY, would get
            // "MAIL12abcd" in ten columns, while a field of four columns or fewer gets just the
            // start of its name.
            values[f.name] = (f.name.left(4) + QString::number(i) + QStringLiteral("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789"))
                                 .left(width);
            break;
        }
    }
    return values;
}

// What a field must hold after the import, read off the record the test built.
QVariant expectedValue(const MailDatRecord &r, const MailDatField &f)
{
    // The columns are one-based and both ends belong to the field. Reading the built line, not the
    // map of values, keeps the expectation right for columns that the record builder filled
    // itself.
    QByteArray raw;
    for (int c = f.from; c <= f.to; ++c)
        raw += r.at(c);
    const QString s = QString::fromLatin1(raw);
    switch (f.kind) {
    case MailDatField::Date: {
        const QDate d = QDate::fromString(s, QStringLiteral("yyyyMMdd"));
        return DayNumbers::fromDate(d);
    }
    case MailDatField::Time: return DayNumbers::fromTime(QTime::fromString(s.trimmed(), QStringLiteral("hh:mm")));
    // Leading zeros drop out, so "000103" is 103, and text that is no number gives 0.
    case MailDatField::Count: return s.trimmed().toInt();
    case MailDatField::Text: {
        // Just the trailing blanks go. Leading ones are part of the expected value, so " AB  "
        // becomes " AB".
        QString t = s;
        while (t.endsWith(QLatin1Char(' ')))
            t.chop(1);
        return t;
    }
    }
    // Reached just for a kind that the switch does not name. The invalid value makes compareAll
    // expect a cleared field.
    return {};
}

// A mismatch ends this helper at the first wrong field and marks the running test as failed, but
// the calling test goes on after the call. Fields in skip are not looked at.
template <class R>
void compareAll(const R &rec, const MailDatRecord &r, const QList<MailDatField> &layout, const QStringList &skip = {})
{
    // The loop goes over the record's declared fields, not over the layout, so a field that the
    // version does not have is checked too and must be empty or 0.
    const auto &fields = R::layout().decl().fields;
    for (const auto &decl : fields) {
        if (skip.contains(decl.name))
            continue;
        QVariant expected;
        for (const MailDatField &f : layout)
            if (f.name == decl.name)
                expected = expectedValue(r, f);
        if (!expected.isValid()) // not read for this version: as cleared
            expected = decl.type == storage::FieldType::String ? QVariant(QString()) : QVariant(0);
        const QVariant actual = recordField(rec, decl.name);
        // Numbers are compared as 64-bit integers because the two sides may hold integer types of
        // different sizes.
        const bool same = decl.type == storage::FieldType::String ? actual.toString() == expected.toString()
                                                                  : actual.toLongLong() == expected.toLongLong();
        QVERIFY2(same, qPrintable(QStringLiteral("%1: got \"%2\", expected \"%3\"")
                                      .arg(decl.name, actual.toString(), expected.toString())));
    }
}


} // namespace

class TestHeaderSegment : public QObject {
    Q_OBJECT
private slots:
    void mapsAreWellFormed();
    void headerFieldsByVersion_data();
    void headerFieldsByVersion();
    void headerDateAndTime_data();
    void headerDateAndTime();
    void headerStatusTest_data();
    void headerStatusTest();
    void blankCountsGiveZero();
    void segmentFieldsByVersion_data();
    void segmentFieldsByVersion();
    void segmentOfOldJobTakesHeaderFacility();
    void segmentSackCriteriaAndPreparationShareColumns();
    void blankCodingDateIsNoDate();
    void jobRecordByVersion_data();
    void jobRecordByVersion();
};

void TestHeaderSegment::mapsAreWellFormed()
{
    // 2000 and 411 are the lengths at which the tests below build header and segment lines. The
    // job record is read from the header line, so its map takes 2000 as well. Comparing with an
    // empty list prints the problems found when a map is wrong.
    QCOMPARE(headerColumnMap().problems(2000), QStringList());
    QCOMPARE(segmentColumnMap().problems(411), QStringList());
    QCOMPARE(taglogColumnMap().problems(2000), QStringList());
}

void TestHeaderSegment::headerFieldsByVersion_data()
{
    QTest::addColumn<QString>("version");
    for (const QString &v : kVersions)
        QTest::newRow(qPrintable(v.trimmed().isEmpty() ? QStringLiteral("blank") : v)) << v;
}

void TestHeaderSegment::headerFieldsByVersion()
{
    QFETCH(QString, version);
    const auto layout = mailDatHeaderLayout(version);
    const MailDatRecord r = mailDatHeaderRecord(version, valuesFor(layout), 'C', '~');
    const QByteArray bytes = r.bytes();
    mheader mdh;
    // The result counts too: for a version such as 21-1 it is true just when the status column
    // holds a capital C, as headerStatusTest shows.
    QVERIFY(readHeaderRecord(byteView(bytes), mdh));
    compareAll(mdh, r, layout);
}

void TestHeaderSegment::headerDateAndTime_data()
{
    QTest::addColumn<QString>("version");
    QTest::addColumn<int>("dateAt");
    QTest::addColumn<int>("timeAt");
    // The date moves from column 155 to 215 between 14-1 and 14-2. The time follows the eight
    // digits of the date directly, so it starts at 155 + 8 = 163 or 215 + 8 = 223.
    QTest::newRow("21-1") << "21-1" << 215 << 223;
    QTest::newRow("14-2") << "14-2" << 215 << 223;
    QTest::newRow("02-1") << "02-1" << 155 << 163;
    QTest::newRow("14-1") << "14-1" << 155 << 163;
    QTest::newRow("98-1") << "98-1" << 155 << 163;
}

void TestHeaderSegment::headerDateAndTime()
{
    QFETCH(QString, version);
    QFETCH(int, dateAt);
    QFETCH(int, timeAt);
    MailDatRecord r = mailDatHeaderRecord(version, {});
    r.put(dateAt, "20231005").put(timeAt, "14:30");
    const QByteArray bytes = r.bytes();
    mheader mdh;
    readHeaderRecord(byteView(bytes), mdh);
    QCOMPARE(DayNumbers::toDate(mdh.DATE_PREPARED), QDate(2023, 10, 5));
    QCOMPARE(DayNumbers::toTime(mdh.TIME_PREPARED), QTime(14, 30));
}

void TestHeaderSegment::headerStatusTest_data()
{
    QTest::addColumn<QString>("version");
    QTest::addColumn<int>("column");
    QTest::addColumn<QString>("status");
    QTest::addColumn<bool>("stored");
    // The rule behind the rows: a capital C in column 17 is needed, for 00-1 in column 382
    // instead, while 98-1, 98-2 and a code outside the list pass with anything there.
    QTest::newRow("21-1 C") << "21-1" << 17 << "C" << true;
    QTest::newRow("21-1 other letter") << "21-1" << 17 << "D" << false;
    QTest::newRow("21-1 blank") << "21-1" << 17 << " " << false;
    QTest::newRow("02-1 C") << "02-1" << 17 << "C" << true;
    QTest::newRow("02-1 lower c") << "02-1" << 17 << "c" << false;
    QTest::newRow("00-1 C in 382") << "00-1" << 382 << "C" << true;
    QTest::newRow("00-1 no C in 382") << "00-1" << 382 << "O" << false;
    QTest::newRow("00-1 C in 17 only") << "00-1" << 17 << "C" << false;
    QTest::newRow("98-1 always") << "98-1" << 17 << "X" << true;
    QTest::newRow("98-2 always") << "98-2" << 17 << " " << true;
    QTest::newRow("26-1 C") << "26-1" << 17 << "C" << true;
    QTest::newRow("24-1 other letter") << "24-1" << 17 << "D" << false;
    QTest::newRow("outside the list always") << "27-1" << 17 << "X" << true;
}

void TestHeaderSegment::headerStatusTest()
{
    QFETCH(QString, version);
    QFETCH(int, column);
    QFETCH(QString, status);
    QFETCH(bool, stored);
    MailDatRecord r(2000);
    r.put(1, "JOB00001").put(9, 12, version).put(column, status);
    const QByteArray bytes = r.bytes();
    mheader mdh;
    QCOMPARE(readHeaderRecord(byteView(bytes), mdh), stored);
    // Holds for the refused rows as well: the version is filled in even when the reader returns
    // false.
    QCOMPARE(mdh.GCA_VERSION, version);
}

void TestHeaderSegment::blankCountsGiveZero()
{
    for (const QString &v : {QStringLiteral("21-1"), QStringLiteral("05-1"), QStringLiteral("98-1")}) {
        const QByteArray bytes = mailDatHeaderRecord(v, {}).bytes();
        mheader mdh;
        readHeaderRecord(byteView(bytes), mdh);
        QCOMPARE(mdh.SEGMENT_REC_COUNT, 0);
        QCOMPARE(mdh.SEGMENT_FILE_STATUS, QString());
        QCOMPARE(mdh.CONT_SUMM_REC_COUNT, 0);
        QCOMPARE(mdh.CONT_QTY_REC_COUNT, 0);
    }
    // From "05-1" on the label count stays 0 and blank whatever the columns hold.
    MailDatRecord r = mailDatHeaderRecord("05-1", {});
    // Columns 263 to 268 get 000042 and column 269 gets the L, so a reader that still took the
    // label count from here would show 42 and not 0.
    r.put(263, "000042L");
    mheader mdh;
    const QByteArray bytes = r.bytes();
    readHeaderRecord(byteView(bytes), mdh);
    QCOMPARE(mdh.CONT_LABEL_REC_COUNT, 0);
    QCOMPARE(mdh.CONT_LABEL_FILE_STATUS, QString());
    QCOMPARE(mdh.CONT_SUMM_REC_COUNT, 42); // "05-1" keeps its summary count there
}

void TestHeaderSegment::segmentFieldsByVersion_data()
{
    // The segment test runs over the same versions as the header test, so a code added to
    // kVersions reaches both.
    headerFieldsByVersion_data();
}

void TestHeaderSegment::segmentFieldsByVersion()
{
    QFETCH(QString, version);
    const auto layout = mailDatSegmentLayout(version);
    const MailDatRecord r = mailDatSegmentRecord(version, valuesFor(layout), '~');
    const QByteArray bytes = r.bytes();
    msegment mds;
    const QByteArray code = version.toLatin1();
    // A segment line is read by the version that the caller passes in, here found from the code.
    // The empty string stands where the header's facility would go.
    readSegmentRecord(byteView(bytes), mailDatVersionIndex(byteView(code)), QString(), mds);
    // "00-1" takes its facility from the header (tested below).
    const QStringList skip = version == QLatin1String("00-1")
                                 ? QStringList{QStringLiteral("VERIFICATIONFACILITY"), QStringLiteral("VERIFICATIONFACILITYZIP")}
                                 : QStringList{};
    compareAll(mds, r, layout, skip);
}

void TestHeaderSegment::segmentOfOldJobTakesHeaderFacility()
{
    // 20 characters of name, then a ZIP+4 with a dash.
    MailDatRecord h = mailDatHeaderRecord("00-1", {{"MAILING_FACILITY", "ACME MAILING CENTER 12345-6789"}});
    const QByteArray hb = h.bytes();
    mheader mdh;
    readHeaderRecord(byteView(hb), mdh);
    QCOMPARE(mdh.MAILING_FACILITY, QStringLiteral("ACME MAILING CENTER 12345-6789"));

    const QByteArray sb = mailDatSegmentRecord("00-1", {{"JOB_ID", "JOB00001"}, {"SEGMENT_ID", "0001"}}).bytes();
    msegment mds;
    readSegmentRecord(byteView(sb), MailDatVersion::V00_1, mdh.MAILING_FACILITY, mds);
    // The name has 19 characters, so its twentieth column is a blank, which is dropped. The ZIP
    // loses its dash: 12345-6789 is kept as 123456789.
    QCOMPARE(mds.VERIFICATIONFACILITY, QStringLiteral("ACME MAILING CENTER"));
    QCOMPARE(mds.VERIFICATIONFACILITYZIP, QStringLiteral("123456789"));

    // Other versions read the segment's own columns, never the header's.
    readSegmentRecord(byteView(sb), MailDatVersion::V05_1, mdh.MAILING_FACILITY, mds);
    // The record is used a second time and still held the facility of the first read, so this also
    // shows that a read leaves no old value behind.
    QCOMPARE(mds.VERIFICATIONFACILITY, QString());
}

void TestHeaderSegment::segmentSackCriteriaAndPreparationShareColumns()
{
    MailDatRecord r(411);
    r.put(1, "JOB00001").put(9, "0001").put(76, "ABCDEF");
    const QByteArray b = r.bytes();
    msegment mds;
    readSegmentRecord(byteView(b), MailDatVersion::V21_1, QString(), mds);
    // Six letters from column 76 are read twice: in pairs as AB, CD and EF, and one by one as A to
    // D in columns 76 to 79.
    QCOMPARE(mds.STANDARD_SACK_CRITERIA_ECR, QStringLiteral("AB"));
    QCOMPARE(mds.STANDARD_SACK_CRITERIA_3_5, QStringLiteral("CD"));
    QCOMPARE(mds.STANDARD_SACK_CRITERIA_BASIC, QStringLiteral("EF"));
    QCOMPARE(mds.SUB_CONT_PREP, QStringLiteral("A"));
    QCOMPARE(mds.NEWSPAPER_TREATMENT, QStringLiteral("B"));
    QCOMPARE(mds.CONTAINER_INDICATOR, QStringLiteral("C"));
    QCOMPARE(mds.PACKAGE_INDICATOR, QStringLiteral("D"));
}

void TestHeaderSegment::blankCodingDateIsNoDate()
{
    MailDatRecord r(411);
    r.put(1, "JOB00001").put(9, "0001").put(139, "20230931"); // no such day
    const QByteArray b = r.bytes();
    msegment mds;
    readSegmentRecord(byteView(b), MailDatVersion::V21_1, QString(), mds);
    // September has 30 days, so the digits make no date. The result must be 0, not a day in
    // October.
    QCOMPARE(mds.AUTOMATIONCODINGDATE, 0);
    QCOMPARE(mds.CARRIERROUTECODINGDATE, 0);
}

void TestHeaderSegment::jobRecordByVersion_data()
{
    QTest::addColumn<QString>("version");
    QTest::addColumn<QString>("jobId");
    QTest::addColumn<QString>("jobNumber");
    QTest::addColumn<QString>("description");
    // Columns 1-8 "MDJOB001", 13-20 "OLDNO123", 21-25 "OLD D", 26-50 "NEW JOB NUMBER", 51-80 "NEW DESCRIPTION".
    QTest::newRow("05-1") << "05-1" << "MDJOB001" << "NEW JOB NUMBER" << "NEW DESCRIPTION";
    QTest::newRow("23-1") << "23-1" << "MDJOB001" << "NEW JOB NUMBER" << "NEW DESCRIPTION";
    QTest::newRow("02-2") << "02-2" << "MDJOB001" << "NEW JOB NUMBER" << "NEW DESCRIPTION";
    // The old columns give the number in 13-20 for both ID and job number. The description takes
    // 21-50, where "OLD D" fills 21-25 and the next text starts at 26, so the two join without a
    // space.
    QTest::newRow("98-1") << "98-1" << "OLDNO123" << "OLDNO123" << "OLD DNEW JOB NUMBER";
    QTest::newRow("00-1") << "00-1" << "OLDNO123" << "OLDNO123" << "OLD DNEW JOB NUMBER";
    QTest::newRow("blank") << "    " << "OLDNO123" << "OLDNO123" << "OLD DNEW JOB NUMBER";
    QTest::newRow("24-1") << "24-1" << "MDJOB001" << "NEW JOB NUMBER" << "NEW DESCRIPTION";
    QTest::newRow("26-1") << "26-1" << "MDJOB001" << "NEW JOB NUMBER" << "NEW DESCRIPTION";
    QTest::newRow("outside the list") << "27-1" << "OLDNO123" << "OLDNO123" << "OLD DNEW JOB NUMBER";
}

void TestHeaderSegment::jobRecordByVersion()
{
    QFETCH(QString, version);
    QFETCH(QString, jobId);
    QFETCH(QString, jobNumber);
    QFETCH(QString, description);
    MailDatRecord r(2000);
    // The old description (21-50) runs into the new job number (26-50).
    r.put(1, "MDJOB001").put(9, 12, version).put(13, "OLDNO123").put(21, "OLD D").put(26, "NEW JOB NUMBER")
        .put(51, "NEW DESCRIPTION");
    const QByteArray b = r.bytes();
    taglog tlg;
    fillImportedJob(byteView(b), tlg);
    QCOMPARE(tlg.JOB_ID, jobId);
    QCOMPARE(tlg.JOBNUMBER, jobNumber);
    QCOMPARE(tlg.DESCRIPTION, description);
    QCOMPARE(tlg.IMPORTED, uint8_t(1));
}

// Starts the tests with a QCoreApplication, so they run without a display.
QTEST_GUILESS_MAIN(TestHeaderSegment)
#include "test_headersegment.moc"
