/*
 * Drives the tag form, the job window that opens it and the ZIP listing through their own
 * controls, then checks the stored job. Each test builds a fresh bench with a ten-tag job, so no
 * test depends on another. Forms opened directly are shown without blocking, which lets the test
 * type and click between checks. Where the job window opens the form itself the click blocks, so a
 * zero timer set beforehand does the work inside the form. Saves show in the tag count and in the
 * piece total of segment 0001.
 */
#include "common/JobFixture.h"
#include "common/TableRows.h"

#include "core/jobs/JobFile.h"
#include "core/services/LabelingListService.h"
#include "gui/jobwindow/BrowseMcont_label.h"
#include "gui/tagform/SelectLLCSZip.h"
#include "gui/tagform/UpdateMcont_label.h"
#include "jobwindow/ContainerListModel.h"
#include "platform/LabelingLists.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QTimer>
#include <QTreeWidget>
#include <QtTest>

namespace {

// The members go in reverse order: the open job and the labeling lists are released before the
// fixture whose context they were made with.
struct Bench {
    JobFixture fx;
    taglog tlg;
    std::unique_ptr<LabelingLists> lists;
    std::unique_ptr<JobFile> job;

    Bench()
    {
        AppContext &ctx = fx.ctx;
        tlg = fx.makeJob(JobFixture::smallJob(), true, 1, JobFixture::smallJobSegments());
        lists = startLabelingLists(ctx);
        fx.trayLetterDefaults();
        ctx.imb.PRINTIMTB = 1;
        ctx.glo.IMTBSERIAL = 77;
        job = fx.openJob(tlg);
    }

    // Asks the job again on each call, so a test can compare the totals before and after a save.
    msegment segment(const QString &id) { return fetchSegment(*job, id); }
};

// findChild looks through all levels below w and accepts subclasses, so W may be plain QWidget
// when the control's type doesn't matter. A wrong name or type gives null and a warning with the
// name.
template <class W>
W *find(QWidget *w, const QString &name)
{
    W *c = w->findChild<W *>(name);
    if (!c)
        qWarning("no control %s", qPrintable(name));
    return c;
}

// Replaces the field's text with key strokes and leaves it by Tab. editingFinished is emitted as
// well because in a window without the focus the Tab may not raise it; the form's handler can
// therefore run twice for one entry.
void type(QWidget *w, const QString &name, const QString &text)
{
    auto *e = find<QLineEdit>(w, name);
    e->setFocus();
    e->selectAll();
    QTest::keyClicks(e, text);
    QTest::keyClick(e, Qt::Key_Tab);
    emit e->editingFinished();
}

} // namespace

class TestTagFormWindow : public QObject {
    Q_OBJECT
private slots:
    void insertTrayFromScratch();
    void cancelLeavesNothing();
    void duplicateShowsOneMessageAndStays();
    void typedPartIsMarkedAndCtrlZGivesItBack();
    void jobWindowInsertOpensTheForm();
    void jobWindowDeleteAsksAndCounts();
    void treeChangeOpensTheFormOnTheTag();
    void leftAtThePartStartGoesBack();
    void toolbarSavePressesOk();
    void printOnDemandMakesPrintTheDefault();
    void noOverridesLocksTheTagLines();
    void zipListingPicksByTypedDigits();
};

void TestTagFormWindow::insertTrayFromScratch()
{
    Bench b;
    const int32_t total = b.segment("0001").TOTAL_PCS;
    UpdateMcont_label w(b.fx.ctx, *b.job, b.tlg, TagFormModel::Insert);
    QVERIFY(w.open({}));
    w.show();
    QCOMPARE(w.windowTitle(), QStringLiteral("Adding Tag to Job"));
    QCOMPARE(find<QComboBox>(&w, "CLS")->currentText(), QStringLiteral("First Class"));
    QCOMPARE(find<QComboBox>(&w, "SUBTYPE")->currentText(), QStringLiteral("3-Digit"));
    QCOMPARE(find<QLineEdit>(&w, "DISPLAYCONTAINERID")->text(), QStringLiteral("000011"));
    QVERIFY(find<QWidget>(&w, "SEGMENTID")->isVisible());
    // Three digits are enough here: with the 3-Digit subtype, 606 gives the prompt, a Chicago
    // destination and the contents line.
    type(&w, "ZIPCODE", "606");
    QCOMPARE(find<QLabel>(&w, "ZIPCODE:PROMPT")->text(), QStringLiteral("&Destination 3D Zip:"));
    QVERIFY(find<QLineEdit>(&w, "DESTINATIONPRINT")->text().contains("CHICAGO"));
    QCOMPARE(find<QLineEdit>(&w, "CONTENTPRINT")->text(), QStringLiteral("FCM LTR 3D BC"));
    // the tag view shows the code the tag prints with
    w.tabs()->setCurrentIndex(3);
    QVERIFY(!w.preview()->pixmap().isNull());
    // Taken before OK so that the stored code can be compared with the one on view.
    const QString code = w.model().shownCode();
    QCOMPARE(code.size(), 24);
    QCOMPARE(find<QLineEdit>(&w, "TRAYPART2")->text(), QStringLiteral("123456000"));
    QCOMPARE(find<QLabel>(&w, "HUMANREADABLE")->text(), w.model().codes.humanReadable24);
    find<QPushButton>(&w, "OK")->click();
    QVERIFY(!w.isVisible());
    QCOMPARE(w.result(), int(QDialog::Accepted));
    mcont_label saved;
    for (const mcont_label &m : allRows(b.job->MCL()))
        if (m.CONTAINERID == "000011")
            saved = m;
    QCOMPARE(saved.LABELBARCODECHAR24, code);
    QCOMPARE(b.segment("0001").TOTAL_PCS, total + 1);
}

void TestTagFormWindow::cancelLeavesNothing()
{
    // The inner block destroys the form first, so the counts also cover anything done while it
    // closes.
    Bench b;
    {
        UpdateMcont_label w(b.fx.ctx, *b.job, b.tlg, TagFormModel::Insert);
        QVERIFY(w.open({}));
        w.show();
        type(&w, "ZIPCODE", "606");
        find<QPushButton>(&w, "CANCEL")->click();
        QCOMPARE(w.result(), int(QDialog::Rejected));
    }
    QCOMPARE(b.job->MCL().count(), int64_t(10));
    QCOMPARE(b.segment("0001").TOTAL_PCS, 6);
}

void TestTagFormWindow::duplicateShowsOneMessageAndStays()
{
    Bench b;
    UpdateMcont_label w(b.fx.ctx, *b.job, b.tlg, TagFormModel::Insert);
    QVERIFY(w.open({}));
    w.show();
    type(&w, "ZIPCODE", "606");
    // 000001 is already in the job, so OK must be refused: the form stays up with one message and
    // the count stays at ten.
    type(&w, "DISPLAYCONTAINERID", "000001");
    find<QPushButton>(&w, "OK")->click();
    QVERIFY(w.isVisible());
    QCOMPARE(b.fx.messages.shown().size(), size_t(1));
    QCOMPARE(b.fx.messages.shown().front().title, QStringLiteral("Duplicate Error Warning..."));
    find<QPushButton>(&w, "CANCEL")->click();
    QCOMPARE(b.job->MCL().count(), int64_t(10));
}

void TestTagFormWindow::typedPartIsMarkedAndCtrlZGivesItBack()
{
    Bench b;
    UpdateMcont_label w(b.fx.ctx, *b.job, b.tlg, TagFormModel::Insert);
    QVERIFY(w.open({}));
    w.show();
    type(&w, "ZIPCODE", "606");
    w.tabs()->setCurrentIndex(3);
    auto *part3 = find<QLineEdit>(&w, "TRAYPART3");
    const QString computed = part3->text();
    part3->setFocus();
    part3->selectAll();
    // Typed without a Tab, because the mark and the changed code must show while the field still
    // has the focus.
    QTest::keyClicks(part3, "55555");
    QCOMPARE(part3->toolTip(), QStringLiteral("Press Ctrl+Z to get calculated value."));
    // The third part takes characters 19 to 23 of the 24, which is offset 18 with length 5.
    QVERIFY(w.model().shownCode().mid(18, 5) == "55555");
    QTest::keyClick(part3, Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(part3->text(), computed);
    QVERIFY(part3->toolTip().isEmpty());
    find<QPushButton>(&w, "CANCEL")->click();
}

void TestTagFormWindow::jobWindowInsertOpensTheForm()
{
    Bench b;
    b.fx.ctx.glo.JOBMODE = 69;
    b.fx.ctx.glo.CMD_RUNNABLE = {3, 4, 5, 6, 8};
    BrowseMcont_label w(b.fx.ctx);
    QVERIFY(w.launch(&b.tlg));
    w.show();
    QVERIFY(w.button("INSERT:3")->isEnabled());
    bool seen = false;
    // The click below doesn't return until the form closes, so the timer is set first and fires in
    // the form's event loop. If some other window is on top, seen stays false and the test fails
    // without typing into it.
    QTimer::singleShot(0, this, [&] {
        auto *form = qobject_cast<UpdateMcont_label *>(QApplication::activeModalWidget());
        if (!form)
            return;
        seen = true;
        // the window's own settings have no automatic container ID
        type(form, "DISPLAYCONTAINERID", "000011");
        type(form, "ZIPCODE", "606");
        find<QPushButton>(form, "OK")->click();
    });
    w.button("INSERT:3")->click();
    QVERIFY(seen);
    QCOMPARE(w.model()->rowCount(), 11);
    // The small job starts segment 0001 at 6 pieces; the new tag adds one.
    QCOMPARE(b.segment("0001").TOTAL_PCS, 7);
    // the tree's Change opens the form on the tag
    w.tabs()->setCurrentIndex(1);
    w.close();
}

void TestTagFormWindow::jobWindowDeleteAsksAndCounts()
{
    Bench b;
    b.fx.ctx.glo.JOBMODE = 69;
    b.fx.ctx.glo.CMD_RUNNABLE = {3, 4, 5, 6, 8};
    BrowseMcont_label w(b.fx.ctx);
    QVERIFY(w.launch(&b.tlg));
    w.show();
    ContainerListModel *m = w.model();
    // Looks the row up by its shown ID, so the test doesn't rely on positions that may shift; -1
    // means the ID isn't listed.
    auto rowOf = [m](const QString &id) {
        for (int r = 0; r < m->rowCount(); ++r)
            if (m->rowAt(r)->cells[ContainerListModel::DisplayId] == id)
                return r;
        return -1;
    };
    // No keeps the tag
    w.listing()->setCurrentIndex(m->index(rowOf("000002"), 0));
    // The answer has to be queued before the click, because the question comes up and is answered
    // within it.
    b.fx.messages.answer(Msg::No);
    w.button("DELETE:3")->click();
    QCOMPARE(m->rowCount(), 10);
    // Yes removes it, and the segment loses it
    w.listing()->setCurrentIndex(m->index(rowOf("000002"), 0));
    b.fx.messages.answer(Msg::Yes);
    w.button("DELETE:3")->click();
    QCOMPARE(m->rowCount(), 9);
    QCOMPARE(b.fx.messages.shown().back().text,
             QStringLiteral("Are you sure you want to delete the highlighted record?"));
    QCOMPARE(b.segment("0001").TOTAL_PCS, 5);
    w.close();
}

void TestTagFormWindow::treeChangeOpensTheFormOnTheTag()
{
    Bench b;
    b.fx.ctx.glo.JOBMODE = 69;
    b.fx.ctx.glo.CMD_RUNNABLE = {3, 4, 5, 6, 8};
    BrowseMcont_label w(b.fx.ctx);
    QVERIFY(w.launch(&b.tlg));
    w.show();
    w.tabs()->setCurrentIndex(1);
    QTreeWidget *tree = w.tree();
    // The branches are opened before the first tag is reached, two levels under the first top
    // item.
    w.press(QStringLiteral("EXPAND"));
    QTreeWidgetItem *tag = tree->topLevelItem(0)->child(0)->child(0);
    QVERIFY(tag);
    tree->setCurrentItem(tag);
    QVERIFY(w.button("CHANGE")->isEnabled());
    QString opened;
    QTimer::singleShot(0, this, [&] {
        auto *form = qobject_cast<UpdateMcont_label *>(QApplication::activeModalWidget());
        if (!form)
            return;
        // One string holds both the title and the segment, so the check after the click proves
        // that the form opened for a change and on a tag of the expected segment. It stays empty
        // if the form didn't come up.
        opened = form->windowTitle() + " " + form->model().mcl.SEGMENTID;
        find<QPushButton>(form, "CANCEL")->click();
    });
    w.button("CHANGE")->click();
    QCOMPARE(opened, QStringLiteral("Changing Tag Information 0001"));
    w.close();
}

void TestTagFormWindow::leftAtThePartStartGoesBack()
{
    Bench b;
    UpdateMcont_label w(b.fx.ctx, *b.job, b.tlg, TagFormModel::Insert);
    QVERIFY(w.open({}));
    w.show();
    // hasFocus() is true only in the active window, so the focus checks below need this wait.
    QVERIFY(QTest::qWaitForWindowActive(&w));
    type(&w, "ZIPCODE", "606");
    w.tabs()->setCurrentIndex(3);
    auto *part2 = find<QLineEdit>(&w, "TRAYPART2");
    auto *part3 = find<QLineEdit>(&w, "TRAYPART3");
    part3->setFocus();
    // From position 1 the first Left just moves to 0; the second has nowhere to go in this field
    // and moves to the end of part 2, position 9 of nine characters.
    part3->setCursorPosition(1);
    QTest::keyClick(part3, Qt::Key_Left);
    QVERIFY(part3->hasFocus()); // not at the start yet
    QTest::keyClick(part3, Qt::Key_Left);
    QVERIFY(part2->hasFocus());
    QCOMPARE(part2->cursorPosition(), 9);
    find<QPushButton>(&w, "CANCEL")->click();
}

void TestTagFormWindow::toolbarSavePressesOk()
{
    Bench b;
    UpdateMcont_label w(b.fx.ctx, *b.job, b.tlg, TagFormModel::Insert);
    QVERIFY(w.open({}));
    w.show();
    type(&w, "ZIPCODE", "606");
    QVERIFY(w.action("DMMBUTTON")->isEnabled());
    w.action("SAVEBUTTON")->trigger();
    QCOMPARE(w.result(), int(QDialog::Accepted));
    QCOMPARE(b.job->MCL().count(), int64_t(11));
}

void TestTagFormWindow::printOnDemandMakesPrintTheDefault()
{
    Bench b;
    UpdateMcont_label w(b.fx.ctx, *b.job, b.tlg, TagFormModel::Insert);
    QVERIFY(w.open({}));
    w.show();
    auto *ok = find<QPushButton>(&w, "OK");
    auto *print = find<QPushButton>(&w, "PRINT");
    QVERIFY(ok->isDefault());
    // The switch is kept in the context as PRINT_ON_ENTER and moves the default, the button Enter
    // presses, from OK to PRINT; a second trigger moves it back.
    w.action("PRINTONDEMAND")->trigger();
    QCOMPARE(b.fx.ctx.glo.PRINT_ON_ENTER, uint8_t(1));
    QVERIFY(print->isDefault());
    QVERIFY(!ok->isDefault());
    w.action("PRINTONDEMAND")->trigger();
    QVERIFY(ok->isDefault());
    find<QPushButton>(&w, "CANCEL")->click();
    // a change has no print on demand to switch
    UpdateMcont_label c(b.fx.ctx, *b.job, b.tlg, TagFormModel::Change);
    mcont_label first = allRows(b.job->MCL()).front();
    QVERIFY(c.open(first));
    QVERIFY(!c.action("PRINTONDEMAND")->isEnabled());
    find<QPushButton>(&c, "CANCEL")->click();
}

void TestTagFormWindow::noOverridesLocksTheTagLines()
{
    Bench b;
    b.fx.ctx.tco.NO_OVER_RIDES = 1;
    UpdateMcont_label w(b.fx.ctx, *b.job, b.tlg, TagFormModel::Insert);
    QVERIFY(w.open({}));
    for (const char *n : {"DESTINATIONPRINT", "CONTENTPRINT", "LABELBARCODECHAR10", "ORIGINPRINT", "DESTZIP",
                          "EXTRANEOUSPRINT"})
        QVERIFY2(!find<QWidget>(&w, n)->isEnabled(), n);
    // The ZIP entry stays open, since the tag lines are worked out from it.
    QVERIFY(find<QWidget>(&w, "ZIPCODE")->isEnabled());
    find<QPushButton>(&w, "CANCEL")->click();
}

void TestTagFormWindow::zipListingPicksByTypedDigits()
{
    Bench b;
    TYPQQNCININFO row;
    row.LLCSZRECORDTYPE = "CITY";
    row.STATEID = "IL";
    // row is both the request and the answer: its state presets the filter, and OK writes the
    // chosen city back into it.
    SelectLLCSZipWindow w(b.fx.ctx, row, "60601", true);
    w.show();
    QCOMPARE(w.windowTitle(), QStringLiteral("Zip Listing"));
    auto *states = find<QComboBox>(&w, "SSTATEFILTER");
    QVERIFY(states->count() > 0);
    QCOMPARE(states->currentText(), QStringLiteral("IL"));
    auto *list = find<QTreeWidget>(&w, "ZIPLIST");
    // no ZIP named: the list fills when a state is chosen
    QCOMPARE(list->topLevelItemCount(), 0);
    // Setting a combo box from code doesn't send activated(), so the user's choice is imitated
    // here.
    emit states->activated(states->currentIndex());
    QVERIFY(list->topLevelItemCount() > 0);
    QCOMPARE(find<QLabel>(&w, "RECORDSREAD")->text(), QString::number(list->topLevelItemCount()));
    list->setFocus();
    // The typed digits gather in the locator label and the list's current row ends on the matching
    // ZIP; OK then returns it.
    QTest::keyClicks(list, "60611");
    QCOMPARE(find<QLabel>(&w, "SLOCATORZIP")->text(), QStringLiteral("60611"));
    QCOMPARE(list->currentItem()->text(1), QStringLiteral("60611"));
    find<QPushButton>(&w, "OKBUTTON")->click();
    QCOMPARE(w.result(), QStringLiteral("60611"));
    QCOMPARE(text::clip(row.CITY), QStringLiteral("CHICAGO"));
}

QTEST_MAIN(TestTagFormWindow)
#include "test_tagform.moc"
