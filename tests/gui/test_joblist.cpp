/*
 * Drives the job form, the job listing and the job picker through scripted answers, then checks
 * the taglog table, titles and messages. A test builds a Fixture, sets JOBMODE, adds the jobs it
 * needs and passes a driver function that receives the dialog, works its widgets and returns the
 * result code. Values wanted from a dialog are copied to local variables inside the driver and
 * compared after the call, because the dialog is in reach only there. The last tests use
 * TaglogListModel directly, without a window.
 */
#include "core/AppContext.h"
#include "core/dictionary/GlobalFiles.h"
#include "gui/jobs/JobList.h"
#include "gui/jobs/JobListWindows.h"
#include "core/jobs/TaglogListModel.h"
#include "core/support/Messages.h"
#include "platform/DayNumbers.h"

#include <QApplication>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTemporaryDir>
#include <QtTest>
#include <sqlite3.h>

namespace {

// Member order matters: dir is declared before files, so the directory exists when files takes its
// path, and destruction in reverse order ends files before dir deletes the directory. ctx holds
// pointers to the members, so a Fixture has to stay where it was built.
struct Fixture {
    Fixture() : files(dir.path())
    {
        ctx.files = &files;
        ctx.messages = &messages;
        ctx.glo.DATAPATH = dir.path() + "/";
        ctx.glo.WINDOWSETTINGSFILE = dir.filePath("crln.ini");
    }
    // SYSID is not set here; the tests rely on the insert numbering jobs 1, 2, 3 in call order. A
    // failing QVERIFY leaves just this function, so the calling test goes on with the failure
    // recorded.
    void addJob(const QString &id, int32_t date, const QString &number = QString())
    {
        taglog t;
        t.JOB_ID = id;
        t.JOBNUMBER = number;
        t.CREATION_DATE = date;
        QVERIFY(files.TLG().insert(t));
    }
    QTemporaryDir dir;
    ScriptedMessages messages;
    AppContext ctx;
    GlobalFiles files;
};

// Fills the form and presses a button.
DialogDriver press(const char *buttonName, const QString &jobId = QString(), const QString &number = QString())
{
    // Captures by value, since the function runs after press has returned. A null text leaves the
    // field as the form filled it, while an empty but non-null text would clear it. A dialog may
    // lack the two fields, but the named button has to exist.
    return [=](QDialog &d) {
        if (auto *e = d.findChild<QLineEdit *>("jobId"); e && !jobId.isNull())
            e->setText(jobId);
        if (auto *e = d.findChild<QLineEdit *>("jobNumber"); e && !number.isNull())
            e->setText(number);
        d.findChild<QPushButton *>(buttonName)->click();
        return d.result();
    };
}

} // namespace

// Qt Test runs the private slots in order of declaration. A slot ending in _data fills a table,
// and the slot of the same name runs once per row, reading it with QFETCH.
class TestJobList : public QObject {
    Q_OBJECT

private slots:
    void newJobGetsNumberFileNameAndStamp()
    {
        Fixture f;
        f.ctx.glo.JOBMODE = 1;
        taglog t;
        t.JOB_ID = "left over";
        QVERIFY(UpdateTaglog(f.ctx, t, FormRequest::Insert, nullptr, press("ok", "JOB1", "N-7")));
        QCOMPARE(t.SYSID, 1);
        QCOMPARE(t.FILENAME, QStringLiteral("00000001.tps"));
        QCOMPARE(t.JOB_ID, QStringLiteral("JOB1"));
        QCOMPARE(t.CREATION_DATE, DayNumbers::today());
        QVERIFY(t.CREATION_TIME > 0);
        // Reading the row back by key proves that the values reached the table, not just the
        // record t.
        taglog stored;
        stored.SYSID = 1;
        QVERIFY(f.files.TLG().fetch(taglog::SYSID_KEY, stored));
        QCOMPARE(stored.JOBNUMBER, QStringLiteral("N-7"));
        QCOMPARE(stored.FILENAME, QStringLiteral("00000001.tps"));
        QCOMPARE(f.files.TLG().count(), 1);
    }

    void twelfthJobFile()
    {
        Fixture f;
        // Eleven rows take the numbers 1 to 11, so the new job gets 12. Its file name is the
        // decimal number padded to eight places; in hexadecimal it would end in C.
        for (int i = 0; i < 11; ++i)
            f.addJob(QString("J%1").arg(i), 80000);
        f.ctx.glo.JOBMODE = 1;
        taglog t;
        QVERIFY(UpdateTaglog(f.ctx, t, FormRequest::Insert, nullptr, press("ok")));
        QCOMPARE(t.FILENAME, QStringLiteral("00000012.tps"));
    }

    void cancelGivesTheNumberBack()
    {
        Fixture f;
        f.ctx.glo.JOBMODE = 1;
        taglog t;
        QVERIFY(!UpdateTaglog(f.ctx, t, FormRequest::Insert, nullptr, press("cancel", "X")));
        QCOMPARE(f.files.TLG().count(), 0);
        // A number used up by the cancelled form would show here as 2.
        taglog again;
        QVERIFY(UpdateTaglog(f.ctx, again, FormRequest::Insert, nullptr, press("ok")));
        QCOMPARE(again.SYSID, 1);
    }

    void importedJobHidesTheJobId()
    {
        Fixture f;
        f.ctx.glo.JOBMODE = 3;
        taglog t;
        t.JOB_ID = "MDJOB001";
        t.JOBNUMBER = "12345";
        t.DESCRIPTION = "Spring catalog";
        t.IMPORTED = 1;
        bool hidden = false;
        QString shownNumber;
        QVERIFY(UpdateTaglog(f.ctx, t, FormRequest::Insert, nullptr, [&](QDialog &d) {
            // isVisible() is false for a child of a window not yet shown, so without show() the
            // check would pass for any field.
            d.show();
            hidden = !d.findChild<QLineEdit *>("jobId")->isVisible();
            shownNumber = d.findChild<QLineEdit *>("jobNumber")->text();
            // Text forced into the hidden field must not reach the record: JOB_ID is still
            // MDJOB001 after OK.
            d.findChild<QLineEdit *>("jobId")->setText("CHANGED");
            d.findChild<QPushButton *>("ok")->click();
            return d.result();
        }));
        QVERIFY(hidden);
        QCOMPARE(shownNumber, QStringLiteral("12345"));
        QCOMPARE(t.JOB_ID, QStringLiteral("MDJOB001"));
        QCOMPARE(t.IMPORTED, uint8_t(1));
    }

    void copyKeepsTheSourceTexts()
    {
        Fixture f;
        f.addJob("SRC", 70000, "77");
        taglog copy;
        copy.SYSID = 1;
        QVERIFY(f.files.TLG().fetch(taglog::SYSID_KEY, copy));
        // Set in memory and not written to job 1, so this text in the result comes from the record
        // passed to the form. The insert replaces number, file name and creation date (70000
        // becomes today) and keeps the texts.
        copy.DESCRIPTION = "the source";
        f.ctx.glo.JOBMODE = 0;
        QString title;
        QVERIFY(UpdateTaglog(f.ctx, copy, FormRequest::Insert, nullptr, [&](QDialog &d) {
            title = d.windowTitle();
            d.findChild<QPushButton *>("ok")->click();
            return d.result();
        }));
        QCOMPARE(title, QStringLiteral("Adding New Tag Job"));
        QCOMPARE(copy.SYSID, 2);
        QCOMPARE(copy.JOB_ID, QStringLiteral("SRC"));
        QCOMPARE(copy.JOBNUMBER, QStringLiteral("77"));
        QCOMPARE(copy.DESCRIPTION, QStringLiteral("the source"));
        QCOMPARE(copy.FILENAME, QStringLiteral("00000002.tps"));
        QCOMPARE(copy.CREATION_DATE, DayNumbers::today());
    }

    void titles_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<QString>("listing");
        QTest::addColumn<QString>("picker");
        QTest::newRow("copy") << 1 << "Select Job to Copy" << "Select Job to Copy";
        QTest::newRow("open") << 2 << "Select Job to Open" << "Select Job to Open";
        QTest::newRow("delete") << 3 << "Select Job to Delete" << "Select Job to Delete";
        QTest::newRow("print") << 69 << "Select Job to Print" << "Select Job to Print";
        // Modes 0 and 4 have no title of their own and get the general one, which differs by one
        // letter between the two windows.
        QTest::newRow("none") << 0 << "Tag Job Listing" << "Tag Jobs Listing";
        QTest::newRow("reopen") << 4 << "Tag Job Listing" << "Tag Jobs Listing";
    }
    void titles()
    {
        QFETCH(int, mode);
        QFETCH(QString, listing);
        QFETCH(QString, picker);
        Fixture f;
        f.ctx.glo.JOBMODE = uint8_t(mode);
        QString a, b;
        BrowseTaglogImported(f.ctx, nullptr, [&](QDialog &d) {
            a = d.windowTitle();
            return int(QDialog::Rejected);
        });
        taglog t;
        SelectTaglog(f.ctx, t, nullptr, [&](QDialog &d) {
            b = d.windowTitle();
            return int(QDialog::Rejected);
        });
        QCOMPARE(a, listing);
        QCOMPARE(b, picker);
    }

    void listingRefusesInsertAndDeleteQuietly()
    {
        Fixture f;
        f.addJob("A", 80000);
        f.addJob("B", 80000);
        BrowseTaglogImported(f.ctx, nullptr, [&](QDialog &d) {
            // click() on a disabled button does nothing, so both jobs survive and no message
            // appears.
            d.findChild<QPushButton *>("insert")->click();
            d.findChild<QPushButton *>("delete")->click();
            d.findChild<QPushButton *>("close")->click();
            return d.result();
        });
        QCOMPARE(f.files.TLG().count(), 2);
        QVERIFY(f.messages.shown().empty());
    }

    void listingEditsInPlace()
    {
        Fixture f;
        f.addJob("A", 80000);
        BrowseTaglogImported(f.ctx, nullptr, [&](QDialog &d) {
            auto *view = d.findChild<QTableView *>("list");
            QAbstractItemModel *m = view->model();
            // setData takes the place of typing in the cell. The model writes at once, so the job
            // fetched below has both changes without any button being pressed; 01/01/2000 is
            // stored as day number 72687.
            m->setData(m->index(0, TaglogListModel::Description), "edited");
            m->setData(m->index(0, TaglogListModel::Date), "01/01/2000");
            return int(QDialog::Accepted);
        });
        taglog t;
        t.SYSID = 1;
        QVERIFY(f.files.TLG().fetch(taglog::SYSID_KEY, t));
        QCOMPARE(t.DESCRIPTION, QStringLiteral("edited"));
        QCOMPARE(t.CREATION_DATE, 72687);
    }

    void failedEditIsShown_data()
    {
        QTest::addColumn<int>("column");
        QTest::addColumn<QString>("value");
        QTest::addColumn<bool>("removed");
        QTest::addColumn<QString>("shown");
        // The first two rows give text that cannot be read as a date or time. The third gives a
        // usable description and makes the write itself fail.
        QTest::newRow("date") << int(TaglogListModel::Date) << "13/45/2000" << false
                              << "The date must be entered as MM/DD/YYYY.";
        QTest::newRow("time") << int(TaglogListModel::Time) << "noon" << false
                              << "The time must be entered as h:mmAM or h:mmPM.";
        QTest::newRow("table gone") << int(TaglogListModel::Description) << "edited" << true << "";
    }
    void failedEditIsShown()
    {
        QFETCH(int, column);
        QFETCH(QString, value);
        QFETCH(bool, removed);
        QFETCH(QString, shown);
        Fixture f;
        f.addJob("A", 80000);
        // Starts as true, so a driver that never ran would fail the test.
        bool written = true;
        QString cell;
        BrowseTaglogImported(f.ctx, nullptr, [&](QDialog &d) {
            auto *view = d.findChild<QTableView *>("list");
            QAbstractItemModel *m = view->model();
            if (removed) {
                // another program takes the table away under the list
                sqlite3 *db = nullptr;
                // A second connection to the same database file. It is closed before the edit, so
                // it holds no lock when the model writes.
                sqlite3_open(f.files.TLG().file().path().toUtf8().constData(), &db);
                sqlite3_exec(db, "DROP TABLE taglog", nullptr, nullptr, nullptr);
                sqlite3_close(db);
            }
            written = m->setData(m->index(0, column), value);
            cell = m->index(0, column).data().toString();
            return int(QDialog::Accepted);
        });
        QVERIFY(!written);
        QVERIFY(cell != value);
        QCOMPARE(f.messages.shown().size(), size_t(1));
        if (!shown.isEmpty())
            QCOMPARE(f.messages.shown().front().text, shown);
        else
            QCOMPARE(f.messages.shown().front().title, QStringLiteral("Process PUT Error"));
    }

    void listingInsertAndDeleteAreOff()
    {
        Fixture f;
        QStringList enabled;
        BrowseTaglogImported(f.ctx, nullptr, [&](QDialog &d) {
            // The order of findChildren follows the construction of the dialog, so the names are
            // sorted before the comparison.
            for (QPushButton *b : d.findChildren<QPushButton *>())
                if (b->isEnabled())
                    enabled << b->objectName();
            return int(QDialog::Accepted);
        });
        enabled.sort();
        QCOMPARE(enabled, QStringList({"change", "close", "help"}));
    }

    void enterOpensTheHighlightedJob()
    {
        Fixture f;
        f.addJob("alpha", 80000);
        f.addJob("bravo", 80000);
        f.ctx.glo.JOBMODE = 2;
        taglog chosen;
        QVERIFY(SelectTaglog(f.ctx, chosen, nullptr, [&](QDialog &d) {
            d.show();
            auto *view = d.findChild<QTableView *>("list");
            view->setFocus();
            // The second row is picked because a list that ignored the highlight could also return
            // the first.
            view->selectRow(1);
            view->setCurrentIndex(view->model()->index(1, 0));
            QTest::keyClick(view, Qt::Key_Return);
            return d.result();
        }));
        QCOMPARE(chosen.JOB_ID, QStringLiteral("bravo"));
    }

    void enterInTheJobFormIsOk()
    {
        Fixture f;
        f.ctx.glo.JOBMODE = 1;
        taglog t;
        QVERIFY(UpdateTaglog(f.ctx, t, FormRequest::Insert, nullptr, [&](QDialog &d) {
            d.show();
            auto *id = d.findChild<QLineEdit *>("jobId");
            id->setFocus();
            QTest::keyClicks(id, "ENTERED");
            QTest::keyClick(id, Qt::Key_Return);
            return d.result();
        }));
        QCOMPARE(t.JOB_ID, QStringLiteral("ENTERED"));
    }

    void columnsFitTheirContents()
    {
        Fixture f;
        taglog t;
        t.JOB_ID = "J1";
        t.JOBNUMBER = "A JOB NUMBER OF 25 CHARS";
        t.DESCRIPTION = "A description that runs to forty chars";
        QVERIFY(f.files.TLG().insert(t));
        int number = 0, wanted = 0;
        bool stretches = false;
        BrowseTaglogImported(f.ctx, nullptr, [&](QDialog &d) {
            d.show();
            auto *view = d.findChild<QTableView *>("list");
            number = view->horizontalHeader()->sectionSize(TaglogListModel::JobNumber);
            // The section must be wider than the bare text, since a cell needs room for its
            // margins too.
            wanted = view->fontMetrics().horizontalAdvance(t.JOBNUMBER);
            stretches = view->horizontalHeader()->stretchLastSection();
            return int(QDialog::Accepted);
        });
        QVERIFY2(number > wanted, qPrintable(QStringLiteral("%1 <= %2").arg(number).arg(wanted)));
        QVERIFY(stretches);
    }

    void pickerOrdersLocatesAndSelects()
    {
        Fixture f;
        f.addJob("delta", 80000);
        f.addJob("ALPHA", 80001);
        f.addJob("charlie", 80000);
        f.addJob("alpha", 79000);   // same job ID, earlier: first
        f.ctx.glo.JOBMODE = 2;
        QStringList order;
        QString locatorShown;
        taglog chosen;
        QVERIFY(SelectTaglog(f.ctx, chosen, nullptr, [&](QDialog &d) {
            d.show();
            auto *view = d.findChild<QTableView *>("list");
            for (int r = 0; r < view->model()->rowCount(); ++r)
                order << view->model()->index(r, 0).data().toString();
            view->setFocus();
            // The x is typed and taken back. Because chx sorts after charlie, the highlight has to
            // follow the shortened text for select to return charlie.
            QTest::keyClicks(view, "CHx");
            QTest::keyClick(view, Qt::Key_Backspace);
            locatorShown = d.findChild<QLabel *>("locator")->text();
            d.findChild<QPushButton *>("select")->click();
            return d.result();
        }));
        QCOMPARE(order, QStringList({"alpha", "ALPHA", "charlie", "delta"}));
        QCOMPARE(locatorShown, QStringLiteral("CH"));
        QCOMPARE(chosen.JOB_ID, QStringLiteral("charlie"));
        taglog none;
        QVERIFY(!SelectTaglog(f.ctx, none, nullptr, press("close")));
    }

    void locate_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("row");
        QTest::newRow("empty") << "" << 0;
        // The jobs sit in rows 0 to 2. A text without a match goes to the first job not below it,
        // so bz passes bravo and lands on charlie, row 2. Past the end the result stays on the
        // last row, again 2.
        QTest::newRow("exact other case") << "BRAVO" << 1;
        QTest::newRow("between") << "bz" << 2;
        QTest::newRow("after all") << "zz" << 2;
    }
    void locate()
    {
        QFETCH(QString, text);
        QFETCH(int, row);
        Fixture f;
        f.addJob("alpha", 1);
        f.addJob("bravo", 1);
        f.addJob("charlie", 1);
        TaglogListModel m(f.files);
        QCOMPARE(m.locate(text), row);
    }

    void pictures()
    {
        QCOMPARE(TaglogListModel::dateText(0), QString());
        QCOMPARE(TaglogListModel::dateText(72687), QStringLiteral("01/01/2000"));
        QCOMPARE(TaglogListModel::timeText(0), QString());
        // A time is hundredths of a second since midnight plus 1, which leaves 0 free for no time.
        // 17:05 is 61500 seconds, so the value is 6150001.
        QCOMPARE(TaglogListModel::timeText(1 + (17 * 3600 + 5 * 60) * 100), QStringLiteral("5:05PM"));
    }
};

// Supplies main() with the QApplication that widgets need. The .moc include follows because the
// Q_OBJECT class is defined in a source file, not in a header.
QTEST_MAIN(TestJobList)
#include "test_joblist.moc"
