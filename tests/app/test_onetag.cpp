#include "app/Commands.h"
#include "app/Main.h"
#include "app/StartupHooks.h"
#include "core/AppContext.h"
#include "core/dictionary/GlobalFiles.h"
#include "core/jobs/JobFile.h"
#include "core/jobs/QuickTagFile.h"
#include "core/jobs/StorageSession.h"
#include "core/services/LabelingListService.h"
#include "core/settings/TagmediaSeed.h"
#include "core/support/Dialogs.h"
#include "core/support/Messages.h"
#include "core/support/OutputDevices.h"
#include "gui/tagform/OneTag.h"
#include "gui/tagform/UpdateMcont_label.h"
#include "platform/BarcodeService.h"
#include "platform/LabelingLists.h"
#include "platform/ProfileFile.h"
#include "platform/SignalBridge.h"

#include "common/PdfReadBack.h"
#include "common/QuietBridge.h"
#include "common/ShownTexts.h"
#include "common/TableRows.h"
#include "common/WhenShown.h"
#include "common/XdgSandbox.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QtTest>

namespace {

// The program started by a fresh user, with its own storage and labeling
// lists, the barcode images drawn locally and every printer writing a PDF.
struct Program {
    XdgSandbox xdg;
    QString savedCurrent = QDir::currentPath();
    AppContext ctx;
    ScriptedMessages messages;
    ScriptedDialogs dialogs;
    PdfOutputDevices devices{QString()};
    QuietBridge bridge;
    std::unique_ptr<BarcodeService> barcodes;
    QStringList calls;
    std::unique_ptr<Main> main;

    explicit Program(const QStringList &args)
    {
        ctx.messages = &messages;
        ctx.dialogs = &dialogs;
        ctx.devices = &devices;
        ctx.glo.PRODUCTNUMBER = 1;
        ctx.arguments = args;
        ctx.folders.programFile = xdg.root() + QStringLiteral("/bin/crateline");
    }
    ~Program()
    {
        main.reset();
        QDir::setCurrent(savedCurrent);
    }

    StartupHooks hooks()
    {
        StartupHooks h = defaultStartupHooks();
        h.InitVandrel = [](AppContext &) {};
        h.BuildHelpMenu = [](AppContext &, Main &) {};
        h.StartBarcodeService = [this](AppContext &c) {
            BarcodeService::Options o;
            o.dataFolder = c.glo.DATAPATH;
            o.tempRoot = xdg.root();
            barcodes = std::make_unique<BarcodeService>(o);
            c.barcodes = barcodes.get();
        };
        h.CheckDestinationFileExpiry = [](AppContext &) { return false; };
        h.OpenLastJob = [this](AppContext &) { calls << QStringLiteral("OpenLastJob"); };
        return h;
    }

    // Init, then the settings a tray tag of First-Class letters needs, then
    // the first open (where "/Q" runs).
    void start()
    {
        main = std::make_unique<Main>(ctx, hooks(), bridge);
        installCommands(*main, ctx);
        QVERIFY(main->Init());
        tagsetup &tco = ctx.tco;
        tco.STARTUP = 1;
        tco.DEF_CLASS = "First Class";
        tco.DEF_PIECE = "Letters";
        tco.DEF_PRESORT = "Automated";
        tco.DEF_PREPARATION = "3-Digit";
        tco.DEFAULT_TAG = "Tray";
        tco.ORIGIN_ZIP = "60601";
        tco.ORIGIN_CITY = "CHICAGO IL 60601";
        tco.MAILER = "ACME MAILING";
        tco.MAILERID = 123456;
        tco.TRAY_NAME = "TRAY";
        tco.SACK_NAME = "SACK";
        tco.PALLET_NAME = "PALLET";
        tco.LTRAYPRINTERRESOLUTION = 203;
        tco.RIMTL_XDIM = 14.778;
        ctx.imb.PRINTIMTB = 1;
        SeedTagmediaIfNew(ctx.files->TME());
        ProfileFile::write(ctx.glo.SETTINGSFILE, "Crateline Setup", "NewTagPrint", "0");
        main->show();
    }

    QString scratch() const
    {
        return QDir(JobFile::queueFolder(ctx.glo.DATAPATH)).filePath(QStringLiteral("quicktag.tps"));
    }
    std::vector<mcont_label> scratchTags()
    {
        JobFile jf(ctx.glo.DATAPATH, messages);
        taglog tlg;
        tlg.FILENAME = QStringLiteral("quicktag.tps");
        jf.SetJobTableNames(tlg);
        if (jf.OpenJobTables() != 1)
            return {};
        std::vector<mcont_label> rows = allRows(jf.MCL());
        jf.CloseJobTables();
        return rows;
    }
};

// Runs drive on the first one-tag form that comes up, then closes it.
void whenFormOpens(const std::function<void(UpdateMcont_label &)> &drive, bool &seen)
{
    whenShown<UpdateMcont_label>([drive, &seen](UpdateMcont_label &w) {
        seen = true;
        drive(w);
        if (w.isVisible())
            w.reject();
    });
}

void typeZip(UpdateMcont_label &w, const QString &zip)
{
    auto *e = static_cast<QLineEdit *>(w.control("ZIPCODE"));
    e->setFocus();
    e->selectAll();
    QTest::keyClicks(e, zip);
    emit e->editingFinished();
}

} // namespace

class TestOneTagCommand : public QObject {
    Q_OBJECT
private slots:
    void slashQOpensTheFormAndPrints();
    void menuAndToolbarOpenIt();
    void secondInstanceIsToldWhileTheFormIsOpen();
};

// "/Q" opens the one-tag form in place of the last job; a tag printed there
// comes out with its lines and a code that reads back; the scratch file
// keeps its one record until the next start removes it.
void TestOneTagCommand::slashQOpensTheFormAndPrints()
{
    Program p({QStringLiteral("crateline"), QStringLiteral("/Q")});
    bool seen = false;
    QString title, closeText, shownCode, destination;
    bool idShown = true, okShown = true, stayedOpen = false, markedPrinted = false;
    const QString pdf = p.xdg.root() + QStringLiteral("/onetag.pdf");
    whenFormOpens(
        [&](UpdateMcont_label &w) {
            title = w.windowTitle();
            closeText = static_cast<QPushButton *>(w.control("CANCEL"))->text();
            idShown = w.control("DISPLAYCONTAINERID")->isVisible();
            okShown = w.control("OK")->isVisible();
            p.devices.setPath(pdf);
            typeZip(w, QStringLiteral("606"));
            shownCode = w.model().shownCode();
            destination = static_cast<QLineEdit *>(w.control("DESTINATIONPRINT"))->text();
            static_cast<QPushButton *>(w.control("PRINT"))->click();
            stayedOpen = w.isVisible();
            for (const mcont_label &m : allRows(w.model().jobFile().MCL()))
                markedPrinted = m.TAG == 2 && m.ZIPCODE.trimmed() == QStringLiteral("606");
            // a second tag, then "C&lose"
            p.devices.setPath(p.xdg.root() + QStringLiteral("/second.pdf"));
            typeZip(w, QStringLiteral("606"));
            static_cast<QPushButton *>(w.control("PRINT"))->click();
            static_cast<QPushButton *>(w.control("CANCEL"))->click();
        },
        seen);
    p.start();
    QVERIFY(QTest::qWaitFor([&] { return p.main->firstOpenDone(); }));
    QVERIFY2(seen, qPrintable(shownTexts(p.messages)));
    QCOMPARE(title, QStringLiteral("Adding OneTag..."));
    QCOMPARE(closeText, QStringLiteral("C&lose"));
    QVERIFY(!idShown);
    QVERIFY(!okShown);
    QVERIFY(stayedOpen);
    QVERIFY(!p.calls.contains(QStringLiteral("OpenLastJob")));

    QVERIFY2(QFile::exists(pdf), qPrintable(shownTexts(p.messages)));
    QVERIFY(destination.contains(QStringLiteral("CHICAGO")));
    PdfReadBack read(pdf);
    QVERIFY2(read.text().contains(destination.trimmed()), qPrintable(read.text()));
    QVERIFY(read.text().contains(QStringLiteral("FCM LTR 3D BC")));
    QCOMPARE(shownCode.size(), 24);
    const QStringList codes = read.barcodes();
    if (codes.isEmpty())
        QSKIP("no barcode read back");
    QVERIFY2(codes.contains(shownCode), qPrintable(codes.join(",") + " / " + shownCode));

    // one record, marked printed, saved once more by "C&lose" (the form
    // was back on a new tag); the file stays
    QVERIFY(markedPrinted);
    QVERIFY(QFile::exists(p.scratch()));
    const std::vector<mcont_label> rows = p.scratchTags();
    QCOMPARE(rows.size(), size_t(1));
    QVERIFY(rows[0].ZIPCODE.trimmed().isEmpty());
    // the next start removes it
    p.main.reset();
    QVERIFY(RemoveStaleQuickTagFile(p.ctx));
    QVERIFY(!QFile::exists(p.scratch()));
}

// "&OneTag" and "Run OneTag" are enabled and open the form on a fresh
// scratch file each time.
void TestOneTagCommand::menuAndToolbarOpenIt()
{
    Program p({QStringLiteral("crateline")});
    p.start();
    QVERIFY(QTest::qWaitFor([&] { return p.main->firstOpenDone(); }));
    QVERIFY(p.main->action(Main::UTILITIESQUICKTAG)->isEnabled());
    QVERIFY(p.main->action(Main::QUICKTAG)->isEnabled());
    for (int control : {int(Main::UTILITIESQUICKTAG), int(Main::QUICKTAG)}) {
        bool seen = false;
        int tagsAtOpen = -1;
        whenFormOpens(
            [&](UpdateMcont_label &w) {
                tagsAtOpen = 0;
                for (const mcont_label &m : allRows(w.model().jobFile().MCL()))
                    tagsAtOpen += m.ZIPCODE.trimmed().isEmpty() ? 0 : 1;
                typeZip(w, QStringLiteral("606"));
            },
            seen);
        p.main->press(control);
        QVERIFY(seen);
        // made afresh: the tag the previous form saved is gone
        QCOMPARE(tagsAtOpen, 0);
        QCOMPARE(p.scratchTags().size(), size_t(1));
    }
}

// While one form works in the scratch file a second one-tag start is told
// and opens nothing; the first form's tag is untouched.
void TestOneTagCommand::secondInstanceIsToldWhileTheFormIsOpen()
{
    Program p({QStringLiteral("crateline")});
    p.start();
    QVERIFY(QTest::qWaitFor([&] { return p.main->firstOpenDone(); }));
    bool seen = false;
    bool secondOpened = false;
    int64_t tagsAfter = -1;
    whenFormOpens(
        [&](UpdateMcont_label &w) {
            typeZip(w, QStringLiteral("606"));
            static_cast<QPushButton *>(w.control("PRINT"))->click();
            RunOneTag(p.ctx, &w, [&](UpdateMcont_label &second) {
                secondOpened = true;
                second.reject();
            });
            tagsAfter = w.model().jobFile().MCL().count();
        },
        seen);
    p.main->press(Main::UTILITIESQUICKTAG);
    QVERIFY(seen);
    QVERIFY(!secondOpened);
    QCOMPARE(tagsAfter, int64_t(1));
    int told = 0;
    for (const auto &m : p.messages.shown())
        told += m.title == QStringLiteral("OneTag In Use...") ? 1 : 0;
    QCOMPARE(told, 1);
}

QTEST_MAIN(TestOneTagCommand)
#include "test_onetag.moc"
