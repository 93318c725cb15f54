#include "common/JobFixture.h"

#include "core/jobs/JobFile.h"
#include "jobwindow/TagMarks.h"

#include <QtTest>

namespace {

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
    auto seg = jf.MDS().inFileOrder();
    msegment mds;
    QStringList parts;
    while (seg.next(mds))
        parts << QStringLiteral("%1,%2,%3,%4").arg(mds.PCS_TAGGED).arg(mds.PCS_MAILED).arg(mds.TOTAL_PCS).arg(mds.TAG);
    s.segments = parts.join(u';');
    return s;
}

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
};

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
    mcont_label mcl;
    QVERIFY(job.jf.MCL().fetchRow(row, mcl));
    QVERIFY(job.jf.deleteTagRelated(row));
    TagMarks marks(job.jf, true);
    QVERIFY(marks.afterTagDeleted(mcl.JOBID, mcl.SEGMENTID, mcl.CONTAINERTYPE, mcl.TAG));

    QCOMPARE(readState(job.jf).segments, segments);
    QStringList counts;
    tagsegment from;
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
    QVERIFY(marks.markTag(rowOfContainer(job.jf, "000010")));
    const JobState s = readState(job.jf);
    QCOMPARE(s.tags.right(1), QStringLiteral("1"));
    QCOMPARE(s.segments, QStringLiteral("2,1,6,1"));
}

void TestTagMarks::allPrintedSegmentStaysPrinted()
{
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

QTEST_GUILESS_MAIN(TestTagMarks)
#include "test_tagmarks.moc"
