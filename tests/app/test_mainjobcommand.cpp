#include "common/JobFixture.h"
#include "common/QuietBridge.h"
#include "common/WhenShown.h"

#include "app/Main.h"
#include "core/jobs/JobForm.h"
#include "gui/jobwindow/BrowseMcont_label.h"
#include "platform/SignalBridge.h"

#include <QAction>
#include <QTimer>
#include <QtTest>

// A job command chosen in the job window goes back to the main window,
// which runs it once the job window has closed.
class TestMainJobCommand : public QObject {
    Q_OBJECT
private slots:
    void mainRunsTheJobCommandOnce();
    void jobWindowOffersWhatMainRuns();
};

void TestMainJobCommand::mainRunsTheJobCommandOnce()
{
    JobFixture fx;
    QuietBridge bridge;
    Main main(fx.ctx, StartupHooks{}, bridge);
    int opened = 0;
    fx.dialogs.onJobForm = [](taglog &, FormRequest) { return true; };
    main.setCommandHandler(Main::FILENEWJOB,
                           [&] { RunBrowseMcont_label(fx.ctx, &main); });
    main.setCommandHandler(Main::FILEOPENJOB, [&] { ++opened; });

    bool asked = false;
    whenShown<BrowseMcont_label>([&](BrowseMcont_label &w) {
        fx.messages.answer(Msg::Yes);
        w.action(QStringLiteral("FILEOPENJOB"))->trigger();
        asked = true;
    });
    main.action(Main::FILENEWJOB)->trigger();
    QVERIFY(asked);
    QVERIFY(fx.messages.anyContains(QStringLiteral("Do you want to save print job to file?")));
    QTRY_COMPARE(opened, 1);
    QTest::qWait(100);
    QCOMPARE(opened, 1);
    QCOMPARE(int(fx.ctx.glo.PENDINGCOMMAND), 0);
}

// Copy Job has no handler: the job window opened from Main disables it.
void TestMainJobCommand::jobWindowOffersWhatMainRuns()
{
    JobFixture fx;
    QuietBridge bridge;
    Main main(fx.ctx, StartupHooks{}, bridge);
    fx.dialogs.onJobForm = [](taglog &, FormRequest) { return true; };
    main.setCommandHandler(Main::FILENEWJOB, [&] { RunBrowseMcont_label(fx.ctx, &main); });
    main.setCommandHandler(Main::FILEDELETEJOB, [] {});
    QStringList offered;
    whenShown<BrowseMcont_label>([&](BrowseMcont_label &w) {
        for (const char *item : {"FILENEWJOB", "FILEOPENJOB", "FILECOPYJOB", "FILEDELETEJOB", "FILEIMPORTMAILDATFILE"})
            if (w.action(QString::fromLatin1(item))->isEnabled())
                offered << QString::fromLatin1(item);
        fx.messages.answer(Msg::No);
        w.close();
    });
    main.action(Main::FILENEWJOB)->trigger();
    QCOMPARE(offered, (QStringList{QStringLiteral("FILENEWJOB"), QStringLiteral("FILEDELETEJOB")}));
}

QTEST_MAIN(TestMainJobCommand)
#include "test_mainjobcommand.moc"
