// The container summary reader: fields by version, level codes, the mother
// pallet fields of the tree, and the column maps themselves.
#include "core/dictionary/JobTables.h"
#include "import/ColumnMap.h"
#include "import/ContainerLabels.h"
#include "import/ContainerSummary.h"
#include "import/ContainerTree.h"
#include "platform/DayNumbers.h"

#include "common/TestSupport.h"
#include "common/MailDatContainerRecords.h"

#include <QtTest>

namespace {


struct Reader {
    explicit Reader(const QString &version)
    {
        state.version = version;
        state.versionIndex = mailDatVersionIndex(version);
        state.containerTree = std::make_shared<ContainerTreeQueue>();
    }
    void tree(const CsmFields &f)
    {
        const QByteArray l = csmRecord(state.version, f);
        BuildContainerTree(*state.containerTree, state.versionIndex, byteView(l));
    }
    mcont_summary read(const CsmFields &f)
    {
        const QByteArray l = csmRecord(state.version, f);
        mcont_summary mdc;
        mdc.DISPATCH_NO = QStringLiteral("stale");
        ReadContainerSummary(state, byteView(l), mdc);
        return mdc;
    }
    ImportState state;
};

CsmFields container(const QString &type, const QString &id)
{
    CsmFields f;
    f.type = type;
    f.id = id;
    f.display = QStringLiteral("D") + id.right(5);
    f.destZip = QStringLiteral("60601");
    f.entryPoint = QStringLiteral("601880");
    f.level = QStringLiteral("B");
    f.pieces = 12345678;
    f.copies = 23456789;
    f.shipDate = QStringLiteral("20240315");
    f.uniqueId = QStringLiteral("000012345678");
    return f;
}

} // namespace

class TestSummary : public QObject {
    Q_OBJECT
private slots:
    void mapsFitTheirRecords()
    {
        QCOMPARE(containerSummaryMap().problems(852), QStringList());
        QCOMPARE(containerLabelCsmMap().problems(852), QStringList());
        QCOMPARE(containerLabelClrMap().problems(352), QStringList());
    }

    // The common fields land where each version keeps them.
    void fieldsByVersion_data()
    {
        QTest::addColumn<QString>("version");
        QTest::addColumn<QString>("level"); // the level code of a tray with Mail.Dat level "B"
        for (const char *v : {"23-1", "22-1", "21-1", "19-1", "18-1", "17-2", "17-1", "15-1", "14-2", "14-1", "13-1",
                              "12-2", "12-1", "11-2", "11-1", "09-1", "08-2", "08-1", "07-1", "05-2", "05-1", "02-2",
                              "02-1", "00-1"})
            QTest::addRow("%s", v) << QString::fromLatin1(v) << "TB";
        QTest::newRow("98-1") << "98-1" << "B";
        QTest::newRow("98-2") << "98-2" << "B";
    }
    void fieldsByVersion()
    {
        QFETCH(QString, version);
        QFETCH(QString, level);
        Reader r(version);
        const mcont_summary mdc = r.read(container("T", "000042"));
        QCOMPARE(mdc.JOB_ID, QStringLiteral("JOB00001"));
        QCOMPARE(mdc.SEGMENT_ID, QStringLiteral("0001"));
        QCOMPARE(mdc.CONTAINER_TYPE, QStringLiteral("T"));
        QCOMPARE(mdc.CONTAINER_ID, QStringLiteral("000042"));
        const bool v98 = version.startsWith(QLatin1String("98"));
        QCOMPARE(mdc.DISPLAYCONTAINERID, v98 ? QStringLiteral("000042") : QStringLiteral("D00042"));
        QCOMPARE(mdc.CONTAINER_DEST_ZIP, QStringLiteral("60601"));
        QCOMPARE(mdc.CONTAINER_LEVEL, level);
        QCOMPARE(mdc.ENTRY_POINT, QStringLiteral("601880"));
        QCOMPARE(mdc.PIECES, 12345678);
        QCOMPARE(mdc.COPIES, 23456789);
        QCOMPARE(mdc.UNIQUE_CONTAINER_ID, QStringLiteral("000012345678"));
        QCOMPARE(mdc.CONTAINER_SHIP_DATE, DayNumbers::fromDate(QDate(2024, 3, 15)));
        QVERIFY(mdc.DISPATCH_NO.isEmpty()); // the record starts cleared
    }

    void weights_data()
    {
        QTest::addColumn<QString>("version");
        QTest::addColumn<QString>("digits");
        QTest::addColumn<double>("weight");
        QTest::newRow("11-1 five digits") << "11-1" << "12345" << 1234.5;
        QTest::newRow("11-2 twelve digits") << "11-2" << "123456" << 12.3456;
        QTest::newRow("23-1") << "23-1" << "000000052500" << 5.25;
        QTest::newRow("05-1") << "05-1" << "00125" << 12.5;
        QTest::newRow("not a number") << "21-1" << "12AB" << 0.0;
    }
    void weights()
    {
        QFETCH(QString, version);
        QFETCH(QString, digits);
        QFETCH(double, weight);
        Reader r(version);
        CsmFields f = container("T", "000001");
        f.weight = digits;
        QCOMPARE(r.read(f).TOTAL_WEIGHT, weight);
    }

    void sacksStoredAsS_data()
    {
        QTest::addColumn<QString>("version");
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("stored");
        QTest::newRow("23-1 sack 3") << "23-1" << "3" << "S";
        QTest::newRow("23-1 right-aligned sack") << "23-1" << " V" << "S";
        QTest::newRow("05-1 sack 5") << "05-1" << "5" << "S";
        QTest::newRow("98-1 sack 1") << "98-1" << "1" << "S";
        QTest::newRow("23-1 flat tub") << "23-1" << "F" << "F";
    }
    void sacksStoredAsS()
    {
        QFETCH(QString, version);
        QFETCH(QString, type);
        QFETCH(QString, stored);
        Reader r(version);
        QCOMPARE(r.read(container(type, "000001")).CONTAINER_TYPE, stored);
    }

    // Level codes with the type as stored: mapping 1 for "00-1" only.
    void levelCodes_data()
    {
        QTest::addColumn<QString>("version");
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("level");
        QTest::addColumn<QString>("expected");
        QTest::newRow("21-1 sack 1, A") << "21-1" << "1" << "A" << "SA";
        QTest::newRow("00-1 sack 1, A") << "00-1" << "1" << "A" << "SA"; // stored as "S" first
        QTest::newRow("02-2 tray E") << "02-2" << "T" << "E" << "TR";
        QTest::newRow("00-1 tray E") << "00-1" << "T" << "E" << "E";
        QTest::newRow("00-1 pallet M") << "00-1" << "P" << "M" << "PB";
        QTest::newRow("98-1 as it came") << "98-1" << "P" << "BC" << "BC";
    }
    void levelCodes()
    {
        QFETCH(QString, version);
        QFETCH(QString, type);
        QFETCH(QString, level);
        QFETCH(QString, expected);
        Reader r(version);
        CsmFields f = container(type, "000001");
        f.level = level;
        QCOMPARE(r.read(f).CONTAINER_LEVEL, expected);
    }

    // Mother pallet fields: from the tree for 00-1 and later, from the
    // record for 98-x, blank when the named pallet is not in the file.
    void motherPalletFields()
    {
        Reader r(QStringLiteral("21-1"));
        CsmFields pallet = container("P", "000001");
        pallet.level = QStringLiteral("G");
        CsmFields tray = container("T", "000002");
        tray.parent = QStringLiteral("000001");
        CsmFields orphan = container("T", "000003");
        orphan.parent = QStringLiteral("000099");
        r.tree(pallet);
        r.tree(tray);
        const mcont_summary t = r.read(tray);
        QCOMPARE(t.MOTHER_PALLET_ID, QStringLiteral("D00001"));
        QCOMPARE(t.MOTHER_PALLET_DEST_ZIP, QStringLiteral("60601"));
        QCOMPARE(t.MOTHER_PALLET_LEVEL, QStringLiteral("MB"));
        const mcont_summary o = r.read(orphan);
        QVERIFY(o.MOTHER_PALLET_ID.isEmpty());
        QVERIFY(o.MOTHER_PALLET_DEST_ZIP.isEmpty());
        QVERIFY(o.MOTHER_PALLET_LEVEL.isEmpty());

        Reader old(QStringLiteral("98-1"));
        CsmFields child = container("T", "000002");
        child.parent = QStringLiteral("000001");
        child.parentZip = QStringLiteral("60601");
        child.parentLevel = QStringLiteral("ME");
        const mcont_summary c = old.read(child);
        QCOMPARE(c.MOTHER_PALLET_ID, QStringLiteral("000001"));
        QCOMPARE(c.MOTHER_PALLET_DEST_ZIP, QStringLiteral("60601"));
        QCOMPARE(c.MOTHER_PALLET_LEVEL, QStringLiteral("ME"));
    }

    void palletContents()
    {
        ContainerTreeQueue tree;
        for (const char *t : {"T", "T", "O", "E", "F", "2", "5", "L"}) {
            CsmFields c = container(QString::fromLatin1(t), "000002");
            c.parent = QStringLiteral("000001");
            const QByteArray l = csmRecord(QStringLiteral("23-1"), c);
            BuildContainerTree(tree, MailDatVersion::V23_1, byteView(l));
        }
        tagcontainer tcn;
        tcn.TRAYSCARDBOARD = 9;
        FillPalletContents(*tree.find(QStringLiteral("JOB00001"), QStringLiteral("000001")), QStringLiteral("0003"),
                           tcn);
        QCOMPARE(tcn.JOBID, QStringLiteral("JOB00001"));
        QCOMPARE(tcn.SEGMENTID, QStringLiteral("0003"));
        QCOMPARE(tcn.CONTAINERTYPE, QStringLiteral("M"));
        QCOMPARE(tcn.CONTAINERID, QStringLiteral("000001"));
        QCOMPARE(tcn.TRAYS, 2);
        QCOMPARE(tcn.HALFTRAYS, 1);
        QCOMPARE(tcn.EMMTRAYS, 1);
        QCOMPARE(tcn.FLATTRAYS, 1);
        QCOMPARE(tcn.SACKS2, 1);
        QCOMPARE(tcn.SACKS3, 1);
        QCOMPARE(tcn.OTHER, 1);
        QCOMPARE(tcn.TRAYSCARDBOARD, 0);
    }

    // The summary index: keys without case and trailing blanks, the first
    // record of a container in file order, duplicates found.
    void summaryIndex()
    {
        ContainerSummaryIndex index;
        auto add = [&](const char *seg, const char *type, const char *id, int pieces) {
            mcont_summary m;
            m.JOB_ID = QStringLiteral("job00001");
            m.SEGMENT_ID = QString::fromLatin1(seg);
            m.CONTAINER_TYPE = QString::fromLatin1(type);
            m.CONTAINER_ID = QString::fromLatin1(id);
            m.PIECES = pieces;
            index.add(m);
        };
        add("0002", "T", "000005", 1);
        add("0001", "T", "000005", 2);
        add("0001", "S", "000006", 3);
        QVERIFY(!index.seal());
        const ContainerSummaryEntry *e = index.find(QStringLiteral("JOB00001"), QStringLiteral("0001"),
                                                    QStringLiteral("t"), QStringLiteral("000005 "));
        QVERIFY(e);
        QCOMPARE(e->PIECES, 2);
        QCOMPARE(index.findByContainer(QStringLiteral("JOB00001"), QStringLiteral("000005"))->PIECES, 1);
        QVERIFY(!index.find(QStringLiteral("JOB00001"), QStringLiteral("0001"), QStringLiteral("S"),
                            QStringLiteral("000005")));
        add("0001", "s", "000006", 4);
        const ContainerSummaryEntry *first = nullptr;
        const ContainerSummaryEntry *dup = index.seal(&first);
        QVERIFY(dup);
        QCOMPARE(dup->PIECES, 4);
        QCOMPARE(first->PIECES, 3);
    }
};

QTEST_GUILESS_MAIN(TestSummary)
#include "test_summary.moc"
