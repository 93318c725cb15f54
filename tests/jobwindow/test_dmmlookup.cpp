/*
 * Checks how a typed DMM reference becomes the lookup command: commandLook runs once for each row
 * of commandLook_data and compares the menu text, the button text and whether there is anything to
 * look up.
 */
#include "jobwindow/DmmLookup.h"

#include <QtTest>

class TestDmmLookup : public QObject {
    Q_OBJECT
private slots:
    void commandLook_data();
    void commandLook();
};

void TestDmmLookup::commandLook_data()
{
    QTest::addColumn<QString>("reference");
    QTest::addColumn<QString>("item");
    QTest::addColumn<QString>("button");
    QTest::addColumn<bool>("found");
    QTest::newRow("a reference, blanks clipped") << "M010.1  " << "&DMM - M010.1" << "M010.1" << true;
    QTest::newRow("none") << "" << "&DMM" << "" << false;
    QTest::newRow("blanks only") << "   " << "&DMM" << "" << false;
    // RUMORS is text, yet it counts as no reference, so it gives the same result as blanks.
    QTest::newRow("the lists' placeholder") << "RUMORS" << "&DMM" << "" << false;
}

void TestDmmLookup::commandLook()
{
    QFETCH(QString, reference);
    QFETCH(QString, item);
    QFETCH(QString, button);
    QFETCH(bool, found);
    const DmmCommandLook look = dmmCommandLook(reference);
    QCOMPARE(look.itemText, item);
    QCOMPARE(look.buttonText, button);
    QCOMPARE(look.found, found);
}

QTEST_GUILESS_MAIN(TestDmmLookup)
#include "test_dmmlookup.moc"
