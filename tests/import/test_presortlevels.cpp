#include "import/PresortLevels.h"

#include <QtTest>

class TestPresortLevels : public QObject {
    Q_OBJECT
private slots:
    void mapping2_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("level");
        QTest::addColumn<QString>("expected");
        QTest::newRow("sack 1, A") << "1" << "A" << "SA";
        QTest::newRow("pallet B") << "P" << "B" << "PE";
        QTest::newRow("mother B") << "M" << "B" << "ME";
        QTest::newRow("tray D unchanged") << "T" << "D" << "D ";
        QTest::newRow("sack D") << "S" << "D" << "SB";
        QTest::newRow("type Z unchanged") << "Z" << "A" << "A ";
        QTest::newRow("tray P") << "T" << "P" << "TL";
        QTest::newRow("pallet P") << "P" << "P" << "PG";
        QTest::newRow("1' tray E") << "O" << "E" << "TR";
        QTest::newRow("flat tub F") << "F" << "F" << "TT";
        QTest::newRow("logical tray V") << "L" << "V" << "TZ";
        QTest::newRow("EMM tray BL") << "E" << "BL" << "T0";
        QTest::newRow("sack V BM") << "V" << "BM" << "SZ";
        QTest::newRow("sack 5 AG") << "5" << "AG" << "SQ";
        QTest::newRow("pallet BE") << "P" << "BE" << "P1";
        QTest::newRow("mother BC") << "M" << "BC" << "M2";
        QTest::newRow("tray BE unchanged") << "T" << "BE" << "BE";
        QTest::newRow("pallet K") << "P" << "K" << "PL";
        QTest::newRow("pallet Y") << "P" << "Y" << "PN";
        QTest::newRow("sack U") << "S" << "U" << "SD";
        QTest::newRow("pallet G") << "P" << "G" << "PB";
        QTest::newRow("lower case unchanged") << "T" << "a" << "a ";
        QTest::newRow("unknown level") << "T" << "QQ" << "QQ";
        QTest::newRow("blank level") << "T" << "" << "  ";
        QTest::newRow("blank type") << "" << "A" << "A ";
        QTest::newRow("bedload") << "B" << "A" << "A ";
        QTest::newRow("padded level") << "T" << "A " << "TA";
    }
    void mapping2()
    {
        QFETCH(QString, type);
        QFETCH(QString, level);
        QFETCH(QString, expected);
        QCOMPARE(MailDatLevelToPresort2(type, level), expected);
    }

    void mapping1_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("level");
        QTest::addColumn<QString>("expected");
        QTest::newRow("sack 1, A unchanged") << "1" << "A" << "A ";
        QTest::newRow("sack S, A") << "S" << "A" << "SA";
        QTest::newRow("tray E unchanged") << "T" << "E" << "E ";
        QTest::newRow("pallet F unchanged") << "P" << "F" << "F ";
        QTest::newRow("mother K unchanged") << "M" << "K" << "K ";
        QTest::newRow("tray P") << "T" << "P" << "TB";
        QTest::newRow("pallet P") << "P" << "P" << "PB";
        QTest::newRow("mother M") << "M" << "M" << "MB";
        QTest::newRow("type Z, M") << "Z" << "M" << "ZB";
        QTest::newRow("sack 1, P") << "1" << "P" << "1B";
        QTest::newRow("blank type, P") << "" << "P" << " B";
        QTest::newRow("sack S, M") << "S" << "M" << "SB";
        QTest::newRow("pallet I unchanged") << "P" << "I" << "I ";
        QTest::newRow("tray I") << "F" << "I" << "TD";
        QTest::newRow("pallet N") << "P" << "N" << "PG";
        QTest::newRow("sack N unchanged") << "S" << "N" << "N ";
        QTest::newRow("sack U unchanged") << "S" << "U" << "U ";
        QTest::newRow("mother U") << "M" << "U" << "MD";
        QTest::newRow("pallet B") << "P" << "B" << "PE";
        QTest::newRow("sack BM") << "S" << "BM" << "SZ";
        QTest::newRow("type Z, A unchanged") << "Z" << "A" << "A ";
    }
    void mapping1()
    {
        QFETCH(QString, type);
        QFETCH(QString, level);
        QFETCH(QString, expected);
        QCOMPARE(MailDatLevelToPresort(type, level), expected);
    }
};

QTEST_GUILESS_MAIN(TestPresortLevels)
#include "test_presortlevels.moc"
