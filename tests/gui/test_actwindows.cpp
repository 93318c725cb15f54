// The ACT code windows through their controls, and what a changed code
// does to the next import.
#include "core/dictionary/GlobalFiles.h"
#include "core/jobs/Counters.h"
#include "core/jobs/JobFile.h"
#include "core/services/LabelingListService.h"
#include "core/settings/Settings.h"
#include "gui/labeling/ActCodeWindows.h"
#include "import/ImportMailDat.h"
#include "platform/LabelingLists.h"

#include "common/JobFixture.h"
#include "common/MailDatContainerRecords.h"
#include "common/MailDatWriter.h"
#include "common/TableRows.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QtTest>

namespace {

// A data folder with its files, counters and the shipped lists, as the
// program has them after its start.
struct Program {
    // Builds the context step by step: the opened files are put into it before the settings are
    // loaded, the counters are made from it after that, and the lists come last.
    Program()
    {
        AppContext &ctx = fx.ctx;
        globals = std::make_unique<GlobalFiles>(ctx.glo.DATAPATH);
        globals->open();
        ctx.files = globals.get();
        LoadSettings(ctx);
        counters = std::make_unique<Counters>(ctx);
        ctx.counters = counters.get();
        counters->OpenPalletCounter();
        startLists();
    }
    void startLists()
    {
        // The context must not point to the old lists while the assignment below destroys them, so
        // the pointer is cleared first. A second call thus acts as a restart on the same data
        // folder.
        fx.ctx.lists = nullptr;
        lists = MakeLabelingLists(fx.ctx);
        fx.ctx.lists = lists.get();
        StartLabelingList(fx.ctx);
    }

    // A job of one 3-digit tray for zip, imported; the tray's ACT code.
    QString importTrayFor(const QString &zip)
    {
        const QString v = QStringLiteral("23-1");
        // Each import gets its own folder (in1, in2 and so on), so files written for an earlier
        // ZIP are not picked up again.
        const QString in = fx.dir.path() + QStringLiteral("/in%1/").arg(++imports);
        QDir().mkpath(in);
        const QString job = QStringLiteral("JOB00001");
        // A failed step returns a phrase in place of a code. The caller's QCOMPARE then fails and
        // prints which step it was.
        if (!writeMailDatFile(in + "JOB.hdr", {mailDatHeaderRecord(v, {{"JOB_ID", job}}).bytes()}))
            return "no header";
        if (!writeMailDatFile(in + "JOB.SEG", {mailDatSegmentRecord(v, {{"JOB_ID", job},
                                                                       {"SEGMENT_ID", "0001"},
                                                                       {"CLASS_DEF_PREP", "1"},
                                                                       {"PROCESSING_CATEGORY", "LT"}})
                                                  .bytes()}))
            return "no segment";
        CsmFields f;
        f.type = "T";
        f.id = "000001";
        f.display = "900001";
        f.destZip = zip;
        f.level = "S";
        f.entryPoint = "601880";
        f.pieces = 100;
        // This line says Chicago whatever zip is. When the tests expect BOS for 02139, that code
        // has to come from destZip and not from this text.
        f.destLine1 = "CHICAGO IL 606";
        f.contents1 = "FCM LTR 3D MACH";
        f.barcode24 = zip + "231190123400000017";
        if (!writeMailDatFile(in + "JOB.CSM", {csmRecord(v, f)}))
            return "no container";
        // An answer left over from an earlier import would be taken first, so the queue is emptied
        // before the header file is named.
        fx.dialogs.clearAnswers();
        fx.dialogs.answerFile(in + "JOB.hdr");
        // Accepts the job form as it stands, so the import goes on without a window.
        fx.dialogs.onJobForm = [](taglog &, FormRequest) { return true; };
        taglog tlg;
        if (ImportMailDat(fx.ctx, &tlg) != 1)
            return "not imported";
        JobFile jf(fx.ctx.glo.DATAPATH, fx.messages);
        if (!jf.SetJobTableNames(tlg) || !jf.OpenJobTables())
            return "no job file";
        // Read back from the job's own tables rather than from the import's memory, so the test
        // sees what was stored.
        const auto tags = allRows(jf.MCL());
        lastZip = tags.empty() ? QString() : tags[0].ZIPCODE;
        // One container was written, so one tag is expected. With two tags the result is "2 tags",
        // which matches none of the expected codes.
        return tags.size() == 1 ? tags[0].ACT : QStringLiteral("%1 tags").arg(tags.size());
    }

    // Declared first and so destroyed last: the lists, the counters and the files below were made
    // from this fixture's context or data folder.
    JobFixture fx;
    std::unique_ptr<GlobalFiles> globals;
    std::unique_ptr<Counters> counters;
    std::unique_ptr<LabelingLists> lists;
    int imports = 0;
    // ZIP of the first tag of the latest import, blank if it had none. It is kept as text, so a
    // leading zero can be checked.
    QString lastZip;
};

template <class T>
T *child(QDialog &dlg, const char *name)
{
    // The lookup goes by object name and type together, so a name that exists on another kind of
    // control is also reported as missing and gives null.
    T *w = dlg.findChild<T *>(QString::fromLatin1(name));
    if (!w)
        qWarning("no control %s", name);
    return w;
}

int rowOf(QTableWidget *t, int column, const QString &text)
{
    // The first match wins, and cells without an item are skipped. A text that is not found gives
    // -1, which is not a usable row.
    for (int r = 0; r < t->rowCount(); ++r)
        if (t->item(r, column) && t->item(r, column)->text() == text)
            return r;
    return -1;
}

// A GetNewAct driver that types code and presses OK.
ActDialogDriver typeCode(const QString &code, int *asked = nullptr, QString *shownZip = nullptr)
{
    // Captures by value, so the driver keeps its own copy of code after typeCode returns. The two
    // pointers are copied too, but what they point to must outlive the driver.
    return [=](QDialog &dlg) {
        if (asked)
            ++*asked;
        if (shownZip)
            *shownZip = child<QLineEdit>(dlg, "LZIP")->text();
        child<QLineEdit>(dlg, "SNEWCODE")->setText(code);
        child<QPushButton>(dlg, "OKBUTTON")->click();
        return dlg.result();
    };
}

} // namespace

class TestActWindows : public QObject {
    Q_OBJECT

private slots:
    // A code changed in the listing is what the next import puts on a tray
    // of that ZIP, also once the list cache has been built again.
    void changedCodeGoesOnTheNextImport()
    {
        Program p;
        QCOMPARE(p.importTrayFor("60601"), QString("ORD"));
        ActWindowDrivers drive;
        QString shownZip;
        drive.newCode = typeCode("MDX", nullptr, &shownZip);
        drive.list = [](QDialog &dlg) {
            auto *list = child<QTableWidget>(dlg, "ACTLIST");
            // The listing holds 3-digit prefixes here, so the tray's 60601 is found under 606.
            const int row = rowOf(list, 0, "606");
            list->selectRow(row);
            // The click runs the newCode driver before it returns, so the new code must already be
            // in the cell on the next line.
            child<QPushButton>(dlg, "CHANGE")->click();
            if (list->item(row, 1)->text() != "MDX")
                return int(QDialog::Rejected);
            child<QPushButton>(dlg, "SELECTBUTTON")->click();
            return dlg.result();
        };
        QCOMPARE(SelectACT(p.fx.ctx, nullptr, drive), QString("MDX"));
        QCOMPARE(shownZip, QString("606"));
        QCOMPARE(p.importTrayFor("60601"), QString("MDX"));
        // 607 is a neighbour of the changed prefix and has to keep its code: the change covers 606
        // alone.
        QCOMPARE(p.importTrayFor("60701"), QString("ORD"));

        // a program started on a cache built from scratch
        QVERIFY(QFile::remove(p.fx.ctx.glo.DATAPATH + "labelinglists.sqlite"));
        // The cache file is gone, so MDX can only come back if the changed code is also kept
        // outside it.
        p.startLists();
        QVERIFY(p.lists->isLoaded());
        QCOMPARE(p.importTrayFor("60601"), QString("MDX"));
        // and one forced to rebuild it
        QCOMPARE(int(p.lists->requestOnDemandDownload(1, 1)), 1);
        QCOMPARE(p.importTrayFor("60601"), QString("MDX"));
    }

    // A ZIP with a leading zero finds its prefix's code and keeps its zero.
    void leadingZeroZipOnTheTray()
    {
        Program p;
        QCOMPARE(p.importTrayFor("02139"), QString("BOS"));
        QCOMPARE(p.lastZip, QString("02139"));
        // The driver stands in for the user in the update window. The expected 1 means that the
        // code was stored; a cancelled or refused one gives 0 in updMailActWindow.
        QCOMPARE(LL_UpdMailAct(p.fx.ctx, "021", nullptr, [](QDialog &dlg) {
                     child<QLineEdit>(dlg, "SCODE")->setText("BOX");
                     child<QPushButton>(dlg, "OK")->click();
                     return dlg.result();
                 }),
                 1);
        QCOMPARE(p.importTrayFor("02139"), QString("BOX"));
        // The change to 021 must not reach another prefix.
        QCOMPARE(p.importTrayFor("60601"), QString("ORD"));
    }

    // Checks the listing as the user sees it: prefixes as text with their zeros, and typing on the
    // list as a search. No newCode driver is set, as no code is changed here.
    void leadingZerosAndLocator()
    {
        Program p;
        QString located, shown, first;
        int xxxRow = 0;
        ActWindowDrivers drive;
        drive.list = [&](QDialog &dlg) {
            auto *list = child<QTableWidget>(dlg, "ACTLIST");
            first = list->item(0, 0)->text();
            xxxRow = rowOf(list, 1, "XXX");
            // The five keys go to the list itself, not to the locator field. They must end on the
            // row 10199, while the field shows only 101.
            QTest::keyClicks(list, "10199");
            located = list->item(list->currentRow(), 0)->text();
            shown = child<QLineEdit>(dlg, "SLOCATORZIP")->text();
            QTest::mouseDClick(list->viewport(), Qt::LeftButton, {},
                               list->visualItemRect(list->item(0, 0)).center());
            child<QPushButton>(dlg, "CANCELBUTTON")->click();
            return dlg.result();
        };
        QCOMPARE(SelectACT(p.fx.ctx, nullptr, drive), QString());
        QCOMPARE(first, QString("021"));
        // -1 is rowOf's "not found": no row of the listing may carry the code XXX.
        QCOMPARE(xxxRow, -1);
        QCOMPARE(located, QString("10199"));
        QCOMPARE(shown, QString("101"));
        QVERIFY(p.fx.messages.shown().empty());
    }

    // The same code, or one the lists refuse, leaves list and lists alone.
    void unchangedOrRefusedCode()
    {
        Program p;
        int asked = 0;
        QString cellAfterSame, cellAfterBad;
        ActWindowDrivers drive;
        drive.list = [&](QDialog &dlg) {
            auto *list = child<QTableWidget>(dlg, "ACTLIST");
            const int row = rowOf(list, 0, "303");
            list->selectRow(row);
            child<QPushButton>(dlg, "CHANGE")->click();
            cellAfterSame = list->item(row, 1)->text();
            // Leaves without a choice, so SelectACT returns blank; what matters is the cell read
            // just before.
            return int(QDialog::Rejected);
        };
        drive.newCode = typeCode("ATL", &asked);
        QCOMPARE(SelectACT(p.fx.ctx, nullptr, drive), QString());
        // Proves that the code window did open. Without this count, an unchanged cell could also
        // mean that the click did nothing.
        QCOMPARE(asked, 1);
        QCOMPARE(cellAfterSame, QString("ATL"));
        // Typing ATL over ATL must not even create the file of the user's own codes.
        QVERIFY(!QFile::exists(UserActCodeFile(p.fx.ctx)));

        // The quote makes this a code the lists refuse. The same counter is passed again, but its
        // value is not checked a second time.
        drive.newCode = typeCode("A'", &asked);
        drive.list = [&](QDialog &dlg) {
            auto *list = child<QTableWidget>(dlg, "ACTLIST");
            const int row = rowOf(list, 0, "303");
            list->selectRow(row);
            child<QPushButton>(dlg, "CHANGE")->click();
            cellAfterBad = list->item(row, 1)->text();
            return int(QDialog::Rejected);
        };
        QCOMPARE(SelectACT(p.fx.ctx, nullptr, drive), QString());
        QCOMPARE(cellAfterBad, QString("ATL"));
        // Exactly one message for both halves of the test, so the unchanged code before must have
        // passed in silence.
        QCOMPARE(p.fx.messages.shown().size(), size_t(1));
        QCOMPARE(p.fx.messages.shown()[0].title, QString("Update ACT code failed..."));
        // Asks the lists and not the window: the refused code may be neither shown nor stored.
        QCOMPARE(LookupActCode(p.fx.ctx, "303"), QString("ATL"));
    }

    // One run of the window covers both cases: OK on an empty field must not finish it, and the
    // same window must then still take ORX.
    void blankCodeIsRequired()
    {
        Program p;
        bool stayedOpen = false;
        const QString r = GetNewAct(p.fx.ctx, "ORD", "606", nullptr, [&](QDialog &dlg) {
            child<QLineEdit>(dlg, "SNEWCODE")->clear();
            child<QPushButton>(dlg, "OKBUTTON")->click();
            // The result stays 0 while no OK has been accepted.
            stayedOpen = dlg.result() == 0;
            child<QLineEdit>(dlg, "SNEWCODE")->setText("ORX");
            child<QPushButton>(dlg, "OKBUTTON")->click();
            return dlg.result();
        });
        QVERIFY(stayedOpen);
        QCOMPARE(r, QString("ORX"));
        QCOMPARE(p.fx.messages.shown().size(), size_t(1));
        QCOMPARE(p.fx.messages.shown()[0].text, QString("Code is a required field."));
        QCOMPARE(p.fx.messages.shown()[0].title, QString("Required field..."));
    }

    // The settings' pair: "Update" stores through LL_UpdMailAct and the
    // list shows the stored code; "Select" returns it, "&Close" blank.
    void settingsListingUpdatesAndSelects()
    {
        Program p;
        QString shownZip, cell;
        ActWindowDrivers drive;
        drive.newCode = [&](QDialog &dlg) {
            shownZip = child<QLineEdit>(dlg, "SZIP")->text();
            child<QLineEdit>(dlg, "SCODE")->setText("BOX");
            child<QPushButton>(dlg, "OK")->click();
            return dlg.result();
        };
        drive.list = [&](QDialog &dlg) {
            auto *list = child<QTableWidget>(dlg, "ACTLIST");
            // This listing has the ZIP in column 1 and the code in column 2, one further right
            // than the listing behind SelectACT.
            list->selectRow(rowOf(list, 1, "021"));
            child<QPushButton>(dlg, "UPDATE")->click();
            // The row is looked up again after the update instead of being kept, so the test still
            // holds if the list was filled anew.
            cell = list->item(rowOf(list, 1, "021"), 2)->text();
            list->selectRow(rowOf(list, 1, "021"));
            child<QPushButton>(dlg, "SELECT")->click();
            return dlg.result();
        };
        QCOMPARE(LL_SelectActCode(p.fx.ctx, nullptr, drive), QString("BOX"));
        QCOMPARE(shownZip, QString("021"));
        QCOMPARE(cell, QString("BOX"));
        QCOMPARE(LookupActCode(p.fx.ctx, "021"), QString("BOX"));

        drive.list = [](QDialog &dlg) {
            child<QPushButton>(dlg, "CLOSE")->click();
            return dlg.result();
        };
        QCOMPARE(LL_SelectActCode(p.fx.ctx, nullptr, drive), QString());
    }

    // Takes the window through its ways out without a stored code: blank ZIP, Cancel, unknown ZIP
    // and refused code. The return is 0 for each, so opened and the messages tell them apart.
    void updMailActWindow()
    {
        Program p;
        int opened = 0;
        auto cancel = [&](QDialog &dlg) {
            ++opened;
            child<QPushButton>(dlg, "CANCEL")->click();
            return dlg.result();
        };
        QCOMPARE(LL_UpdMailAct(p.fx.ctx, "", nullptr, cancel), 0);
        // A blank ZIP ends before a window is made, so the driver has not run.
        QCOMPARE(opened, 0);
        QCOMPARE(LL_UpdMailAct(p.fx.ctx, "606", nullptr, cancel), 0);
        QCOMPARE(opened, 1);
        QCOMPARE(LL_UpdMailAct(p.fx.ctx, "999", nullptr, cancel), 0);
        // Still 1 from the 606 call: 999 has no entry, so a message appears in place of the
        // window.
        QCOMPARE(opened, 1);
        QCOMPARE(p.fx.messages.shown().back().text, QString("Something Bad Happened and the Queue isn't filled"));
        const int32_t r = LL_UpdMailAct(p.fx.ctx, "606", nullptr, [](QDialog &dlg) {
            child<QLineEdit>(dlg, "SCODE")->setText("O");
            child<QPushButton>(dlg, "OK")->click();
            return dlg.result();
        });
        QCOMPARE(r, 0);
        // The refusal comes from the lists, as the message begins with their error number and a
        // space. The one-letter code must leave ORD in place.
        QVERIFY(p.fx.messages.shown().back().text.startsWith(QString::number(LabelingLists::BadArgument) + " "));
        QCOMPARE(LookupActCode(p.fx.ctx, "606"), QString("ORD"));
    }
};

QTEST_MAIN(TestActWindows)
#include "test_actwindows.moc"
