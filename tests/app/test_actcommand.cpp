/*
 * Wires the program's commands into a frame window, presses the ACT listing command and checks the
 * dialog's title and the single message that follows. A timer queued beforehand closes the modal
 * dialog.
 */
#include "app/Commands.h"
#include "app/Main.h"
#include "app/StartupHooks.h"

#include "common/JobFixture.h"
#include "common/QuietBridge.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QTimer>
#include <QtTest>

class TestActCommand : public QObject {
    Q_OBJECT
private slots:
    // "&ACT Codes Listing" opens the ACT listing; OneTag is wired too.
    void actListingRunsOneTagIsWired()
    {
        JobFixture fx;
        QuietBridge bridge;
        Main m(fx.ctx, StartupHooks{}, bridge);
        installCommands(m, fx.ctx);
        QVERIFY(m.action(Main::FILEACTCODESLISTING)->isEnabled());
        QVERIFY(m.action(Main::UTILITIESQUICKTAG)->isEnabled());
        QVERIFY(m.action(Main::QUICKTAG)->isEnabled());

        QString title;
        // The press below does not return while the modal dialog is up, so this timer has to be
        // queued first. It fires in the dialog's own event loop; if no dialog came up, title would
        // stay empty and the compare would fail.
        QTimer::singleShot(0, [&] {
            if (auto *d = qobject_cast<QDialog *>(QApplication::activeModalWidget())) {
                title = d->windowTitle();
                d->reject();
            }
        });
        m.press(Main::FILEACTCODESLISTING);
        QCOMPARE(title, QString("ACT Listing..."));
        // no lists in this context: the library's error, number and text
        QCOMPARE(fx.messages.shown().size(), size_t(1));
        QVERIFY(fx.messages.shown()[0].text.startsWith("1 "));
    }
};

QTEST_MAIN(TestActCommand)
#include "test_actcommand.moc"
