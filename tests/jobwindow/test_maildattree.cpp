/*
 * Makes a job of forty segments whose tags follow from the segment number, loads it into a
 * MailDatTree and compares each segment row with a line worked out from the same rule. Before the
 * tree is loaded, one segment's tags and counts are rewritten in another spelling, so the tree has
 * to find them in spite of case and a trailing blank.
 */
#include "common/JobFixture.h"

#include "core/jobs/JobFile.h"
#include "jobwindow/ContainerWords.h"
#include "jobwindow/MailDatTree.h"

#include <QtTest>

// A job of many segments: the segment lines and which segments open onto
// tags, however the tags and counts spell their segment.
class TestMailDatTree : public QObject {
    Q_OBJECT
private slots:
    void manySegmentsShowTheirCounts();
};

void TestMailDatTree::manySegmentsShowTheirCounts()
{
    constexpr int kSegments = 40;
    std::vector<JobFixture::Tag> tags;
    std::vector<JobFixture::Segment> segments;
    int n = 0;
    auto id = [](int k) { return QStringLiteral("A%1").arg(k, 3, 10, QLatin1Char('0')); };
    for (int k = 1; k <= kSegments; ++k) {
        segments.push_back({id(k), QStringLiteral("Segment %1").arg(k)});
        if (k % 5 == 0)
            continue;  // no tags
        // Segment 7 gets 7 % 3 + 1 = 2 trays and 7 % 2 = 1 sack. The container number n runs on
        // over all segments, so no ID repeats.
        for (int t = 0; t < k % 3 + 1; ++t)
            tags.push_back({id(k), QStringLiteral("T"), QStringLiteral("%1").arg(++n, 6, 10, QLatin1Char('0')), 0, 0});
        for (int s = 0; s < k % 2; ++s)
            tags.push_back({id(k), QStringLiteral("S"), QStringLiteral("%1").arg(++n, 6, 10, QLatin1Char('0')), 0, 0});
    }
    JobFixture fx;
    const taglog tlg = fx.makeJob(tags, true, 0, segments);
    JobFile jf(fx.ctx.glo.DATAPATH, fx.messages);
    QVERIFY(jf.SetJobTableNames(tlg) && jf.OpenJobTables());
    // Segment A007 is spelled in lower case with a blank by its tags and counts.
    {
        auto cur = jf.MCL().inFileOrder();
        mcont_label mcl;
        std::vector<int64_t> rows;
        // The row IDs are collected first and updated afterwards, so the cursor never walks a
        // table that changes under it.
        while (cur.next(mcl))
            if (mcl.SEGMENTID == id(7))
                rows.push_back(cur.rowId());
        for (int64_t r : rows)
            QVERIFY(jf.MCL().updateFields(r, {QStringLiteral("SEGMENTID")}, {QStringLiteral("a007 ")}));
        auto tc = jf.TSE().inFileOrder();
        tagsegment tse;
        rows.clear();
        while (tc.next(tse))
            if (tse.SEGMENTID == id(7))
                rows.push_back(tc.rowId());
        // Without count rows for the segment, the respelling below would test nothing.
        QVERIFY(!rows.empty());
        for (int64_t r : rows)
            QVERIFY(jf.TSE().updateFields(r, {QStringLiteral("SEGMENTID")}, {QStringLiteral("a007 ")}));
    }

    MailDatTree tree(jf);
    QVERIFY(tree.load());
    QVERIFY(!tree.rows().empty());
    QVERIFY(tree.expand(0));  // the header
    const std::vector<TreeRow> &rows = tree.rows();
    // Row 0 is the header, so segment k stands in row k.
    QCOMPARE(int(rows.size()), kSegments + 1);
    for (int k = 1; k <= kSegments; ++k) {
        const TreeRow &row = rows[size_t(k)];
        msegment mds;
        QVERIFY(jf.MDS().fetchRow(row.position, mds));
        QCOMPARE(mds.SEGMENT_ID, id(k));
        std::vector<tagsegment> counts;
        if (k % 2) {
            tagsegment s;
            s.CONTAINERTYPE = QStringLiteral("S");
            s.COUNT = 1;
            counts.push_back(s);
        }
        if (k % 5 != 0) {
            tagsegment t;
            t.CONTAINERTYPE = QStringLiteral("T");
            t.COUNT = k % 3 + 1;
            counts.push_back(t);
        }
        // Segment 15 is odd and got a sack count above, but the job gave it no tags, so its list
        // is emptied again.
        if (k % 5 == 0)
            counts.clear();
        QCOMPARE(row.text, segmentLine(mds, counts));
        // A negative level marks a closed row that has tags to open; a segment without tags has
        // the plain level 2.
        QCOMPARE(row.level, k % 5 == 0 ? 2 : -2);
    }
}

QTEST_GUILESS_MAIN(TestMailDatTree)
#include "test_maildattree.moc"
