/*
 * Drives the frame window through start-up, its commands and closing without the real services
 * behind it. Fixture gives each test a fresh user folder, scripted messages, a fake signal bridge
 * and hooks that append their names to one list, so the order of steps can be compared as a whole.
 * Init covers the early steps, and the first open, which runs from the event loop once the window
 * is shown, does the rest. Tests that look only at menus or wiring build the window and go no
 * further.
 */
#include "app/Main.h"
#include "core/AppContext.h"
#include "core/support/Messages.h"
#include "platform/ProfileFile.h"
#include "platform/SignalBridge.h"

#include "common/TestSupport.h"
#include "common/UrlCatcher.h"
#include "common/XdgSandbox.h"

#include <QAction>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>
#include <QMenu>
#include <QMenuBar>
#include <QToolBar>
#include <QLockFile>
#include <QtTest>

namespace {

// Stands in for the signal layer. SIGNON keeps the callback it is given, send queues a signal and
// calls that callback, and the window then fetches the signal through GETNEXTSIGNAL. The deque
// keeps signals in the order they were sent.
class FakeBridge : public SignalLayer {
public:
    int result = 0;
    bool signedOn = false;
    BridgeSignOn gbs;
    std::function<void()> arrived;
    std::deque<BridgeSignal> waiting;
    // Not owned, and may be null. Fixture points it at its own call list, so that the sign-on
    // takes its place among the hooks.
    QStringList *log = nullptr;

    int SIGNON(const BridgeSignOn &g, std::function<void()> a) override
    {
        if (log)
            *log << QStringLiteral("SIGNON");
        gbs = g;
        // A refused sign-on keeps no callback and leaves signedOn false, though gbs already holds
        // what was asked.
        if (result != 0)
            return result;
        signedOn = true;
        arrived = std::move(a);
        return 0;
    }
    // Hands out one signal per call, oldest first, and leaves msg1 untouched when none is waiting.
    bool GETNEXTSIGNAL(BridgeSignal &msg1) override
    {
        if (waiting.empty())
            return false;
        msg1 = waiting.front();
        waiting.pop_front();
        return true;
    }
    void SIGNOFF() override { signedOn = false; }
    // Needs a successful SIGNON first, since calling an empty std::function throws. The signal is
    // queued before the callback runs, so a window that fetches at once finds it.
    void send(int code)
    {
        BridgeSignal s;
        s.SIGNALCODE = code;
        waiting.push_back(s);
        arrived();
    }
};

// A fresh user, a context and start-up hooks that record what they are
// asked and answer as told.
struct Fixture {
    // Declared first so that the sandbox is set up before the context and the other members are
    // built, and is taken down after them.
    XdgSandbox xdg;
    QString savedCurrent = QDir::currentPath();
    AppContext ctx;
    ScriptedMessages messages;
    FakeBridge bridge;
    StartupHooks hooks;
    QStringList calls;
    QString statusDuringBarcodeCheck;
    // These starting values let every step succeed; a test spoils the one it wants to fail before
    // calling start().
    bool queueOk = true;
    bool expired = false;
    int32_t imtb = 17;
    QString pallet = QStringLiteral("ABCD0000042");
    // Owned by the fixture. A test that deletes the window itself must set this back to null, or
    // the destructor would delete it again.
    Main *window = nullptr;

    Fixture()
    {
        ctx.messages = &messages;
        ctx.glo.PRODUCTNUMBER = 1;
        ctx.arguments = QStringList{QStringLiteral("crateline")};
        // The program's folder lies inside the sandbox too, so a test can place an order program
        // there.
        ctx.folders.programFile = xdg.root() + QStringLiteral("/bin/crateline");
        bridge.log = &calls;
        // The hooks keep copies of rec, and with them this fixture's address, so a Fixture has to
        // stay where it was built.
        const auto rec = [this](const char *name) { calls << QLatin1String(name); };
        hooks.CreateQueueFolder = [this, rec](AppContext &c) {
            rec("CreateQueueFolder");
            // With queueOk false the folder is not even created. DATAPATH ends in a slash, so the
            // name can simply be appended.
            return queueOk && QDir().mkpath(c.glo.DATAPATH + QStringLiteral("queue"));
        };
        hooks.InitVandrel = [rec](AppContext &) { rec("InitVandrel"); };
        hooks.BuildHelpMenu = [rec](AppContext &, Main &) { rec("BuildHelpMenu"); };
        hooks.StartBarcodeService = [this, rec](AppContext &) {
            rec("StartBarcodeService");
            statusDuringBarcodeCheck = window ? window->statusText() : QString();
        };
        hooks.StartLabelingList = [rec](AppContext &) { rec("StartLabelingList"); };
        hooks.CheckDestinationFileExpiry = [this, rec](AppContext &) {
            rec("CheckDestinationFileExpiry");
            return expired;
        };
        hooks.OpenImtbCounter = [this, rec](AppContext &) {
            rec("OpenImtbCounter");
            return imtb;
        };
        hooks.OpenPalletCounter = [this, rec](AppContext &) {
            rec("OpenPalletCounter");
            return pallet;
        };
        hooks.CloseImtbCounter = [rec](AppContext &) { rec("CloseImtbCounter"); };
        hooks.ClosePalletCounter = [rec](AppContext &) { rec("ClosePalletCounter"); };
        hooks.OneTag = [rec](AppContext &) { rec("OneTag"); };
        hooks.OpenLastJob = [rec](AppContext &) { rec("OpenLastJob"); };
    }
    ~Fixture()
    {
        // The window was built on ctx and bridge, which are destroyed after this body, so it goes
        // first. Start-up moved the current folder into the sandbox, and that is undone before the
        // sandbox is removed.
        delete window;
        QDir::setCurrent(savedCurrent);
    }

    // Builds the window without Init. It overwrites the pointer without deleting an earlier
    // window, so call it once, or delete and clear window before calling it again.
    Main &make()
    {
        window = new Main(ctx, hooks, bridge);
        return *window;
    }
    // Init, show and let the first open run; false when Init stopped.
    bool start()
    {
        // A window already made is used again, so a test can attach a spy to it before start-up.
        Main &m = window ? *window : make();
        if (!m.Init())
            return false;
        m.show();
        // The first open runs from the event loop, so this has to wait for it; false also comes
        // back if it is not done within the default five seconds.
        return QTest::qWaitFor([&] { return m.firstOpenDone(); });
    }
    QString dataFile(const QString &name) const { return xdg.dataFolder() + QLatin1Char('/') + name; }
};

// Separators are given as "-" so that their places are compared along with the texts.
QStringList actionTexts(QMenu *menu)
{
    QStringList out;
    for (QAction *a : menu->actions())
        out << (a->isSeparator() ? QStringLiteral("-") : a->text());
    return out;
}

} // namespace

class TestMain : public QObject {
    Q_OBJECT
private slots:
    void startUpInOrderAndClosing();
    void startUpFailures_data();
    void startUpFailures();
    void startCommand_data();
    void startCommand();
    void menusAndKeys();
    void toolBarTips();
    void commandsDisabledUntilWired();
    void toolbarButtonPressesMenuItem();
    void pendingCommandPressedOnce();
    void orderProgramOnlyFromProgramFolder();
    void webSiteSaysWhyItDidNotOpen();
    void signalsFetchedOnePerEvent();
    void windowPositionRestored();
    void startRemovesOnlyAStaleOneTagFile();
};

void TestMain::startUpInOrderAndClosing()
{
    Fixture f;
    QVERIFY(f.start());
    Main &m = *f.window;
    QCOMPARE(m.windowTitle(), QStringLiteral("Crateline 11.23.01.02"));
    QCOMPARE(f.ctx.glo.PROGRAM, QStringLiteral("Crateline 11.23.01.02"));
    // The whole list is compared, so a step that is added, dropped or moved fails here. The first
    // three belong to Init and have to succeed before the window is shown.
    QCOMPARE(f.calls, QStringList({"InitVandrel", "CreateQueueFolder", "SIGNON", "BuildHelpMenu",
                                   "StartBarcodeService", "StartLabelingList",
                                   "CheckDestinationFileExpiry", "OpenImtbCounter", "OpenPalletCounter"}));
    // The text stands only while the barcode service starts, so the hook saves it at that moment;
    // by the time start() returns the status line is blank again.
    QCOMPARE(f.statusDuringBarcodeCheck, QStringLiteral("Initializing KRD, please wait..."));
    QCOMPARE(m.statusText(), QString());
    QCOMPARE(f.ctx.glo.DATAPATH, f.xdg.dataFolder() + QLatin1Char('/'));
    // Compared as canonical paths, because the temporary folder may be reached through a symbolic
    // link and the plain strings could then differ.
    QCOMPARE(QFileInfo(QDir::currentPath()).canonicalFilePath(), QFileInfo(f.xdg.dataFolder()).canonicalFilePath());
    QCOMPARE(f.ctx.glo.IMTBSERIAL, 17);
    QCOMPARE(f.ctx.glo.PALLETNUMBER, QStringLiteral("ABCD0000042"));
    QCOMPARE(f.ctx.glo.COPIES, uint8_t(1));
    QCOMPARE(f.ctx.glo.DELIVERYDAY, QStringLiteral("0 - Sunday"));
    QCOMPARE(f.ctx.glo.CMD_IMPORT, int16_t(8));
    QCOMPARE(f.bridge.gbs.MYAPPLICATIONCODE, 1);
    QCOMPARE(f.bridge.gbs.MYDESIGNATEDEVENT, 1024);
    QCOMPARE(f.bridge.gbs.MYCOMPLETEEXEPATH, f.ctx.folders.programFile);
    QVERIFY(QFileInfo(f.dataFile(QStringLiteral("queue"))).isDir());
    QVERIFY(QFile::exists(f.dataFile(QStringLiteral("tagtco.ini"))));
    QVERIFY(f.messages.shown().empty());

    // Cleared so that the next compare sees nothing but what closing adds.
    f.calls.clear();
    m.close();
    QCOMPARE(f.calls, QStringList({"CloseImtbCounter", "ClosePalletCounter"}));
    ProfileFile crln(f.dataFile(QStringLiteral("crln.ini")));
    for (const char *key : {"Maximize", "Minimize", "XPos", "YPos", "Width", "Height"})
        QVERIFY2(crln.contains(QStringLiteral("Main"), QLatin1String(key)), key);
    // The file is read after close(), which is when the window writes its place and size.
    QCOMPARE(crln.get(QStringLiteral("Main"), QStringLiteral("Width")).toInt(), m.width());
}

void TestMain::startUpFailures_data()
{
    QTest::addColumn<QString>("failing");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("lastCall");
    // The first two rows fail inside Init, which stops without a message, so their title and text
    // are empty. The other three fail in the first open and put up one message each. lastCall is
    // the step that fails.
    QTest::newRow("sign-on") << "signon" << "" << "" << "SIGNON";
    QTest::newRow("queue folder") << "queue" << "" << "" << "CreateQueueFolder";
    QTest::newRow("destination files") << "expiry" << "Re-start required..."
                                       << "This application will now terminate.||Please re-start after updating destination files"
                                       << "CheckDestinationFileExpiry";
    QTest::newRow("tray counter") << "imtb" << "Error" << "The MDIMTBControl file initialization error."
                                  << "OpenImtbCounter";
    QTest::newRow("pallet counter") << "pallet" << "Error" << "The MDUCFControl file initialization error."
                                    << "OpenPalletCounter";
}

void TestMain::startUpFailures()
{
    QFETCH(QString, failing);
    QFETCH(QString, title);
    QFETCH(QString, text);
    QFETCH(QString, lastCall);
    Fixture f;
    // Each row spoils one step and leaves the others good. A sign-on fails with any result other
    // than 0, and the tray counter fails with 0.
    f.bridge.result = failing == QLatin1String("signon") ? 3 : 0;
    f.queueOk = failing != QLatin1String("queue");
    f.expired = failing == QLatin1String("expiry");
    f.imtb = failing == QLatin1String("imtb") ? 0 : 5;
    // Three blanks instead of an empty string, so a number made up only of padding has to count as
    // missing too.
    f.pallet = failing == QLatin1String("pallet") ? QStringLiteral("   ") : QStringLiteral("X");
    f.ctx.tco.STARTUP = 1;
    // Attached before anything runs, because a failing Init emits closed from within run().
    QSignalSpy closed(&f.make(), &Main::closed);
    const bool initOk = failing != QLatin1String("signon") && failing != QLatin1String("queue");
    if (!initOk) {
        f.window->run();   // Init fails: the window never shows
        QVERIFY(!f.window->wasOpened());
        QVERIFY(!f.bridge.signedOn);
        QVERIFY(f.messages.shown().empty());
        // A window that was never opened has no place to save, so its settings file must not
        // appear.
        QVERIFY(!QFile::exists(f.dataFile(QStringLiteral("crln.ini"))));
    } else {
        QVERIFY(f.start());
        // The window closes itself after the message, and the spy waits for that signal.
        QVERIFY(QTest::qWaitFor([&] { return closed.count() == 1; }));
        QCOMPARE(int(f.messages.shown().size()), 1);
        QCOMPARE(f.messages.shown().front().title, title);
        QCOMPARE(f.messages.shown().front().text, text);
        QCOMPARE(f.messages.shown().front().icon, Msg::Icon::Exclamation);
    }
    QCOMPARE(closed.count(), 1);
    // Nothing after the failing step runs; the counters are closed anyway.
    const int at = f.calls.indexOf(lastCall);
    // Checked first because a missing step would give -1, and mid(0) would then compare the whole
    // list.
    QVERIFY(at >= 0);
    // For the tray counter row the list ends OpenImtbCounter, CloseImtbCounter,
    // ClosePalletCounter: OpenPalletCounter is not reached, yet its close still runs.
    QCOMPARE(f.calls.mid(at + 1), QStringList({"CloseImtbCounter", "ClosePalletCounter"}));
}

void TestMain::startCommand_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<int>("startup");
    QTest::addColumn<QString>("expected");
    // Startup is 1 here and the switch is given as well, so OpenLastJob would run if the switch
    // did not come first.
    QTest::newRow("/Q wins over Startup") << QStringList{"crateline", "/Q"} << 1 << "OneTag";
    QTest::newRow("/q any case") << QStringList{"crateline", "/q"} << 0 << "OneTag";
    QTest::newRow("Startup 1") << QStringList{"crateline"} << 1 << "OpenLastJob";
    QTest::newRow("normal") << QStringList{"crateline"} << 0 << "";
}

void TestMain::startCommand()
{
    QFETCH(QStringList, args);
    QFETCH(int, startup);
    QFETCH(QString, expected);
    Fixture f;
    f.ctx.arguments = args;
    // Written before start(), since the setting is read during start-up.
    QVERIFY(writeTextFile(f.dataFile(QStringLiteral("tagtco.ini")),
                          "[Crateline Setup]\nStartup=" + QByteArray::number(startup) + "\n"));
    QVERIFY(f.start());
    const QString last = f.calls.last();
    QCOMPARE(f.calls.contains(QStringLiteral("OneTag")), expected == QLatin1String("OneTag"));
    QCOMPARE(f.calls.contains(QStringLiteral("OpenLastJob")), expected == QLatin1String("OpenLastJob"));
    // The start command must come after all the opening steps. In the normal row the last call is
    // simply the final opening step, so it is not compared.
    if (!expected.isEmpty())
        QCOMPARE(last, expected);
}

void TestMain::menusAndKeys()
{
    Fixture f;
    Main &m = f.make();
    QStringList bar;
    for (QAction *a : m.menuBar()->actions())
        bar << a->text();
    QCOMPARE(bar.mid(0, 4), QStringList({"&File", "&Maintenance", "&Reports", "&Utilities"}));
    QCOMPARE(actionTexts(m.menu(Main::FILE)),
             QStringList({"&New Job", "&Open Job", "&Copy Job", "&Delete Job", "&Print Job",
                          "&Import Mail.Dat File", "Job &Listing", "&ACT Codes Listing", "-", "Program &Setup",
                          "&Media Setup", "Pri&nter Setup", "-", "E&xit"}));
    QCOMPARE(actionTexts(m.menu(Main::MAINTENANCE)),
             QStringList({"&Reindex Files", "&Purge Jobs", "&Convert Class Codes to 00-1", "P&opulate Job Numbers",
                          "R&enumber Container ID's", "-", "&Update From Internet", "&Order Tag Stock"}));
    QCOMPARE(actionTexts(m.menu(Main::REPORTS)),
             QStringList({"&Printed Tags Report", "&Marked Tags Report", "&All Tags Report"}));
    QCOMPARE(actionTexts(m.menu(Main::UTILITIES)), QStringList({"&OneTag", "-", "Quennell &Web Site"}));

    // The last entry holds an empty sequence, which checks that the job listing has no shortcut at
    // all.
    const struct {
        int control;
        QKeySequence key;
    } keys[] = {
        {Main::FILENEWJOB, QKeySequence(Qt::CTRL | Qt::Key_Insert)},
        {Main::FILEOPENJOB, QKeySequence(Qt::CTRL | Qt::Key_Return)},
        {Main::FILECOPYJOB, QKeySequence(Qt::CTRL | Qt::Key_C)},
        {Main::FILEDELETEJOB, QKeySequence(Qt::CTRL | Qt::Key_Delete)},
        {Main::FILEPRINTJOB, QKeySequence(Qt::CTRL | Qt::Key_P)},
        {Main::FILEIMPORTMAILDATFILE, QKeySequence(Qt::CTRL | Qt::Key_I)},
        {Main::FILEEXIT, QKeySequence(Qt::CTRL | Qt::Key_X)},
        {Main::FILEJOBLISTING, QKeySequence()},
    };
    for (const auto &k : keys)
        QCOMPARE(m.action(k.control)->shortcut(), k.key);
}

void TestMain::toolBarTips()
{
    Fixture f;
    Main &m = f.make();
    QStringList tips;
    for (QAction *a : m.toolBar()->actions())
        if (!a->isSeparator())
            tips << a->toolTip();
    QCOMPARE(tips, QStringList({"Exit program (Ctrl-X)", "Create a new tag print job (Ctrl-Insert)",
                                "Open an existing tag print job (Ctrl-Enter)",
                                "Copy an existing tag print job (Ctrl-C)",
                                "Delete an existing tag print job (Ctrl-Delete)", "Import a Mail.Dat file (Ctrl-I)",
                                "Order tag stock", "Quennell web site", "Run OneTag"}));
    // The order button is in the list of tips above although it is hidden, because actions()
    // returns hidden actions as well. It is hidden here as no order program lies in the program
    // folder.
    QVERIFY(!m.action(Main::ORDERBUTTON)->isVisible());
}

void TestMain::commandsDisabledUntilWired()
{
    Fixture f;
    Main &m = f.make();
    for (int c : {int(Main::FILENEWJOB), int(Main::FILECOPYJOB), int(Main::FILEPROGRAMSETUP),
                  int(Main::REPORTSALLTAGSREPORT), int(Main::UTILITIESQUICKTAG), int(Main::NEWJOBBUTTON),
                  int(Main::QUICKTAG), int(Main::MAINTENANCEUPDATEFROMINTERNET)})
        QVERIFY2(!m.action(c)->isEnabled(), qPrintable(m.action(c)->objectName()));
    // Exit and the web site work without a handler being set from outside.
    for (int c : {int(Main::FILEEXIT), int(Main::EXITBUTTON), int(Main::UTILITIESQUENNELLWEBSITE),
                  int(Main::QNIWEBSITE)})
        QVERIFY(m.action(c)->isEnabled());
    m.setCommandHandler(Main::FILECOPYJOB, [] {});
    // One handler set for the menu item enables its toolbar button too.
    QVERIFY(m.action(Main::FILECOPYJOB)->isEnabled());
    QVERIFY(m.action(Main::COPYJOBBUTTON)->isEnabled());
    m.setCommandHandler(Main::MAINTENANCEUPDATEFROMINTERNET, [] {});
    // This item stays disabled even when it has been given a handler.
    QVERIFY(!m.action(Main::MAINTENANCEUPDATEFROMINTERNET)->isEnabled());
    // A disabled item does nothing, and sets no launch mode.
    f.ctx.glo.JOBMODE = 0;
    m.press(Main::FILENEWJOB);
    QCOMPARE(f.ctx.glo.JOBMODE, uint8_t(0));
}

void TestMain::toolbarButtonPressesMenuItem()
{
    Fixture f;
    QVERIFY(f.start());
    Main &m = *f.window;
    QList<int> modes;
    m.setCommandHandler(Main::FILENEWJOB, [&] { modes << f.ctx.glo.JOBMODE; });
    m.setCommandHandler(Main::FILEIMPORTMAILDATFILE, [&] { modes << f.ctx.glo.JOBMODE; });
    m.action(Main::NEWJOBBUTTON)->trigger();
    // The handler may run only after trigger() has returned, so the test waits for the recorded
    // mode.
    QVERIFY(QTest::qWaitFor([&] { return modes.size() == 1; }));
    m.action(Main::IMPORTMAILDATBUTTON)->trigger();
    QVERIFY(QTest::qWaitFor([&] { return modes.size() == 2; }));
    // The mode is set before the handler runs: 1 for a new job and 3 for an import. The next test
    // sees 2 for opening a job.
    QCOMPARE(modes, QList<int>({1, 3}));
}

void TestMain::pendingCommandPressedOnce()
{
    Fixture f;
    QVERIFY(f.start());
    Main &m = *f.window;
    int opened = 0;
    int newJobs = 0;
    m.setCommandHandler(Main::FILENEWJOB, [&] {
        ++newJobs;
        // Leaves a command for the window to press once this handler has returned. The window sets
        // PENDINGCOMMAND back to 0 before it presses Open Job, as the handler below checks; left
        // standing, it would be pressed again.
        f.ctx.glo.PENDINGCOMMAND = f.ctx.glo.CMD_OPENJOB;   // chosen in the job window
    });
    m.setCommandHandler(Main::FILEOPENJOB, [&] {
        ++opened;
        QCOMPARE(f.ctx.glo.PENDINGCOMMAND, int16_t(0));
        QCOMPARE(f.ctx.glo.JOBMODE, uint8_t(2));
    });
    m.press(Main::FILENEWJOB);
    QVERIFY(QTest::qWaitFor([&] { return opened == 1; }));
    // Two more turns of the event loop give a wrongly repeated press the chance to show up before
    // the counts are compared.
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    QCOMPARE(opened, 1);
    QCOMPARE(newJobs, 1);
    QCOMPARE(f.ctx.glo.PENDINGCOMMAND, int16_t(0));
}

void TestMain::webSiteSaysWhyItDidNotOpen()
{
    UrlCatcher catcher;
    QDesktopServices::setUrlHandler(QStringLiteral("http"), &catcher, "open");
    // The handler is process-wide and must be gone before catcher is destroyed, also when a check
    // returns early.
    const auto unset = qScopeGuard([] { QDesktopServices::unsetUrlHandler(QStringLiteral("http")); });
    {
        Fixture f;
        QVERIFY(f.start());
        f.window->press(Main::UTILITIESQUENNELLWEBSITE);
        QCOMPARE(f.messages.shown().size(), size_t(1));
        QVERIFY(f.messages.shown().front().text.startsWith(QStringLiteral("No web site address is set up.")));
        QVERIFY(f.messages.shown().front().text.contains(QStringLiteral("QNIInstall.ini")));
        QCOMPARE(f.messages.shown().front().title, QStringLiteral("Quennell Web Site"));
        QVERIFY(catcher.urls.isEmpty());
    }
    {
        // A second fixture, so that the address written to the install file is there when this
        // window starts up.
        Fixture f;
        QDir().mkpath(QFileInfo(f.ctx.folders.installFile()).path());
        QVERIFY(ProfileFile::write(f.ctx.folders.installFile(), QStringLiteral("Quennell"), QStringLiteral("WebSite"),
                                   QStringLiteral("www.example.org")));
        QVERIFY(f.start());
        f.window->press(Main::QNIWEBSITE);
        QCOMPARE(catcher.urls, QList<QUrl>({QUrl(QStringLiteral("http://www.example.org"))}));
        QVERIFY(f.messages.shown().empty());
        // a browser that does not take the address
        QDesktopServices::setUrlHandler(QStringLiteral("http"), &catcher, "missing");
        f.window->press(Main::UTILITIESQUENNELLWEBSITE);
        // The successful opening before it left no message, so this is the only one.
        QCOMPARE(f.messages.shown().size(), size_t(1));
        QVERIFY(f.messages.shown().front().text.startsWith(
            QStringLiteral("The web site http://www.example.org could not be opened")));
    }
}

void TestMain::orderProgramOnlyFromProgramFolder()
{
    Fixture f;
    const QString programFolder = f.xdg.root() + QStringLiteral("/bin");
    const QString marker = f.xdg.root() + QStringLiteral("/ordered");
    // One in the data folder (the current folder at start-up) is never used.
    QVERIFY(writeTextFile(f.dataFile(QStringLiteral("ordtag.exe")), "#!/bin/sh\ntouch wrong\n"));
    // Made executable so that its place, and not a missing permission, is what keeps it from being
    // used.
    QFile::setPermissions(f.dataFile(QStringLiteral("ordtag.exe")), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QVERIFY(f.start());
    QVERIFY(!f.window->action(Main::MAINTENANCEORDERTAGSTOCK)->isEnabled());
    // The menu item stays visible but disabled, unlike the toolbar button, which is hidden.
    QVERIFY(f.window->action(Main::MAINTENANCEORDERTAGSTOCK)->isVisible());
    QCOMPARE(f.window->orderProgram(), programFolder + QStringLiteral("/ordtag.exe"));
    f.window->close();
    delete f.window;
    // Cleared so that start() builds a second window, which looks for the order program afresh.
    f.window = nullptr;

    QVERIFY(writeTextFile(programFolder + QStringLiteral("/ordtag.exe"),
                          "#!/bin/sh\ntouch '" + marker.toUtf8() + "'\n"));
    QFile::setPermissions(programFolder + QStringLiteral("/ordtag.exe"),
                          QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QVERIFY(f.start());
    Main &m = *f.window;
    QVERIFY(m.action(Main::MAINTENANCEORDERTAGSTOCK)->isEnabled());
    QSignalSpy closed(&m, &Main::closed);
    m.action(Main::MAINTENANCEORDERTAGSTOCK)->trigger();
    // Ordering also closes the window. The script runs as a process of its own, so its marker file
    // may appear later and is waited for separately.
    QVERIFY(QTest::qWaitFor([&] { return closed.count() == 1; }));
    QVERIFY(QTest::qWaitFor([&] { return QFile::exists(marker); }));
    // The script in the data folder would have left this file in the current folder, which
    // start-up sets to the data folder.
    QVERIFY(!QFile::exists(f.dataFile(QStringLiteral("wrong"))));
}

void TestMain::signalsFetchedOnePerEvent()
{
    Fixture f;
    QVERIFY(f.start());
    f.bridge.send(401);
    f.bridge.send(901);
    f.bridge.send(7);
    // Three callbacks must lead to three fetches, one each, and leave the queue empty. None of
    // these codes may put up a message.
    QVERIFY(QTest::qWaitFor([&] { return f.window->signalsFetched() == 3; }));
    QVERIFY(f.bridge.waiting.empty());
    QVERIFY(f.messages.shown().empty());
}

void TestMain::windowPositionRestored()
{
    Fixture f;
    QVERIFY(writeTextFile(f.dataFile(QStringLiteral("crln.ini")),
                          "[Main]\nMaximize=No\nMinimize=No\nXPos=40\nYPos=30\nWidth=640\nHeight=480\n"));
    QVERIFY(f.start());
    // Size and place come from the file written above; after the resize, closing must store 700 by
    // 500 in their stead.
    QCOMPARE(f.window->size(), QSize(640, 480));
    f.window->resize(700, 500);
    f.window->close();
    ProfileFile crln(f.dataFile(QStringLiteral("crln.ini")));
    QCOMPARE(crln.get(QStringLiteral("Main"), QStringLiteral("Width")), QStringLiteral("700"));
    QCOMPARE(crln.get(QStringLiteral("Main"), QStringLiteral("Height")), QStringLiteral("500"));
}

// The last run's one-tag file goes at the start; one that a running
// program holds stays.
void TestMain::startRemovesOnlyAStaleOneTagFile()
{
    // Each round has its own fixture, so the file left by one cannot affect the other.
    for (bool held : {false, true}) {
        Fixture f;
        const QString scratch = f.dataFile(QStringLiteral("queue/quicktag.tps"));
        QVERIFY(QDir().mkpath(QFileInfo(scratch).absolutePath()));
        QFile file(scratch);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();
        // A second QLockFile on the same path counts as another holder even within one process, so
        // this plays the running program. It is destroyed before the fixture, which lets go of the
        // lock before the sandbox is removed.
        QLockFile other(scratch + QStringLiteral(".lock"));
        if (held)
            QVERIFY(other.tryLock(0));
        QVERIFY(f.start());
        QCOMPARE(QFile::exists(scratch), held);
    }
}

QTEST_MAIN(TestMain)
#include "test_main.moc"
