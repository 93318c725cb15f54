/*
 * Checks that installCommands gives the frame window's actions something to run and that a job
 * window opened from it offers the same commands. Each test builds its own fixture, bridge and
 * window, then follows one command through to its effect on the job files or the settings.
 */
#include "common/JobFixture.h"
#include "common/QuietBridge.h"
#include "common/WhenShown.h"

#include "app/Commands.h"
#include "app/Main.h"
#include "gui/jobwindow/BrowseMcont_label.h"
#include "gui/settings/crlnSetup.h"
#include "platform/ProfileFile.h"

#include <QAction>
#include <QPushButton>
#include <QSpinBox>
#include <QTimer>
#include <QtTest>

class TestCommands : public QObject {
    Q_OBJECT
private slots:
    void jobCommandsAndSetupAreWired();
    void programSetupFromTheJobWindow();
};

void TestCommands::jobCommandsAndSetupAreWired()
{
    JobFixture fx;
    QuietBridge bridge;
    Main main(fx.ctx, StartupHooks{}, bridge);
    installCommands(main, fx.ctx);
    for (int c : {int(Main::FILECOPYJOB), int(Main::FILEDELETEJOB), int(Main::FILEPROGRAMSETUP),
                  int(Main::COPYJOBBUTTON), int(Main::DELETEJOBBUTTON)})
        QVERIFY2(main.action(c)->isEnabled(), qPrintable(main.action(c)->objectName()));
    QVERIFY(fx.ctx.glo.CMD_RUNNABLE.contains(fx.ctx.glo.CMD_COPYJOB));
    QVERIFY(fx.ctx.glo.CMD_RUNNABLE.contains(fx.ctx.glo.CMD_DELETEJOB));

    // Delete Job from the frame window: the picker, the question, then both gone.
    const taglog tlg = fx.makeJob(JobFixture::smallJob(), false, 1);
    // The picker's choice and the answer to the question must be in place before the trigger,
    // because the delete asks for both while it runs.
    fx.dialogs.onPickJob = [&] { return tlg.SYSID; };
    fx.messages.answer(Msg::Yes);
    main.action(Main::FILEDELETEJOB)->trigger();
    // Keeps the event loop turning until the job's record is gone. The job file is then checked
    // just once, so it must be gone by that time too.
    QTRY_VERIFY(!fx.taglogExists(tlg.SYSID));
    QVERIFY(!fx.jobFileExists(tlg));
}

void TestCommands::programSetupFromTheJobWindow()
{
    JobFixture fx;
    QuietBridge bridge;
    Main main(fx.ctx, StartupHooks{}, bridge);
    installCommands(main, fx.ctx);
    const taglog tlg = fx.makeJob(JobFixture::smallJob(), true, 1);
    bool offered = false;
    bool setupShown = false;
    // Registered before RunBrowseMcont_label, which holds the test until the job window closes;
    // the inner watcher is likewise set before its trigger.
    whenShown<BrowseMcont_label>([&](BrowseMcont_label &w) {
        offered = w.action(QStringLiteral("FILEPROGRAMSETUP"))->isEnabled()
                  && w.action(QStringLiteral("FILECOPYJOB"))->isEnabled()
                  && w.action(QStringLiteral("FILEDELETEJOB"))->isEnabled();
        whenShown<crlnSetup>([&](crlnSetup &s) {
            setupShown = true;
            s.control<QSpinBox>(QStringLiteral("COPIES"))->setValue(4);
            s.control<QPushButton>(QStringLiteral("OK"))->click();
            // The short delay lets the OK click finish before the job window closes. With w as the
            // timer's context, nothing fires if w is destroyed first.
            QTimer::singleShot(50, &w, [&w] { w.close(); });
        });
        w.action(QStringLiteral("FILEPROGRAMSETUP"))->trigger();
    });
    RunBrowseMcont_label(fx.ctx, &main, &tlg);
    QVERIFY(offered);
    QVERIFY(setupShown);
    QCOMPARE(int(fx.ctx.glo.COPIES), 4);
    // The settings file keeps the number with two digits, so 4 reads back as 04.
    QCOMPARE(ProfileFile::read(fx.ctx.glo.SETTINGSFILE, "Crateline Setup", "Def Copies"), QStringLiteral("04"));
}

QTEST_MAIN(TestCommands)
#include "test_commands.moc"
