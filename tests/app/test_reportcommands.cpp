// The Print Job command and the three tags reports of the frame window.
#include "common/JobFixture.h"
#include "common/PdfReadBack.h"
#include "common/QuietBridge.h"

#include "app/Commands.h"
#include "app/Main.h"

#include <QAction>
#include <QFile>
#include <QtTest>

class TestReportCommands : public QObject {
    Q_OBJECT
private slots:
    void commandPrintsThePickedJob_data();
    void commandPrintsThePickedJob();
    void cancelledPickPrintsNothing();
};

void TestReportCommands::commandPrintsThePickedJob_data()
{
    QTest::addColumn<int>("command");
    QTest::addColumn<QString>("heading");
    QTest::addColumn<QString>("listed");
    QTest::addColumn<QString>("left");
    QTest::newRow("print job") << int(Main::FILEPRINTJOB) << "Job Report - 1234 / Test job" << "000001" << "";
    QTest::newRow("printed tags") << int(Main::REPORTSPRINTEDTAGSREPORT) << "Printed Tags Report" << "000004"
                                  << "000002";
    QTest::newRow("marked tags") << int(Main::REPORTSMARKEDTAGSREPORT) << "Marked Tags Report" << "000002"
                                 << "000004";
    QTest::newRow("all tags") << int(Main::REPORTSALLTAGSREPORT) << "All Tags Report" << "000001" << "";
}

void TestReportCommands::commandPrintsThePickedJob()
{
    QFETCH(int, command);
    QFETCH(QString, heading);
    QFETCH(QString, listed);
    QFETCH(QString, left);
    JobFixture fx;
    const taglog tlg = fx.makeJob(JobFixture::smallJob(), true, 1);
    QuietBridge bridge;
    Main main(fx.ctx, StartupHooks{}, bridge);
    installCommands(main, fx.ctx);
    QVERIFY(main.action(command)->isEnabled());
    int modeWhilePicking = -1;
    fx.dialogs.onPickJob = [&] {
        modeWhilePicking = fx.ctx.glo.JOBMODE;
        return tlg.SYSID;
    };
    fx.messages.answer(2); // print
    main.action(command)->trigger();
    QCOMPARE(modeWhilePicking, 69);
    QCOMPARE(int(fx.ctx.glo.JOBMODE), 0);
    const QString text = PdfText(fx.dataFolder() + QStringLiteral("printed.pdf"));
    QVERIFY2(text.contains(heading), qPrintable(text));
    QVERIFY(text.contains(listed));
    if (!left.isEmpty())
        QVERIFY(!text.contains(left));
}

void TestReportCommands::cancelledPickPrintsNothing()
{
    JobFixture fx;
    fx.makeJob(JobFixture::smallJob(), true, 1);
    QuietBridge bridge;
    Main main(fx.ctx, StartupHooks{}, bridge);
    installCommands(main, fx.ctx);
    fx.dialogs.onPickJob = [] { return 0; };
    for (int c : {int(Main::FILEPRINTJOB), int(Main::REPORTSALLTAGSREPORT)})
        main.action(c)->trigger();
    QVERIFY(fx.messages.shown().empty());
    QVERIFY(fx.dialogs.progressWindows().empty());
    QVERIFY(!QFile::exists(fx.dataFolder() + QStringLiteral("printed.pdf")));
}

QTEST_MAIN(TestReportCommands)
#include "test_reportcommands.moc"
