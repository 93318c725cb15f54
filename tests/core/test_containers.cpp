#include "core/containers/ContainerTypes.h"
#include "core/dictionary/JobTables.h"

#include <QtTest>

class TestContainers : public QObject {
    Q_OBJECT
private slots:
    void groups_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<int>("tray");
        QTest::addColumn<int>("sack");
        QTest::addColumn<int>("pallet");
        QTest::addColumn<QString>("name");
        const char *trays[] = {"O", "T", "E", "F", "L"};
        const char *sacks[] = {"S", "1", "2", "3", "4", "5", "V"};
        const char *pallets[] = {"P", "M", "Z"};
        const QMap<QString, QString> names = {
            {"P", "Pallet"}, {"S", "Sack"}, {"O", "1' Tray"}, {"C", "Misc."},
            {"T", "2' Tray"}, {"E", "EMM Tray"}, {"F", "Flat Tub"}, {"B", "Bedload"},
            {"L", "Logical Tray"}, {"W", "Walled Unit"}, {"U", "Unit Load Device"},
            {"M", "Mother Pallet"}};
        for (const char *c : trays)
            QTest::newRow(c) << c << 1 << 0 << 0 << names.value(c);
        for (const char *c : sacks)
            QTest::newRow(c) << c << 0 << 1 << 0 << names.value(c);
        for (const char *c : pallets)
            QTest::newRow(c) << c << 0 << 0 << 1 << names.value(c);
        for (const char *c : {"B", "W", "U", "C"})
            QTest::newRow(c) << c << 0 << 0 << 0 << names.value(c);
        QTest::newRow("O with trailing blank") << "O " << 1 << 0 << 0 << "1' Tray";
        QTest::newRow("lower-case o") << "o" << 0 << 0 << 0 << "";
        QTest::newRow("two codes OT") << "OT" << 0 << 0 << 0 << "1' Tray";
        QTest::newRow("PX") << "PX" << 0 << 0 << 0 << "Pallet";
        QTest::newRow("Pallet spelled out") << "Pallet" << 0 << 0 << 0 << "Pallet";
        QTest::newRow("empty") << "" << 0 << 0 << 0 << "";
        QTest::newRow("blank") << " " << 0 << 0 << 0 << "";
        QTest::newRow("leading blank") << " O" << 0 << 0 << 0 << "";
        QTest::newRow("unknown X") << "X" << 0 << 0 << 0 << "";
    }
    void groups()
    {
        QFETCH(QString, code);
        QFETCH(int, tray);
        QFETCH(int, sack);
        QFETCH(int, pallet);
        QFETCH(QString, name);
        QCOMPARE(int(IsTrayType(code)), tray);
        QCOMPARE(int(IsSackType(code)), sack);
        QCOMPARE(int(IsPalletType(code)), pallet);
        QCOMPARE(ContainerTypeName(code), name);
    }

    void singleCodes()
    {
        QCOMPARE(int(IsContainerTypeM("M")), 1);
        QCOMPARE(int(IsContainerTypeM("M ")), 1);
        QCOMPARE(int(IsContainerTypeM("m")), 0);
        QCOMPARE(int(IsContainerTypeM("P")), 0);
        QCOMPARE(int(IsContainerTypeO("O")), 1);
        QCOMPARE(int(IsContainerTypeO("T")), 0);
        QCOMPARE(int(IsContainerTypeO("")), 0);
    }

    void labelToPrint_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("option");
        QTest::addColumn<int>("kind");
        for (const char *c : {"T", "E", "F", "L"}) {
            QTest::newRow(qPrintable(QString("%1/0").arg(c))) << c << "0" << 1;
            QTest::newRow(qPrintable(QString("%1/1").arg(c))) << c << "1" << 1;
        }
        QTest::newRow("O/0") << "O" << "0" << 1;
        QTest::newRow("O/1") << "O" << "1" << 5;
        QTest::newRow("O blank/1") << "O " << "1" << 5;
        for (const char *c : {"S", "1", "2", "3", "4", "5", "V"})
            QTest::newRow(qPrintable(QString("%1/1").arg(c))) << c << "1" << 2;
        QTest::newRow("P/0") << "P" << "0" << 3;
        QTest::newRow("P/1") << "P" << "1" << 3;
        QTest::newRow("Z/1") << "Z" << "1" << 3;
        QTest::newRow("M/0") << "M" << "0" << 3;
        QTest::newRow("M/1") << "M" << "1" << 4;
        QTest::newRow("M/option 1.0") << "M" << "1.0" << 4;
        QTest::newRow("M/option with blanks") << "M" << " 1 " << 4;
        QTest::newRow("M/option 2") << "M" << "2" << 3;
        QTest::newRow("M/option not a number") << "M" << "x" << 3;
        QTest::newRow("first char only: Pallet") << "Pallet" << "0" << 3;
        QTest::newRow("first char only: OT") << "OT" << "1" << 5;
        QTest::newRow("B/0") << "B" << "0" << 0;
        QTest::newRow("C/1") << "C" << "1" << 0;
        QTest::newRow("W/0") << "W" << "0" << 0;
        QTest::newRow("U/1") << "U" << "1" << 0;
        QTest::newRow("lower o/1") << "o" << "1" << 0;
        QTest::newRow("blank") << " " << "0" << 0;
        QTest::newRow("empty") << "" << "1" << 0;
        QTest::newRow("unknown") << "X" << "1" << 0;
    }
    void labelToPrint()
    {
        QFETCH(QString, code);
        QFETCH(QString, option);
        QFETCH(int, kind);
        QCOMPARE(int(LabelToPrint(code, option)), kind);
    }

    void segmentStatus_data()
    {
        QTest::addColumn<int>("tagged");
        QTest::addColumn<int>("mailed");
        QTest::addColumn<int>("total");
        QTest::addColumn<int>("status");
        QTest::newRow("some marked, some printed, all covered") << 2 << 3 << 5 << 3;
        QTest::newRow("some marked, some printed, not all") << 1 << 3 << 5 << 1;
        QTest::newRow("some marked") << 2 << 0 << 5 << 1;
        QTest::newRow("all marked") << 5 << 0 << 5 << 3;
        QTest::newRow("all printed") << 0 << 5 << 5 << 4;
        QTest::newRow("some printed") << 0 << 1 << 5 << 2;
        QTest::newRow("nothing") << 0 << 0 << 0 << 0;
        QTest::newRow("nothing of seven") << 0 << 0 << 7 << 0;
        // "not zero", so negative counters still count as set
        QTest::newRow("negative marked") << -1 << 0 << 5 << 1;
        QTest::newRow("negative printed equal") << 0 << -2 << -2 << 4;
    }
    void segmentStatus()
    {
        QFETCH(int, tagged);
        QFETCH(int, mailed);
        QFETCH(int, total);
        QFETCH(int, status);
        msegment mds;
        mds.PCS_TAGGED = tagged;
        mds.PCS_MAILED = mailed;
        mds.TOTAL_PCS = total;
        mds.TAG = 99;
        UpdateSegmentTagStatus(mds);
        QCOMPARE(int(mds.TAG), status);
        QCOMPARE(mds.PCS_TAGGED, tagged);
        QCOMPARE(mds.PCS_MAILED, mailed);
        QCOMPARE(mds.TOTAL_PCS, total);
    }

    void sortationFromUpgradeable_data()
    {
        QTest::addColumn<QString>("flag");
        QTest::addColumn<QString>("sortation");
        QTest::newRow("Y") << "Y" << "Machinable";
        QTest::newRow("N") << "N" << "Manual";
        QTest::newRow("A") << "A" << "Manual";
        QTest::newRow("blank") << " " << "Manual";
        QTest::newRow("empty") << "" << "Manual";
        QTest::newRow("U") << "U" << "Automated";
        QTest::newRow("X keeps") << "X" << "Before";
        QTest::newRow("lower y keeps") << "y" << "Before";
        QTest::newRow("first char only") << "YN" << "Machinable";
    }
    void sortationFromUpgradeable()
    {
        QFETCH(QString, flag);
        QFETCH(QString, sortation);
        mcont_label mcl;
        mcl.SORTATION = "Before";
        mcont_summary mdc;
        mdc.UPGRADEABLE_MAILPIECE = flag;
        QCOMPARE(int(SortationFromUpgradeable(mcl, mdc)), 0);
        QCOMPARE(mcl.SORTATION, sortation);
    }
};

QTEST_GUILESS_MAIN(TestContainers)
#include "test_containers.moc"
