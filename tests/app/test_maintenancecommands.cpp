#include "app/Commands.h"
#include "app/Main.h"
#include "app/StartupHooks.h"
#include "core/dictionary/GlobalFiles.h"

#include "common/JobFixture.h"
#include "common/QuietBridge.h"

#include <QAction>
#include <QtTest>

class TestMaintenanceCommands : public QObject {
    Q_OBJECT
private slots:
    void theMaintenanceItemsRunTheirProcedures();
};

void TestMaintenanceCommands::theMaintenanceItemsRunTheirProcedures()
{
    JobFixture fx;
    QuietBridge bridge;
    Main m(fx.ctx, StartupHooks{}, bridge);
    installCommands(m, fx.ctx);
    const int items[] = {Main::MAINTENANCEREINDEXFILES, Main::MAINTENANCEPURGEPRINTJOBS,
                         Main::MAINTENANCECONVERTCLASSCODESTO001, Main::MAINTENANCEPOPULATEJOBNUMBERS,
                         Main::MAINTENANCERENUMBERCONTAINERIDS};
    for (int c : items)
        QVERIFY2(m.action(c)->isEnabled(), qPrintable(m.action(c)->objectName()));

    // Each conversion asks first; No ends it.
    const struct {
        int item;
        const char *title;
    } asks[] = {{Main::MAINTENANCECONVERTCLASSCODESTO001, "Convert Class Codes"},
                {Main::MAINTENANCERENUMBERCONTAINERIDS, "Convert Class Codes"},
                {Main::MAINTENANCEPOPULATEJOBNUMBERS, "Populate missing Job Numbers..."}};
    for (const auto &a : asks) {
        fx.messages.clear();
        fx.messages.answer(Msg::No);
        m.press(a.item);
        QCOMPARE(int(fx.messages.shown().size()), 1);
        QCOMPARE(fx.messages.shown()[0].title, QString::fromLatin1(a.title));
    }
    QVERIFY(fx.dialogs.progressWindows().empty());
}

QTEST_MAIN(TestMaintenanceCommands)
#include "test_maintenancecommands.moc"
