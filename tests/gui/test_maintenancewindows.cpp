/*
 * Opens the SelectReindex and SelectPurge windows with a callback that receives the dialog, works
 * its list and buttons, and returns a result code. The checks sit in an inner lambda that is
 * called on the spot, because a failing QCOMPARE or QVERIFY does a bare return, which a callback
 * returning int cannot contain. Such a failure leaves only the inner lambda, and the callback
 * still returns a code. Effects on job records, job files, messages and progress windows are
 * checked once the window function has returned.
 */
#include "common/JobFixture.h"
#include "common/ShownTexts.h"

#include "core/dictionary/GlobalFiles.h"
#include "gui/maintenance/SelectWorkList.h"

#include <QDialog>
#include <QFileInfo>
#include <QPushButton>
#include <QTableView>
#include <QtTest>

namespace {

// The work file is expected to exist while a selection window is open and to be gone once it has
// returned.
QString workFile(JobFixture &fx)
{
    return GlobalFiles::pathOf(fx.ctx.glo.DATAPATH, QStringLiteral("tagtwo.tps"));
}

QPushButton *button(QDialog &d, const char *name)
{
    auto *b = d.findChild<QPushButton *>(QString::fromLatin1(name));
    // qFatal() ends the program, so callers can use the returned pointer without testing it.
    if (!b)
        qFatal("no button %s", name);
    return b;
}

QTableView *list(QDialog &d)
{
    // The dialog must contain a view with this object name, as the helpers below use the result
    // directly.
    return d.findChild<QTableView *>(QStringLiteral("list"));
}

QString cell(QDialog &d, int row, int column, int role = Qt::DisplayRole)
{
    QAbstractItemModel *m = list(d)->model();
    return m->data(m->index(row, column), role).toString();
}

bool checked(QDialog &d, int row)
{
    QAbstractItemModel *m = list(d)->model();
    // The tick is held in column 0 as a check state. A partly checked or missing state counts as
    // not checked.
    return m->data(m->index(row, 0), Qt::CheckStateRole).toInt() == Qt::Checked;
}

void selectRow(QDialog &d, int row)
{
    // Makes the row current, which is the row the tag button works on.
    list(d)->setCurrentIndex(list(d)->model()->index(row, 0));
}

} // namespace

class TestMaintenanceWindows : public QObject {
    Q_OBJECT
private slots:
    void reindexWindowShowsTheSystemRowsChosen();
    void tagCaptionFollowsTheRow();
    void tagAllAndUntagAll();
    void purgeWindowPurgesTheChosenJobs();
    void purgeAnsweredNoDeletesNothing();
    void reindexProcessRunsTheChosenRows();
};

void TestMaintenanceWindows::reindexWindowShowsTheSystemRowsChosen()
{
    JobFixture fx;
    fx.makeJob(JobFixture::smallJob(), true);
    // Shows that the callback ran at all; without it, a window that never called back would pass
    // with its inner checks skipped.
    bool driven = false;
    SelectReindex(fx.ctx, nullptr, [&](QDialog &d) {
        [&] {
        driven = true;
        QCOMPARE(d.windowTitle(), QStringLiteral("Reindex Files Utility"));
        // Two System rows come first, followed by one Queue row for the single job made above.
        QCOMPARE(list(d)->model()->rowCount(), 3);
        QCOMPARE(cell(d, 0, 0), QStringLiteral("Print Queue Log File"));
        QCOMPARE(cell(d, 1, 0), QStringLiteral("Print Media File"));
        QCOMPARE(cell(d, 0, 1), QStringLiteral("System"));
        QCOMPARE(cell(d, 2, 1), QStringLiteral("Queue"));
        QCOMPARE(cell(d, 2, 0), QStringLiteral("JOB00001/Test job"));
        // System rows start ticked and job rows do not, so pressing process without any tagging
        // covers just the System rows.
        QVERIFY(checked(d, 0) && checked(d, 1) && !checked(d, 2));
        QCOMPARE(list(d)->model()->headerData(4, Qt::Horizontal).toString(), QStringLiteral("File"));
        QVERIFY(!button(d, "insert")->isEnabled());
        QVERIFY(!button(d, "delete")->isEnabled());
        QVERIFY(QFileInfo::exists(workFile(fx)));
        }();
        return int(QDialog::Rejected);
    });
    QVERIFY(driven);
    // The file must go even though the window was left with Rejected.
    QVERIFY(!QFileInfo::exists(workFile(fx)));
    QCOMPARE(fx.dialogs.progressWindows()[0].title, QStringLiteral("Building Work File"));
}

void TestMaintenanceWindows::tagCaptionFollowsTheRow()
{
    JobFixture fx;
    fx.makeJob({}, false);
    SelectReindex(fx.ctx, nullptr, [&](QDialog &d) {
        [&] {
        selectRow(d, 0);
        // The caption names what a click would do: row 0 starts ticked, so it offers to untag, and
        // after the click it offers to tag.
        QCOMPARE(button(d, "tag")->text(), QStringLiteral("un&Tag"));
        button(d, "tag")->click();
        QVERIFY(!checked(d, 0));
        QCOMPARE(button(d, "tag")->text(), QStringLiteral("&Tag"));
        // Row 2 is the job's row, which starts unticked, so the caption runs the opposite way.
        selectRow(d, 2);
        QCOMPARE(button(d, "tag")->text(), QStringLiteral("&Tag"));
        button(d, "tag")->click();
        QVERIFY(checked(d, 2));
        QCOMPARE(button(d, "tag")->text(), QStringLiteral("un&Tag"));
        // Tagging must not move the current row, or the next click would act on another one.
        QCOMPARE(list(d)->currentIndex().row(), 2);
        }();
        return int(QDialog::Rejected);
    });
}

void TestMaintenanceWindows::tagAllAndUntagAll()
{
    JobFixture fx;
    fx.makeJob({}, false);
    fx.makeJob({}, false);
    SelectPurge(fx.ctx, nullptr, [&](QDialog &d) {
        [&] {
        QCOMPARE(d.windowTitle(), QStringLiteral("Print Job Purge Selection"));
        QCOMPARE(list(d)->model()->rowCount(), 2);
        // Row 1 rather than row 0, so that a list jumping back to its first row after tagAll would
        // be noticed.
        selectRow(d, 1);
        button(d, "tagAll")->click();
        QVERIFY(checked(d, 0) && checked(d, 1));
        QCOMPARE(list(d)->currentIndex().row(), 1);
        button(d, "untagAll")->click();
        QVERIFY(!checked(d, 0) && !checked(d, 1));
        }();
        return int(QDialog::Rejected);
    });
}

void TestMaintenanceWindows::purgeWindowPurgesTheChosenJobs()
{
    JobFixture fx;
    const taglog a = fx.makeJob({}, false);
    const taglog b = fx.makeJob({}, false);
    const taglog c = fx.makeJob({}, false);
    // Set before the window opens, because the confirmation is asked inside the process click.
    fx.messages.answer(Msg::Yes);
    // Stays -1, which is neither Accepted nor Rejected, if a step in the callback stops before
    // process has been clicked.
    int result = -1;
    SelectPurge(fx.ctx, nullptr, [&](QDialog &d) {
        [&] {
        // Rows follow the order of creation, so this tags a and c. Leaving b between them shows
        // that the purge goes by the ticks and not by a range.
        for (int row : {0, 2}) {
            selectRow(d, row);
            button(d, "tag")->click();
        }
        button(d, "process")->click();
        result = d.result();
        }();
        // Hands back the dialog's own result, so the window function sees the outcome of the
        // process click.
        return result;
    });
    QCOMPARE(result, int(QDialog::Accepted));
    QCOMPARE(fx.messages.shown()[0].text,
             QStringLiteral("This process will permanently delete all tagged jobs. Are you sure?"));
    QCOMPARE(fx.messages.shown()[0].title, QStringLiteral("Process Check"));
    QVERIFY2(fx.messages.shown().size() == 1, qPrintable(shownTexts(fx.messages)));
    QVERIFY(!fx.taglogExists(a.SYSID) && !fx.jobFileExists(a));
    QVERIFY(fx.taglogExists(b.SYSID) && fx.jobFileExists(b));
    QVERIFY(!fx.taglogExists(c.SYSID) && !fx.jobFileExists(c));
    QCOMPARE(fx.dialogs.progressWindows().back().title, QStringLiteral("Deleting Queue File(s)"));
    QVERIFY(!QFileInfo::exists(workFile(fx)));
}

void TestMaintenanceWindows::purgeAnsweredNoDeletesNothing()
{
    JobFixture fx;
    const taglog a = fx.makeJob({}, false);
    fx.messages.answer(Msg::No);
    SelectPurge(fx.ctx, nullptr, [&](QDialog &d) {
        [&] {
        button(d, "tagAll")->click();
        button(d, "process")->click();
        // Answering No must not accept the dialog, whether or not it is still on screen.
        QVERIFY(d.isVisible() || d.result() != QDialog::Accepted);
        }();
        return int(QDialog::Rejected);
    });
    QVERIFY(fx.taglogExists(a.SYSID) && fx.jobFileExists(a));
    // A purge that went ahead would add the window titled "Deleting Queue File(s)" and make the
    // count two.
    QCOMPARE(int(fx.dialogs.progressWindows().size()), 1);
}

void TestMaintenanceWindows::reindexProcessRunsTheChosenRows()
{
    JobFixture fx;
    fx.makeJob(JobFixture::smallJob(), true);
    int result = -1;
    SelectReindex(fx.ctx, nullptr, [&](QDialog &d) {
        [&] {
        // Nothing is tagged first: the rows ticked when the window opens are the ones processed.
        button(d, "process")->click();
        result = d.result();
        }();
        return result;
    });
    QCOMPARE(result, int(QDialog::Accepted));
    QVERIFY2(fx.messages.shown().empty(), qPrintable(shownTexts(fx.messages)));
    QCOMPARE(fx.dialogs.progressWindows().back().title, QStringLiteral("Building Files"));
}

QTEST_MAIN(TestMaintenanceWindows)
#include "test_maintenancewindows.moc"
