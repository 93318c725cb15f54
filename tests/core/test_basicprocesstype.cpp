#include "core/support/BasicProcessType.h"
#include "core/support/Dialogs.h"
#include "core/support/Messages.h"
#include "core/support/ProcessWindow.h"

#include <QSet>
#include <QtTest>

namespace {

// What a scripted window was shown and asked, kept beyond the window's life.
struct WindowLog {
    QStringList titles;
    QStringList userTexts;
    QStringList percentTexts;
    QList<int> progress;
    int redraws = 0;
    int ticks = 0;
    QList<bool> escAllowed;
    QSet<int> interruptOn; // 1-based ticks that report a cancel press
    int closed = 0;
};

class ScriptedWindow : public ProcessWindow {
public:
    explicit ScriptedWindow(WindowLog &log) : log_(log) {}
    ~ScriptedWindow() override { ++log_.closed; }
    void setTitle(const QString &title) override { log_.titles << title; }
    void setUserText(const QString &text) override { log_.userTexts << text; }
    void setPercentText(const QString &text) override { log_.percentTexts << text; }
    void setProgress(int percent) override { log_.progress << percent; }
    void redraw() override { ++log_.redraws; }
    Event waitForTick(bool escAllowed) override
    {
        log_.escAllowed << escAllowed;
        return log_.interruptOn.contains(++log_.ticks) ? Event::Interrupt : Event::Timer;
    }

private:
    WindowLog &log_;
};

// Only the progress object's window matters here.
class OwnWindowDialogs : public Dialogs {
public:
    int popup(const QString &) override { return 0; }
    QString openFile(const QString &, const QString &, const QString &) override { return {}; }
    bool jobForm(AppContext &, taglog &, FormRequest) override { return false; }
    bool pickJob(AppContext &, taglog &) override { return false; }
    SlicedRun::Status runProgress(SlicedRun &run, const ProgressLook &) override { return run.runToEnd(); }
    std::unique_ptr<ProcessWindow> processWindow() override
    {
        ++opened;
        return std::make_unique<ScriptedWindow>(log);
    }
    WindowLog log;
    int opened = 0;
};

const QString kInterruptQuestion = QStringLiteral("Do you want to interrupt the process?");

} // namespace

class TestBasicProcessType : public QObject {
    Q_OBJECT
private slots:
    void maximumOf250();
    void percentText_data();
    void percentText();
    void eventsOnlyOnChangeOrEveryStep_data();
    void eventsOnlyOnChangeOrEveryStep();
    void cancelAnsweredNoThenYes();
    void escAllowedReachesTheWindow();
    void callersWindow();
    void resetReplacesTextMaximumAndStep();
    void killTwiceAndWithoutInit();
    void notInitialised_data();
    void notInitialised();
};

void TestBasicProcessType::maximumOf250()
{
    ScriptedMessages messages;
    OwnWindowDialogs dialogs;
    BasicProcessType bpt(messages, &dialogs);
    bpt.Init(QStringLiteral("Processing Records"), QStringLiteral("Direct Tag Printing"), true, 10, 250);
    QCOMPARE(dialogs.opened, 1);
    QCOMPARE(dialogs.log.titles, QStringList{QStringLiteral("Direct Tag Printing")});
    QCOMPARE(dialogs.log.userTexts, QStringList{QStringLiteral("Processing Records")});
    QCOMPARE(dialogs.log.percentTexts.value(0), QStringLiteral("  0% Completed"));

    for (int i = 1; i <= 250; ++i)
        QCOMPARE(bpt.LoopStep(1), i);
    QVERIFY(dialogs.log.percentTexts.contains(QStringLiteral("  5% Completed")));
    QCOMPARE(dialogs.log.percentTexts.last(), QStringLiteral("100% Completed"));
    QCOMPARE(dialogs.log.progress.last(), 100);
    // Each percentage shown once, in order.
    QCOMPARE(dialogs.log.percentTexts.size(), 101);
    QCOMPARE(dialogs.log.progress.size(), 101);

    QCOMPARE(bpt.LoopStep(1), 251);
    QCOMPARE(dialogs.log.percentTexts.last(), QStringLiteral("100% Completed"));
    QCOMPARE(dialogs.log.progress.last(), 100);
    QVERIFY(messages.shown().empty());
    QVERIFY(!bpt.interrupted());

    bpt.Kill();
    QCOMPARE(dialogs.log.closed, 1);
}

void TestBasicProcessType::percentText_data()
{
    QTest::addColumn<int>("maximum");
    QTest::addColumn<int>("count");
    QTest::addColumn<QString>("text");
    QTest::newRow("truncated") << 250 << 13 << "  5% Completed";
    QTest::newRow("just below") << 250 << 12 << "  4% Completed";
    QTest::newRow("two thirds") << 3 << 2 << " 66% Completed";
    QTest::newRow("two digits") << 1000 << 999 << " 99% Completed";
    QTest::newRow("beyond the maximum") << 100 << 500 << "100% Completed";
    QTest::newRow("negative maximum") << -250 << 13 << "  5% Completed";
    QTest::newRow("no maximum is 1000") << 0 << 50 << "  5% Completed";
    QTest::newRow("no maximum, 999") << 0 << 999 << " 99% Completed";
}

void TestBasicProcessType::percentText()
{
    QFETCH(int, maximum);
    QFETCH(int, count);
    QFETCH(QString, text);
    ScriptedMessages messages;
    OwnWindowDialogs dialogs;
    BasicProcessType bpt(messages, &dialogs);
    bpt.Init(QStringLiteral("x"), std::nullopt, true, 10, maximum);
    QCOMPARE(bpt.LoopStep(count), count);
    QCOMPARE(dialogs.log.percentTexts.last(), text);
    QCOMPARE(dialogs.log.progress.last(), text.left(3).trimmed().toInt());
}

void TestBasicProcessType::eventsOnlyOnChangeOrEveryStep_data()
{
    QTest::addColumn<int>("step");
    QTest::addColumn<int>("maximum");
    QTest::addColumn<int>("calls");
    QTest::addColumn<QList<int>>("waitingCalls"); // the LoopStep(1) calls that handled events

    const QList<int> step3 = {3, 6, 9, 10, 13, 16, 19, 20, 23, 26, 29, 30};
    QTest::newRow("step 3") << 3 << 1000 << 30 << step3;
    QTest::newRow("negative step") << -3 << 1000 << 30 << step3;
    QTest::newRow("negative maximum") << 3 << -1000 << 30 << step3;
    QTest::newRow("no step is 25") << 0 << 100000 << 100 << QList<int>{25, 50, 75, 100};
    QList<int> everyCall;
    for (int i = 1; i <= 20; ++i)
        everyCall << i;
    QTest::newRow("every call changes") << 5 << 20 << 25 << (everyCall << 25);
}

void TestBasicProcessType::eventsOnlyOnChangeOrEveryStep()
{
    QFETCH(int, step);
    QFETCH(int, maximum);
    QFETCH(int, calls);
    QFETCH(QList<int>, waitingCalls);
    ScriptedMessages messages;
    OwnWindowDialogs dialogs;
    BasicProcessType bpt(messages, &dialogs);
    bpt.Init(QStringLiteral("x"), std::nullopt, true, step, maximum);
    QCOMPARE(dialogs.log.ticks, 1); // Init shows 0% and handles events once
    QList<int> waited;
    for (int i = 1; i <= calls; ++i) {
        const int before = dialogs.log.ticks;
        QCOMPARE(bpt.LoopStep(1), i);
        QVERIFY(dialogs.log.ticks - before <= 1);
        if (dialogs.log.ticks > before)
            waited << i;
    }
    QCOMPARE(waited, waitingCalls);
}

void TestBasicProcessType::cancelAnsweredNoThenYes()
{
    ScriptedMessages messages;
    OwnWindowDialogs dialogs;
    BasicProcessType bpt(messages, &dialogs);
    bpt.Init(QStringLiteral("x"), std::nullopt, true, 10, 1000);
    // Tick 1 was Init's; tick 2 comes with the tenth call.
    dialogs.log.interruptOn = {2, 4};
    for (int i = 1; i <= 9; ++i)
        QCOMPARE(bpt.LoopStep(1), i);
    const int redraws = dialogs.log.redraws;
    messages.answer(Msg::No);
    QCOMPARE(bpt.LoopStep(1), 10);
    QCOMPARE(dialogs.log.ticks, 3); // asked, then waited on for the next tick
    QCOMPARE(dialogs.log.redraws, redraws + 1);
    QCOMPARE(messages.shown().size(), size_t(1));
    const ScriptedMessages::Shown &q = messages.shown().front();
    QCOMPARE(q.text, kInterruptQuestion);
    QCOMPARE(q.title, QStringLiteral("Attention!"));
    QCOMPARE(q.icon, Msg::Icon::Exclamation);
    QCOMPARE(q.buttons, Msg::Yes | Msg::No);
    QCOMPARE(q.defaultChoice, int(Msg::No));
    QVERIFY(!bpt.interrupted());

    // The loop goes on counting normally.
    for (int i = 11; i <= 19; ++i)
        QCOMPARE(bpt.LoopStep(1), i);
    QCOMPARE(dialogs.log.ticks, 3);

    messages.answer(Msg::Yes);
    QCOMPARE(bpt.LoopStep(1), 0);
    QVERIFY(bpt.interrupted());
    QCOMPARE(messages.shown().size(), size_t(2));
    QCOMPARE(messages.shown().back().text, kInterruptQuestion);
    QCOMPARE(dialogs.log.ticks, 4);
    QCOMPARE(bpt.count(), 20);
}

void TestBasicProcessType::escAllowedReachesTheWindow()
{
    ScriptedMessages messages;
    OwnWindowDialogs dialogs;
    BasicProcessType bpt(messages, &dialogs);
    bpt.Init(QStringLiteral("x"), std::nullopt, true, 1, 10);
    bpt.LoopStep(1);
    bpt.Kill();
    bpt.Init(QStringLiteral("x"), std::nullopt, true, 1, 10, false);
    bpt.LoopStep(1);
    QCOMPARE(dialogs.log.escAllowed, (QList<bool>{true, true, false, false}));
}

void TestBasicProcessType::callersWindow()
{
    ScriptedMessages messages;
    OwnWindowDialogs dialogs;
    WindowLog log;
    {
        ScriptedWindow caller(log);
        BasicProcessType bpt(messages, &dialogs);
        bpt.Init(QStringLiteral("Records"), QStringLiteral("Title"), false, 5, 50, true, &caller);
        QCOMPARE(dialogs.opened, 0);
        for (int i = 1; i <= 25; ++i)
            QCOMPARE(bpt.LoopStep(1), i);
        // The caller's progress control shows the count; its texts and title stay.
        QCOMPARE(log.progress.first(), 0);
        QCOMPARE(log.progress.last(), 50);
        QVERIFY(log.titles.isEmpty());
        QVERIFY(log.userTexts.isEmpty());
        QVERIFY(log.percentTexts.isEmpty());
        QCOMPARE(log.ticks, 26);
        bpt.SetUserString(QStringLiteral("Other"));
        QVERIFY(log.userTexts.isEmpty());
        bpt.Kill();
        QCOMPARE(log.closed, 0);
    }
    QCOMPARE(log.closed, 1);

    // Without a window only the count runs.
    BasicProcessType bare(messages, nullptr);
    bare.Init(QStringLiteral("x"), std::nullopt, true, 5, 50);
    for (int i = 1; i <= 60; ++i)
        QCOMPARE(bare.LoopStep(1), i);
    QVERIFY(messages.shown().empty());
}

void TestBasicProcessType::resetReplacesTextMaximumAndStep()
{
    ScriptedMessages messages;
    OwnWindowDialogs dialogs;
    BasicProcessType bpt(messages, &dialogs);
    bpt.Init(QStringLiteral("First"), std::nullopt, true, 10, 1000);
    QCOMPARE(dialogs.log.titles, QStringList{QStringLiteral("Processing...")});
    for (int i = 0; i < 300; ++i)
        bpt.LoopStep(1);
    QCOMPARE(dialogs.log.percentTexts.last(), QStringLiteral(" 30% Completed"));

    const int redraws = dialogs.log.redraws;
    bpt.Reset(QStringLiteral("   "));
    QCOMPARE(dialogs.log.userTexts, QStringList{QStringLiteral("First")});
    QCOMPARE(bpt.count(), 0);
    QCOMPARE(dialogs.log.percentTexts.last(), QStringLiteral("  0% Completed"));
    QCOMPARE(dialogs.log.redraws, redraws + 1);
    QCOMPARE(bpt.maximum(), 1000);
    QCOMPARE(bpt.step(), 10);

    bpt.Reset(QStringLiteral("Second"), -50, -4);
    QCOMPARE(dialogs.log.userTexts.last(), QStringLiteral("Second"));
    QCOMPARE(bpt.maximum(), 50);
    QCOMPARE(bpt.step(), 4);
    QCOMPARE(bpt.LoopStep(1), 1);
    QCOMPARE(dialogs.log.percentTexts.last(), QStringLiteral("  2% Completed"));
    QVERIFY(messages.shown().empty());
}

void TestBasicProcessType::killTwiceAndWithoutInit()
{
    ScriptedMessages messages;
    OwnWindowDialogs dialogs;
    BasicProcessType bpt(messages, &dialogs);
    bpt.Kill();
    QVERIFY(!bpt.initialised());

    bpt.Init(QStringLiteral("x"), std::nullopt, true, 10, 100);
    bpt.LoopStep(40);
    bpt.Kill();
    QCOMPARE(dialogs.log.closed, 1);
    bpt.Kill();
    QCOMPARE(dialogs.log.closed, 1);
    QVERIFY(!bpt.initialised());
    QVERIFY(messages.shown().empty());

    // A killed object starts again with Init.
    bpt.Init(QStringLiteral("y"), std::nullopt, true, 10, 100);
    QCOMPARE(dialogs.opened, 2);
    QCOMPARE(bpt.LoopStep(1), 1);
    QCOMPARE(dialogs.log.percentTexts.last(), QStringLiteral("  1% Completed"));
    QVERIFY(messages.shown().empty());
}

void TestBasicProcessType::notInitialised_data()
{
    QTest::addColumn<QString>("method");
    QTest::newRow("SetUserString") << "SetUserString";
    QTest::newRow("Reset") << "Reset";
    QTest::newRow("LoopStep") << "LoopStep";
}

void TestBasicProcessType::notInitialised()
{
    QFETCH(QString, method);
    ScriptedMessages messages;
    OwnWindowDialogs dialogs;
    BasicProcessType bpt(messages, &dialogs);
    // Once never started, once after Kill.
    for (int round = 0; round < 2; ++round) {
        if (round == 1) {
            bpt.Init(QStringLiteral("x"), std::nullopt, true, 10, 100);
            bpt.Kill();
        }
        messages.clear();
        const int ticks = dialogs.log.ticks;
        const int maximum = bpt.maximum();
        if (method == QLatin1String("SetUserString")) {
            bpt.SetUserString(QStringLiteral("text"));
        } else if (method == QLatin1String("Reset")) {
            bpt.Reset(QStringLiteral("text"), 10, 10);
            QCOMPARE(bpt.maximum(), maximum);
        } else {
            QCOMPARE(bpt.LoopStep(5), 0);
            QCOMPARE(bpt.count(), 0);
        }
        QCOMPARE(messages.shown().size(), size_t(1));
        const ScriptedMessages::Shown &m = messages.shown().front();
        QCOMPARE(m.text, "\"BasicProcessType\" class does not initialized!|Point of issue is method \"" + method
                             + "\".||You should call Init-method before.");
        QCOMPARE(m.title, QStringLiteral("Attention!"));
        QCOMPARE(m.icon, Msg::Icon::Question);
        QCOMPARE(m.buttons, int(Msg::Ok));
        QCOMPARE(dialogs.log.ticks, ticks);
        QCOMPARE(dialogs.log.userTexts.size(), round);
    }
}

QTEST_GUILESS_MAIN(TestBasicProcessType)
#include "test_basicprocesstype.moc"
