/*
 * Exercises the job window with its container listing and segment tree by pressing named controls,
 * sending keys and comparing the effect on screen with the data in the job file. A test makes a
 * job with JobFixture, opens it through the Window helper and acts on it. Replies to message boxes
 * and pop-up menus are queued before the action that raises them, so that they are ready when the
 * question comes. Results are read from the widgets and models, or through readSegment and tagsOf,
 * which open the job file anew.
 */
#include "common/JobFixture.h"

#include "core/jobs/JobFile.h"
#include "platform/StorageFile.h"
#include "gui/jobwindow/BrowseMcont_label.h"
#include "gui/jobwindow/ViewDesigner.h"
#include "jobwindow/ListingFields.h"
#include "jobwindow/ContainerListModel.h"
#include "jobwindow/MailDatTree.h"
#include "jobwindow/ViewStore.h"
#include "platform/ProfileFile.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QTimer>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QTreeWidget>
#include <QWindow>
#include <QtTest>

namespace {

// The values start at -1, which no real count has, so a segment that was not found fails a
// comparison instead of looking like an empty one.
struct Segment {
    int32_t tagged = -1, mailed = -1, total = -1, status = -1;
};

Segment readSegment(JobFixture &fx, const taglog &tlg, const QString &id)
{
    // Opens the tables through a JobFile of its own instead of the window's, so the values are
    // those written to the file and not those held by the window. The table names come from the
    // job record and have to be set before the tables are opened.
    JobFile jf(fx.ctx.glo.DATAPATH, fx.messages);
    jf.SetJobTableNames(tlg);
    jf.OpenJobTables();
    msegment mds;
    mds.JOB_ID = JobFixture::jobId;
    mds.SEGMENT_ID = id;
    Segment s;
    if (jf.MDS().fetch(msegment::JOB_ID_KEY, mds))
        s = {mds.PCS_TAGGED, mds.PCS_MAILED, mds.TOTAL_PCS, mds.TAG};
    return s;
}

QString tagsOf(JobFixture &fx, const taglog &tlg)
{
    JobFile jf(fx.ctx.glo.DATAPATH, fx.messages);
    jf.SetJobTableNames(tlg);
    jf.OpenJobTables();
    // Builds one digit per tag in SYSID order: 0 unmarked, 1 marked, 2 printed. In 0102011120 the
    // second tag is marked and the fourth printed, so one string comparison covers ten tags.
    QString out;
    auto cur = jf.MCL().inKeyOrder(mcont_label::SYSID_KEY);
    mcont_label mcl;
    while (cur.next(mcl))
        out += QString::number(mcl.TAG);
    return out;
}

int rowOf(ContainerListModel *m, const QString &displayId)
{
    // Searches the rows loaded so far. With a small page size a container further down gives -1
    // although the job has it.
    for (int r = 0; r < m->rowCount(); ++r)
        if (m->rowAt(r)->cells[ContainerListModel::DisplayId] == displayId)
            return r;
    return -1;
}

// The style may shade a fill a little.
bool near(const QColor &a, const QColor &b)
{
    // Adds up the distance over the three channels. Blue against red gives 255 + 255 = 510, far
    // over the limit, while a shade that moves each channel by 10 gives 30 and still counts as the
    // same colour.
    return std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) + std::abs(a.blue() - b.blue()) < 60;
}

// Owns the window under test and is declared after the JobFixture, so it is destroyed first, while
// its context still exists. If launch refuses the job, w is set but not shown. The form function
// takes the place of the tag form: it gets the request (1 insert, 2 change, 3 delete) and the tag,
// and returns 1 when the work was completed, 2 when not.
struct Window {
    std::unique_ptr<BrowseMcont_label> w;
    explicit Window(JobFixture &fx, const taglog &tlg, BrowseMcont_label::TagForm form = {})
    {
        // Set before the window is built. Closing the window puts the mode back to 0, as
        // closeWithNoRemovesTheJob checks.
        fx.ctx.glo.JOBMODE = 69;
        // as a main window that runs every job command
        if (fx.ctx.glo.CMD_RUNNABLE.isEmpty())
            fx.ctx.glo.CMD_RUNNABLE = {3, 4, 5, 6, 8};
        w = std::make_unique<BrowseMcont_label>(fx.ctx);
        w->setTagForm(std::move(form));
        if (w->launch(&tlg)) {
            w->show();
            // the keys of the tests reach the window's shortcuts
            QVERIFY(QTest::qWaitForWindowActive(w.get()));
        }
    }
};

} // namespace

// In the makeJob calls the second argument says whether the job is an imported one, which brings
// the segment tree, and the third whether it is already saved; closing an unsaved job asks a
// question first.
class TestJobWindow : public QObject {
    Q_OBJECT
private slots:
    void markWithKeyChangesIconAndCounts();
    void markByKindThroughTheChoice();
    void closeWithNoRemovesTheJob();
    void closeWithYesKeepsTheJob();
    void savedJobClosesWithoutAsking();
    void jobCommandLeavesPendingCommand_data();
    void jobCommandLeavesPendingCommand();
    void jobCommandsFollowTheMainWindow_data();
    void jobCommandsFollowTheMainWindow();
    void searchIsDisabledEverywhere();
    void doubleClickChangesOnlyTags_data();
    void doubleClickChangesOnlyTags();
    void selectedTreeRowsTakeTheirColours_data();
    void selectedTreeRowsTakeTheirColours();
    void treeReadErrorClosesTheWindow();
    void designerOffersEveryFieldAndKey();
    void plainJobHasNoTree();
    void emptyListingDisablesMarks();
    void treeShowsSegmentsWithCounts();
    void markSegmentFromTree();
    void listingShowsWordsOfTheJobKind_data();
    void listingShowsWordsOfTheJobKind();
    void locatorFindsContainer();
    void customSortAndDesignView();
    void printButtonAsksOnlyWithMarkedTags_data();
    void printButtonAsksOnlyWithMarkedTags();
    void savedViewWithoutFieldsIsRefused();
    void currentTabIsHighlighted();
    void expandAllSurvivesAMark();
    void dmmCommandStaysDisabled();
    void deleteFromListingKeepsCounts();
    void treeInsertTakesTheSegment();
    void eachKeyReachesOneCommand_data();
    void eachKeyReachesOneCommand();
};

// One command both marks and unmarks: the state of the current row decides which, and the text of
// the action follows that row.
void TestJobWindow::markWithKeyChangesIconAndCounts()
{
    JobFixture fx;
    const taglog tlg = fx.makeJob(JobFixture::smallJob(), true, 1);
    Window win(fx, tlg);
    BrowseMcont_label &w = *win.w;
    ContainerListModel *m = w.model();
    QCOMPARE(m->rowCount(), 10);
    const int r = rowOf(m, "000001");
    QTableView *list = w.listing();
    list->setCurrentIndex(m->index(r, 0));
    list->setFocus();
    // The icon is the state of the tag plus 1: 1 unmarked, 2 marked, 3 printed.
    QCOMPARE(m->rowAt(r)->icon, 1);
    QCOMPARE(w.action("MARKMARKLABEL")->text(), QStringLiteral("&Mark Label"));

    QTest::keyClick(list, Qt::Key_M, Qt::ControlModifier);
    QCOMPARE(m->rowAt(r)->icon, 2);
    // The selection moved one row down.
    QCOMPARE(list->currentIndex().row(), r + 1);
    // Segment 0001 starts with two marked tags, so this mark makes three and the unmark below goes
    // back to two. Status 1 means that some of its tags are marked.
    const Segment s = readSegment(fx, tlg, "0001");
    QCOMPARE(s.tagged, 3);
    QCOMPARE(s.status, 1);

    // Back on the marked row, the item offers the unmark; the key unmarks.
    list->setCurrentIndex(m->index(r, 0));
    QCOMPARE(w.action("MARKMARKLABEL")->text(), QStringLiteral("un&Mark Label"));
    QTest::keyClick(list, Qt::Key_M, Qt::ControlModifier);
    QCOMPARE(m->rowAt(r)->icon, 1);
    QCOMPARE(readSegment(fx, tlg, "0001").tagged, 2);

    // A printed row disables the mark item and the key does nothing.
    const int printed = rowOf(m, "000004");
    list->setCurrentIndex(m->index(printed, 0));
    QVERIFY(!w.action("MARKMARKLABEL")->isEnabled());
    QTest::keyClick(list, Qt::Key_M, Qt::ControlModifier);
    // The fourth digit is the printed tag and is still 2. The first is 0 again because its mark
    // was undone above.
    QCOMPARE(tagsOf(fx, tlg), QStringLiteral("0102011120"));
    // Rows read in later leave the printed row's mark disabled.
    m->setPageSize(2);
    m->setCustomSort(ContainerListModel::Destination, Qt::DescendingOrder);
    QCOMPARE(m->rowCount(), 2);
    // In descending order of destination, container 000009 heads the list, and it is printed.
    // fetchMore adds two rows below while it stays current, and their arrival must not switch the
    // mark commands on again.
    list->setCurrentIndex(m->index(rowOf(m, "000009"), 0));
    m->fetchMore(QModelIndex());
    QCOMPARE(m->rowCount(), 4);
    QVERIFY(!w.action("MARKMARKLABEL")->isEnabled());
    QVERIFY(!w.action("MARKLABELBUTTON")->isEnabled());
    w.close();
}

void TestJobWindow::markByKindThroughTheChoice()
{
    JobFixture fx;
    const taglog tlg = fx.makeJob(JobFixture::smallJob(), true, 1);
    Window win(fx, tlg);
    BrowseMcont_label &w = *win.w;
    w.listing()->setFocus();
    fx.dialogs.answerPopup(2); // &Sacks
    QTest::keyClick(w.listing(), Qt::Key_K, Qt::ControlModifier);
    // The recorded menu shows the separator as a dash, but answerPopup does not count it: Sacks is
    // 2 and Cancel is 4, although five entries are listed.
    QCOMPARE(fx.dialogs.popups().value(0), QStringLiteral("&Trays|&Sacks|&Pallets|-|&Cancel"));
    // The third digit goes from 0 to 1. The printed sack 000004 keeps its 2, so marking by kind
    // passes over printed tags.
    QCOMPARE(tagsOf(fx, tlg), QStringLiteral("0112011120"));
    QCOMPARE(w.model()->rowAt(rowOf(w.model(), "000003"))->icon, 2);

    // Cancel in the choice changes nothing.
    fx.dialogs.answerPopup(4); // &Cancel
    QTest::keyClick(w.listing(), Qt::Key_R, Qt::ControlModifier);
    QCOMPARE(tagsOf(fx, tlg), QStringLiteral("0112011120"));

    // Unmark trays leaves the sacks marked.
    fx.dialogs.answerPopup(1); // &Trays
    QTest::keyClick(w.listing(), Qt::Key_R, Qt::ControlModifier);
    // Trays 2 and 6 lose their marks while sack 3 keeps its own, so segment 0001 falls from three
    // marked tags to one.
    QCOMPARE(tagsOf(fx, tlg), QStringLiteral("0012001120"));
    QCOMPARE(readSegment(fx, tlg, "0001").tagged, 1);
    w.close();
}

void TestJobWindow::closeWithNoRemovesTheJob()
{
    JobFixture fx;
    const taglog tlg = fx.makeJob(JobFixture::smallJob(), true, 0);
    QVERIFY(fx.jobFileExists(tlg));
    {
        // The inner block destroys the window before the job file and the settings are examined.
        Window win(fx, tlg);
        QCOMPARE(win.w->button("CLOSE")->text(), QStringLiteral("&Cancel"));
        fx.messages.answer(Msg::No);
        win.w->press("CLOSE");
        // QTRY_VERIFY keeps the event loop running, so a close that takes effect after press has
        // returned is waited for as well.
        QTRY_VERIFY(!win.w->isVisible());
    }
    QVERIFY(fx.messages.anyContains(QStringLiteral("Do you want to save print job to file?")));
    QCOMPARE(fx.messages.shown().back().title, QStringLiteral("Process Request"));
    // Answering No discards the whole job: its taglog row and its file are gone, the last file
    // setting is blank and the mode is 0, so nothing still points to it.
    QVERIFY(!fx.taglogExists(tlg.SYSID));
    QVERIFY(!fx.jobFileExists(tlg));
    QCOMPARE(ProfileFile::read(fx.ctx.glo.SETTINGSFILE, "Crateline Setup", "Last File"), QString());
    QCOMPARE(fx.ctx.glo.JOBMODE, uint8_t(0));
}

void TestJobWindow::closeWithYesKeepsTheJob()
{
    JobFixture fx;
    const taglog tlg = fx.makeJob(JobFixture::smallJob(), true, 0);
    {
        Window win(fx, tlg);
        fx.messages.answer(Msg::Yes);
        win.w->press("FILECLOSE");
        QTRY_VERIFY(!win.w->isVisible());
    }
    QVERIFY(fx.taglogExists(tlg.SYSID));
    // Yes sets SAVED, the state in which savedJobClosesWithoutAsking expects no question.
    QCOMPARE(fx.readTaglog(tlg.SYSID).SAVED, uint8_t(1));
    QVERIFY(fx.jobFileExists(tlg));
    // The last file is kept as the job number padded to eight digits, so SYSID 1 is written as
    // 00000001.
    QCOMPARE(ProfileFile::read(fx.ctx.glo.SETTINGSFILE, "Crateline Setup", "Last File"),
             QStringLiteral("%1").arg(tlg.SYSID, 8, 10, QLatin1Char('0')));
}

void TestJobWindow::savedJobClosesWithoutAsking()
{
    JobFixture fx;
    const taglog tlg = fx.makeJob(JobFixture::smallJob(), false, 1);
    {
        Window win(fx, tlg);
        QVERIFY(win.w->button("SAVE")->isHidden());
        QVERIFY(!win.w->action("FILESAVEANDCLOSE")->isEnabled());
        win.w->press("EXITBUTTON");
        QTRY_VERIFY(!win.w->isVisible());
    }
    // A question would have been recorded here, so the empty list shows that the window closed
    // without one.
    QVERIFY(fx.messages.shown().empty());
    QVERIFY(fx.jobFileExists(tlg));
    QCOMPARE(ProfileFile::read(fx.ctx.glo.SETTINGSFILE, "Crateline Setup", "Last File").toInt(), tlg.SYSID);
}

void TestJobWindow::jobCommandLeavesPendingCommand_data()
{
    QTest::addColumn<QString>("control");
    QTest::addColumn<int>("command");
    // The commands are started from menu items and from buttons. The number is the code left for
    // the main window: 3 new, 4 open, 5 copy, 6 delete, 8 import. The Window helper puts these
    // five codes into CMD_RUNNABLE when a test has not filled it.
    QTest::newRow("new job") << "FILENEWJOB" << 3;
    QTest::newRow("open job") << "FILEOPENJOB" << 4;
    QTest::newRow("copy job button") << "COPYJOBBUTTON" << 5;
    QTest::newRow("delete job") << "FILEDELETEJOB" << 6;
    QTest::newRow("import button") << "IMPORTMAILDATBUTTON" << 8;
}

void TestJobWindow::jobCommandLeavesPendingCommand()
{
    QFETCH(QString, control);
    QFETCH(int, command);
    JobFixture fx;
    // An unsaved job forces the command through the save question before the window can close. The
    // answer Yes is why the taglog row still exists at the end.
    const taglog tlg = fx.makeJob(JobFixture::smallJob(), true, 0);
    Window win(fx, tlg);
    fx.messages.answer(Msg::Yes);
    win.w->press(control);
    QTRY_VERIFY(!win.w->isVisible());
    // The question came first, then the window closed, leaving the command.
    QCOMPARE(fx.messages.shown().size(), size_t(1));
    QCOMPARE(int(fx.ctx.glo.PENDINGCOMMAND), command);
    QVERIFY(fx.taglogExists(tlg.SYSID));
}

void TestJobWindow::jobCommandsFollowTheMainWindow_data()
{
    QTest::addColumn<QString>("item");
    QTest::addColumn<QString>("tool");
    QTest::addColumn<bool>("runnable");
    QTest::newRow("new job") << "FILENEWJOB" << "NEWJOBBUTTON" << true;
    QTest::newRow("open job") << "FILEOPENJOB" << "OPENJOBBUTTON" << true;
    QTest::newRow("copy job") << "FILECOPYJOB" << "COPYJOBBUTTON" << false;
    QTest::newRow("delete job") << "FILEDELETEJOB" << "DELETEJOBBUTTON" << false;
    QTest::newRow("import") << "FILEIMPORTMAILDATFILE" << "IMPORTMAILDATBUTTON" << true;
}

// A main window without Copy Job and Delete Job: the job window offers
// neither, and their item, button and key leave it open with nothing pending.
void TestJobWindow::jobCommandsFollowTheMainWindow()
{
    QFETCH(QString, item);
    QFETCH(QString, tool);
    QFETCH(bool, runnable);
    JobFixture fx;
    // Has to be set before the Window helper runs, which leaves a filled list alone. Codes 5 and 6
    // are missing, so copy and delete are off while new, open and import stay on.
    fx.ctx.glo.CMD_RUNNABLE = {3, 4, 8};
    const taglog tlg = fx.makeJob(JobFixture::smallJob(), true, 1);
    Window win(fx, tlg);
    BrowseMcont_label &w = *win.w;
    QCOMPARE(w.action(item)->isEnabled(), runnable);
    QCOMPARE(w.action(tool)->isEnabled(), runnable);
    // The rest checks that nothing happens. That cannot hold for a command that can run, since it
    // would close the window.
    if (runnable)
        return;
    w.press(tool);
    w.listing()->setFocus();
    // The shortcut is taken from the menu item, so the test follows the key if it is changed
    // there.
    QTest::keySequence(w.listing(), w.action(item)->shortcut());
    // Gives a close or command put off to a later event time to show itself; without the wait the
    // checks could pass too early.
    QTest::qWait(50);
    QVERIFY(w.isVisible());
    QCOMPARE(int(fx.ctx.glo.PENDINGCOMMAND), 0);
    QVERIFY(fx.messages.shown().empty());
    w.close();
}

// The search procedure has no body: its button, its item and the item of
// both pop-ups are disabled.
void TestJobWindow::searchIsDisabledEverywhere()
{
    JobFixture fx;
    const taglog tlg = fx.makeJob(JobFixture::smallJob(), true, 1);
    Window win(fx, tlg);
    BrowseMcont_label &w = *win.w;
    QVERIFY(!w.button("QBE")->isEnabled());
    QVERIFY(!w.action("JOBSEARCH")->isEnabled());
    QStringList states;
    // Has to be started before the menu opens. The menu blocks the emit below, and the timer fires
    // while it is up, reads the Search entry and closes it so that the emit returns. If no menu is
    // found nothing is added, and the comparison with two entries fails.
    auto readPopup = [&states] {
        QTimer::singleShot(50, [&states] {
            auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
            if (!menu)
                return;
            for (QAction *a : menu->actions())
                if (a->text() == QLatin1String("Search"))
                    states << (a->isEnabled() ? QStringLiteral("on") : QStringLiteral("off"));
            menu->close();
        });
    };
    readPopup();
    // Emitting the signal takes the place of a right click on the first row.
    emit w.listing()->customContextMenuRequested(w.listing()->visualRect(w.model()->index(0, 0)).center());
    w.tabs()->setCurrentIndex(1);
    readPopup();
    QTreeWidget *tree = w.tree();
    emit tree->customContextMenuRequested(tree->visualItemRect(tree->topLevelItem(0)).center());
    QCOMPARE(states, (QStringList{QStringLiteral("off"), QStringLiteral("off")}));
    w.close();
}

void TestJobWindow::doubleClickChangesOnlyTags_data()
{
    QTest::addColumn<int>("depth");
    QTest::newRow("header") << 1;
    QTest::newRow("segment") << 2;
    QTest::newRow("tag") << 3;
}

// Double click is Change: on a header or segment row it does nothing, not
// even open or close the node.
void TestJobWindow::doubleClickChangesOnlyTags()
{
    QFETCH(int, depth);
    JobFixture fx;
    const taglog tlg = fx.makeJob(JobFixture::smallJob(), true, 1);
    // Declared before the window, so the form has a valid list to write to for as long as the
    // window lives.
    QList<int> requests;
    Window win(fx, tlg, [&requests](int request, mcont_label &) {
        requests << request;
        return 2;
    });
    BrowseMcont_label &w = *win.w;
    w.tabs()->setCurrentIndex(1);
    QTreeWidget *tree = w.tree();
    // Opens the tree so that the walk below finds a child at each level: depth 1 stops at the
    // header, 2 at its first segment, 3 at the first tag of that segment.
    w.press(QStringLiteral("EXPAND"));
    QTreeWidgetItem *item = tree->topLevelItem(0);
    for (int d = 1; d < depth; ++d)
        item = item->child(0);
    QVERIFY(item);
    const bool open = item->isExpanded();
    const int lines = int(w.treeData()->rows().size());
    const QRect at = tree->visualItemRect(item);
    // A plain click comes first, so the row is already current when the double click arrives.
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, at.center());
    QTest::mouseDClick(tree->viewport(), Qt::LeftButton, {}, at.center());
    QCOMPARE(item->isExpanded(), open);
    QCOMPARE(int(w.treeData()->rows().size()), lines);
    // Just the tag row may reach the form, and with a single request of 2. The other depths must
    // leave the list empty.
    QCOMPARE(requests, depth == 3 ? QList<int>{2} : QList<int>{});
    w.close();
}

void TestJobWindow::selectedTreeRowsTakeTheirColours_data()
{
    QTest::addColumn<int>("depth");
    QTest::addColumn<QColor>("background");
    QTest::newRow("header") << 1 << QColor(0, 0, 255);
    QTest::newRow("segment") << 2 << QColor(255, 0, 0);
}

void TestJobWindow::selectedTreeRowsTakeTheirColours()
{
    QFETCH(int, depth);
    QFETCH(QColor, background);
    JobFixture fx;
    const taglog tlg = fx.makeJob(JobFixture::smallJob(), true, 1);
    Window win(fx, tlg);
    BrowseMcont_label &w = *win.w;
    w.tabs()->setCurrentIndex(1);
    QTreeWidget *tree = w.tree();
    w.press(QStringLiteral("EXPAND"));
    QTreeWidgetItem *segment = tree->topLevelItem(0)->child(0);
    // Samples what is really painted and not the colours set on the item, so a style that painted
    // its own highlight over them would be noticed.
    auto colourAtEnd = [tree](QTreeWidgetItem *item) {
        tree->setCurrentItem(item);
        const QRect at = tree->visualItemRect(item);
        // the right end of the line, past its text
        return tree->viewport()->grab().toImage().pixelColor(at.right() - 4, at.center().y());
    };
    QVERIFY(near(colourAtEnd(depth == 1 ? tree->topLevelItem(0) : segment), background));
    // a tag keeps the usual highlight
    const QColor tag = colourAtEnd(segment->child(0));
    // The highlight can differ between an active and an inactive window, so either colour is
    // accepted.
    QVERIFY(near(tag, tree->palette().color(QPalette::Active, QPalette::Highlight))
            || near(tag, tree->palette().color(QPalette::Inactive, QPalette::Highlight)));
    w.close();
}

// A tree that cannot be read any more: the window shows the error and closes.
void TestJobWindow::treeReadErrorClosesTheWindow()
{
    JobFixture fx;
    const taglog tlg = fx.makeJob(JobFixture::smallJob(), true, 1);
    Window win(fx, tlg);
    BrowseMcont_label &w = *win.w;
    w.tabs()->setCurrentIndex(1);
    // The segment table is dropped through the window's own data file, so that the next read of
    // the tree fails.
    const QString table = w.job()->MDS().name();
    QVERIFY(w.job()->dataFile()->exec(QStringLiteral("DROP TABLE \"%1\"").arg(table)));
    // Removes earlier messages, so the count of one below belongs to the read error.
    fx.messages.clear();
    w.press(QStringLiteral("CONTRACT"));
    QTRY_VERIFY(!w.isVisible());
    QCOMPARE(fx.messages.shown().size(), size_t(1));
    // An error closes the window without discarding the job: its row is still there.
    QVERIFY(fx.taglogExists(tlg.SYSID));
}

// The designer offers every field of the tag as a column and every key as
// an order; its view shows an added field and sorts by the key chosen.
void TestJobWindow::designerOffersEveryFieldAndKey()
{
    JobFixture fx;
    const taglog tlg = fx.makeJob(JobFixture::smallJob(), true, 1);
    Window win(fx, tlg);
    BrowseMcont_label &w = *win.w;
    // The sort list of the designer carries the expression of a key as item data, so findData can
    // pick the key by it. The parts rank in the order written: job, segment, container type,
    // container ID.
    const QString key =
        QStringLiteral("UPPER(mcl:JobID),UPPER(mcl:SegmentID),UPPER(mcl:ContainerType),UPPER(mcl:ContainerID)");
    QStringList fields;
    int keys = 0;
    bool seen = false;
    auto *timer = new QTimer(this);
    // The designer is modal and holds up press until it closes, so a timer has to work it from
    // inside its event loop. Rounds that come before the dialog do nothing. The first round that
    // finds it stops the timer, so the steps run once, and accept then lets press return.
    timer->setInterval(20);
    connect(timer, &QTimer::timeout, this, [&] {
        auto *d = qobject_cast<ViewDesigner *>(QApplication::activeModalWidget());
        if (!d)
            return;
        timer->stop();
        seen = true;
        for (int i = 0; i < d->columns()->count(); ++i) {
            QListWidgetItem *item = d->columns()->item(i);
            // Raised to upper case because the comparison with listingFields below is
            // case-sensitive.
            fields << item->data(Qt::UserRole).toString().toUpper();
            if (item->data(Qt::UserRole).toString().compare(QLatin1String("mcl:DestLine1"), Qt::CaseInsensitive) == 0)
                item->setCheckState(Qt::Checked);
        }
        for (int i = 0; i < d->sortColumn()->count(); ++i)
            keys += d->sortColumn()->itemText(i).startsWith(QLatin1String("Key: ")) ? 1 : 0;
        d->sortColumn()->setCurrentIndex(d->sortColumn()->findData(key));
        d->sortOrder()->setCurrentIndex(1);
        d->accept();
    });
    timer->start();
    w.press(QStringLiteral("DEFINEVIEW"));
    // Tells a designer that did not open from one that offered the wrong fields.
    QVERIFY(seen);
    QCOMPARE(fields.size(), 48);
    for (const ListingField &f : listingFields())
        QVERIFY2(fields.contains(f.expression), qPrintable(f.expression));
    QVERIFY(fields.contains(QStringLiteral("LOC:CONTAINER")));
    QCOMPARE(keys, 7);
    const int column = ContainerListModel::columnOf(QStringLiteral("mcl:DestLine1"));
    QVERIFY(!w.listing()->horizontalHeader()->isSectionHidden(column));
    QCOMPARE(w.model()->customSortExpression(), key);
    QCOMPARE(w.model()->customSortOrder(), Qt::DescendingOrder);
    QCOMPARE(w.model()->rowAt(0)->CONTAINERID, QStringLiteral("000009"));
    // an added column is hidden in the design view
    w.viewList()->setCurrentIndex(0);
    // setCurrentIndex does not emit activated, which Qt keeps for a choice made by the user, so
    // the test emits it to make the window switch views.
    emit w.viewList()->activated(0);
    QVERIFY(w.listing()->horizontalHeader()->isSectionHidden(column));
    QVERIFY(!w.model()->hasCustomSort());
    w.close();
}

void TestJobWindow::plainJobHasNoTree()
{
    JobFixture fx;
    const taglog tlg = fx.makeJob(JobFixture::smallJob(), false, 1);
    Window win(fx, tlg);
    QVERIFY(!win.w->tabs()->isTabVisible(1));
    // isHidden() tells whether the widget itself was hidden. isVisible() would also be false
    // merely because a parent is not on screen.
    QVERIFY(win.w->findChild<QWidget *>("MCL:SEGMENTID")->isHidden());
    win.w->close();

    JobFixture fx2;
    const taglog imported = fx2.makeJob(JobFixture::smallJob(), true, 1);
    Window win2(fx2, imported);
    QVERIFY(win2.w->tabs()->isTabVisible(1));
    QVERIFY(!win2.w->findChild<QWidget *>("MCL:SEGMENTID")->isHidden());
    win2.w->close();
}

void TestJobWindow::emptyListingDisablesMarks()
{
    JobFixture fx;
    const taglog tlg = fx.makeJob({}, false, 1);
    // Counts calls of the tag form. Without a current row Change and Delete must not reach it, as
    // there is no tag to hand over.
    int changed = 0;
    Window win(fx, tlg, [&](int, mcont_label &) {
        ++changed;
        return 2;
    });
    BrowseMcont_label &w = *win.w;
    QCOMPARE(w.model()->rowCount(), 0);
    QVERIFY(!w.action("MARKLABELBUTTON")->isEnabled());
    QVERIFY(!w.action("MARKMARKALL")->isEnabled());
    QVERIFY(!w.action("JOBPRINTLABEL")->isEnabled());
    w.listing()->setFocus();
    QTest::keyClick(w.listing(), Qt::Key_P, Qt::ControlModifier);
    w.button("CHANGE:3")->click();
    w.button("DELETE:3")->click();
    QCOMPARE(fx.devices.opened(), 0); // nothing printed
    QCOMPARE(changed, 0);
    w.close();
}

void TestJobWindow::treeShowsSegmentsWithCounts()
{
    JobFixture fx;
    const taglog tlg = fx.makeJob(JobFixture::smallJob(), true, 1, JobFixture::smallJobSegments());
    Window win(fx, tlg);
    BrowseMcont_label &w = *win.w;
    const auto &rows = w.treeData()->rows();
    QVERIFY(rows.size() >= 3);
    QCOMPARE(rows[0].text, QStringLiteral("ORIG1 Test Mailing"));
    QVERIFY(rows[0].loaded);
    // The counts by container kind add up to the six tags of segment 0001: 1 + 1 + 2 + 2.
    QCOMPARE(rows[1].text, QStringLiteral("0001 Segment A (1' Tray-1) (Pallet-1) (Sack-2) (2' Tray-2)"));
    // The size of the level is the depth and its sign the state, so -2 is a contracted row on the
    // second level.
    QCOMPARE(rows[1].level, -2);
    QCOMPARE(rows[1].icon, 4); // some marked

    // Expanding a segment shows its tags; contracting the header hides them
    // and expanding it again brings the segment back expanded.
    QVERIFY(w.treeData()->expand(1));
    // 000006 comes first although 000001 is in the same segment, so tags are not ordered by
    // container ID alone.
    QCOMPARE(w.treeData()->rows()[2].text, QStringLiteral("000006 1' Tray/DEST 6/NDC CONTENT 6/"));
    QVERIFY(w.treeData()->contract(0));
    QCOMPARE(w.treeData()->rows().size(), size_t(1));
    QVERIFY(w.treeData()->expand(0));
    QVERIFY(w.treeData()->rows()[1].loaded);
    // The header, segment 0001 with its six tags and the contracted segment 0002 make nine rows.
    QCOMPARE(w.treeData()->rows().size(), size_t(1 + 1 + 6 + 1));
    w.close();
}

void TestJobWindow::markSegmentFromTree()
{
    JobFixture fx;
    const taglog tlg = fx.makeJob(JobFixture::smallJob(), true, 1, JobFixture::smallJobSegments());
    Window win(fx, tlg);
    BrowseMcont_label &w = *win.w;
    w.tabs()->setCurrentIndex(1);
    QTreeWidget *tree = w.tree();
    QTreeWidgetItem *segment = tree->topLevelItem(0)->child(0);
    tree->setCurrentItem(segment);
    // With a segment current the same command takes a new text and a wider reach: Ctrl+M now marks
    // the tags of the whole segment.
    QCOMPARE(w.action("MARKMARKLABEL")->text(), QStringLiteral("&Mark Segment"));
    QTest::keyClick(tree, Qt::Key_M, Qt::ControlModifier);
    // The first six digits belong to segment 0001 and go from 010201 to 111211. The printed tag
    // keeps its 2, and the four digits of segment 0002 stay as they were.
    QCOMPARE(tagsOf(fx, tlg), QStringLiteral("1112111120"));
    const Segment s = readSegment(fx, tlg, "0001");
    // Five of the six tags are marked, yet the status is 3 and no longer 1: the printed tag does
    // not keep the segment from counting as fully marked.
    QCOMPARE(s.tagged, 5);
    QCOMPARE(s.status, 3);
    // The segment now offers the unmark.
    QCOMPARE(tree->currentItem()->data(0, Qt::UserRole + 2).toInt(), 2);
    QCOMPARE(w.action("MARKMARKLABEL")->text(), QStringLiteral("un&Mark Segment"));
    w.close();
}

void TestJobWindow::listingShowsWordsOfTheJobKind_data()
{
    QTest::addColumn<bool>("imported");
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("word");
    // Type T reads Tray in a plain job and 2' Tray in an imported one. Each run has a job with a
    // single tag, so row 0 is the row under test.
    QTest::newRow("plain 1' tray") << false << "O" << "1' Tray";
    QTest::newRow("plain tray") << false << "T" << "Tray";
    QTest::newRow("plain mother pallet") << false << "M" << "Mother Pallet";
    QTest::newRow("plain pallet") << false << "P" << "Pallet";
    QTest::newRow("plain sack") << false << "3" << "Sack";
    QTest::newRow("imported tray") << true << "T" << "2' Tray";
}

void TestJobWindow::listingShowsWordsOfTheJobKind()
{
    QFETCH(bool, imported);
    QFETCH(QString, type);
    QFETCH(QString, word);
    JobFixture fx;
    const taglog tlg = fx.makeJob({{"0001", type, "000001", 0, 0}}, imported, 1);
    Window win(fx, tlg);
    const ListingRow *r = win.w->model()->rowAt(0);
    QVERIFY(r);
    QCOMPARE(r->cells[ContainerListModel::Container], word);
    QCOMPARE(r->cells[ContainerListModel::PresortLevel], QStringLiteral("NDC Machinable"));
    QCOMPARE(r->cells[ContainerListModel::Preparation], QStringLiteral("Mixed NDC"));
    win.w->close();
}

void TestJobWindow::locatorFindsContainer()
{
    JobFixture fx;
    const taglog tlg = fx.makeJob(JobFixture::smallJob(), false, 1);
    Window win(fx, tlg);
    BrowseMcont_label &w = *win.w;
    w.model()->setPageSize(3); // the row is beyond the first page
    w.model()->reload();
    w.listing()->setFocus();
    QVERIFY(w.locator()->isHidden());
    // Typing in the listing brings up the locator and passes the characters on to it. The last
    // digit is sent to the locator itself and completes 000008.
    QTest::keyClicks(w.listing(), "00000");
    QVERIFY(!w.locator()->isHidden());
    QTest::keyClicks(w.locator(), "8");
    // Return has to find the container in the table and load rows as far as it; a search of the
    // three loaded rows would miss it.
    QTest::keyClick(w.locator(), Qt::Key_Return);
    const ListingRow *r = w.model()->rowAt(w.listing()->currentIndex().row());
    QVERIFY(r);
    QCOMPARE(r->CONTAINERID, QStringLiteral("000008"));
    // The text is cleared after the search, so the next typing starts a new one.
    QVERIFY(w.locator()->text().isEmpty());
    w.close();
}

void TestJobWindow::customSortAndDesignView()
{
    JobFixture fx;
    const taglog tlg = fx.makeJob(JobFixture::smallJob(), false, 1);
    Window win(fx, tlg);
    BrowseMcont_label &w = *win.w;
    ContainerListModel *m = w.model();
    m->setCustomSort(ContainerListModel::Destination, Qt::DescendingOrder);
    QCOMPARE(m->rowAt(0)->CONTAINERID, QStringLiteral("000009")); // "DEST 9" sorts last as text
    // Column -1 stands for no custom sort and brings back the key order, which 000001 leads.
    m->setCustomSort(-1, Qt::AscendingOrder);
    QCOMPARE(m->rowAt(0)->CONTAINERID, QStringLiteral("000001"));
    w.close();
}

void TestJobWindow::printButtonAsksOnlyWithMarkedTags_data()
{
    QTest::addColumn<bool>("anyMarked");
    QTest::addColumn<int>("answer");
    QTest::addColumn<int>("currentPrints");
    QTest::addColumn<int>("markedPrints");
    QTest::addColumn<bool>("asked");
    // Answer 0 queues no reply, as no question is expected. currentPrints is compared with the
    // printers opened and markedPrints with the menus of kinds shown, so the two ways of printing
    // can be told apart.
    QTest::newRow("nothing marked prints the current tag") << false << 0 << 1 << 0 << false;
    // Answers are the buttons "Only One", "All Tagged", "Cancel" by position.
    QTest::newRow("marked tags, only one") << true << 1 << 1 << 0 << true;
    QTest::newRow("marked tags, all tagged") << true << 2 << 0 << 1 << true;
    QTest::newRow("marked tags, cancel") << true << 3 << 0 << 0 << true;
}

void TestJobWindow::printButtonAsksOnlyWithMarkedTags()
{
    QFETCH(bool, anyMarked);
    QFETCH(int, answer);
    QFETCH(int, currentPrints);
    QFETCH(int, markedPrints);
    QFETCH(bool, asked);
    JobFixture fx;
    // The mark goes on the second tag while the first is made current below. Only One therefore
    // has to print an unmarked tag, and printing the marked one instead would show in the tag
    // digits.
    std::vector<JobFixture::Tag> tags = {{"0001", "T", "000001", 0, 0}, {"0001", "S", "000002", anyMarked ? uint8_t(1) : uint8_t(0), 0}};
    const taglog tlg = fx.makeJob(tags, false, 1);
    Window win(fx, tlg);
    BrowseMcont_label &w = *win.w;
    w.listing()->setCurrentIndex(w.model()->index(0, 0));
    if (answer)
        fx.messages.answer(answer);
    w.press("PRINTLABELBUTTON");
    // A tag printed alone opens its printer; the marked tags start with
    // the menu of kinds (closed here).
    QCOMPARE(fx.devices.opened(), currentPrints);
    // The captions of this menu have no ampersands, unlike those of the menu for marking by kind,
    // so the count cannot mix up the two.
    QCOMPARE(int(fx.dialogs.popups().count(QStringLiteral("Trays|Sacks|Pallets|-|Cancel"))), markedPrints);
    QCOMPARE(fx.messages.anyContains(QStringLiteral("Print only Highlighted Record or All Tagged Records.")), asked);
    if (asked) {
        const auto &m = *std::find_if(fx.messages.shown().begin(), fx.messages.shown().end(), [](const auto &shown) {
            return shown.text == QStringLiteral("Print only Highlighted Record or All Tagged Records.");
        });
        QCOMPARE(m.title, QStringLiteral("Print Options"));
        QCOMPARE(m.captions, QStringList({"Only One", "All Tagged", "Cancel"}));
        // Only One is the default, so confirming the question without choosing prints a single
        // tag.
        QCOMPARE(m.defaultChoice, 1);
    }
    if (currentPrints) {
        // The printed tag was written back and shows printed.
        QCOMPARE(tagsOf(fx, tlg).left(1), QStringLiteral("2"));
        QCOMPARE(w.model()->rowAt(0)->icon, 3);
    }
    w.close();
}

void TestJobWindow::savedViewWithoutFieldsIsRefused()
{
    JobFixture fx;
    // The views are stored before the window is built, so that its view list has them from the
    // start.
    ViewStore store(fx.ctx.glo.DATAPATH + QStringLiteral("jobviews.json"));
    ListView good;
    good.name = QStringLiteral("By zip");
    good.columns = QStringList{QStringLiteral("mcl:destzip"), QStringLiteral("mcl:DisplayContainerID")};
    good.widths = {50, 60};
    good.sortColumn = QStringLiteral("mcl:destzip");
    good.sortOrder = Qt::DescendingOrder;
    QVERIFY(store.save(QStringLiteral("BrowseMcont_label"), good));
    ListView bad;
    bad.name = QStringLiteral("Broken");
    bad.columns = QStringList{QStringLiteral("mcl:nosuchfield")};
    bad.widths = {0};
    QVERIFY(store.save(QStringLiteral("BrowseMcont_label"), bad));
    // The store takes the broken view as well. Whether its fields exist is decided when the view
    // is chosen, not when it is saved.
    QCOMPARE(store.views(QStringLiteral("BrowseMcont_label")).size(), 2);
    QCOMPARE(store.views(QStringLiteral("BrowseMcont_label")).front(), good);

    const taglog tlg = fx.makeJob(JobFixture::smallJob(), false, 1);
    Window win(fx, tlg);
    BrowseMcont_label &w = *win.w;
    QComboBox *views = w.viewList();
    // Two entries come before the saved views, so By zip has index 2 and Broken index 3.
    QCOMPARE(views->count(), 4);
    views->setCurrentIndex(2);
    emit views->activated(2);
    QCOMPARE(w.model()->customSortColumn(), int(ContainerListModel::Zipcode));
    // A column that the view does not name is hidden, and the first one it names moves to the
    // front.
    QVERIFY(w.listing()->horizontalHeader()->isSectionHidden(ContainerListModel::Destination));
    QCOMPARE(w.listing()->horizontalHeader()->visualIndex(ContainerListModel::Zipcode), 0);
    QCOMPARE(w.tabs()->tabText(0), QStringLiteral("By zip   "));

    views->setCurrentIndex(3);
    emit views->activated(3);
    QVERIFY(fx.messages.anyContains(QStringLiteral("valid fields for display and therefore cannot be selected!")));
    QCOMPARE(fx.messages.shown().back().title, QStringLiteral("Attention"));
    // The previous view stays.
    QCOMPARE(views->currentIndex(), 2);
    QCOMPARE(w.model()->customSortColumn(), int(ContainerListModel::Zipcode));

    // The first entry brings back the design view and the key order.
    views->setCurrentIndex(0);
    emit views->activated(0);
    QCOMPARE(w.model()->customSortColumn(), -1);
    QCOMPARE(w.tabs()->tabText(0), QStringLiteral("Container &Listing   "));
    QVERIFY(!w.listing()->horizontalHeader()->isSectionHidden(ContainerListModel::Destination));
    w.close();
}

void TestJobWindow::currentTabIsHighlighted()
{
    JobFixture fx;
    const taglog tlg = fx.makeJob(JobFixture::smallJob(), true, 1);
    Window win(fx, tlg);
    BrowseMcont_label &w = *win.w;
    // The text of the current tab ends in three spaces. They have to move when the tab changes, so
    // both texts are compared before and after.
    QCOMPARE(w.tabs()->tabText(0), QStringLiteral("Container &Listing   "));
    QCOMPARE(w.tabs()->tabText(1), QStringLiteral("Ma&il.Dat Tree"));
    // Expand All works on the tree, so it is off while the listing is in front.
    QVERIFY(!w.action("JOBEXPANDALL")->isEnabled());
    w.tabs()->setCurrentIndex(1);
    QCOMPARE(w.tabs()->tabText(0), QStringLiteral("Container &Listing"));
    QCOMPARE(w.tabs()->tabText(1), QStringLiteral("Ma&il.Dat Tree   "));
    QVERIFY(w.action("JOBEXPANDALL")->isEnabled());
    // Each page has its own Change button, and the default moves with the tab, so that Return acts
    // on the page in front.
    QVERIFY(w.button("CHANGE")->isDefault());
    w.tabs()->setCurrentIndex(0);
    QVERIFY(w.button("CHANGE:3")->isDefault());
    // Coming back to the listing shows the locator although nothing was typed; in a newly opened
    // window it starts hidden, as locatorFindsContainer checks.
    QVERIFY(!w.locator()->isHidden());
    w.close();
}

void TestJobWindow::expandAllSurvivesAMark()
{
    JobFixture fx;
    const taglog tlg = fx.makeJob(JobFixture::smallJob(), true, 1, JobFixture::smallJobSegments());
    Window win(fx, tlg);
    BrowseMcont_label &w = *win.w;
    w.tabs()->setCurrentIndex(1);
    w.press("JOBEXPANDALL");
    // One header, two segments and ten tags make 13 rows.
    QCOMPARE(w.treeData()->rows().size(), size_t(1 + 2 + 10));
    // A tag of segment 0002.
    QTreeWidgetItem *tag = w.tree()->topLevelItem(0)->child(1)->child(0);
    w.tree()->setCurrentItem(tag);
    QTest::keyClick(w.tree(), Qt::Key_M, Qt::ControlModifier);
    // The mark must not fold the tree: the 13 rows are still there, and a positive level on every
    // one means that none is contracted.
    QCOMPARE(w.treeData()->rows().size(), size_t(1 + 2 + 10));
    for (const TreeRow &r : w.treeData()->rows())
        QVERIFY(r.level > 0);
    w.press("JOBCONTRACTALL");
    QCOMPARE(w.treeData()->rows().size(), size_t(1));
    w.close();
}

void TestJobWindow::dmmCommandStaysDisabled()
{
    // Without labeling lists no row has a DMM reference: the DMM command
    // and its button stay disabled; Run Vandrel is always offered.
    JobFixture fx;
    const taglog tlg = fx.makeJob(JobFixture::smallJob(), false, 1);
    Window win(fx, tlg);
    BrowseMcont_label &w = *win.w;
    ContainerListModel *m = w.model();
    // Two rows are tried, so the state of the commands is also checked after a change of the
    // current row.
    for (const char *id : {"000001", "000002"}) {
        w.listing()->setCurrentIndex(m->index(rowOf(m, id), 0));
        QVERIFY(!w.action("ASSISTANCEDMM")->isEnabled());
        QVERIFY(!w.action("DMMBUTTON")->isEnabled());
        QVERIFY(w.action("ASSISTANCERUNVANDREL")->isEnabled());
    }
    w.close();
}

void TestJobWindow::deleteFromListingKeepsCounts()
{
    JobFixture fx;
    const taglog tlg = fx.makeJob(JobFixture::smallJob(), true, 1, JobFixture::smallJobSegments());
    int requests = 0;
    // Declared before the form, which reaches the window's job through this pointer. It is null
    // until make_unique has returned, so the form can run only after that.
    std::unique_ptr<Window> win;
    // The tag form's delete: removes the tag and reports completed.
    auto form = [&](int request, mcont_label &mcl) {
        JobFile &jf = *win->w->job();
        ++requests;
        if (request != 3)
            return 2;
        // The fetch makes the row current in the table, and rowId then names it for the delete. A
        // separate key record keeps the fetch from overwriting the mcl of the caller.
        mcont_label key;
        key.SYSID = mcl.SYSID;
        if (!jf.MCL().fetch(mcont_label::SYSID_KEY, key))
            return 2;
        return jf.deleteTagRelated(jf.MCL().rowId()) ? 1 : 2;
    };
    win = std::make_unique<Window>(fx, tlg, form);
    BrowseMcont_label &w = *win->w;
    ContainerListModel *m = w.model();
    w.listing()->setCurrentIndex(m->index(rowOf(m, "000002"), 0)); // a marked tray
    w.button("DELETE:3")->click();
    QCOMPARE(requests, 1);
    QCOMPARE(m->rowCount(), 9);
    // The deleted tray leaves the counts it was part of: the total goes from 6 to 5 and the marked
    // tags from 2 to 1. The printed tag is untouched, so mailed stays 1.
    const Segment s = readSegment(fx, tlg, "0001");
    QCOMPARE(s.total, 5);
    QCOMPARE(s.tagged, 1);
    QCOMPARE(s.mailed, 1);
    QCOMPARE(s.status, 1);
    // The tree shows the lower count.
    QVERIFY(w.treeData()->rows()[1].text.endsWith(QStringLiteral("(2' Tray-1)")));
    w.close();
}

void TestJobWindow::treeInsertTakesTheSegment()
{
    JobFixture fx;
    const taglog tlg = fx.makeJob(JobFixture::smallJob(), true, 1, JobFixture::smallJobSegments());
    QStringList seen;
    Window win(fx, tlg, [&](int request, mcont_label &mcl) {
        // Request, job and segment go into one string, which shows both that the form ran and
        // which record it was given.
        seen << QStringLiteral("%1 %2 %3").arg(request).arg(mcl.JOBID, mcl.SEGMENTID);
        return 2;
    });
    BrowseMcont_label &w = *win.w;
    w.tabs()->setCurrentIndex(1);
    QTreeWidget *tree = w.tree();
    // On the header: Insert is hidden, double click does nothing.
    tree->setCurrentItem(tree->topLevelItem(0));
    QVERIFY(w.button("INSERT")->isHidden());
    // click() works on a hidden button too, so hiding alone does not stop Insert. The empty list
    // shows that it does nothing on the header.
    w.button("INSERT")->click();
    emit tree->itemDoubleClicked(tree->topLevelItem(0), 0);
    QVERIFY(seen.isEmpty());
    // On a segment: Insert takes its job and segment; Change stays hidden.
    tree->setCurrentItem(tree->topLevelItem(0)->child(1));
    QVERIFY(!w.button("INSERT")->isHidden());
    QVERIFY(w.button("CHANGE")->isHidden());
    w.button("INSERT")->click();
    emit tree->itemDoubleClicked(tree->topLevelItem(0)->child(1), 0);
    // One entry is expected: the click sends request 1 with the job and segment 0002 filled in,
    // and the double click adds nothing.
    QCOMPARE(seen, QStringList{QStringLiteral("1 JOB00001 0002")});
    w.close();
}

void TestJobWindow::eachKeyReachesOneCommand_data()
{
    QTest::addColumn<QKeySequence>("key");
    QTest::addColumn<QString>("control"); // empty: no command
    QTest::addColumn<bool>("inLocator");  // pressed while typing in the locator
    QTest::newRow("print tag") << QKeySequence(Qt::CTRL | Qt::Key_P) << "JOBPRINTLABEL" << false;
    QTest::newRow("print job") << QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_P) << "FILEPRINTJOB" << false;
    // Shift keeps job commands apart from the standard edit keys: Ctrl+Shift+C copies the job,
    // while Ctrl+C is left to the widgets.
    QTest::newRow("copy job") << QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_C) << "FILECOPYJOB" << false;
    QTest::newRow("mark all") << QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_A) << "MARKMARKALL" << false;
    QTest::newRow("unmark all") << QKeySequence(Qt::CTRL | Qt::Key_U) << "MARKUNMARKALL" << false;
    QTest::newRow("new job") << QKeySequence(Qt::CTRL | Qt::Key_Insert) << "FILENEWJOB" << false;
    QTest::newRow("open job") << QKeySequence(Qt::CTRL | Qt::Key_Return) << "FILEOPENJOB" << false;
    QTest::newRow("delete job") << QKeySequence(Qt::CTRL | Qt::Key_Delete) << "FILEDELETEJOB" << false;
    QTest::newRow("import") << QKeySequence(Qt::CTRL | Qt::Key_I) << "FILEIMPORTMAILDATFILE" << false;
    QTest::newRow("standard copy is left alone") << QKeySequence(Qt::CTRL | Qt::Key_C) << "" << false;
    QTest::newRow("standard select all is left alone") << QKeySequence(Qt::CTRL | Qt::Key_A) << "" << false;
    // The edit keys of the locator stay edit keys there; other keys still
    // reach their commands.
    QTest::newRow("select all in the locator") << QKeySequence(Qt::CTRL | Qt::Key_A) << "" << true;
    QTest::newRow("copy in the locator") << QKeySequence(Qt::CTRL | Qt::Key_C) << "" << true;
    QTest::newRow("Ctrl+Insert copies in the locator") << QKeySequence(Qt::CTRL | Qt::Key_Insert) << "" << true;
    QTest::newRow("Ctrl+Delete deletes a word in the locator") << QKeySequence(Qt::CTRL | Qt::Key_Delete) << "" << true;
    QTest::newRow("print tag from the locator") << QKeySequence(Qt::CTRL | Qt::Key_P) << "JOBPRINTLABEL" << true;
    QTest::newRow("mark all from the locator") << QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_A) << "MARKMARKALL"
                                               << true;
}

void TestJobWindow::eachKeyReachesOneCommand()
{
    QFETCH(QKeySequence, key);
    QFETCH(QString, control);
    QFETCH(bool, inLocator);
    JobFixture fx;
    const taglog tlg = fx.makeJob(JobFixture::smallJob(), false, 1);
    Window win(fx, tlg);
    BrowseMcont_label &w = *win.w;
    int hits = 0;
    QString hit, keyed;
    const QList<QAction *> all = w.findChildren<QAction *>();
    // Counts the actions that own the key, because Qt triggers none when two enabled ones share a
    // shortcut. Names are appended to hit, so a key that set off two commands would show both.
    for (QAction *a : all) {
        if (a->shortcut() == key) {
            ++hits;
            keyed = a->objectName();
        }
        connect(a, &QAction::triggered, this, [&hit, a] { hit += a->objectName(); });
    }
    // Not checked for the locator rows: there a key such as Ctrl+Insert has an owner and still
    // must not reach it.
    if (!inLocator)
        QCOMPARE(hits, control.isEmpty() ? 0 : 1);
    // A command that is not built is disabled: its key is its own but
    // reaches nothing.
    if (!control.isEmpty() && !w.action(control)->isEnabled()) {
        QCOMPARE(keyed, control);
        control.clear();
    }
    w.listing()->setFocus();
    QWidget *target = w.listing();
    if (inLocator) {
        // Typing moves the focus from the listing to the locator, so the key is then sent to the
        // widget a user would be in.
        QTest::keyClicks(w.listing(), QStringLiteral("00"));
        QVERIFY(w.locator()->hasFocus());
        QCOMPARE(w.locator()->text(), QStringLiteral("00"));
        target = w.locator();
    }
    const bool deleteWord = key == QKeySequence(Qt::CTRL | Qt::Key_Delete);
    // After typing the cursor is at the end, where Ctrl+Delete has no word to remove. From
    // position 0 it deletes 00.
    if (inLocator && deleteWord)
        w.locator()->setCursorPosition(0);
    QTest::keySequence(target, key);
    QCOMPARE(hit, control);
    // For the edit keys an empty hit is not enough. The locator also has to act on them, which the
    // selected or the emptied text shows.
    if (inLocator && key == QKeySequence(Qt::CTRL | Qt::Key_A))
        QCOMPARE(w.locator()->selectedText(), QStringLiteral("00"));
    if (inLocator && deleteWord)
        QCOMPARE(w.locator()->text(), QString());
    // A job command closes the window itself, so close is called only if the window is still open.
    if (w.isVisible())
        w.close();
}

QTEST_MAIN(TestJobWindow)
#include "test_jobwindow.moc"
