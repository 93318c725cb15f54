/*
 * Tests the program's help: the Help menu, the user guide, topics from a compiled help file, the
 * start of the reference program, the web pages and the help commands of the job window. Most
 * tests fill a Rig with settings first and then call build() for the menu or InitVandrel() for the
 * reference product. Browser catches addresses, a replaced program starter catches program starts,
 * and the context's messages are recorded for checking. Modal windows are answered by onModal(),
 * which has to be armed before the call that opens them. cleanup() closes help windows and resets
 * the program starter between tests.
 */
#include "common/ChmFixture.h"
#include "common/JobFixture.h"
#include "common/TestSupport.h"
#include "common/UrlCatcher.h"
#include "common/XdgSandbox.h"

#include "core/jobs/JobFile.h"
#include "core/support/Vandrel.h"
#include "gui/help/DatabaseVersionWindow.h"
#include "gui/help/HelpCommands.h"
#include "gui/help/HelpMenu.h"
#include "gui/help/HelpWindow.h"
#include "gui/jobwindow/BrowseMcont_label.h"
#include "jobwindow/ContainerListModel.h"
#include "platform/LabelingLists.h"
#include "platform/ProfileFile.h"
#include "platform/Shell.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDesktopServices>
#include <QDir>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTableView>
#include <QTableWidget>
#include <QTimer>
#include <QtTest>

namespace {

// A fresh user with the program in <root>/bin, a frame window with the
// Help menu, and the browser caught.
struct Rig {
    // Members are built in this order and destroyed in reverse. The sandbox is therefore in place
    // before the context, and the window goes before the messages and the context that its menu
    // was given.
    XdgSandbox xdg;
    AppContext ctx;
    ScriptedMessages messages;
    QMainWindow window;
    // Null until build() has run, so item() must not be called before that.
    HelpMenu *menu = nullptr;

    Rig()
    {
        ctx.folders = Folders();
        // The reference help file is looked for beside the program. The tests build the fixture in
        // this same bin folder, so the two paths have to stay together.
        ctx.folders.programFile = xdg.root() + QStringLiteral("/bin/crateline");
        ctx.messages = &messages;
        // The company name appears in the contact message and its title. It is also the name of
        // the settings section that sites() and installReference() write to.
        ctx.glo.COMPANY = QStringLiteral("Quennell");
        ctx.glo.PHONE = QStringLiteral("555-0100");
        ctx.glo.PROGRAM = QStringLiteral("Crateline 11.23.01.02");
        QDir().mkpath(xdg.root() + QStringLiteral("/bin"));
        QDir().mkpath(xdg.makerFolder());
    }
    void set(const char *section, const char *key, const QString &value)
    {
        // On a failed write QVERIFY returns from set() alone, so the calling test runs on with the
        // setting missing but is already marked as failed.
        QVERIFY(ProfileFile::write(ctx.folders.installFile(), QLatin1String(section), QLatin1String(key), value));
    }
    void sites()
    {
        ctx.glo.WEBSITE = QStringLiteral("www.example.org");
        set("Quennell", "SupportSite", QStringLiteral("https://support.example.org/"));
    }
    // Call this after the addresses are set. The tests look at which items are enabled right after
    // it.
    void build() { menu = new HelpMenu(ctx, window.menuBar(), &window); }
    QAction *item(const char *name) const { return menu->item(QLatin1String(name)); }
    QString shelf() const { return xdg.root() + QStringLiteral("/shelf"); }
    // The reference product installed: the shelf, its program and the help
    // file in the program's folder.
    void installReference(bool helpFile = true)
    {
        QDir().mkpath(shelf());
        set("Quennell", "BookShelf", shelf());
        set("Quennell", "VandrelProgram", QStringLiteral("vandrel"));
        // A stub with only an interpreter line. Tests that run the reference program replace the
        // program starter first, so the stub is not executed.
        QVERIFY(writeTextFile(shelf() + QStringLiteral("/vandrel"), "#!/bin/sh\n"));
        QFile::setPermissions(shelf() + QStringLiteral("/vandrel"),
                              QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        // Passing false leaves the help file out, for the case where the program can start but no
        // topic can be shown.
        if (helpFile) {
            QString error;
            QVERIFY2(!BuildReferenceHelpFixture(xdg.root() + QStringLiteral("/bin"), &error).isEmpty(),
                     qPrintable(error));
        }
        // Comes last so that the settings, the program and the help file are all in place when the
        // reference state is set up.
        InitVandrel(ctx);
    }
};

// Separators become "-" so that their position is compared along with the item texts. A submenu
// appears under its title, as it is an action of its parent menu.
QStringList texts(QMenu *menu)
{
    QStringList out;
    for (QAction *a : menu->actions())
        out << (a->isSeparator() ? QStringLiteral("-") : a->text());
    return out;
}

// Catches the browser for these schemes while it lives.
struct Browser {
    UrlCatcher catcher;
    QStringList schemes;
    // Tests pass "missing" as the slot to act as a browser that does not take the address. With
    // "open" the catcher records it.
    explicit Browser(QStringList s, const char *slot = "open") : schemes(std::move(s))
    {
        // A later handler for the same scheme replaces the earlier one. This lets a test create a
        // refusing Browser while its first one still lives.
        for (const QString &scheme : schemes)
            QDesktopServices::setUrlHandler(scheme, &catcher, slot);
    }
    // The handlers are process-wide and point at this object's catcher, so they must not outlive
    // it.
    ~Browser()
    {
        for (const QString &scheme : schemes)
            QDesktopServices::unsetUrlHandler(scheme);
    }
};

// Runs `check` on the next modal dialog once it is shown.
void onModal(std::function<void(QWidget *)> check)
{
    // The caller arms this and then opens the dialog, which blocks in its own event loop. The
    // timer fires inside that loop. `check` is captured by value because onModal() has returned by
    // then, but whatever the caller's lambda holds by reference must live until the dialog closes.
    // If no modal window appears within 5000 ms the check is not run, and the test fails on the
    // values it did not collect.
    QTimer::singleShot(0, [check] {
        QWidget *w = nullptr;
        if (QTest::qWaitFor([&] { return (w = QApplication::activeModalWidget()) != nullptr; }, 5000))
            check(w);
    });
}

// Gives the first visible help window, or null. Hidden ones are passed over because Qt also lists
// top-level widgets that are not shown.
HelpWindow *shownHelpWindow()
{
    for (QWidget *w : QApplication::topLevelWidgets())
        if (auto *h = qobject_cast<HelpWindow *>(w); h && h->isVisible())
            return h;
    return nullptr;
}

} // namespace

// QtTest runs the private slots as tests in the order declared, except for cleanup() and the slots
// ending in _data, which supply rows to the test of the same name.
class TestHelp : public QObject {
    Q_OBJECT
private slots:
    void cleanup();
    void menuItemsInOrder();
    void siteItemsDisabledWithoutAddress();
    void siteItemsOpenTheirPages_data();
    void siteItemsOpenTheirPages();
    void f1OpensTheGuide();
    void guidePagesAreWhole();
    void guideInAWindowWithoutBrowser();
    void missingGuidePageSaysSo();
    void referenceTopicShown();
    void missingTopicSaysSo();
    void withoutTheProductTheContactMessage();
    void runVandrelStartsItInItsFolder();
    void questionShowsPreparedValues();
    void destinationPages();
    void aboutShowsListDates();
    void dmmCommandOpensItsTopic();
    void jobWindowHelpButton();
};

// QtTest calls this after each test and each data row, also when a check failed and the test
// returned before its own close().
void TestHelp::cleanup()
{
    for (QWidget *w : QApplication::topLevelWidgets())
        if (qobject_cast<HelpWindow *>(w))
            w->close();
    // The starters set by the tests capture local variables by reference. Left in place, one would
    // be called after those variables are gone.
    Shell::setProgramStarter({});
}

void TestHelp::menuItemsInOrder()
{
    Rig r;
    r.sites();
    r.build();
    // The Help menu has to be the last one on the menu bar.
    QCOMPARE(r.window.menuBar()->actions().last()->text(), QStringLiteral("&Help"));
    // The text after the tab is what the menu displays as the shortcut. The key itself is a
    // property of the action and is checked separately below.
    QCOMPARE(texts(r.menu->menu()),
             QStringList({"&User Guide\tF1", "&Check For Updates", "&Update Program", "Get &Support for Crateline",
                          "&Online Learning Center", "-", "Product &Information", "&Make a Suggestion",
                          "&About Crateline"}));
    // Submenus are found by object name, so these names have to stay as they are even if the
    // visible titles change.
    QCOMPARE(texts(r.menu->menu()->findChild<QMenu *>(QStringLiteral("UPDATEPROGRAM"))),
             QStringList({"&Changes Only", "&Full Program Download", "&Update Labeling List Only Files Only"}));
    QCOMPARE(texts(r.menu->menu()->findChild<QMenu *>(QStringLiteral("GETSUPPORT"))),
             QStringList({"Search &Knowledge Base", "Submit a &Question", "&Join a Support Session"}));
    QCOMPARE(texts(r.menu->menu()->findChild<QMenu *>(QStringLiteral("PRODUCTINFORMATION"))),
             QStringList({"&Quennell's Home Page"}));
    QCOMPARE(r.item("HELPUSERGUIDE")->shortcut(), QKeySequence(Qt::Key_F1));
    // with both sites set every item is enabled but the updater's
    for (const char *name : {"HELPUSERGUIDE", "HELPCHECKFORUPDATES", "UPDATEPROGRAMFULLDOWNLOAD",
                             "UPDATEPROGRAMLABELINGLISTS", "GETSUPPORTKNOWLEDGEBASE", "GETSUPPORTQUESTION",
                             "GETSUPPORTSESSION", "HELPLEARNINGCENTER", "PRODUCTINFOHOMEPAGE", "HELPSUGGESTION",
                             "HELPABOUT"})
        QVERIFY2(r.item(name)->isEnabled(), name);
    // Stays disabled although both addresses are set, so its state does not depend on them.
    QVERIFY(!r.item("UPDATEPROGRAMCHANGESONLY")->isEnabled());
}

void TestHelp::siteItemsDisabledWithoutAddress()
{
    Rig r;
    r.build();
    const QString install = r.ctx.folders.installFile();
    // These six items need the web site. Their tooltip must name the setting, its section and the
    // full path of the install file, so that the user can see what to fill in and where.
    for (const char *name : {"HELPCHECKFORUPDATES", "UPDATEPROGRAMFULLDOWNLOAD", "GETSUPPORTSESSION",
                             "HELPLEARNINGCENTER", "PRODUCTINFOHOMEPAGE", "HELPSUGGESTION"}) {
        QVERIFY2(!r.item(name)->isEnabled(), name);
        QVERIFY2(r.item(name)->toolTip().contains(QStringLiteral("setting WebSite in section [Quennell] of ") + install),
                 qPrintable(r.item(name)->toolTip()));
    }
    // These two need the support site, which is a setting of its own.
    for (const char *name : {"GETSUPPORTKNOWLEDGEBASE", "GETSUPPORTQUESTION"}) {
        QVERIFY2(!r.item(name)->isEnabled(), name);
        QVERIFY(r.item(name)->toolTip().contains(QStringLiteral("setting SupportSite")));
    }
    // These three need no address, so they work on a fresh installation.
    for (const char *name : {"HELPUSERGUIDE", "UPDATEPROGRAMLABELINGLISTS", "HELPABOUT"})
        QVERIFY2(r.item(name)->isEnabled(), name);
    // only the web site set: the support site's items stay disabled
    Rig w;
    w.ctx.glo.WEBSITE = QStringLiteral("www.example.org");
    w.build();
    // One address is enough for its own items: the suggestion page needs the web site only.
    QVERIFY(w.item("HELPSUGGESTION")->isEnabled());
    QVERIFY(!w.item("GETSUPPORTKNOWLEDGEBASE")->isEnabled());
}

void TestHelp::siteItemsOpenTheirPages_data()
{
    // The first column is the object name that HelpMenu::item() looks up, and the second is the
    // complete address expected in the browser.
    QTest::addColumn<QString>("item");
    QTest::addColumn<QString>("address");
    // The version at the end comes from the program name in the context: the part after the blank
    // is passed on with all four numbers.
    QTest::newRow("updates") << "HELPCHECKFORUPDATES"
                             << "https://www.example.org/LatestVersion/LatestVersionForQNIProducts.asp?CLBuildVersion=11.23.01.02";
    QTest::newRow("full download") << "UPDATEPROGRAMFULLDOWNLOAD" << "https://www.example.org/softwareupdates/crateline.asp";
    QTest::newRow("knowledge base")
        << "GETSUPPORTKNOWLEDGEBASE"
        << "https://support.example.org/cgi-bin/quennell.cfg/php/enduser/std_alp.php?p_lva=&p_li=&p_page=1"
           "&p_prod_lvl1=10&p_search_text=&p_new_search=1&p_search_type=3&p_sort_by=dflt";
    QTest::newRow("support session") << "GETSUPPORTSESSION" << "https://www.example.org/support/gotoassist";
    QTest::newRow("learning") << "HELPLEARNINGCENTER" << "https://www.example.org/Learning";
    // The home page is the bare site with its scheme, with no path and no final slash.
    QTest::newRow("home page") << "PRODUCTINFOHOMEPAGE" << "https://www.example.org";
    QTest::newRow("suggestion") << "HELPSUGGESTION" << "https://www.example.org/MakeSuggestions";
}

void TestHelp::siteItemsOpenTheirPages()
{
    QFETCH(QString, item);
    QFETCH(QString, address);
    Rig r;
    r.sites();
    r.build();
    Browser browser({QStringLiteral("https")});
    r.menu->item(item)->trigger();
    // Comparing the whole list shows that one trigger opens exactly one page.
    QCOMPARE(browser.catcher.urls, QList<QUrl>({QUrl(address)}));
    QVERIFY(r.messages.shown().empty());
    // a browser that does not take it: the message names the address
    Browser refusing({QStringLiteral("https")}, "missing");
    // The refusing handler has taken over the scheme by now. The message has to hold the whole
    // address, so the user still learns which page was meant.
    r.menu->item(item)->trigger();
    QCOMPARE(r.messages.shown().size(), size_t(1));
    QVERIFY(r.messages.shown().front().text.contains(address));
}

void TestHelp::f1OpensTheGuide()
{
    Rig r;
    r.build();
    Browser browser({QStringLiteral("file")});
    r.window.show();
    // A shortcut is matched against the active window, so the key press has to wait until this one
    // is active.
    QVERIFY(QTest::qWaitForWindowActive(&r.window));
    QTest::keyClick(&r.window, Qt::Key_F1);
    const QString index = UserGuideFolder() + QStringLiteral("/index.html");
    QCOMPARE(browser.catcher.urls, QList<QUrl>({QUrl::fromLocalFile(index)}));
    // The catcher records any address, so this checks separately that the page is really on disk.
    QVERIFY(QFileInfo(index).isFile());
    r.item("HELPUSERGUIDE")->trigger();
    // One address from the key and one from the menu item, which must lead to the same place.
    QCOMPARE(browser.catcher.urls.size(), 2);
    QVERIFY(r.messages.shown().empty());
}

void TestHelp::guidePagesAreWhole()
{
    // every page the guide links to is there, and the topics are covered
    const QDir dir(UserGuideFolder());
    const QStringList pages = dir.entryList({QStringLiteral("*.html")}, QDir::Files);
    // The topics the guide has to cover. Other pages may be added without a change here, but their
    // links are checked all the same.
    for (const char *topic : {"index.html", "startup.html", "importing.html", "jobwindow.html", "printing.html",
                              "tagform.html", "onetag.html", "settings.html", "directprinters.html",
                              "labelinglists.html", "maintenance.html", "help.html"})
        QVERIFY2(pages.contains(QLatin1String(topic)), topic);
    // Takes the target of a link that has no "#" in it: href="printing.html" gives printing.html,
    // while a link with a fragment does not match and is passed over.
    static const QRegularExpression href(QStringLiteral("href=\"([^\"#]+)\""));
    for (const QString &page : pages) {
        QFile f(dir.filePath(page));
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QString html = QString::fromUtf8(f.readAll());
        QVERIFY2(html.contains(QStringLiteral("<title>")), qPrintable(page));
        for (auto m = href.globalMatch(html); m.hasNext();) {
            const QString target = m.next().captured(1);
            // Targets are looked up relative to the guide folder, so a link to a web address in a
            // page would fail here.
            QVERIFY2(dir.exists(target), qPrintable(page + QStringLiteral(" -> ") + target));
        }
    }
}

void TestHelp::guideInAWindowWithoutBrowser()
{
    Rig r;
    // No browser takes the file, so OpenUserGuide() has to fall back to a window of its own and
    // return it. This counts as success, which is why no message is expected.
    Browser refusing({QStringLiteral("file")}, "missing");
    HelpWindow *w = OpenUserGuide(r.ctx, QLatin1String(GuidePage::JobWindow), &r.window);
    QVERIFY(w);
    QVERIFY(w->browser()->toPlainText().contains(QStringLiteral("The job window")));
    QVERIFY(r.messages.shown().empty());
    // its links stay in the window
    emit w->browser()->anchorClicked(QUrl(QStringLiteral("printing.html")));
    QVERIFY(w->browser()->toPlainText().contains(QStringLiteral("Marking and printing tags")));
    emit w->browser()->anchorClicked(QUrl(QStringLiteral("nowhere.html")));
    // A link that leads nowhere is reported in the status text of the window and not in a message
    // box.
    QVERIFY(w->statusText().contains(QStringLiteral("nowhere.html")));
    w->close();
}

void TestHelp::missingGuidePageSaysSo()
{
    Rig r;
    Browser browser({QStringLiteral("file")});
    // A page that does not exist gives null, and the browser must not be tried at all. The message
    // holds the full path of the page.
    QVERIFY(!OpenUserGuide(r.ctx, QStringLiteral("nosuch.html")));
    QVERIFY(browser.catcher.urls.isEmpty());
    QCOMPARE(r.messages.shown().size(), size_t(1));
    QVERIFY(r.messages.shown().front().text.contains(UserGuideFolder() + QStringLiteral("/nosuch.html")));
}

void TestHelp::referenceTopicShown()
{
    Rig r;
    r.installReference();
    QVERIFY(r.ctx.vandrel->helpFileFound);
    // Kept to show that opening a topic leaves the working directory of the program as it was.
    const QString before = QDir::currentPath();
    // The page is chosen by the first part of the topic: "235 3.2" leads to the page on 235, just
    // as "999 1.1" leads to 999.HTM in missingTopicSaysSo().
    HelpWindow *w = ShowVandrelTopic(r.ctx, QStringLiteral("235 3.2"), &r.window);
    QVERIFY(w);
    QCOMPARE(QDir::currentPath(), before);
    QVERIFY(r.messages.shown().empty());
    QVERIFY2(w->browser()->toPlainText().contains(QStringLiteral("235 Letters")), qPrintable(w->browser()->toPlainText()));
    // its pictures come from the help file
    const QVariant image = w->browser()->loadResource(QTextDocument::ImageResource, QUrl(QStringLiteral("img/dot.gif")));
    // The picture has to arrive byte for byte as the fixture stored it, since the window reads it
    // out of the help file and not from a folder.
    QCOMPARE(image.toByteArray(), TinyGif());
    // its links too; a link to a page the file lacks says so
    emit w->browser()->anchorClicked(QUrl(QStringLiteral("M010.HTM")));
    QVERIFY(w->browser()->toPlainText().contains(QStringLiteral("M010 Mailable Items")));
    emit w->browser()->anchorClicked(QUrl(QStringLiteral("MISSING.HTM")));
    QVERIFY(w->statusText().contains(QStringLiteral("MISSING.HTM is not in the help file")));
    // After the failed link the former page is still shown, so the reader does not end up on an
    // empty one.
    QVERIFY(w->browser()->toPlainText().contains(QStringLiteral("M010 Mailable Items")));
    w->close();
    // a blank topic is the contents page
    HelpWindow *contents = ShowVandrelTopic(r.ctx, QStringLiteral("        "), &r.window);
    QVERIFY(contents);
    QVERIFY(contents->browser()->toPlainText().contains(QStringLiteral("Reference contents")));
    contents->close();
}

void TestHelp::missingTopicSaysSo()
{
    Rig r;
    r.installReference();
    // A topic the file lacks gives null and a message, and no window is returned.
    QVERIFY(!ShowVandrelTopic(r.ctx, QStringLiteral("999 1.1"), &r.window));
    QCOMPARE(r.messages.shown().size(), size_t(1));
    // Only the beginning is compared, because the path of the help file follows.
    QVERIFY(r.messages.shown().front().text.startsWith(QStringLiteral("The topic 999.HTM is not in the reference help file ")));
    // a file that is no help file says why
    QFile broken(r.ctx.vandrel->helpFile);
    // The file is overwritten after the reference state was set up with a good one, so the fault
    // has to be noticed when the topic is opened.
    QVERIFY(broken.open(QIODevice::WriteOnly | QIODevice::Truncate));
    broken.write("not a help file");
    broken.close();
    // Without this, front() below would still be the message about the missing topic.
    r.messages.clear();
    QVERIFY(!ShowVandrelTopic(r.ctx, QStringLiteral("235 3.2"), &r.window));
    QVERIFY(r.messages.shown().front().text.contains(QStringLiteral("is not a compiled help file")));
}

void TestHelp::withoutTheProductTheContactMessage()
{
    const QString contact = QStringLiteral("Contact Quennell at 555-0100 for more information about our Vandrel");
    {
        // no shelf: both show the contact message, though the help file is there
        Rig r;
        QString error;
        // The help file is put in place without installReference(), so it is there while the shelf
        // is not set. That alone must not be enough to show a topic.
        QVERIFY2(!BuildReferenceHelpFixture(r.xdg.root() + QStringLiteral("/bin"), &error).isEmpty(), qPrintable(error));
        InitVandrel(r.ctx);
        bool started = false;
        // Would set the flag if a program were started. The flag has to stay false to the end of
        // the block.
        Shell::setProgramStarter([&](const QString &, const QStringList &, const QString &, QString *) {
            return started = true;
        });
        QVERIFY(!ShowVandrelTopic(r.ctx, QStringLiteral("235 3.2")));
        QVERIFY(!RunVandrel(r.ctx));
        // One message from the topic and one from the program. Both must be the same in text,
        // title and icon.
        QCOMPARE(r.messages.shown().size(), size_t(2));
        for (const auto &m : r.messages.shown()) {
            QCOMPARE(m.text, contact);
            QCOMPARE(m.title, QStringLiteral("Quennell"));
            QCOMPARE(m.icon, Msg::Icon::Information);
        }
        QVERIFY(!started);
        QVERIFY(!shownHelpWindow());
    }
    {
        // shelf and program, no help file: topics show the contact message
        Rig r;
        // The shelf and the program are there without the help file. The two features are
        // independent: the topic is refused with the contact message, yet the program still
        // starts.
        r.installReference(false);
        QStringList seen;
        Shell::setProgramStarter([&](const QString &p, const QStringList &, const QString &, QString *) {
            seen << p;
            return true;
        });
        QVERIFY(!ShowVandrelTopic(r.ctx, QStringLiteral("235 3.2")));
        QCOMPARE(r.messages.shown().front().text, contact);
        QVERIFY(RunVandrel(r.ctx));
        // The starter is given the full path within the shelf, although the setting holds only the
        // bare program name.
        QCOMPARE(seen, QStringList({r.shelf() + QStringLiteral("/vandrel")}));
    }
}

void TestHelp::runVandrelStartsItInItsFolder()
{
    Rig r;
    r.installReference(false);
    QStringList seen;
    Shell::setProgramStarter([&](const QString &program, const QStringList &arguments, const QString &folder,
                                 QString *) {
        // Kept in the order program, folder, arguments. The program has to start in the shelf
        // folder with no arguments, so the last entry is empty.
        seen << program << folder << arguments.join(QLatin1Char(' '));
        return true;
    });
    const QString before = QDir::currentPath();
    QVERIFY(RunVandrel(r.ctx));
    // The folder is handed to the starter. The working directory of the calling program must not
    // be changed for it.
    QCOMPARE(QDir::currentPath(), before);
    QCOMPARE(seen, QStringList({r.shelf() + QStringLiteral("/vandrel"), r.shelf(), QString()}));
    QVERIFY(r.messages.shown().empty());
    // a program that does not start says why
    Shell::setProgramStarter([](const QString &, const QStringList &, const QString &, QString *error) {
        *error = QStringLiteral("no such luck");
        return false;
    });
    QVERIFY(!RunVandrel(r.ctx));
    QCOMPARE(r.messages.shown().back().text,
             QStringLiteral("The reference program %1 could not be started: no such luck.")
                 .arg(r.shelf() + QStringLiteral("/vandrel")));
    // with the shelf set but no program name the message names the setting
    Rig unnamed;
    // The shelf folder exists and is set, and only the program name is missing. The product then
    // counts as partly set up, so the message names the missing setting and is not the contact
    // message.
    QDir().mkpath(unnamed.shelf());
    unnamed.set("Quennell", "BookShelf", unnamed.shelf());
    InitVandrel(unnamed.ctx);
    QVERIFY(!RunVandrel(unnamed.ctx));
    QVERIFY(unnamed.messages.shown().front().text.contains(QStringLiteral("setting VandrelProgram")));
}

void TestHelp::questionShowsPreparedValues()
{
    Rig r;
    r.sites();
    r.set("Customer", "Contact", QStringLiteral("Ann Lee"));
    // The ZIP code is stored with a hyphen and has to be shown as nine digits: 12345-6789 becomes
    // 123456789.
    r.set("Customer", "ZIP", QStringLiteral("12345-6789"));
    r.build();
    Browser browser({QStringLiteral("https")});
    QStringList shown;
    onModal([&](QWidget *d) {
        auto *table = d ? d->findChild<QTableWidget *>(QStringLiteral("values")) : nullptr;
        if (!table)
            return;
        // Each row of the table is one prepared value, with the name in column 0 and the value in
        // column 1.
        for (int i = 0; i < table->rowCount(); ++i)
            shown << table->item(i, 0)->text() + QStringLiteral("=") + table->item(i, 1)->text();
        // Copy has to come before open, because open ends the dialog.
        d->findChild<QPushButton *>(QStringLiteral("copy"))->click();
        d->findChild<QPushButton *>(QStringLiteral("open"))->click();
    });
    // Returns only when the dialog has closed, so the values collected above can be checked from
    // here on.
    r.item("GETSUPPORTQUESTION")->trigger();
    QVERIFY(shown.contains(QStringLiteral("Contact name=Ann Lee")));
    QVERIFY(shown.contains(QStringLiteral("ZIP code=123456789")));
    QVERIFY(shown.contains(QStringLiteral("Program version=11.23.01")));
    // The copied text is laid out in another way than the table: name, colon, blank and value,
    // with one pair on each line.
    QVERIFY(QGuiApplication::clipboard()->text().contains(QStringLiteral("Contact name: Ann Lee\n")));
    QCOMPARE(browser.catcher.urls,
             QList<QUrl>({QUrl(QStringLiteral("https://support.example.org/cgi-bin/quennell.cfg/php/enduser/ask.php"
                                              "?p_sid=Hx3oVbtu&p_lva=&p_sp=&p_li="))}));
    // cancelled: no page
    onModal([](QWidget *d) {
        if (d)
            d->findChild<QPushButton *>(QStringLiteral("cancel"))->click();
    });
    r.item("GETSUPPORTQUESTION")->trigger();
    // The one address left from the first run. Cancelling must not add a second.
    QCOMPARE(browser.catcher.urls.size(), 1);
}

void TestHelp::destinationPages()
{
    {
        // no address: the message names the setting, nothing opens
        Rig r;
        // Both schemes are caught, so an address opened by mistake would show up in the list
        // whichever one it used.
        Browser browser({QStringLiteral("https"), QStringLiteral("http")});
        OpenDestinationUpdatePage(r.ctx);
        RequestDestinationCD(r.ctx);
        QCOMPARE(r.messages.shown().size(), size_t(2));
        for (const auto &m : r.messages.shown())
            QVERIFY2(m.text.contains(QStringLiteral("setting WebSite in section [Quennell]")), qPrintable(m.text));
        QVERIFY(browser.catcher.urls.isEmpty());
    }
    Rig r;
    r.sites();
    r.set("Customer", "Phone", QStringLiteral("555-0100"));
    Browser browser({QStringLiteral("https")});
    // This page opens directly. The dialog is expected only from the CD request, which is why
    // onModal() is armed after this call.
    OpenDestinationUpdatePage(r.ctx);
    QString telephone;
    onModal([&](QWidget *d) {
        auto *table = d ? d->findChild<QTableWidget *>(QStringLiteral("values")) : nullptr;
        if (!table)
            return;
        // Looks the row up by its name, so the order of the values does not matter. The telephone
        // stays empty if there is no such row, and the comparison below then fails.
        for (int i = 0; i < table->rowCount(); ++i)
            if (table->item(i, 0)->text() == QLatin1String("Phone"))
                telephone = table->item(i, 1)->text();
        d->findChild<QPushButton *>(QStringLiteral("open"))->click();
    });
    RequestDestinationCD(r.ctx);
    QCOMPARE(telephone, QStringLiteral("555-0100"));
    // Both addresses, in the order of the two calls.
    QCOMPARE(browser.catcher.urls,
             QList<QUrl>({QUrl(QStringLiteral("https://www.example.org/softwareupdates/DestinationFileUpdateUtility.htm")),
                          QUrl(QStringLiteral("https://www.example.org/softwareupdates/destination-cd-request.asp"))}));
}

void TestHelp::aboutShowsListDates()
{
    Rig r;
    QTemporaryDir dir;
    // The lists are loaded from the sample folder into a database in the temporary folder, which
    // goes away with the test.
    LabelingLists lists(listOptions(sampleListsFolder(), dir.filePath(QStringLiteral("lists.sqlite"))));
    QVERIFY(loadLists(lists));
    r.ctx.lists = &lists;
    // The window keeps its place in this file. It points into the temporary folder, so the section
    // checked at the end can only come from this run.
    r.ctx.glo.WINDOWSETTINGSFILE = dir.filePath(QStringLiteral("crln.ini"));
    r.build();
    QString title, heading, info, tab;
    onModal([&](QWidget *d) {
        // The cast gives null for any other modal window, and then nothing is collected.
        auto *w = qobject_cast<DatabaseVersionWindow *>(d);
        if (!w)
            return;
        // The texts are copied out while the window is open, since it is closed before trigger()
        // returns.
        title = w->windowTitle();
        heading = w->heading();
        info = w->information();
        tab = w->findChild<QTabWidget *>(QStringLiteral("SHEET1"))->tabText(0);
        w->findChild<QPushButton *>(QStringLiteral("CANCELBUTTON"))->click();
    });
    r.item("HELPABOUT")->trigger();
    QCOMPARE(title, QStringLiteral("Crateline 11.23.01.02 More About..."));
    QCOMPARE(heading, QStringLiteral("Database Version Information"));
    QVERIFY2(info.contains(QStringLiteral(" QNLL v ") + lists.getCurrentVersion()), qPrintable(info));
    // Three entries of the sample lists carry this same expiry, so this line has to follow if the
    // samples change.
    QCOMPARE(info.count(QStringLiteral("Expires:\t\t12/31/2036")), 3);
    // The blanks at the end belong to the tab's text and are compared as well.
    QCOMPARE(tab, QStringLiteral("Tab 1   "));
    // its place is kept
    QVERIFY(ProfileFile(r.ctx.glo.WINDOWSETTINGSFILE).sections().contains(QStringLiteral("DatabaseVersionWindow"),
                                                                           Qt::CaseInsensitive));
}

void TestHelp::dmmCommandOpensItsTopic()
{
    XdgSandbox xdg;
    JobFixture fx;
    QTemporaryDir dir;
    QString error;
    const QString chm = BuildReferenceHelpFixture(dir.path(), &error);
    QVERIFY2(!chm.isEmpty(), qPrintable(error));
    // The state is filled by hand here and not by InitVandrel(), so the test needs neither a shelf
    // nor settings, only the folder and the file that topics are read from.
    auto state = std::make_shared<VandrelState>();
    state->referenceFolder = dir.path();
    state->helpFile = chm;
    state->helpFileFound = true;
    fx.ctx.vandrel = state;
    LabelingLists lists(listOptions(sampleListsFolder(), dir.filePath(QStringLiteral("lists.sqlite"))));
    QVERIFY(loadLists(lists));
    fx.ctx.lists = &lists;

    const taglog tlg = fx.makeJob(JobFixture::smallJob(), false, 1);
    // Set before the window is built from this context, and launch() comes after both.
    fx.ctx.glo.JOBMODE = 69;
    fx.ctx.glo.CMD_RUNNABLE = {3, 4, 5, 6, 8};
    BrowseMcont_label w(fx.ctx);
    QVERIFY(w.launch(&tlg));
    w.show();
    ContainerListModel *m = w.model();
    // Two rows are needed: the first stays without a reference, and the second is given one.
    QVERIFY(m->rowCount() >= 2);
    // the second row becomes a tag whose content line comes from rule 235.3.2
    const int64_t row = m->rowAt(1)->row;
    mcont_label mcl;
    QVERIFY(w.job()->MCL().fetchRow(row, mcl));
    // These five fields together select the content line whose rule is checked below. Changing one
    // of them may lead to another rule or to none.
    mcl.CLS = QStringLiteral("First Class");
    mcl.TYPE = QStringLiteral("Letters");
    mcl.SORTATION = QStringLiteral("Automated");
    mcl.SUBTYPE = QStringLiteral("5-Digit");
    mcl.ZIPCODE = QStringLiteral("02108");
    QVERIFY(w.job()->MCL().updateRow(row, mcl));
    // Starts on the first row so that moving to the second is a real change of the current row.
    // Setting the same index again would not signal one.
    w.listing()->setCurrentIndex(m->index(0, 0));
    QVERIFY(!w.action(QStringLiteral("ASSISTANCEDMM"))->isEnabled());
    w.listing()->setCurrentIndex(m->index(1, 0));
    // The menu item and the button both take the rule number of the current row into their text,
    // the menu item after its own name.
    QCOMPARE(w.action(QStringLiteral("ASSISTANCEDMM"))->text(), QStringLiteral("&DMM - 235.3.2"));
    QCOMPARE(w.action(QStringLiteral("DMMBUTTON"))->text(), QStringLiteral("235.3.2"));
    QVERIFY(w.action(QStringLiteral("ASSISTANCEDMM"))->isEnabled());
    QVERIFY(w.action(QStringLiteral("DMMBUTTON"))->isEnabled());
    w.press(QStringLiteral("DMMBUTTON"));
    // The help window opens as a child of the job window, which is how it is found here.
    HelpWindow *help = w.findChild<HelpWindow *>();
    QVERIFY(help);
    QVERIFY2(help->browser()->toPlainText().contains(QStringLiteral("235 Letters")),
             qPrintable(help->browser()->toPlainText()));
    QVERIFY(fx.messages.shown().empty());
    help->close();
    // back on a row without a reference the command is disabled again
    w.listing()->setCurrentIndex(m->index(0, 0));
    // The text has to lose the old number again, or it would name a rule that does not belong to
    // this row.
    QCOMPARE(w.action(QStringLiteral("ASSISTANCEDMM"))->text(), QStringLiteral("&DMM"));
    QVERIFY(!w.action(QStringLiteral("DMMBUTTON"))->isEnabled());
    // The lists are a local declared after the fixture and are destroyed before it, so the context
    // lets go of them first.
    fx.ctx.lists = nullptr;
    w.close();
}

void TestHelp::jobWindowHelpButton()
{
    XdgSandbox xdg;
    JobFixture fx;
    const taglog tlg = fx.makeJob(JobFixture::smallJob(), false, 1);
    fx.ctx.glo.JOBMODE = 69;
    BrowseMcont_label w(fx.ctx);
    QVERIFY(w.launch(&tlg));
    w.show();
    Browser browser({QStringLiteral("file")});
    QVERIFY(w.button(QStringLiteral("HELP"))->isEnabled());
    w.press(QStringLiteral("HELP"));
    // The button opens the page about this window and not the guide's index.
    QCOMPARE(browser.catcher.urls, QList<QUrl>({QUrl::fromLocalFile(UserGuideFolder() + QStringLiteral("/jobwindow.html"))}));
    // Run Vandrel without the product: the contact message
    QVERIFY(w.action(QStringLiteral("ASSISTANCERUNVANDREL"))->isEnabled());
    // The command is enabled even without the product, because pressing it is how the user gets
    // the contact message.
    w.press(QStringLiteral("ASSISTANCERUNVANDREL"));
    QCOMPARE(fx.messages.shown().size(), size_t(1));
    // Only the first word is compared, since the company and telephone come from the fixture and
    // not from the Rig above.
    QVERIFY(fx.messages.shown().front().text.startsWith(QStringLiteral("Contact ")));
    w.close();
}

// The class uses Q_OBJECT inside a .cpp, so its moc output has to be included here for the program
// to link.
QTEST_MAIN(TestHelp)
#include "test_help.moc"
