/*
 * Checks that a message with captioned buttons answers with the one-based position of the button
 * taken, both on screen through QtMessages and without a screen through ScriptedMessages. The
 * screen tests go through drive(), which queues a timer, lets choose() block in its modal box,
 * copies what the box shows into a Seen and then presses a key or a button so that the call
 * returns. The scripted tests queue their answers before the call and afterwards read the recorded
 * messages from shown(). Each _data slot fills the table for the slot of the same name.
 */
#include "gui/support/QtMessages.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <QtTest>

#include <algorithm>

namespace {

// What the test does to the box once it is up.
enum Action { ClickFirst = 1, ClickSecond, ClickThird, PressEnter = 10, PressEscape };

// Filled by drive() while the box is open. The captions and shortcuts are parallel lists in
// left-to-right order, and drive() appends to them, so each run needs a fresh Seen. A default or
// escape caption stays empty when the box has no such button.
struct Seen {
    QStringList captions;
    QString defaultCaption;
    QString escapeCaption;
    QString title;
    QString text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QList<QKeySequence> shortcuts;
    // Stays false when the timer finds no modal message box, which tells a box that was not found
    // from one with the wrong contents.
    bool up = false;
    bool laidOut = true; // the buttons stand side by side
};

// Runs box() with the given action applied to the box it opens, and
// records what the box showed.
template <typename Box>
int drive(Action action, Seen &seen, Box box)
{
    // The timer can fire only once an event loop runs, here the one the modal box starts. It must
    // therefore be queued before box() is called, because that call blocks until the box is
    // closed.
    QTimer::singleShot(0, [&] {
        auto *mb = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (!mb)
            return;
        seen.up = true;
        seen.title = mb->windowTitle();
        seen.text = mb->text();
        seen.icon = mb->icon();
        // In the order the user sees them, left to right.
        QList<QAbstractButton *> shown = mb->buttons();
        // The list from buttons() need not be in visual order, so the positions decide. They are
        // mapped to the box because x() alone is relative to the button's own parent widget.
        std::stable_sort(shown.begin(), shown.end(), [mb](QAbstractButton *a, QAbstractButton *b) {
            return a->mapTo(mb, QPoint()).x() < b->mapTo(mb, QPoint()).x();
        });
        for (QAbstractButton *b : shown) {
            // The first button may sit at any x, but each later one must lie to the right of 0.
            // Buttons that share x 0 have not been laid out, and the sort above would then say
            // nothing about their order.
            seen.laidOut = seen.laidOut && (seen.captions.isEmpty() || b->mapTo(mb, QPoint()).x() > 0);
            seen.captions << b->text();
            seen.shortcuts << b->shortcut();
        }
        if (mb->defaultButton())
            seen.defaultCaption = mb->defaultButton()->text();
        if (mb->escapeButton())
            seen.escapeCaption = mb->escapeButton()->text();
        if (action == PressEnter) {
            QTest::keyClick(mb, Qt::Key_Return);
        } else if (action == PressEscape) {
            QTest::keyClick(mb, Qt::Key_Escape);
            // A box without an Esc button stays up: end it the way the user
            // would have to, with its first button.
            if (mb->isVisible())
                mb->buttons().value(0)->click();
        } else {
            // The click actions start at 1, so ClickSecond is 2 and picks captions.value(1), the
            // second button from the left. The button is found again by its caption, which is why
            // the captions of one box must differ.
            for (QAbstractButton *b : mb->buttons())
                if (b->text() == seen.captions.value(int(action) - 1))
                    b->click();
        }
    });
    // Returns only after the action above has ended the box, so the caller finds a filled Seen
    // together with the answer.
    return box();
}

} // namespace

class TestMessages : public QObject {
    Q_OBJECT
private slots:
    void screenChoice_data();
    void screenChoice();
    void screenShowsTextTitleAndMnemonics();
    void scriptedChoice_data();
    void scriptedChoice();
    void scriptedKeepsOrderAcrossBothForms();
};

void TestMessages::screenChoice_data()
{
    QTest::addColumn<QStringList>("captions");
    QTest::addColumn<int>("defaultIndex");
    // Both indexes count from 1 like the result; 0 stands for no Esc button.
    QTest::addColumn<int>("escapeIndex");
    QTest::addColumn<int>("action");
    QTest::addColumn<int>("result");
    QTest::addColumn<QString>("defaultCaption");
    QTest::addColumn<QString>("escapeCaption");
    const QStringList expiry = {"Update &Now", "Update &Later", "&Request CD"};
    const QStringList print = {"Only One", "All Tagged", "Cancel"};
    QTest::newRow("first clicked") << expiry << 1 << 2 << int(ClickFirst) << 1 << "Update &Now" << "Update &Later";
    QTest::newRow("second clicked") << expiry << 1 << 2 << int(ClickSecond) << 2 << "Update &Now" << "Update &Later";
    QTest::newRow("third clicked") << expiry << 1 << 2 << int(ClickThird) << 3 << "Update &Now" << "Update &Later";
    QTest::newRow("enter takes the default") << print << 1 << 3 << int(PressEnter) << 1 << "Only One" << "Cancel";
    // Same captions as the row before but with default 2, so an Enter that simply took the first
    // button would fail here.
    QTest::newRow("enter takes another default") << print << 2 << 3 << int(PressEnter) << 2 << "All Tagged"
                                                 << "Cancel";
    QTest::newRow("esc takes the esc button") << print << 1 << 3 << int(PressEscape) << 3 << "Only One" << "Cancel";
    // The Esc button is the second of three, which shows that Esc follows escapeIndex and not the
    // last position.
    QTest::newRow("esc takes a middle esc button") << expiry << 1 << 2 << int(PressEscape) << 2 << "Update &Now"
                                                   << "Update &Later";
    // Without an Esc button Esc does nothing; the first button ends the box.
    QTest::newRow("esc without an esc button") << print << 2 << 0 << int(PressEscape) << 1 << "All Tagged" << "";
}

void TestMessages::screenChoice()
{
    QFETCH(QStringList, captions);
    QFETCH(int, defaultIndex);
    QFETCH(int, escapeIndex);
    QFETCH(int, action);
    QFETCH(int, result);
    QFETCH(QString, defaultCaption);
    QFETCH(QString, escapeCaption);
    QtMessages messages;
    Seen seen;
    const int chosen = drive(Action(action), seen, [&] {
        return messages.choose("Question", "Title", Msg::Icon::Question, captions, defaultIndex, escapeIndex);
    });
    // Comes first because the other comparisons mean nothing if no box was seen.
    QVERIFY(seen.up);
    QVERIFY(seen.laidOut);
    QCOMPARE(chosen, result);
    // Equal lists prove two things: the buttons stand in the order they were passed, and their
    // texts keep the "&" of the mnemonic.
    QCOMPARE(seen.captions, captions);
    QCOMPARE(seen.defaultCaption, defaultCaption);
    QCOMPARE(seen.escapeCaption, escapeCaption);
}

void TestMessages::screenShowsTextTitleAndMnemonics()
{
    QtMessages messages;
    Seen seen;
    const int chosen = drive(ClickThird, seen, [&] {
        // The bar in the text asks for a line break; the box must show it as a newline, as
        // compared below.
        return messages.choose("5 day(s) remaining|Update", "Expiration Warning...", Msg::Icon::Exclamation,
                               {"Update &Now", "Update &Later", "&Request CD"}, 1, 2);
    });
    QCOMPARE(chosen, 3);
    QCOMPARE(seen.title, QStringLiteral("Expiration Warning..."));
    QCOMPARE(seen.text, QStringLiteral("5 day(s) remaining\nUpdate"));
    QCOMPARE(seen.icon, QMessageBox::Warning);
    // Each "&" makes Alt plus the letter after it the button's shortcut: N, L and R, in
    // left-to-right order.
    QCOMPARE(seen.shortcuts, QList<QKeySequence>({QKeySequence(Qt::ALT | Qt::Key_N), QKeySequence(Qt::ALT | Qt::Key_L),
                                                  QKeySequence(Qt::ALT | Qt::Key_R)}));
}

void TestMessages::scriptedChoice_data()
{
    QTest::addColumn<bool>("scripted");
    // Ignored in the row where scripted is false, since nothing is queued there.
    QTest::addColumn<int>("answer");
    QTest::addColumn<int>("escapeIndex");
    QTest::addColumn<int>("result");
    QTest::newRow("scripted index") << true << 3 << 2 << 3;
    // With an empty queue the answer is the default, which the test passes as 2.
    QTest::newRow("no script: the default") << false << 0 << 2 << 2;
    // 32 is beyond the three captions, so the escape index 3 is answered in its place.
    QTest::newRow("index past the captions: the esc button") << true << 32 << 3 << 3;
    // 4 is the first index past the three captions; with no Esc button to fall back on, the answer
    // is 0.
    QTest::newRow("index past the captions, no esc button: none") << true << 4 << 0 << 0;
    QTest::newRow("index 0: none") << true << 0 << 0 << 0;
}

void TestMessages::scriptedChoice()
{
    QFETCH(bool, scripted);
    QFETCH(int, answer);
    QFETCH(int, escapeIndex);
    QFETCH(int, result);
    ScriptedMessages messages;
    if (scripted)
        messages.answer(answer);
    const QStringList captions = {"Only One", "All Tagged", "Cancel"};
    QCOMPARE(messages.choose("Print?", "Print Options", Msg::Icon::Question, captions, 2, escapeIndex), result);
    QCOMPARE(messages.shown().size(), size_t(1));
    const auto &m = messages.shown().front();
    QCOMPARE(m.text, QStringLiteral("Print?"));
    QCOMPARE(m.title, QStringLiteral("Print Options"));
    QCOMPARE(m.icon, Msg::Icon::Question);
    QCOMPARE(m.captions, captions);
    QCOMPARE(m.defaultChoice, 2);
    // A captioned message leaves the button flags at 0, and one from show() leaves the captions
    // empty, so a record tells which form was called.
    QCOMPARE(m.buttons, 0);
}

// One queue serves show() and choose() alike. The first call takes No, the second takes 2, and the
// third finds the queue empty and gets its default, Yes. Separate queues would still answer these
// calls, but the records must also come out in call order.
void TestMessages::scriptedKeepsOrderAcrossBothForms()
{
    ScriptedMessages messages;
    messages.answer(Msg::No);
    messages.answer(2);
    QCOMPARE(messages.show("First", "T", Msg::Icon::Question, Msg::Yes | Msg::No, Msg::Yes), int(Msg::No));
    QCOMPARE(messages.choose("Second", "T", Msg::Icon::Question, {"A", "B"}, 1, 0), 2);
    QCOMPARE(messages.show("Third", "T", Msg::Icon::Question, Msg::Yes | Msg::No, Msg::Yes), int(Msg::Yes));
    QCOMPARE(messages.shown().size(), size_t(3));
    QVERIFY(messages.shown()[0].captions.isEmpty());
    QCOMPARE(messages.shown()[0].buttons, int(Msg::Yes | Msg::No));
    QCOMPARE(messages.shown()[1].captions, QStringList({"A", "B"}));
}

QTEST_MAIN(TestMessages)
#include "test_messages.moc"
