/*
 * Runs the real start-up hooks for the Help menu and for the expiry check of the destination
 * files. Messages are answered from a script, and a URL handler collects the addresses that would
 * otherwise open in a browser. The expiry test is driven by a table of rows giving the button
 * pressed, whether a web address is set, and the page, return value and second message expected.
 */
#include "app/Main.h"
#include "app/StartupHooks.h"
#include "core/AppContext.h"
#include "core/support/Messages.h"
#include "gui/help/HelpCommands.h"
#include "platform/LabelingLists.h"

#include "common/QuietBridge.h"
#include "common/TestSupport.h"
#include "common/UrlCatcher.h"
#include "common/XdgSandbox.h"

#include <QAction>
#include <QApplication>
#include <QDate>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QDesktopServices>
#include <QMenu>
#include <QMenuBar>
#include <QScopeGuard>
#include <QtTest>

// The program's own start-up hooks build the Help menu into the frame window.
class TestHelpMenuInMain : public QObject {
    Q_OBJECT
private slots:
    void helpMenuAfterTheWindowsOwn();
    void expiryWarningOpensItsPages_data();
    void expiryWarningOpensItsPages();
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
    // Both counters have to look opened: a zero here or a blank pallet number would bring up an
    // error message, and the test ends by checking that none was shown.
    hooks.OpenImtbCounter = [](AppContext &) { return int32_t(1); };
    hooks.OpenPalletCounter = [](AppContext &) { return QStringLiteral("P0000001"); };
    Main main(ctx, hooks, bridge);
    // Called directly because the hooks handed to Main are otherwise bare; the menu lands after
    // the window's own four.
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
    // URL handlers hold for the whole process, so this one must go before catcher does. Declared
    // after catcher, the guard is destroyed first, even when a check returns early.
    const auto unset = qScopeGuard([] { QDesktopServices::unsetUrlHandler(QStringLiteral("file")); });
    main.show();
    // A shortcut is delivered to the active window, so the F1 press has to wait for that.
    QVERIFY(QTest::qWaitForWindowActive(&main));
    QTest::keyClick(&main, Qt::Key_F1);
    QCOMPARE(catcher.urls, QList<QUrl>({QUrl::fromLocalFile(UserGuideFolder() + QStringLiteral("/index.html"))}));
    QVERIFY2(messages.shown().empty(), messages.shown().empty() ? "" : qPrintable(messages.shown().front().text));
}

void TestHelpMenuInMain::expiryWarningOpensItsPages_data()
{
    QTest::addColumn<int>("button");
    QTest::addColumn<bool>("webSite");
    QTest::addColumn<QString>("opened");
    QTest::addColumn<bool>("restart");
    QTest::addColumn<QString>("told");
    QTest::newRow("update now") << 1 << true << "https://www.example.org/softwareupdates/DestinationFileUpdateUtility.htm"
                                << true << "";
    // Button 1 asks for the restart even when there is no address to open; what changes is that a
    // second message names the missing setting.
    QTest::newRow("update now, no address") << 1 << false << "" << true << "setting WebSite";
    QTest::newRow("update later") << 2 << true << "" << false << "";
    QTest::newRow("request CD") << 3 << true << "https://www.example.org/softwareupdates/destination-cd-request.asp"
                                << false << "";
    QTest::newRow("request CD, no address") << 3 << false << "" << false << "setting WebSite";
}

void TestHelpMenuInMain::expiryWarningOpensItsPages()
{
    QFETCH(int, button);
    QFETCH(bool, webSite);
    QFETCH(QString, opened);
    QFETCH(bool, restart);
    QFETCH(QString, told);
    XdgSandbox xdg;
    QTemporaryDir dir;
    // destination files that expire in five days
    const QString folder = dir.filePath(QStringLiteral("lists"));
    copySampleLists(folder);
    QFile dates(folder + QStringLiteral("/dates.txt"));
    QVERIFY(dates.open(QIODevice::ReadOnly));
    QString text = QString::fromUtf8(dates.readAll());
    dates.close();
    // If the sample lists no longer hold this date, lastIndexOf gives -1 and the check fails here
    // instead of at the day count. An ISO date has ten characters, so the new one takes the old
    // one's place exactly.
    const qsizetype last = text.lastIndexOf(QStringLiteral("2036-12-31"));
    QVERIFY(last > 0);
    text.replace(last, 10, QDate::currentDate().addDays(5).toString(Qt::ISODate));
    QVERIFY(writeTextFile(folder + QStringLiteral("/dates.txt"), text.toUtf8()));
    // Loaded after the date is rewritten, so the lists carry the new expiry.
    LabelingLists lists(listOptions(folder, dir.filePath(QStringLiteral("lists.sqlite"))));
    QVERIFY(loadLists(lists));

    AppContext ctx;
    ctx.folders = Folders();
    ctx.lists = &lists;
    ScriptedMessages messages;
    ctx.messages = &messages;
    if (webSite)
        ctx.glo.WEBSITE = QStringLiteral("www.example.org");
    messages.answer(button);
    UrlCatcher catcher;
    QDesktopServices::setUrlHandler(QStringLiteral("https"), &catcher, "open");
    const auto unset = qScopeGuard([] { QDesktopServices::unsetUrlHandler(QStringLiteral("https")); });
    // the CD request shows its values first; go on to the page
    if (button == 3 && webSite)
        QTimer::singleShot(0, [] {
            // The expiry check below blocks while the request form is up, so this runs from a
            // timer queued before it and polls for up to five seconds. Rows without an address
            // queue no timer, as they end in a message instead.
            QWidget *d = nullptr;
            if (QTest::qWaitFor([&] { return (d = QApplication::activeModalWidget()) != nullptr; }, 5000))
                if (auto *open = d->findChild<QPushButton *>(QStringLiteral("open")))
                    open->click();
        });
    QCOMPARE(defaultStartupHooks().CheckDestinationFileExpiry(ctx), restart);
    QVERIFY(messages.shown().front().text.startsWith(QStringLiteral("5 day(s) remaining")));
    QCOMPARE(catcher.urls, opened.isEmpty() ? QList<QUrl>() : QList<QUrl>({QUrl(opened)}));
    if (!told.isEmpty()) {
        QCOMPARE(messages.shown().size(), size_t(2));
        QVERIFY(messages.shown().back().text.contains(told));
    } else {
        QCOMPARE(messages.shown().size(), size_t(1));
    }
}

QTEST_MAIN(TestHelpMenuInMain)
#include "test_helpmenu.moc"
