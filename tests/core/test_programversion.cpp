#include "core/support/ProgramVersion.h"

#include <QtTest>

class TestProgramVersion : public QObject {
    Q_OBJECT
private slots:
    void versionText_data();
    void versionText();
    void buildNumberAndDate();
};

void TestProgramVersion::versionText_data()
{
    QTest::addColumn<int>("withBuild");
    QTest::addColumn<QString>("expected");
    QTest::newRow("without build") << 0 << "11.23.01";
    QTest::newRow("with build") << 1 << "11.23.01.02";
    QTest::newRow("any non-zero flag") << 7 << "11.23.01.02";
}

void TestProgramVersion::versionText()
{
    QFETCH(int, withBuild);
    QFETCH(QString, expected);
    QCOMPARE(ProgramVersion(withBuild), expected);
}

void TestProgramVersion::buildNumberAndDate()
{
    QCOMPARE(ProgramBuildNumber(), 2);
    QCOMPARE(ProgramBuildDate(), QDate(2023, 3, 21));
}

QTEST_GUILESS_MAIN(TestProgramVersion)
#include "test_programversion.moc"
