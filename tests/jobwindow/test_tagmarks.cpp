/*
 * Runs TagMarks commands on a test job and compares the tag and segment records they leave with
 * expected texts. A tag's TAG is 0 when unmarked, 1 when marked and 2 when printed; a segment
 * counts its marked and printed tags beside a total and a status. OpenJob builds the job, the row
 * helpers find the record to act on, and readState turns the result into strings with one digit
 * per tag. A plain job yields no segment records, so only imported jobs have counts to compare.
 * The last case repeats this on 6000 tags and also checks the index on TAG.
 */
#include "common/JobFixture.h"

#include "core/jobs/JobFile.h"
#include "jobwindow/TagMarks.h"

#include <QtTest>
#include <sqlite3.h>

namespace {

// The data rows carry these as ints. MarkTag serves both directions, because markTag toggles.
enum Command { MarkTag, MarkSegment, MarkAll, UnmarkAll, ResetPrinted, FromFlags };

struct JobState {
    QString tags;   // MCL:TAG of the tags in SYSID order
    QString flags;  // MCL:FLAG
    QString segments; // "tagged,mailed,total,status;..." in file order
};

JobState readState(JobFile &jf)
{
    JobState s;
    auto cur = jf.MCL().inKeyOrder(mcont_label::SYSID_KEY);
    mcont_label mcl;
    while (cur.next(mcl)) {
        s.tags += QString::number(mcl.TAG);
        s.flags += QString::number(mcl.FLAG);
    }
    // A plain job leaves this walk empty, and the empty string equals the QString() its data rows
    // expect.
    auto seg = jf.MDS().inFileOrder();
    msegment mds;
    QStringList parts;
    while (seg.next(mds))
        parts << QStringLiteral("%1,%2,%3,%4").arg(mds.PCS_TAGGED).arg(mds.PCS_MAILED).arg(mds.TOTAL_PCS).arg(mds.TAG);
    s.segments = parts.join(u';');
    return s;
}

// Returns 0 when no tag has the ID.
int64_t rowOfContainer(JobFile &jf, const QString &containerId)
{
    auto cur = jf.MCL().inFileOrder();
    mcont_label mcl;
    while (cur.next(mcl))
        if (mcl.CONTAINERID == containerId)
            return cur.rowId();
    return 0;
}

int64_t rowOfSegment(JobFile &jf, const QString &segmentId)
{
    auto cur = jf.MDS().inFileOrder();
    msegment mds;
    while (cur.next(mds))
        if (mds.SEGMENT_ID == segmentId)
            return cur.rowId();
    return 0;
}

// The order of the members matters: fx must exist before makeJob fills tlg, and jf takes its
// folder and messages from fx. Destruction runs backwards, so the job file goes before the
// fixture.
struct OpenJob {
    JobFixture fx;
    taglog tlg;
    JobFile jf;
    OpenJob(bool imported, const std::vector<JobFixture::Tag> &tags = JobFixture::smallJob(),
            const std::vector<JobFixture::Segment> &segments = {})
        : tlg(fx.makeJob(tags, imported, 0, segments)), jf(fx.ctx.glo.DATAPATH, fx.messages)
    {
        jf.SetJobTableNames(tlg);
        jf.OpenJobTables();
    }
};

} // namespace

class TestTagMarks : public QObject {
    Q_OBJECT
private slots:
    void commands_data();
    void commands();
    void deleteKeepsCounts_data();
    void deleteKeepsCounts();
    void tagWithoutSegmentIsStillToggled();
    void allPrintedSegmentStaysPrinted();
    void anyMarkedCountsOnlyMarkedTags();
    void largeWalksKeepCountsAndTheMarkKey_data();
    void largeWalksKeepCountsAndTheMarkKey();
};

// Kind 0 means all, 1 trays, 2 sacks and 3 pallets. Kind 1 also takes container type O: unmark
// trays clears the sixth tag, which has that type. Unmarking clears FLAG only where TAG was 1, so
// the third tag, with TAG 0 and FLAG 1, keeps its flag.
void TestTagMarks::commands_data()
{
    QTest::addColumn<bool>("imported");
    QTest::addColumn<int>("command");
    QTest::addColumn<QString>("target"); // container ID, segment ID or kind
    QTest::addColumn<QString>("tags");
    QTest::addColumn<QString>("flags");
    QTest::addColumn<QString>("segments");

    // Before:             tags "0102011120", flags "0110011010",
    // segments "2,1,6,1;2,1,4,1".
    struct Row {
        const char *name;
        int command;
        const char *target;
        const char *tags;
        const char *flags;
        const char *segments;
    };
    // Status is 1 for a partly marked segment, 2 when no tag is marked, and 3 once each tag is
    // marked or printed. Mark all turns segment 0001 from 010201 into 111211: five marked, one
    // printed, six in all, status 3. Resetting printed tags leaves FLAG alone, while marks from
    // flags copies FLAG to TAG on unprinted tags and clears it on the printed ninth.
    const Row rows[] = {
        {"mark all", MarkAll, "0", "1112111121", "1110111011", "5,1,6,3;3,1,4,3"},
        {"mark sacks", MarkAll, "2", "0112011120", "0110011010", "3,1,6,1;2,1,4,1"},
        {"mark trays", MarkAll, "1", "1102011120", "1110011010", "3,1,6,1;2,1,4,1"},
        {"mark pallets", MarkAll, "3", "0102111121", "0110111011", "3,1,6,1;3,1,4,3"},
        {"unmark all", UnmarkAll, "0", "0002000020", "0010000010", "0,1,6,2;0,1,4,2"},
        {"unmark trays", UnmarkAll, "1", "0002001120", "0010001010", "0,1,6,2;2,1,4,1"},
        {"unmark pallets", UnmarkAll, "3", "0102011120", "0110011010", "2,1,6,1;2,1,4,1"},
        {"reset all printed", ResetPrinted, "0", "0100011100", "0110011010", "2,0,6,1;2,0,4,1"},
        {"reset printed sacks", ResetPrinted, "2", "0100011120", "0110011010", "2,0,6,1;2,1,4,1"},
        {"reset printed pallets", ResetPrinted, "3", "0102011120", "0110011010", "2,1,6,1;2,1,4,1"},
        {"mark one tag", MarkTag, "000001", "1102011120", "1110011010", "3,1,6,1;2,1,4,1"},
        {"unmark one tag", MarkTag, "000002", "0002011120", "0010011010", "1,1,6,1;2,1,4,1"},
        {"printed tag stays", MarkTag, "000004", "0102011120", "0110011010", "2,1,6,1;2,1,4,1"},
        {"marks from flags", FromFlags, "", "0112011020", "0110011000", "3,1,6,1;1,1,4,1"},
    };
    for (bool imported : {true, false}) {
        for (const Row &r : rows) {
            QTest::addRow("%s %s", imported ? "imported" : "plain", r.name)
                << imported << r.command << QString::fromLatin1(r.target) << QString::fromLatin1(r.tags)
                << QString::fromLatin1(r.flags) << (imported ? QString::fromLatin1(r.segments) : QString());
        }
    }
    // Kept out of the table because a plain job has no segment row to mark. Unlike mark all,
    // marking a segment sets TAG but leaves FLAG as it was.
    QTest::addRow("imported mark segment 0001")
        << true << int(MarkSegment) << QStringLiteral("0001") << QStringLiteral("1112111120")
        << QStringLiteral("0110011010") << QStringLiteral("5,1,6,3;2,1,4,1");
}

void TestTagMarks::commands()
{
    QFETCH(bool, imported);
    QFETCH(int, command);
    QFETCH(QString, target);
    QFETCH(QString, tags);
    QFETCH(QString, flags);
    QFETCH(QString, segments);

    OpenJob job(imported);
    TagMarks marks(job.jf, imported);
    // Starts false, so a command number without a case fails the check below.
    bool ok = false;
    switch (command) {
    case MarkTag: ok = marks.markTag(rowOfContainer(job.jf, target)); break;
    case MarkSegment: ok = marks.markSegment(rowOfSegment(job.jf, target)); break;
    case MarkAll: ok = marks.markAll(uint8_t(target.toInt())); break;
    case UnmarkAll: ok = marks.unmarkAll(uint8_t(target.toInt())); break;
    case ResetPrinted: ok = marks.resetPrinted(uint8_t(target.toInt())); break;
    case FromFlags: ok = marks.marksFromFlags(); break;
    }
    QVERIFY2(ok, qPrintable(marks.lastError().summary()));

    const JobState after = readState(job.jf);
    QCOMPARE(after.tags, tags);
    QCOMPARE(after.flags, flags);
    QCOMPARE(after.segments, segments);
}

// Segment 0001 starts at 2,1,6,1 with types O:1 P:1 S:2 T:2. The total drops by one in each row,
// the marked count only for a marked tag and the printed count only for a printed one, so 000004
// gives 2,0,5,1. Deleting the only pallet must remove the P record, not leave P:0.
void TestTagMarks::deleteKeepsCounts_data()
{
    QTest::addColumn<QString>("containerId");
    QTest::addColumn<QString>("segments");
    QTest::addColumn<QString>("typeCounts"); // "type:count" of segment 0001 in key order

    QTest::newRow("marked tray") << "000002" << "1,1,5,1;2,1,4,1" << "O:1 P:1 S:2 T:1";
    QTest::newRow("printed sack") << "000004" << "2,0,5,1;2,1,4,1" << "O:1 P:1 S:1 T:2";
    QTest::newRow("last pallet of its type") << "000005" << "2,1,5,1;2,1,4,1" << "O:1 S:2 T:2";
    QTest::newRow("unmarked tray") << "000001" << "2,1,5,1;2,1,4,1" << "O:1 P:1 S:2 T:1";
}

void TestTagMarks::deleteKeepsCounts()
{
    QFETCH(QString, containerId);
    QFETCH(QString, segments);
    QFETCH(QString, typeCounts);

    OpenJob job(true);
    const int64_t row = rowOfContainer(job.jf, containerId);
    // The record is read before the deletion, because afterTagDeleted needs the segment, type and
    // mark of a tag that is then no longer in the table.
    mcont_label mcl;
    QVERIFY(job.jf.MCL().fetchRow(row, mcl));
    QVERIFY(job.jf.deleteTagRelated(row));
    TagMarks marks(job.jf, true);
    QVERIFY(marks.afterTagDeleted(mcl.JOBID, mcl.SEGMENTID, mcl.CONTAINERTYPE, mcl.TAG));

    QCOMPARE(readState(job.jf).segments, segments);
    QStringList counts;
    tagsegment from;
    // The expected text names only segment 0001's types; a walk that ran on into 0002 would add
    // pairs and fail.
    from.JOBID = JobFixture::jobId;
    from.SEGMENTID = QStringLiteral("0001");
    auto cur = job.jf.TSE().inKeyOrder(tagsegment::JOBID_KEY, &from, 2, true);
    tagsegment tse;
    while (cur.next(tse))
        counts << QStringLiteral("%1:%2").arg(tse.CONTAINERTYPE).arg(tse.COUNT);
    QCOMPARE(counts.join(u' '), typeCounts);
}

void TestTagMarks::tagWithoutSegmentIsStillToggled()
{
    // Segment 0002 has tags but no msegment record.
    OpenJob job(true, JobFixture::smallJob(), {{"0001", "Segment A"}});
    TagMarks marks(job.jf, true);
    // Tag 000010 is the last and starts unmarked, so the last digit must become 1 although there
    // is no count to adjust.
    QVERIFY(marks.markTag(rowOfContainer(job.jf, "000010")));
    const JobState s = readState(job.jf);
    QCOMPARE(s.tags.right(1), QStringLiteral("1"));
    QCOMPARE(s.segments, QStringLiteral("2,1,6,1"));
}

void TestTagMarks::allPrintedSegmentStaysPrinted()
{
    // Segment 0001 is printed throughout, while 0002 has one unmarked tag. Marking all must skip
    // the printed pair, which then shows status 4 rather than the 3 that 0002 gets.
    OpenJob job(true, {{"0001", "S", "000001", 2, 0}, {"0001", "T", "000002", 2, 0}, {"0002", "T", "000003", 0, 0}});
    TagMarks marks(job.jf, true);
    QVERIFY(marks.markAll());
    const JobState s = readState(job.jf);
    QCOMPARE(s.tags, QStringLiteral("221"));
    QCOMPARE(s.segments, QStringLiteral("0,2,2,4;1,0,1,3"));
}

void TestTagMarks::anyMarkedCountsOnlyMarkedTags()
{
    OpenJob job(false, {{"0001", "T", "000001", 2, 0}, {"0001", "T", "000002", 0, 0}});
    TagMarks marks(job.jf, false);
    QVERIFY(!marks.anyMarked()); // printed is not marked
    QVERIFY(marks.markTag(rowOfContainer(job.jf, "000002")));
    QVERIFY(marks.anyMarked());
}

namespace {

// Returns the first column of the first row, or -1 without a statement or a row. No count is -1,
// so the comparisons below also fail on a broken query.
int64_t scalar(JobFile &jf, const QString &sql)
{
    sqlite3_stmt *st = jf.dataFile()->statement(sql);
    if (!st || sqlite3_step(st) != SQLITE_ROW)
        return -1;
    const int64_t v = sqlite3_column_int64(st, 0);
    sqlite3_reset(st);
    return v;
}

} // namespace

void TestTagMarks::largeWalksKeepCountsAndTheMarkKey_data()
{
    QTest::addColumn<bool>("imported");
    QTest::newRow("imported") << true;
    QTest::newRow("plain") << false;
}

// Walks over thousands of tags take the bulk path: the counts, the tags
// whose segment is spelled otherwise than its record, and the mark key
// must come out as from a walk tag by tag.
void TestTagMarks::largeWalksKeepCountsAndTheMarkKey()
{
    QFETCH(bool, imported);
    // Since k runs on across the segments, A001 holds k 0 to 1199 and thus 172 printed tags, A002
    // only 171.
    constexpr int kSegments = 5, kPer = 1200;
    std::vector<JobFixture::Tag> tags;
    const char types[] = {'T', 'S', 'P', 'O'};
    for (int seg = 0; seg < kSegments; ++seg)
        for (int i = 0; i < kPer; ++i) {
            const int k = seg * kPer + i;
            tags.push_back({QStringLiteral("A%1").arg(seg + 1, 3, 10, QLatin1Char('0')),
                            QString(QLatin1Char(types[k % 4])), QStringLiteral("%1").arg(k + 1, 6, 10, QLatin1Char('0')),
                            uint8_t(k % 7 == 0 ? 2 : 0), 0});
        }
    OpenJob job(imported, tags);
    // Some tags of A001 spell their segment in lower case with a trailing blank.
    for (int64_t row = 1; row <= 40; ++row)
        QVERIFY(job.jf.MCL().updateFields(row, {QStringLiteral("SEGMENTID")}, {QStringLiteral("a001 ")}));

    const QString table = job.jf.MCL().name();
    const QString index = job.jf.MCL().indexName(*job.jf.MCL().decl().key(mcont_label::TAG_KEY));
    // Returns an empty text when all is well, otherwise the first mismatch, so that QCOMPARE
    // prints it. Printed tags are only counted; the others must have both TAG and FLAG at mark.
    auto check = [&](uint8_t mark) {
        int64_t printed = 0, total = 0;
        auto cur = job.jf.MCL().inFileOrder();
        mcont_label mcl;
        while (cur.next(mcl)) {
            ++total;
            if (mcl.TAG == 2) {
                ++printed;
                continue;
            }
            if (mcl.TAG != mark || mcl.FLAG != mark)
                return QStringLiteral("tag %1: %2/%3").arg(mcl.CONTAINERID).arg(mcl.TAG).arg(mcl.FLAG);
        }
        if (total != kSegments * kPer)
            return QStringLiteral("%1 tags").arg(total);
        if (scalar(job.jf, QStringLiteral("SELECT count(*) FROM sqlite_master WHERE type = 'index' AND name = '%1'")
                               .arg(index))
            != 1)
            return QStringLiteral("the mark key is gone");
        // The key answers as the rows do.
        const int64_t byKey = scalar(job.jf, QStringLiteral("SELECT count(*) FROM \"%1\" INDEXED BY \"%2\" WHERE TAG = 2")
                                                 .arg(table, index));
        // INDEXED BY makes SQLite refuse the query if it cannot use that index, and the resulting
        // -1 fails here as well.
        if (byKey != printed)
            return QStringLiteral("the mark key finds %1 printed tags of %2").arg(byKey).arg(printed);
        if (imported) {
            auto seg = job.jf.MDS().inFileOrder();
            msegment mds;
            int n = 0;
            while (seg.next(mds)) {
                // The n-th segment record is expected to cover k from n * 1200. The tags respelled
                // "a001 " must still count for A001: 1028 marked and 172 printed after mark all.
                const int first = n * kPer;
                int mailed = 0;
                for (int k = first; k < first + kPer; ++k)
                    mailed += k % 7 == 0;
                const int tagged = mark ? kPer - mailed : 0;
                if (mds.PCS_TAGGED != tagged || mds.PCS_MAILED != mailed)
                    return QStringLiteral("segment %1: %2 tagged, %3 mailed").arg(mds.SEGMENT_ID).arg(mds.PCS_TAGGED).arg(mds.PCS_MAILED);
                ++n;
            }
            if (n != kSegments)
                return QStringLiteral("%1 segments").arg(n);
        }
        return QString();
    };

    TagMarks marks(job.jf, imported);
    QVERIFY2(marks.markAll(), qPrintable(marks.lastError().summary()));
    QCOMPARE(check(1), QString());
    QVERIFY2(marks.unmarkAll(), qPrintable(marks.lastError().summary()));
    QCOMPARE(check(0), QString());
    // For a sound file SQLite returns the single row ok; other rows name damage, such as an index
    // that no longer matches its table.
    QCOMPARE(scalar(job.jf, QStringLiteral("SELECT count(*) FROM pragma_integrity_check WHERE integrity_check <> 'ok'")),
             int64_t(0));
}

QTEST_GUILESS_MAIN(TestTagMarks)
#include "test_tagmarks.moc"
