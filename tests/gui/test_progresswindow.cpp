/*
 * Tests the window that runs a SlicedRun and shows its progress, first with a counted run and then
 * behind a real import and a real print run. exec() works through the slices, progressShown
 * reports the text and value after a slice, and the run's final status decides whether the dialog
 * is accepted or rejected. Cancelling goes from the window to the run, after a question if the
 * ProgressLook carries one, and takes effect between slices. The tests act from inside a slice or
 * a signal, because exec() blocks until the run has ended.
 */
#include "common/ImportBench.h"
#include "common/PrintRig.h"

#include "core/jobs/JobFile.h"
#include "core/support/Messages.h"
#include "core/support/SlicedRun.h"
#include "gui/support/ProgressWindow.h"
#include "import/ImportRunner.h"
#include "printing/PrintTagLabels.h"

#include <QApplication>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QtTest>

#include <functional>

namespace {

// A run of a given number of slices; what a slice does besides counting
// (pressing the window's Cancel, say) is up to the test.
class CountedRun : public SlicedRun {
public:
    // The run takes the status given as last after its final slice, so a failing run can be played
    // too. The number of slices must be above 0 because percent() divides by it.
    explicit CountedRun(int slices, Status last = Done) : slices_(slices), last_(last) {}

    // Counts one slice per call and ignores the time it is given. A run that has ended just
    // repeats its status. The cancel flag is read before counting, so a cancel made during slice 2
    // lets that slice finish, and the next call returns Cancelled with the count still at 2.
    Status runSlice(std::chrono::milliseconds) override
    {
        if (status_ != Running)
            return status_;
        if (cancelled_)
            return status_ = Cancelled;
        ++done_;
        // Called after the count has moved but before the check for the end, so a cancel made here
        // in the last slice comes too late and the run still ends with its own status.
        if (onSlice)
            onSlice(done_);
        if (done_ >= slices_)
            status_ = last_;
        return status_;
    }
    // Only raises the flag; status() stays Running until the next runSlice() sees it.
    void cancel() override { cancelled_ = true; }
    Status status() const override { return status_; }
    QString description() const override { return QStringLiteral("Record %1 of %2").arg(done_).arg(slices_); }
    // -1 means that the run cannot tell. Otherwise the division is by whole numbers: 1 of 4 gives
    // 25, while 1 of 3 would give 33.
    int percent() const override { return knowsPercent ? done_ * 100 / slices_ : -1; }

    int slicesRun() const { return done_; }
    std::function<void(int slice)> onSlice;
    bool knowsPercent = true;

private:
    int slices_;
    Status last_;
    Status status_ = Running;
    int done_ = 0;
    bool cancelled_ = false;
};

ProgressLook plainLook()
{
    ProgressLook look;
    look.title = QStringLiteral("Processing Records");
    look.objectName = QStringLiteral("ProgressTest");
    return look;
}

// A question in the look makes the window ask before it cancels; plainLook() leaves it empty, and
// the window then cancels at once.
ProgressLook askingLook()
{
    ProgressLook look = plainLook();
    look.cancelQuestion = QStringLiteral("Are you sure you want to cancel?");
    look.cancelTitle = QStringLiteral("Canceling Process");
    return look;
}

} // namespace

class TestProgressWindow : public QObject {
    Q_OBJECT
private slots:
    void showsTextAndPercentAfterEachSlice_data();
    void showsTextAndPercentAfterEachSlice();
    void endOfRunClosesTheWindow_data();
    void endOfRunClosesTheWindow();
    void cancel_data();
    void cancel();

    void importWindowShowsProgressAndCompletes();
    void importWindowCancelStopsTheImport();
    void printWindowCancel_data();
    void printWindowCancel();
};

void TestProgressWindow::showsTextAndPercentAfterEachSlice_data()
{
    QTest::addColumn<bool>("knowsPercent");
    QTest::addColumn<QList<int>>("values");
    QTest::newRow("percentage") << true << QList<int>{25, 50, 75, 100};
    // The run reports -1 here, and the bar must stay at 0 while the text still counts the records.
    QTest::newRow("run that cannot tell") << false << QList<int>{0, 0, 0, 0};
}

void TestProgressWindow::showsTextAndPercentAfterEachSlice()
{
    QFETCH(bool, knowsPercent);
    QFETCH(QList<int>, values);
    CountedRun run(4);
    run.knowsPercent = knowsPercent;
    ScriptedMessages messages;
    ProgressWindow w(run, plainLook(), messages);
    QCOMPARE(w.windowTitle(), QStringLiteral("Processing Records"));
    QCOMPARE(w.objectName(), QStringLiteral("ProgressTest"));
    // The first description is already there before exec() starts, when no slice has run.
    QCOMPARE(w.descriptionLabel()->text(), QStringLiteral("Record 0 of 4"));
    QCOMPARE(w.progressBar()->value(), 0);
    QStringList texts;
    QList<int> shown;
    // Connected before exec(), or the first slices would go by unrecorded.
    connect(&w, &ProgressWindow::progressShown, &w, [&](const QString &text, int value) {
        // what the signal tells is what the controls show
        QCOMPARE(w.descriptionLabel()->text(), text);
        QCOMPARE(w.progressBar()->value(), value);
        texts << text;
        shown << value;
    });
    QCOMPARE(w.exec(), int(QDialog::Accepted));
    // Exactly one report per slice, in order; a skipped or doubled report would change the list.
    QCOMPARE(texts, (QStringList{"Record 1 of 4", "Record 2 of 4", "Record 3 of 4", "Record 4 of 4"}));
    QCOMPARE(shown, values);
    QVERIFY(messages.shown().empty());
}

void TestProgressWindow::endOfRunClosesTheWindow_data()
{
    QTest::addColumn<int>("last");
    QTest::addColumn<int>("result");
    QTest::newRow("done") << int(SlicedRun::Done) << int(QDialog::Accepted);
    // A failing run also goes through its three slices first, but the dialog must then answer
    // Rejected.
    QTest::newRow("failed") << int(SlicedRun::Failed) << int(QDialog::Rejected);
}

void TestProgressWindow::endOfRunClosesTheWindow()
{
    QFETCH(int, last);
    QFETCH(int, result);
    CountedRun run(3, SlicedRun::Status(last));
    ScriptedMessages messages;
    ProgressWindow w(run, plainLook(), messages);
    QCOMPARE(w.exec(), result);
    QVERIFY(!w.isVisible());
    QCOMPARE(run.slicesRun(), 3);
    QCOMPARE(int(run.status()), last);
    QVERIFY(messages.shown().empty());
}

// Cancel, Esc and the close box in the second slice: without a question
// the run is cancelled at once; with one, No goes on to the end and Yes
// cancels. The slice under way ends first, the next one stops the run.
void TestProgressWindow::cancel_data()
{
    QTest::addColumn<QString>("how");
    QTest::addColumn<bool>("asks");
    QTest::addColumn<int>("answer");
    QTest::addColumn<int>("status");
    QTest::addColumn<int>("slices");
    // The press falls in slice 2, so the count ends at 2. After a No the run goes on to its full
    // 5.
    QTest::newRow("Cancel, no question") << "cancel" << false << 0 << int(SlicedRun::Cancelled) << 2;
    QTest::newRow("Esc, no question") << "esc" << false << 0 << int(SlicedRun::Cancelled) << 2;
    QTest::newRow("close box, no question") << "close" << false << 0 << int(SlicedRun::Cancelled) << 2;
    QTest::newRow("Cancel, No goes on") << "cancel" << true << int(Msg::No) << int(SlicedRun::Done) << 5;
    QTest::newRow("Cancel, Yes cancels") << "cancel" << true << int(Msg::Yes) << int(SlicedRun::Cancelled) << 2;
    QTest::newRow("Esc, Yes cancels") << "esc" << true << int(Msg::Yes) << int(SlicedRun::Cancelled) << 2;
}

void TestProgressWindow::cancel()
{
    QFETCH(QString, how);
    QFETCH(bool, asks);
    QFETCH(int, answer);
    QFETCH(int, status);
    QFETCH(int, slices);
    CountedRun run(5);
    ScriptedMessages messages;
    if (asks)
        messages.answer(answer);
    const ProgressLook look = asks ? askingLook() : plainLook();
    ProgressWindow w(run, look, messages);
    bool cancelEnabled = true;
    // The press is made while runSlice() is still on the stack, so the window must cope with a
    // cancel in the middle of a slice. The handler is set only after the window exists, because it
    // refers to it.
    run.onSlice = [&](int slice) {
        if (slice == 2) {
            if (how == QLatin1String("cancel"))
                QTest::mouseClick(w.cancelButton(), Qt::LeftButton);
            else if (how == QLatin1String("esc"))
                QTest::keyClick(&w, Qt::Key_Escape);
            else
                w.close();
            // Read straight after the press: by then the question, if any, has been answered, so
            // the button already shows whether the run was cancelled.
            cancelEnabled = w.cancelButton()->isEnabled();
        }
    };
    const int result = w.exec();
    QCOMPARE(int(run.status()), status);
    QCOMPARE(run.slicesRun(), slices);
    // Cancelling must reject the dialog, whichever of the three ways was used.
    QCOMPARE(result, int(status == SlicedRun::Done ? QDialog::Accepted : QDialog::Rejected));
    // a cancelled run takes no second press
    QCOMPARE(cancelEnabled, status != SlicedRun::Cancelled);
    QCOMPARE(messages.shown().size(), size_t(asks ? 1 : 0));
    if (asks) {
        const ScriptedMessages::Shown &q = messages.shown()[0];
        QCOMPARE(q.text, look.cancelQuestion);
        QCOMPARE(q.title, look.cancelTitle);
        QCOMPARE(q.buttons, int(Msg::Yes | Msg::No));
        QCOMPARE(q.defaultChoice, int(Msg::No));
    }
}

void TestProgressWindow::importWindowShowsProgressAndCompletes()
{
    ImportBench b;
    b.writeJob("21-1", 2000);
    QStringList texts;
    QList<int> values;
    QString title;
    // Handed to the import, which makes its own runner and calls this to carry it out. True is
    // returned only if both the dialog and the runner ended well, so the two cannot disagree
    // unnoticed.
    auto run = [&](ImportRunner &r) {
        ProgressLook look;
        look.title = QStringLiteral("Mail.Dat Import");
        ProgressWindow w(r, look, b.messages);
        title = w.windowTitle();
        QObject::connect(&w, &ProgressWindow::progressShown, &w, [&](const QString &text, int value) {
            texts << text;
            values << value;
            QCOMPARE(w.descriptionLabel()->text(), text);
            QCOMPARE(w.progressBar()->value(), value);
        });
        return w.exec() == QDialog::Accepted && r.status() == ImportRunner::Done;
    };
    QCOMPARE(b.import(run), uint8_t(1));
    QCOMPARE(title, QStringLiteral("Mail.Dat Import"));
    const QString file = JobFile::queueFolder(b.ctx.glo.DATAPATH) + QLatin1Char('/') + JobFile::fileNameFor(1);
    // The description names the job file followed by a backslash, "!" and the table whose keys are
    // being built. The doubled backslash in the source is a single one in the text.
    QVERIFY2(texts.contains("Building " + file + "\\!mheader keys..."), qPrintable(texts.join('\n')));
    QVERIFY2(texts.contains("Building " + file + "\\!msegment keys..."), qPrintable(texts.join('\n')));
    // The bar's value must stay within the percentage range in every report, through all stages of
    // the import.
    for (int v : values)
        QVERIFY(v >= 0 && v <= 100);
    QCOMPARE(b.jobRecords(), int64_t(1));
}

// The window runs the stages; its Cancel, pressed after the first slice it
// shows, stops the runner and leaves neither a job record nor a job file.
void TestProgressWindow::importWindowCancelStopsTheImport()
{
    ImportBench b;
    b.writeJob("21-1", 3000);
    bool clicked = false;
    auto viaWindow = [&](ImportRunner &r) {
        // RunWithProgress() creates the window itself, so it cannot be reached beforehand. The
        // timer fires once the window's event loop runs, looks for it among the top-level widgets
        // and connects to its signal.
        QTimer::singleShot(0, [&] {
            for (QWidget *top : QApplication::topLevelWidgets())
                if (auto *w = qobject_cast<ProgressWindow *>(top))
                    QObject::connect(w, &ProgressWindow::progressShown, w, [&, w] {
                        // The signal comes again with later slices, so the flag keeps the press to
                        // a single one.
                        if (clicked)
                            return;
                        clicked = true;
                        QTest::mouseClick(w->cancelButton(), Qt::LeftButton);
                    });
        });
        ProgressLook look;
        return RunWithProgress(r, look, b.messages) == SlicedRun::Done;
    };
    QCOMPARE(b.import(viaWindow), uint8_t(0));
    QVERIFY(clicked);
    // A cancelled import must leave nothing behind, neither the record nor the file.
    QCOMPARE(b.jobRecords(), int64_t(0));
    QCOMPARE(b.jobFiles(), QStringList());
}

// The print run's window: Esc asks before cancelling; Yes keeps the tags
// printed so far marked and leaves the others marked for printing.
void TestProgressWindow::printWindowCancel_data()
{
    QTest::addColumn<int>("answer");
    QTest::addColumn<int>("printed");
    QTest::newRow("yes") << int(Msg::Yes) << 10;
    QTest::newRow("no goes on") << int(Msg::No) << 40;
}

void TestProgressWindow::printWindowCancel()
{
    QFETCH(int, answer);
    QFETCH(int, printed);
    PrintRig rig(true, trays(40));
    int drawn = 0;
    QString asked;
    // Wraps the real drawing to reach the middle of the print run. The tenth image sends Esc to
    // the progress window and is then drawn all the same, so after a Yes exactly 10 tags count as
    // printed. The equality test makes the press happen once.
    rig.env.drawImage = [&](const TagImageSpec &spec, const QString &folder, TagImage &out) {
        if (++drawn == 10) {
            QWidget *window = QApplication::activeModalWidget();
            if (window) {
                // Kept to prove that the key went to the print run's window; the title stays empty
                // if no modal window was up.
                asked = window->windowTitle();
                QTest::keyClick(window, Qt::Key_Escape);
            }
        }
        return DrawTagImage(rig.fx.ctx, spec, folder, out);
    };
    rig.fx.messages.answer(answer);
    rig.menus.answerPopup(1);
    // the run behind the program's own progress window
    rig.menus.onProgress = [&rig](SlicedRun &run, const ProgressLook &look) {
        return RunWithProgress(run, look, rig.fx.messages);
    };
    PrintTagLabels(rig.env, 1);
    QCOMPARE(asked, QStringLiteral("Printing Labels"));
    QCOMPARE(rig.fx.messages.shown().size(), size_t(1));
    const ScriptedMessages::Shown &q = rig.fx.messages.shown()[0];
    QCOMPARE(q.text, QStringLiteral("Are you sure you want to cancel printing?"));
    QCOMPARE(q.title, QStringLiteral("Canceling Report"));
    QCOMPARE(q.buttons, int(Msg::Yes | Msg::No));
    int done = 0, marked = 0;
    for (const auto &[id, mcl] : rig.tags()) {
        // A TAG of 2 is counted as printed and 1 as still marked for printing; each comparison
        // adds 0 or 1.
        done += mcl.TAG == 2;
        marked += mcl.TAG == 1;
    }
    QCOMPARE(done, printed);
    // The two counts must add up to the 40 trays: 10 and 30 after Yes, 40 and 0 after No. No tag
    // may be lost or left in another state.
    QCOMPARE(marked, 40 - printed);
    // The segment's figure follows the tags really printed, also when the run was cancelled
    // halfway.
    QCOMPARE(rig.segment(QStringLiteral("0001")).PCS_MAILED, printed);
    // The response is the same in both rows, so it does not tell a cancelled run from a complete
    // one.
    QCOMPARE(rig.env.response, 1);
}

QTEST_MAIN(TestProgressWindow)
#include "test_progresswindow.moc"
