#include "app/Main.h"
#include "app/StartupHooks.h"
#include "core/AppContext.h"
#include "core/support/Messages.h"
#include "gui/help/HelpCommands.h"
#include "platform/SignalBridge.h"

#include "common/UrlCatcher.h"
#include "common/XdgSandbox.h"

#include <QAction>
#include <QDesktopServices>
#include <QMenu>
#include <QMenuBar>
#include <QScopeGuard>
#include <QtTest>

namespace {
class QuietBridge : public SignalLayer {
public:
    int SIGNON(const BridgeSignOn &, std::function<void()>) override { return 0; }
    bool GETNEXTSIGNAL(BridgeSignal &) override { return false; }
    void SIGNOFF() override {}
};
} // namespace

// The program's own start-up hooks build the Help menu into the frame window.
class TestHelpMenuInMain : public QObject {
    Q_OBJECT
private slots:
    void helpMenuAfterTheWindowsOwn();
};

void TestHelpMenuInMain::helpMenuAfterTheWindowsOwn()
{
    XdgSandbox xdg;
    AppContext ctx;
    ctx.folders = Folders();
    ScriptedMessages messages;
    ctx.messages = &messages;
    QuietBridge bridge;
    StartupHooks hooks;   // start-up itself is not under test here
    hooks.OpenImtbCounter = [](AppContext &) { return int32_t(1); };
    hooks.OpenPalletCounter = [](AppContext &) { return QStringLiteral("P0000001"); };
    Main main(ctx, hooks, bridge);
    defaultStartupHooks().BuildHelpMenu(ctx, main);
    QStringList bar;
    for (QAction *a : main.menuBar()->actions())
        bar << a->text();
    QCOMPARE(bar, QStringList({"&File", "&Maintenance", "&Reports", "&Utilities", "&Help"}));
    QMenu *help = main.menuBar()->actions().last()->menu();
    QVERIFY(help);
    QCOMPARE(help->actions().first()->text(), QStringLiteral("&User Guide\tF1"));

    UrlCatcher catcher;
    QDesktopServices::setUrlHandler(QStringLiteral("file"), &catcher, "open");
    const auto unset = qScopeGuard([] { QDesktopServices::unsetUrlHandler(QStringLiteral("file")); });
    main.show();
    QVERIFY(QTest::qWaitForWindowActive(&main));
    QTest::keyClick(&main, Qt::Key_F1);
    QCOMPARE(catcher.urls, QList<QUrl>({QUrl::fromLocalFile(UserGuideFolder() + QStringLiteral("/index.html"))}));
    QVERIFY2(messages.shown().empty(), messages.shown().empty() ? "" : qPrintable(messages.shown().front().text));
}

QTEST_MAIN(TestHelpMenuInMain)
#include "test_helpmenu.moc"
