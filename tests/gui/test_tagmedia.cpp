/*
 * Tests the tag stock table: its seed rows, the rules on a stock's kind, and the list and form
 * windows that edit it. The rig inserts rows straight into the table, past the form's checks, and
 * the tests read them back by NAME_KEY or in list order. The windows are driven without blocking:
 * accept(), reject() and the record methods are called directly, and response() tells how they
 * ended. Refusals are read from the scripted messages. One test opens and closes the storage
 * itself, because it needs the same files over several starts.
 */
#include "core/AppContext.h"
#include "core/dictionary/GlobalFiles.h"
#include "core/settings/TagmediaRules.h"
#include "core/settings/TagmediaSeed.h"
#include "gui/settings/TagmediaWindows.h"
#include "core/support/Messages.h"

#include "core/jobs/StorageSession.h"

#include "common/GlobalFilesRig.h"

#include <QButtonGroup>
#include <QHeaderView>
#include <QPushButton>
#include <QCheckBox>
#include <QLineEdit>
#include <QSpinBox>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QtTest>

namespace {

tagmedia stock(const char *name, const char *desc, uint8_t type)
{
    tagmedia t;
    t.NAME = QString::fromLatin1(name);
    t.DESC = QString::fromLatin1(desc);
    t.TYPE = type;
    t.TAGSIZEX = 3500;
    t.TAGSIZEY = 2000;
    return t;
}

struct Rig : GlobalFilesRig {
    // Each row is copied, so whatever insert does to its argument doesn't reach the shared
    // kStocks. A failed QVERIFY leaves this helper and marks the test failed, but the caller goes
    // on.
    void add(const std::vector<tagmedia> &rows)
    {
        for (tagmedia t : rows)
            QVERIFY(files->TME().insert(t));
    }
    // The names keep the order ListTagmedia gives, so a test checks the filter and the sorting in
    // one compare.
    QStringList names(uint8_t mtype)
    {
        QStringList out;
        for (const tagmedia &t : ListTagmedia(files->TME(), mtype))
            out << t.NAME;
        return out;
    }
};

// Each kind from 0 to 4 occurs, and sacks twice. The insertion order differs from the description
// order, so a list that wasn't sorted would show.
const std::vector<tagmedia> kStocks = {
    stock("T1", "Tray stock", 1),   stock("S1", "Sack stock", 2),   stock("P1", "Pallet placard", 3),
    stock("A1", "ACT labels", 4),   stock("ALL", "Any tag stock", 0), stock("S2", "Another sack", 2),
};

} // namespace

class TestTagmedia : public QObject {
    Q_OBJECT
private slots:
    void listedByKind_data()
    {
        QTest::addColumn<int>("mtype");
        QTest::addColumn<QStringList>("expected");
        // In description order.
        QTest::newRow("all kinds") << 0 << QStringList{"A1", "S2", "ALL", "P1", "S1", "T1"};
        // A stock of kind 0 is listed under the other kinds too, so ALL appears with the two
        // sacks; by description that is Another sack, Any tag stock, Sack stock.
        QTest::newRow("sacks") << 2 << QStringList{"S2", "ALL", "S1"};
        QTest::newRow("trays") << 1 << QStringList{"ALL", "T1"};
        QTest::newRow("act") << 4 << QStringList{"A1", "ALL"};
    }
    void listedByKind()
    {
        QFETCH(int, mtype);
        QFETCH(QStringList, expected);
        Rig rig;
        rig.add(kStocks);
        QCOMPARE(rig.names(static_cast<uint8_t>(mtype)), expected);
    }

    void twoInchSackRule_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<bool>("allowed");
        QTest::newRow("all") << 0 << true;
        QTest::newRow("tray") << 1 << false;
        QTest::newRow("sack") << 2 << true;
        QTest::newRow("pallet") << 3 << false;
        QTest::newRow("act") << 4 << false;
    }
    void twoInchSackRule()
    {
        QFETCH(int, type);
        QFETCH(bool, allowed);
        tagmedia t = stock("X", "X", static_cast<uint8_t>(type));
        // The flag starts set, so the rule has to clear it for tray, pallet and ACT and leave it
        // for all kinds and sacks.
        t.ISTWOINCHSACK = 1;
        ApplyTagmediaTypeRule(t);
        QCOMPARE(t.ISTWOINCHSACK, uint8_t(allowed ? 1 : 0));
    }

    void seedOnlyWhenCreated()
    {
        Rig rig;
        QVERIFY(SeedTagmediaIfNew(rig.files->TME()));
        QCOMPARE(rig.files->TME().count(), int64_t(TagmediaSeedRows().size()));
        for (const char *name : {TagmediaSeedNames::Tray, TagmediaSeedNames::Sack, TagmediaSeedNames::Pallet,
                                 TagmediaSeedNames::Act}) {
            tagmedia t;
            t.NAME = QString::fromLatin1(name);
            QVERIFY2(rig.files->TME().fetch(tagmedia::NAME_KEY, t), name);
            QVERIFY(t.TAGSIZEX > 0 && t.TAGSIZEY > 0 && t.SHEETSIZEX > 0 && t.SHEETSIZEY > 0);
        }
        Rig other;
        other.add({stock("MINE", "My stock", 1)});
        // True means that nothing went wrong, not that rows were added: this table already has a
        // stock, so it's left with that one.
        QVERIFY(SeedTagmediaIfNew(other.files->TME()));
        QCOMPARE(other.files->TME().count(), int64_t(1));
    }

    // A user who empties the list must not get the seed rows back. The file is emptied and closed,
    // then met again by a second openStorage, the list window, a direct seeding call and a fresh
    // GlobalFiles. The count must stay 0 each time, so an empty table alone can't be the sign of a
    // new one.
    void deletedSeedRowsStayDeleted()
    {
        QTemporaryDir dir;
        AppContext ctx;
        ScriptedMessages messages;
        ctx.messages = &messages;
        ctx.glo.DATAPATH = dir.path() + QLatin1Char('/');
        QVERIFY(openStorage(ctx));
        QCOMPARE(ctx.files->TME().count(), int64_t(TagmediaSeedRows().size()));
        QVERIFY(ctx.files->TME().removeAll());
        closeStorage(ctx);
        // the next start, the list and a print start find the file as left
        QVERIFY(openStorage(ctx));
        QCOMPARE(ctx.files->TME().count(), int64_t(0));
        BrowseTagmedia browse(ctx, ctx.files->TME(), 0, 0);
        QCOMPARE(browse.list()->rowCount(), 0);
        QVERIFY(SeedTagmediaIfNew(ctx.files->TME()));
        QCOMPARE(ctx.files->TME().count(), int64_t(0));
        closeStorage(ctx);
        // Storage is closed first, so this opens the same files from disk as another start would.
        GlobalFiles again(ctx.glo.DATAPATH);
        QVERIFY(SeedTagmediaIfNew(again.TME()));
        QCOMPARE(again.TME().count(), int64_t(0));
    }

    void recordCheckRefusesUnknownKinds_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<bool>("stored");
        QTest::newRow("all") << 0 << true;
        QTest::newRow("act") << 4 << true;
        QTest::newRow("5") << 5 << false;
        QTest::newRow("7") << 7 << false;
    }
    void recordCheckRefusesUnknownKinds()
    {
        QFETCH(int, type);
        QFETCH(bool, stored);
        Rig rig;
        tagmedia t = stock("ODD", "Odd stock", static_cast<uint8_t>(type));
        // The table takes a row of an unknown kind as it is; the check sits in the save, which the
        // form and SaveTagmedia both meet.
        rig.add({t});
        // a change that leaves the stored kind alone still meets the check
        UpdateTagmedia form(rig.ctx, rig.files->TME(), TagmediaRequest::Change, t);
        form.descEdit()->setText(QStringLiteral("Changed"));
        form.accept();
        QCOMPARE(form.response() == TagmediaResponse::Completed, stored);
        tagmedia back;
        back.NAME = QStringLiteral("ODD");
        QVERIFY(rig.files->TME().fetch(tagmedia::NAME_KEY, back));
        QCOMPARE(back.DESC, stored ? QStringLiteral("Changed") : QStringLiteral("Odd stock"));
        if (stored) {
            QVERIFY(rig.messages.shown().empty());
        } else {
            QCOMPARE(rig.messages.shown().size(), size_t(1));
            QCOMPARE(rig.messages.shown().front().text,
                     QStringLiteral("The value of tme:Type must be in the list : 'All','Tray','Sack','Pallet','ACT'."));
            QCOMPARE(rig.messages.shown().front().title, QStringLiteral("Value Error"));
        }
        // and so does a direct save
        tagmedia odd = stock("ODD2", "Other", static_cast<uint8_t>(type));
        // Cleared so that the last check counts messages from this save alone.
        rig.messages.clear();
        QCOMPARE(SaveTagmedia(rig.files->TME(), TagmediaRequest::Insert, odd, QString(), &rig.messages), stored);
        QCOMPARE(rig.messages.shown().empty(), stored);
    }

    void duplicateCodeUsesTheKeyText()
    {
        Rig rig;
        rig.add({stock("T1", "Tray stock", 1)});
        UpdateTagmedia form(rig.ctx, rig.files->TME(), TagmediaRequest::Insert, tagmedia{});
        // t1 collides with the stored T1 because the name key ignores case.
        form.nameEdit()->setText(QStringLiteral("t1"));
        form.accept();
        // A refused accept() leaves the response at Cancelled, so a caller can't take the row as
        // saved.
        QCOMPARE(form.response(), int(TagmediaResponse::Cancelled));
        QCOMPARE(rig.messages.shown().size(), size_t(1));
        QCOMPARE(rig.messages.shown().front().text,
                 QStringLiteral("Adding this record creates a duplicate entry for the key: tme:name_key"));
    }

    void helpIsOnAndEnterHasItsButton_data()
    {
        QTest::addColumn<int>("request");
        QTest::addColumn<QString>("defaultButton");
        QTest::newRow("select") << int(TagmediaRequest::Select) << "select";
        QTest::newRow("maintain") << 0 << "change";
        QTest::newRow("view") << int(TagmediaRequest::View) << "";
    }
    void helpIsOnAndEnterHasItsButton()
    {
        QFETCH(int, request);
        QFETCH(QString, defaultButton);
        Rig rig;
        rig.add(kStocks);
        BrowseTagmedia browse(rig.ctx, rig.files->TME(), 0, request);
        QVERIFY(browse.findChild<QPushButton *>("help")->isEnabled());
        // Stays empty when no button is the default, so a list without one can be told from a list
        // with the wrong one.
        QString isDefault;
        for (QPushButton *b : browse.findChildren<QPushButton *>())
            if (b->isDefault())
                isDefault = b->objectName();
        QCOMPARE(isDefault, defaultButton);
        UpdateTagmedia form(rig.ctx, rig.files->TME(), TagmediaRequest::Change, kStocks.front());
        QVERIFY(form.findChild<QPushButton *>("help")->isEnabled());
        QVERIFY(form.findChild<QPushButton *>("ok")->isDefault());
    }

    void enterSelectsTheHighlightedStock()
    {
        Rig rig;
        rig.add(kStocks);
        BrowseTagmedia browse(rig.ctx, rig.files->TME(), 2, TagmediaRequest::Select);
        browse.show();
        // The sack list is S2, ALL, S1, so row 2 is S1. The key goes to the list itself, not to
        // the select button.
        browse.list()->selectRow(2);
        browse.list()->setFocus();
        QTest::keyClick(browse.list(), Qt::Key_Return);
        QCOMPARE(browse.response(), int(TagmediaResponse::Completed));
        QCOMPARE(browse.selected().NAME, QStringLiteral("S1"));
    }

    void columnsFitTheirContents()
    {
        Rig rig;
        rig.add({stock("LONG", "A very long description of a tag stock 40", 1)});
        BrowseTagmedia browse(rig.ctx, rig.files->TME(), 0, 0);
        // The window is kept narrow, so the column must take its width from the text and not from
        // the space at hand.
        browse.resize(200, 300);
        browse.show();
        QHeaderView *h = browse.list()->horizontalHeader();
        const int text = browse.list()->fontMetrics().horizontalAdvance(QStringLiteral("A very long description"));
        QVERIFY2(h->sectionSize(0) > text, qPrintable(QString::number(h->sectionSize(0))));
        QVERIFY(h->stretchLastSection());
    }

    // Walks the two-inch box through the kinds: Tray clears and disables it, and going back to
    // Sack enables it but doesn't bring the tick back. The last switch to Tray must then be stored
    // as kind 1 with the flag at 0.
    void formTypeRule()
    {
        Rig rig;
        tagmedia t = stock("S1", "Sack stock", 2);
        t.ISTWOINCHSACK = 1;
        rig.add({t});
        UpdateTagmedia form(rig.ctx, rig.files->TME(), TagmediaRequest::Change, t);
        QCOMPARE(form.windowTitle(), QStringLiteral("Changing Tag Type Information"));
        QVERIFY(form.twoInchSackBox()->isEnabled());
        QVERIFY(form.twoInchSackBox()->isChecked());
        form.typeGroup()->button(1)->click(); // Tray
        QVERIFY(!form.twoInchSackBox()->isEnabled());
        QVERIFY(!form.twoInchSackBox()->isChecked());
        form.typeGroup()->button(2)->click(); // back to Sack
        QVERIFY(form.twoInchSackBox()->isEnabled());
        QVERIFY(!form.twoInchSackBox()->isChecked());
        form.typeGroup()->button(1)->click();
        form.accept();
        QCOMPARE(form.response(), int(TagmediaResponse::Completed));
        tagmedia stored;
        stored.NAME = QStringLiteral("S1");
        QVERIFY(rig.files->TME().fetch(tagmedia::NAME_KEY, stored));
        QCOMPARE(stored.TYPE, uint8_t(1));
        QCOMPARE(stored.ISTWOINCHSACK, uint8_t(0));
    }

    void formInsertAndDuplicates_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("desc");
        QTest::addColumn<bool>("stored");
        QTest::newRow("new") << "NEW" << "New stock" << true;
        // Descriptions may repeat; the code may not, whatever its case, and it can't be blank.
        QTest::newRow("same description") << "NEW" << "Tray stock" << true;
        QTest::newRow("same code") << "T1" << "Other" << false;
        QTest::newRow("same code, other case") << "t1" << "Other" << false;
        QTest::newRow("blank code") << "" << "Other" << false;
    }
    void formInsertAndDuplicates()
    {
        QFETCH(QString, name);
        QFETCH(QString, desc);
        QFETCH(bool, stored);
        Rig rig;
        rig.add({stock("T1", "Tray stock", 1)});
        UpdateTagmedia form(rig.ctx, rig.files->TME(), TagmediaRequest::Insert, tagmedia{});
        QCOMPARE(form.windowTitle(), QStringLiteral("Adding New Tag Type"));
        form.nameEdit()->setText(name);
        form.descEdit()->setText(desc);
        form.typeGroup()->button(3)->click();
        form.spin(QStringLiteral("TAGSIZEX"))->setValue(11000);
        form.accept();
        QCOMPARE(form.response() == TagmediaResponse::Completed, stored);
        QCOMPARE(rig.files->TME().count(), int64_t(stored ? 2 : 1));
        QCOMPARE(rig.messages.shown().empty(), stored);
        if (stored) {
            tagmedia t;
            t.NAME = name;
            QVERIFY(rig.files->TME().fetch(tagmedia::NAME_KEY, t));
            QCOMPARE(t.TAGSIZEX, 11000);
            QCOMPARE(t.TYPE, uint8_t(3));
        }
    }

    void browseSelectAndClose_data()
    {
        QTest::addColumn<int>("request");
        QTest::addColumn<bool>("select");
        QTest::addColumn<int>("response");
        QTest::newRow("select") << int(TagmediaRequest::Select) << true << int(TagmediaResponse::Completed);
        QTest::newRow("close in select mode") << int(TagmediaRequest::Select) << false << int(TagmediaResponse::Cancelled);
        // Outside select mode closing is the normal way out and counts as Completed; in select
        // mode it means that nothing was picked.
        QTest::newRow("close") << 0 << false << int(TagmediaResponse::Completed);
    }
    void browseSelectAndClose()
    {
        QFETCH(int, request);
        QFETCH(bool, select);
        QFETCH(int, response);
        Rig rig;
        rig.add(kStocks);
        BrowseTagmedia browse(rig.ctx, rig.files->TME(), 2, request);
        QCOMPARE(browse.windowTitle(), QStringLiteral("Tag Formats Listing"));
        QCOMPARE(browse.list()->rowCount(), 3);
        QCOMPARE(browse.list()->horizontalHeaderItem(0)->text(), QStringLiteral("Description"));
        // The locator matches the start of the description and ignores case: sack goes past
        // Another sack in row 0 to Sack stock in row 2.
        QTest::keyClicks(browse.locator(), QStringLiteral("sack"));
        QCOMPARE(browse.list()->currentRow(), 2); // "Sack stock"
        if (select)
            browse.selectRecord();
        else
            browse.reject();
        QCOMPARE(browse.response(), response);
        if (select)
            QCOMPARE(browse.selected().NAME, QStringLiteral("S1"));
    }

    void browseInsertChangeDelete()
    {
        Rig rig;
        rig.add({stock("S1", "Sack stock", 2)});
        BrowseTagmedia browse(rig.ctx, rig.files->TME(), 2, 0);
        std::vector<int> requests;
        int insertKind = -1;
        // runForm supplies the form for the list's insert, change and delete, so they run through
        // a real form without waiting for a user. rec comes by reference, and the returned
        // response tells the list how the form ended.
        browse.runForm = [&](int req, tagmedia &rec) -> int {
            requests.push_back(req);
            UpdateTagmedia form(rig.ctx, rig.files->TME(), req, rec);
            if (req == TagmediaRequest::Insert) {
                insertKind = form.typeGroup()->checkedId();
                form.nameEdit()->setText(QStringLiteral("S9"));
                form.descEdit()->setText(QStringLiteral("A new sack stock"));
            } else if (req == TagmediaRequest::Change) {
                form.descEdit()->setText(QStringLiteral("Renamed sack stock"));
            }
            form.accept();
            return form.response();
        };
        // The new row, "A new sack stock", sorts before "Sack stock", so S9 is row 0 and S1 row 1.
        // The rename keeps S1 in row 1, and deleting row 0 removes S9.
        browse.insertRecord();
        QCOMPARE(insertKind, 2); // a new record takes the list's kind
        QCOMPARE(browse.list()->rowCount(), 2);
        browse.list()->selectRow(1);
        browse.changeRecord();
        QCOMPARE(browse.rows().at(1).DESC, QStringLiteral("Renamed sack stock"));
        browse.list()->selectRow(0);
        browse.deleteRecord();
        QCOMPARE(browse.list()->rowCount(), 1);
        // Insert, change and delete are passed as 1, 2 and 3, in the order they were called.
        QCOMPARE(requests, (std::vector<int>{1, 2, 3}));
        QCOMPARE(rig.files->TME().count(), int64_t(1));
    }
};

QTEST_MAIN(TestTagmedia)
#include "test_tagmedia.moc"
