/*
 * Checks how container records are gathered into a queue of entries found by job and container ID.
 * csmRecord() writes a record in a version's layout and BuildContainerTree() reads it into the
 * queue: a record without a parent gets its own entry, while a child is counted in its parent's
 * entry, which is made if it is not there yet. ContainerTreeFeed does the same for records handed
 * over one by one and gives out the finished queue at the end. The expected counts, types and
 * levels depend on the version and the record type.
 */
#include "import/ContainerTree.h"

#include "common/MailDatContainerRecords.h"
#include "common/MailDatWriter.h"
#include "common/TestSupport.h"

#include <QtTest>

namespace {

// Makes the fields of one record; without a parent it stands on its own. The display ID is "D" and
// the last five characters of the ID, so "000001" gives "D00001". The job is left at its default,
// which the lookups expect to be "JOB00001".
CsmFields container(const QString &type, const QString &id, const QString &parent = QString())
{
    CsmFields f;
    f.type = type;
    f.id = id;
    f.display = QStringLiteral("D") + id.right(5);
    f.destZip = QStringLiteral("606010");
    f.level = QStringLiteral("G");
    f.parent = parent;
    return f;
}

// Writes and reads with the same version and keeps the order of the list, which matters to tests
// that put children before their pallet.
ContainerTreeQueue build(const QString &version, const QList<CsmFields> &records)
{
    ContainerTreeQueue tree;
    for (const CsmFields &f : records) {
        // A named variable, because byteView() gives a view of these bytes that has to stay valid
        // during the call below.
        const QByteArray line = csmRecord(version, f);
        BuildContainerTree(tree, mailDatVersionIndex(version), byteView(line));
    }
    return tree;
}

} // namespace

class TestContainerTree : public QObject {
    Q_OBJECT
private slots:
    // Pallet and children, in both orders: the same entry.
    void palletWithTrays_data()
    {
        QTest::addColumn<QString>("version");
        QTest::addColumn<bool>("childrenFirst");
        // Versions from different parts of the list, so that the same result must come out
        // whatever the record layout.
        for (const char *v : {"23-1", "11-1", "09-1", "05-1", "02-2", "00-1"}) {
            QTest::addRow("%s pallet first", v) << QString::fromLatin1(v) << false;
            QTest::addRow("%s children first", v) << QString::fromLatin1(v) << true;
        }
    }
    void palletWithTrays()
    {
        QFETCH(QString, version);
        QFETCH(bool, childrenFirst);
        QList<CsmFields> recs{container("T", "000002", "000001"), container("T", "000003", "000001")};
        // With the children first, the entry exists before the pallet's own record arrives. That
        // record must then fill in type, ZIP and display ID without resetting the two trays
        // already counted.
        if (childrenFirst)
            recs.append(container("P", "000001"));
        else
            recs.prepend(container("P", "000001"));
        const ContainerTreeQueue tree = build(version, recs);

        // The trays add to their parent's counter and get no entries of their own, so three
        // records make one entry.
        QCOMPARE(tree.size(), size_t(1));
        const ContainerTreeEntry *e = tree.find(QStringLiteral("JOB00001"), QStringLiteral("000001"));
        QVERIFY(e);
        QCOMPARE(e->ISMOTHERPALLET, uint8_t(1));
        QCOMPARE(e->TRAYS, 2);
        QCOMPARE(e->OTHER, 0);
        QCOMPARE(e->CONTAINERTYPE.toString(), QStringLiteral("P"));
        QCOMPARE(e->CONTAINERDESTZIP.toString(), QStringLiteral("606010"));
        QCOMPARE(e->DISPLAYID.toString(), QStringLiteral("D00001"));
        // level "G" as a mother pallet
        QCOMPARE(e->CONTAINERLEVEL.toString(), QStringLiteral("MB"));
        QVERIFY(!tree.find(QStringLiteral("JOB00001"), QStringLiteral("000002")));
    }

    void countsByChildType_data()
    {
        QTest::addColumn<QString>("childType");
        QTest::addColumn<QString>("counter");
        // Several type codes share a counter: S, 1, 4 and V count as SACKS1, 3 and 5 as SACKS3. A
        // pallet inside a pallet goes to OTHER, like the types L, Z and B.
        const char *rows[][2] = {{"S", "SACKS1"}, {"1", "SACKS1"}, {"4", "SACKS1"}, {"V", "SACKS1"},
                                 {"2", "SACKS2"}, {"3", "SACKS3"}, {"5", "SACKS3"}, {"O", "HALFTRAYS"},
                                 {"T", "TRAYS"}, {"E", "EMMTRAYS"}, {"F", "FLATTRAYS"}, {"L", "OTHER"},
                                 {"P", "OTHER"}, {"Z", "OTHER"}, {"B", "OTHER"}};
        for (auto &r : rows)
            QTest::addRow("%s", r[0]) << QString::fromLatin1(r[0]) << QString::fromLatin1(r[1]);
    }
    void countsByChildType()
    {
        QFETCH(QString, childType);
        QFETCH(QString, counter);
        const ContainerTreeQueue tree =
            build(QStringLiteral("21-1"), {container("P", "000001"), container(childType, "000002", "000001")});
        const ContainerTreeEntry *e = tree.find(QStringLiteral("JOB00001"), QStringLiteral("000001"));
        QVERIFY(e);
        // All the counters are compared, not just the expected one, so a child counted twice under
        // different names is found as well.
        const QList<QPair<QString, int>> counts{{"SACKS1", e->SACKS1},       {"SACKS2", e->SACKS2},
                                                {"SACKS3", e->SACKS3},       {"HALFTRAYS", e->HALFTRAYS},
                                                {"TRAYS", e->TRAYS},         {"EMMTRAYS", e->EMMTRAYS},
                                                {"FLATTRAYS", e->FLATTRAYS}, {"OTHER", e->OTHER}};
        for (const auto &[name, value] : counts)
            QCOMPARE(value, name == counter ? 1 : 0);
    }

    void palletWithoutChildren()
    {
        const ContainerTreeQueue tree = build(QStringLiteral("21-1"), {container("P", "000001")});
        const ContainerTreeEntry *e = tree.find(QStringLiteral("JOB00001"), QStringLiteral("000001"));
        QVERIFY(e);
        // The flag comes from having children, not from the type "P".
        QCOMPARE(e->ISMOTHERPALLET, uint8_t(0));
    }

    // Sack codes are stored as "S", also when the type stands right-aligned
    // in the two type columns of the newer versions.
    void sackStoredAsS_data()
    {
        QTest::addColumn<QString>("version");
        QTest::addColumn<QString>("type");
        QTest::newRow("23-1 left") << "23-1" << "1 ";
        // The code stands in the second of the two columns, so reading the first one alone would
        // find a blank.
        QTest::newRow("23-1 right") << "23-1" << " 5";
        QTest::newRow("05-1") << "05-1" << "V";
    }
    void sackStoredAsS()
    {
        QFETCH(QString, version);
        QFETCH(QString, type);
        // With no parent given the sack gets an entry of its own, whose type can be looked up.
        const ContainerTreeQueue tree = build(version, {container(type, "000009")});
        const ContainerTreeEntry *e = tree.find(QStringLiteral("JOB00001"), QStringLiteral("000009"));
        QVERIFY(e);
        QCOMPARE(e->CONTAINERTYPE.toString(), QStringLiteral("S"));
    }

    void levelMappingByVersion_data()
    {
        QTest::addColumn<QString>("version");
        QTest::addColumn<QString>("level");
        QTest::addColumn<QString>("expected");
        QTest::newRow("21-1 B") << "21-1" << "B" << "ME";
        // The same letter depends on the version: E stays E in 00-1 and becomes MS in 05-1. M is
        // already mapped in 00-1, so that version is not left out altogether.
        QTest::newRow("00-1 E unchanged") << "00-1" << "E" << "E";
        QTest::newRow("05-1 E") << "05-1" << "E" << "MS";
        QTest::newRow("00-1 M") << "00-1" << "M" << "MB";
    }
    void levelMappingByVersion()
    {
        QFETCH(QString, version);
        QFETCH(QString, level);
        QFETCH(QString, expected);
        // No child is added, so these levels are those of a pallet that is not a mother pallet.
        CsmFields f = container("P", "000001");
        f.level = level;
        const ContainerTreeQueue tree = build(version, {f});
        QCOMPARE(tree.find(QStringLiteral("JOB00001"), QStringLiteral("000001"))->CONTAINERLEVEL.toString(),
                 expected);
    }

    void versionsWithoutTree_data()
    {
        QTest::addColumn<QString>("version");
        // The 98 versions are known codes and still give no tree; the last two rows are codes
        // outside the version list.
        QTest::newRow("98-1") << "98-1";
        QTest::newRow("98-2") << "98-2";
        QTest::newRow("blank") << "";
        QTest::newRow("outside the list") << "27-1";
    }
    void versionsWithoutTree()
    {
        QFETCH(QString, version);
        // A pallet with a tray would make an entry in the other versions, so an empty queue here
        // is due to the version.
        QVERIFY(build(version, {container("P", "000001"), container("T", "000002", "000001")}).empty());
    }

    // A child whose parent never has its own record: the entry keeps blank fields.
    void parentWithoutRecord()
    {
        // The entry is made from the parent ID in the tray's record. It is flagged as a mother
        // pallet at once, while the fields that its own record would supply stay blank.
        const ContainerTreeQueue tree = build(QStringLiteral("21-1"), {container("T", "000002", "000077")});
        const ContainerTreeEntry *e = tree.find(QStringLiteral("JOB00001"), QStringLiteral("000077"));
        QVERIFY(e);
        QCOMPARE(e->ISMOTHERPALLET, uint8_t(1));
        QVERIFY(e->CONTAINERTYPE.isBlank());
        QVERIFY(e->CONTAINERDESTZIP.isBlank());
        QVERIFY(e->DISPLAYID.isBlank());
    }

    // Jobs are kept apart: the same container ID in two jobs is two entries.
    void keyedByJob()
    {
        CsmFields a = container("P", "000001");
        CsmFields b = container("T", "000002", "000001");
        // The tray names parent 000001 in its own job, so it must not be counted for the pallet
        // with that ID in JOB00001.
        b.job = QStringLiteral("JOB00002");
        const ContainerTreeQueue tree = build(QStringLiteral("21-1"), {a, b});
        QCOMPARE(tree.size(), size_t(2));
        // The pallet has no child in its own job, so its flag stays 0; the tray's count appears
        // under JOB00002 alone.
        QCOMPARE(tree.find(QStringLiteral("JOB00001"), QStringLiteral("000001"))->ISMOTHERPALLET, uint8_t(0));
        QCOMPARE(tree.find(QStringLiteral("JOB00002"), QStringLiteral("000001"))->TRAYS, 1);
    }

    // A record cut short after the container ID reads as blank-padded.
    void shortRecord()
    {
        ContainerTreeQueue tree;
        // Twenty bytes still hold the job and the container ID, so the entry can be found, but end
        // before the destination ZIP.
        QByteArray line = csmRecord(QStringLiteral("21-1"), container("P", "000001")).left(20);
        BuildContainerTree(tree, MailDatVersion::V21_1, byteView(line));
        const ContainerTreeEntry *e = tree.find(QStringLiteral("JOB00001"), QStringLiteral("000001"));
        QVERIFY(e);
        QVERIFY(e->CONTAINERDESTZIP.isBlank());
    }

    // The tree built on the record count's read: for the header's version,
    // with only the mother pallets kept; none for a version without a tree
    // or when the count could not read the file through.
    void feedFromTheCount_data()
    {
        QTest::addColumn<QString>("version");
        QTest::addColumn<bool>("readThrough");
        QTest::addColumn<bool>("built");
        QTest::newRow("23-1") << "23-1" << true << true;
        QTest::newRow("09-1") << "09-1" << true << true;
        // The version has a tree and the records are added, but finish(false) must give none,
        // since a partly read file would leave counts too low.
        QTest::newRow("23-1, not read through") << "23-1" << false << false;
        // The version alone rules the tree out, even after a complete read.
        QTest::newRow("98-1") << "98-1" << true << false;
    }
    void feedFromTheCount()
    {
        QFETCH(QString, version);
        QFETCH(bool, readThrough);
        QFETCH(bool, built);
        const QByteArray header = mailDatHeaderRecord(version).bytes();
        // The tray comes before its pallet, and the last tray has no parent, so it is a record
        // that is read but must not remain in the result.
        const QList<CsmFields> recs{container("T", "000002", "000001"), container("P", "000001"),
                                    container("T", "000003")};
        ContainerTreeFeed feed(byteView(header), 3 * 853);
        // wanted() is known from the header, before any record arrives, so the caller can skip the
        // work for a version without a tree.
        QCOMPARE(feed.wanted(), version != QLatin1String("98-1"));
        if (feed.wanted())
            for (const CsmFields &f : recs) {
                const QByteArray line = csmRecord(version, f);
                feed.add(byteView(line));
            }
        // Called in the unwanted case too, where it must return a null pointer although nothing
        // was added.
        const std::shared_ptr<ContainerTreeQueue> tree = feed.finish(readThrough);
        QCOMPARE(bool(tree), built);
        if (!tree)
            return;
        QVERIFY(tree->complete);
        // The queue carries the version it was built for, so it can be matched with the file's
        // version later.
        QCOMPARE(tree->builtFrom, mailDatVersionIndex(version));
        // All three records are counted as read, yet one entry is left: the tray without a parent
        // is dropped because it is no mother pallet.
        QCOMPARE(tree->recordsRead, size_t(3));
        QCOMPARE(tree->size(), size_t(1));
        const ContainerTreeEntry *e = tree->find(QStringLiteral("JOB00001"), QStringLiteral("000001"));
        QVERIFY(e);
        // One tray names this pallet as its parent; 000003 names none and must not be counted
        // here.
        QCOMPARE(e->TRAYS, 1);
        QCOMPARE(e->DISPLAYID.toString(), QStringLiteral("D00001"));
    }
};

QTEST_GUILESS_MAIN(TestContainerTree)
#include "test_containertree.moc"
