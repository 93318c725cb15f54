/*
 * Drives BasicProcessType through its counted loop and compares the window it opens with the
 * counter. Init() sets the range and opens the window, each LoopStep() moves the count and
 * refreshes the controls, and Kill() takes the window away. The tests find the window and its
 * controls by object name, since the object does not hand them out here. Questions go to a
 * ScriptedMessages, whose answer is queued before the loop starts.
 */
#include "core/support/BasicProcessType.h"
#include "core/support/Messages.h"
#include "gui/support/QtDialogs.h"

#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QtTest>

#include <optional>

namespace {

// The progress object's own window while it is up.
QDialog *processingWindow()
{
    // Only a visible window counts, so a null result after Kill() means that no such window is on
    // screen any more.
    for (QWidget *w : QApplication::topLevelWidgets())
        if (w->objectName() == QLatin1String("BPT::WINDOW") && w->isVisible())
            return qobject_cast<QDialog *>(w);
    return nullptr;
}

QString labelText(QWidget *window, const char *name)
{
    auto *label = window->findChild<QLabel *>(QLatin1String(name));
    // A missing label yields a text such as "<no BPT::PCTTEXT>", so the comparison fails with the
    // name in its message and nothing is dereferenced.
    return label ? label->text() : QStringLiteral("<no %1>").arg(QLatin1String(name));
}

int progressValue(QWidget *window)
{
    auto *bar = window->findChild<QProgressBar *>(QStringLiteral("BPT::PROGRESS"));
    // -1 lies outside the percentages compared here, so a missing bar cannot pass for one at 0.
    return bar ? bar->value() : -1;
}

} // namespace

// BasicProcessType in its own window, the one QtDialogs::processWindow()
// makes: "Processing..." with the user text, a progress bar, the
// percentage as "nn% Completed" and Cancel.
class TestProcessingWindow : public QObject {
    Q_OBJECT
private slots:
    void ownWindowShowsTextAndPercentage_data();
    void ownWindowShowsTextAndPercentage();
    void cancelDuringTheLoop_data();
    void cancelDuringTheLoop();
};

void TestProcessingWindow::ownWindowShowsTextAndPercentage_data()
{
    QTest::addColumn<bool>("ownTitle");
    QTest::addColumn<QString>("title");
    // In this row the title is only what is expected: the test passes std::nullopt, and the window
    // must supply the text itself.
    QTest::newRow("no title") << false << "Processing...";
    QTest::newRow("title of its own") << true << "Direct Tag Printing";
}

void TestProcessingWindow::ownWindowShowsTextAndPercentage()
{
    QFETCH(bool, ownTitle);
    QFETCH(QString, title);
    ScriptedMessages messages;
    QtDialogs dialogs(messages);
    BasicProcessType bpt(messages, &dialogs);
    // The range runs from 1 to 4, so each step is worth 25 percent.
    bpt.Init(QStringLiteral("Processing Records"), ownTitle ? std::optional<QString>(title) : std::nullopt, true, 1, 4);
    // A QPointer becomes null when its dialog is destroyed, which lets the last check tell a
    // deleted window from a hidden one.
    QPointer<QDialog> w = processingWindow();
    QVERIFY(w);
    QCOMPARE(w->windowTitle(), title);
    QVERIFY(w->isModal());
    QCOMPARE(labelText(w, "BPT::USRTEXT"), QStringLiteral("Processing Records"));
    // The number is padded to three places, hence two blanks before 0, one before 25 and none
    // before 100.
    QCOMPARE(labelText(w, "BPT::PCTTEXT"), QStringLiteral("  0% Completed"));
    QCOMPARE(progressValue(w), 0);
    QVERIFY(w->findChild<QPushButton *>(QStringLiteral("BPT::CANCEL")));

    const QStringList percents = {" 25% Completed", " 50% Completed", " 75% Completed", "100% Completed"};
    for (int i = 1; i <= 4; ++i) {
        // LoopStep() answers with the count after the step: 1 on the first call and 4 on the last.
        QCOMPARE(bpt.LoopStep(1), i);
        QCOMPARE(labelText(w, "BPT::PCTTEXT"), percents[i - 1]);
        QCOMPARE(progressValue(w), 25 * i);
    }
    bpt.SetUserString(QStringLiteral("Writing Records"));
    QCOMPARE(labelText(w, "BPT::USRTEXT"), QStringLiteral("Writing Records"));
    QVERIFY(messages.shown().empty());
    bpt.Kill();
    QVERIFY(w.isNull());
}

// Cancel (or Esc, where allowed) pressed in the loop brings the interrupt
// question at the next step: Yes stops the loop there (LoopStep answers
// 0), No goes on to the end.
void TestProcessingWindow::cancelDuringTheLoop_data()
{
    QTest::addColumn<bool>("esc");
    QTest::addColumn<bool>("escAllowed");
    QTest::addColumn<int>("answer");
    // The press comes in pass 4 just before LoopStep(), so a Yes makes that same call answer 0 and
    // the loop stops at 4.
    QTest::addColumn<int>("stoppedAt"); // 0: the loop ran to its end
    QTest::addColumn<bool>("asked");
    QTest::newRow("Cancel, Yes stops") << false << true << int(Msg::Yes) << 4 << true;
    QTest::newRow("Cancel, No goes on") << false << true << int(Msg::No) << 0 << true;
    QTest::newRow("Cancel where Esc is not allowed") << false << false << int(Msg::Yes) << 4 << true;
    QTest::newRow("Esc, Yes stops") << true << true << int(Msg::Yes) << 4 << true;
    // A Yes is queued here as well, but Esc is ignored, no question uses the answer, and all ten
    // steps run.
    QTest::newRow("Esc not allowed") << true << false << int(Msg::Yes) << 0 << false;
}

void TestProcessingWindow::cancelDuringTheLoop()
{
    QFETCH(bool, esc);
    QFETCH(bool, escAllowed);
    QFETCH(int, answer);
    QFETCH(int, stoppedAt);
    QFETCH(bool, asked);
    ScriptedMessages messages;
    messages.answer(answer);
    QtDialogs dialogs(messages);
    BasicProcessType bpt(messages, &dialogs);
    bpt.Init(QStringLiteral("Processing Records"), std::nullopt, true, 1, 10, escAllowed);
    QDialog *w = processingWindow();
    QVERIFY(w);
    int stopped = 0;
    for (int i = 1; i <= 10; ++i) {
        if (i == 4) {
            if (esc)
                QTest::keyClick(w, Qt::Key_Escape);
            else
                QTest::mouseClick(w->findChild<QPushButton *>(QStringLiteral("BPT::CANCEL")), Qt::LeftButton);
            // Looked at before LoopStep(), when the press has been delivered but the question has
            // not yet been answered.
            QVERIFY(w->isVisible()); // the window stays until the object is done
        }
        const int count = bpt.LoopStep(1);
        if (count == 0) {
            stopped = i;
            break;
        }
        QCOMPARE(count, i);
    }
    QCOMPARE(stopped, stoppedAt);
    QCOMPARE(bpt.interrupted(), stoppedAt != 0);
    // One question at most: after a No in pass 4, the six remaining steps must not ask again.
    QCOMPARE(messages.shown().size(), size_t(asked ? 1 : 0));
    if (asked) {
        const ScriptedMessages::Shown &q = messages.shown()[0];
        QCOMPARE(q.text, QStringLiteral("Do you want to interrupt the process?"));
        QCOMPARE(q.title, QStringLiteral("Attention!"));
        QCOMPARE(q.buttons, int(Msg::Yes | Msg::No));
        QCOMPARE(q.defaultChoice, int(Msg::No));
    }
    // Needed after either ending, stopped or complete; only then must the window be gone.
    bpt.Kill();
    QVERIFY(!processingWindow());
}

QTEST_MAIN(TestProcessingWindow)
#include "test_processingwindow.moc"
