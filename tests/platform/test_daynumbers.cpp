#include "platform/DayNumbers.h"
#include <QtTest>

class TestDayNumbers : public QObject {
    Q_OBJECT
private slots:
    void dates_data()
    {
        QTest::addColumn<int>("day");
        QTest::addColumn<QDate>("date");
        QTest::newRow("1801") << 4 << QDate(1801, 1, 1);
        QTest::newRow("2000") << 72687 << QDate(2000, 1, 1);
        QTest::newRow("leap day") << 72687 + 59 << QDate(2000, 2, 29);
    }
    void dates()
    {
        QFETCH(int, day);
        QFETCH(QDate, date);
        QCOMPARE(DayNumbers::fromDate(date), day);
        QCOMPARE(DayNumbers::toDate(day), date);
    }
    void noDate()
    {
        QCOMPARE(DayNumbers::fromDate(QDate()), 0);
        QVERIFY(!DayNumbers::toDate(0).isValid());
    }
    void times_data()
    {
        QTest::addColumn<int>("value");
        QTest::addColumn<QTime>("time");
        QTest::newRow("midnight") << 1 << QTime(0, 0);
        QTest::newRow("noon") << 4320001 << QTime(12, 0);
        QTest::newRow("hundredths") << 4320001 + 25 << QTime(12, 0, 0, 250);
    }
    void times()
    {
        QFETCH(int, value);
        QFETCH(QTime, time);
        QCOMPARE(DayNumbers::fromTime(time), value);
        QCOMPARE(DayNumbers::toTime(value), time);
    }
};

QTEST_GUILESS_MAIN(TestDayNumbers)
#include "test_daynumbers.moc"
