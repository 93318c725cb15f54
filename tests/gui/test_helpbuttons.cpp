// The tag form's reference commands and the windows' Help buttons.
#include "common/ChmFixture.h"
#include "common/JobFixture.h"
#include "common/UrlCatcher.h"

#include "core/dictionary/GlobalFiles.h"
#include "core/jobs/JobFile.h"
#include "core/services/LabelingListService.h"
#include "core/support/Vandrel.h"
#include "gui/help/HelpCommands.h"
#include "gui/help/HelpWindow.h"
#include "gui/jobs/JobList.h"
#include "gui/maintenance/SelectWorkList.h"
#include "gui/printers/DirectPrinterWindows.h"
#include "gui/settings/TagmediaWindows.h"
#include "gui/settings/crlnSetup.h"
#include "gui/tagform/UpdateMcont_label.h"
#include "platform/LabelingLists.h"
#include "platform/Shell.h"

#include <QAction>
#include <QDesktopServices>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Catches the file addresses that would go to the browser while it lives.
struct FileBrowser {
    // The URL handler is registered by the address of this member. The destructor body unregisters
    // it before the member is destroyed, so QDesktopServices never holds a dangling receiver.
    UrlCatcher catcher;
    FileBrowser() { QDesktopServices::setUrlHandler(QStringLiteral("file"), &catcher, "open"); }
    ~FileBrowser() { QDesktopServices::unsetUrlHandler(QStringLiteral("file")); }
};

// Builds the expected address from the user guide folder with fromLocalFile, so it can be compared
// with a caught QUrl for equality.
QUrl guidePage(const char *page)
{
    return QUrl::fromLocalFile(UserGuideFolder() + QLatin1Char('/') + QLatin1String(page));
}

// An imported job open for the tag form, with the shipped labeling lists
// and the reference product: its help file and a program in its folder.
struct Bench {
    // Declared first and so destroyed last: the lists and the job below were made from this
    // fixture and are released before it.
    JobFixture fx;
    taglog tlg;
    std::unique_ptr<LabelingLists> lists;
    std::unique_ptr<JobFile> job;
    QTemporaryDir shelf;

    // With withLists false the lists pointer stays null and startLabelingLists is never called;
    // the rest of the setup is the same.
    explicit Bench(bool withLists = true)
    {
        AppContext &ctx = fx.ctx;
        tlg = fx.makeJob(JobFixture::smallJob(), true, 1, JobFixture::smallJobSegments());
        if (withLists)
            lists = startLabelingLists(ctx);
        fx.trayLetterDefaults();
        ctx.glo.COMPANY = QStringLiteral("Quennell");
        job = fx.openJob(tlg);
    }
    // The body runs before the members are destroyed, so the context drops its lists pointer while
    // the lists still exist. The program starter is static and would otherwise carry a test's
    // lambda into the next test.
    ~Bench()
    {
        fx.ctx.lists = nullptr;
        Shell::setProgramStarter({});
    }
    // Call this before building the form, as the tests here do. The context receives the state
    // only on the last line, once the help file and the program both exist; a failed check returns
    // earlier and leaves the context's reference as it was.
    void installReference()
    {
        QString error;
        auto state = std::make_shared<VandrelState>();
        state->referenceFolder = shelf.path();
        state->helpFile = BuildReferenceHelpFixture(shelf.path(), &error);
        QVERIFY2(!state->helpFile.isEmpty(), qPrintable(error));
        state->helpFileFound = true;
        state->programName = QStringLiteral("vandrel");
        state->programFile = shelf.filePath(QStringLiteral("vandrel"));
        QFile program(state->programFile);
        QVERIFY(program.open(QIODevice::WriteOnly));
        // A script line and the owner's execute permission give the file the form of a real
        // program on disk. The test that starts it replaces the program starter, so the script
        // itself is not run there.
        program.write("#!/bin/sh\n");
        program.close();
        program.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        state->programFound = true;
        fx.ctx.vandrel = state;
    }
};

// Selecting everything first makes the typed digits replace the old ZIP instead of joining it.
// Typing alone does not finish an edit, which normally takes Return or a loss of focus, so
// editingFinished is emitted by hand.
void typeZip(UpdateMcont_label &w, const QString &zip)
{
    auto *e = w.findChild<QLineEdit *>(QStringLiteral("ZIPCODE"));
    e->setFocus();
    e->selectAll();
    QTest::keyClicks(e, zip);
    emit e->editingFinished();
}

// Looks only among the owner's descendants and skips hidden ones, so a help window that was closed
// but still exists does not count. Returns null when none is visible.
HelpWindow *openHelpWindow(QWidget *owner)
{
    for (HelpWindow *h : owner->findChildren<HelpWindow *>())
        if (h->isVisible())
            return h;
    return nullptr;
}

} // namespace

// Each test builds its own fixture, so no job, message or setting is handed from one slot to the
// next.
class TestHelpButtons : public QObject {
    Q_OBJECT
private slots:
    void tagFormDmmOpensTheTagsTopic();
    void tagFormDmmWaitsForAReference();
    void tagFormRunVandrelAndHelp();
    // Qt Test pairs this with the slot of the same name without _data, and runs that slot once for
    // each row added here.
    void windowHelpButtonsOpenTheirPages_data();
    void windowHelpButtonsOpenTheirPages();
};

void TestHelpButtons::tagFormDmmOpensTheTagsTopic()
{
    Bench b;
    b.installReference();
    UpdateMcont_label w(b.fx.ctx, *b.job, b.tlg, TagFormModel::Insert);
    QVERIFY(w.open({}));
    w.show();
    typeZip(w, QStringLiteral("606"));
    // First Class automated 3-digit letters: rule 235.3.2
    QCOMPARE(w.action(QStringLiteral("ASSISTANCEDMM"))->text(), QStringLiteral("&DMM - 235.3.2"));
    // The same reference appears in two forms: the menu item adds the "&DMM - " prefix with its
    // shortcut letter, while the tool shows the bare number.
    QCOMPARE(w.action(QStringLiteral("DMMBUTTON"))->text(), QStringLiteral("235.3.2"));
    QVERIFY(w.action(QStringLiteral("ASSISTANCEDMM"))->isEnabled());
    QVERIFY(w.action(QStringLiteral("DMMBUTTON"))->isEnabled());
    // the tool presses the menu item
    w.action(QStringLiteral("DMMBUTTON"))->trigger();
    // Control is back here with the help window still open, so the command must not block until
    // that window closes.
    HelpWindow *help = openHelpWindow(&w);
    QVERIFY(help);
    QVERIFY2(help->browser()->toPlainText().contains(QStringLiteral("235 Letters")),
             qPrintable(help->browser()->toPlainText()));
    QVERIFY(b.fx.messages.shown().empty());
    help->close();
    // the form goes on: the tag still saves
    w.findChild<QPushButton *>(QStringLiteral("OK"))->click();
    QCOMPARE(w.result(), int(QDialog::Accepted));
}

void TestHelpButtons::tagFormDmmWaitsForAReference()
{
    // no labeling lists: no content identifier, so no reference
    Bench b(false);
    // The reference is installed here too, so a missing help file cannot be why the commands are
    // disabled.
    b.installReference();
    UpdateMcont_label w(b.fx.ctx, *b.job, b.tlg, TagFormModel::Insert);
    QVERIFY(w.open({}));
    w.show();
    QCOMPARE(w.action(QStringLiteral("ASSISTANCEDMM"))->text(), QStringLiteral("&DMM"));
    QVERIFY(!w.action(QStringLiteral("ASSISTANCEDMM"))->isEnabled());
    QVERIFY(!w.action(QStringLiteral("DMMBUTTON"))->isEnabled());
    QVERIFY(w.action(QStringLiteral("DMMBUTTON"))->text().isEmpty());
    // a disabled tool opens nothing
    w.action(QStringLiteral("DMMBUTTON"))->trigger();
    QVERIFY(!openHelpWindow(&w));
    w.findChild<QPushButton *>(QStringLiteral("CANCEL"))->click();
}

void TestHelpButtons::tagFormRunVandrelAndHelp()
{
    Bench b;
    b.installReference();
    // Each start adds two entries, the program and then its folder.
    QStringList started;
    Shell::setProgramStarter([&](const QString &program, const QStringList &, const QString &folder, QString *) {
        started << program << folder;
        return true;
    });
    UpdateMcont_label w(b.fx.ctx, *b.job, b.tlg, TagFormModel::Insert);
    QVERIFY(w.open({}));
    w.show();
    QVERIFY(w.action(QStringLiteral("ASSISTANCERUNVANDREL"))->isEnabled());
    w.action(QStringLiteral("VANDRELBUTTON"))->trigger();
    QCOMPARE(started, QStringList({b.shelf.filePath(QStringLiteral("vandrel")), b.shelf.path()}));
    w.action(QStringLiteral("ASSISTANCERUNVANDREL"))->trigger();
    // Two starts at two entries each make 4, so the tool and the menu item each started the
    // program once.
    QCOMPARE(started.size(), 4);
    // a start that fails says why
    Shell::setProgramStarter([](const QString &, const QStringList &, const QString &, QString *error) {
        *error = QStringLiteral("no such program");
        return false;
    });
    w.action(QStringLiteral("ASSISTANCERUNVANDREL"))->trigger();
    // Exactly one message also proves that the two successful starts above showed none.
    QCOMPARE(b.fx.messages.shown().size(), size_t(1));
    QVERIFY(b.fx.messages.shown().front().text.contains(QStringLiteral("no such program")));

    FileBrowser browser;
    auto *help = w.findChild<QPushButton *>(QStringLiteral("HELP"));
    QVERIFY(help->isEnabled());
    help->click();
    // Comparing the whole list checks the page and also that one click opened just one address.
    QCOMPARE(browser.catcher.urls, QList<QUrl>({guidePage(GuidePage::TagForm)}));
    w.findChild<QPushButton *>(QStringLiteral("CANCEL"))->click();
}

void TestHelpButtons::windowHelpButtonsOpenTheirPages_data()
{
    QTest::addColumn<QString>("window");
    QTest::addColumn<QString>("page");
    // The window text must match a branch in the test below; a name without one presses nothing
    // and the row fails.
    QTest::newRow("job list") << "BrowseTaglogImported" << GuidePage::JobList;
    QTest::newRow("job picker") << "SelectTaglog" << GuidePage::JobList;
    QTest::newRow("job form") << "UpdateTaglog" << GuidePage::JobList;
    QTest::newRow("tag formats") << "BrowseTagmedia" << GuidePage::TagFormats;
    QTest::newRow("tag format form") << "UpdateTagmedia" << GuidePage::TagFormats;
    QTest::newRow("direct printer list") << "BrowseDirectPrinters" << GuidePage::TagFormats;
    QTest::newRow("settings") << "crlnSetup" << GuidePage::Settings;
    QTest::newRow("purge") << "SelectPurge" << GuidePage::Maintenance;
    QTest::newRow("reindex") << "SelectReindex" << GuidePage::Maintenance;
}

void TestHelpButtons::windowHelpButtonsOpenTheirPages()
{
    QFETCH(QString, window);
    QFETCH(QString, page);
    JobFixture fx;
    fx.makeJob(JobFixture::smallJob(), false, 1);
    AppContext &ctx = fx.ctx;
    FileBrowser browser;
    bool pressed = false;
    // presses the window's Help button and closes the window
    const auto press = [&](QDialog &d) {
        // The name is matched in any letter case, since the tag form, for one, calls its button
        // HELP. With no match, pressed stays false and the check at the end fails instead of a
        // null pointer being used.
        QPushButton *help = nullptr;
        for (QPushButton *b : d.findChildren<QPushButton *>())
            if (b->objectName().compare(QLatin1String("help"), Qt::CaseInsensitive) == 0)
                help = b;
        if (!help)
            return int(QDialog::Rejected);
        // The enabled state is recorded before the click because click() does nothing on a
        // disabled button.
        pressed = help->isEnabled();
        help->click();
        return int(QDialog::Rejected);
    };
    if (window == QLatin1String("BrowseTaglogImported")) {
        BrowseTaglogImported(ctx, nullptr, press);
    } else if (window == QLatin1String("SelectTaglog")) {
        ctx.glo.JOBMODE = 2;
        taglog tlg;
        SelectTaglog(ctx, tlg, nullptr, press);
    } else if (window == QLatin1String("UpdateTaglog")) {
        ctx.glo.JOBMODE = 1;
        taglog tlg;
        UpdateTaglog(ctx, tlg, FormRequest::Insert, nullptr, press);
    } else if (window == QLatin1String("BrowseTagmedia")) {
        // Windows with a dialog class are built and pressed directly, without being shown or
        // executed; click() works on a hidden button too. The function-style windows take press as
        // a callback instead.
        BrowseTagmedia d(ctx, ctx.files->TME(), 0, 0);
        press(d);
    } else if (window == QLatin1String("UpdateTagmedia")) {
        UpdateTagmedia d(ctx, ctx.files->TME(), TagmediaRequest::Insert, tagmedia{});
        press(d);
    } else if (window == QLatin1String("BrowseDirectPrinters")) {
        BrowseDirectPrinters d(ctx, ctx.files->TPR(), 0);
        press(d);
    } else if (window == QLatin1String("crlnSetup")) {
        crlnSetup d(ctx, SetupWindows{}, {});
        press(d);
    } else if (window == QLatin1String("SelectPurge")) {
        SelectPurge(ctx, nullptr, press);
    } else if (window == QLatin1String("SelectReindex")) {
        SelectReindex(ctx, nullptr, press);
    }
    QVERIFY2(pressed, "the Help button is there and enabled");
    // For the purge row, for example, the list must hold the Maintenance page once and nothing
    // else.
    QCOMPARE(browser.catcher.urls, QList<QUrl>({guidePage(page.toLatin1().constData())}));
    QVERIFY(fx.messages.shown().empty());
}

// Supplies main() with an application object that widgets need. The moc include follows because
// the Q_OBJECT class is defined in this source and not in a header.
QTEST_MAIN(TestHelpButtons)
#include "test_helpbuttons.moc"
