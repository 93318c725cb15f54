/*
 * Drives a sliced run from the GUI thread's event loop: a zero timer starts each slice, so
 * painting and clicks are handled in between. The constructor queues the first slice, runSlice()
 * runs it and queues the next until the run ends, and reject() turns a close request into a
 * cancel. paused_, sliceQueued_ and inSlice_ are shared by these methods to keep at most one slice
 * pending and to start none while the cancel question is open.
 */
#include "gui/support/ProgressWindow.h"

#include "core/support/Messages.h"

#include <QApplication>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

ProgressWindow::ProgressWindow(SlicedRun &run, const ProgressLook &look, Messages &messages, QWidget *parent)
    : QDialog(parent), run_(run), look_(look), messages_(messages)
{
    setWindowTitle(look.title);
    setObjectName(look.objectName);
    description_ = new QLabel(this);
    description_->setObjectName(QStringLiteral("PROGRESSDESCRIPTION"));
    description_->setMinimumWidth(look.percentBar ? 420 : 240);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(description_);
    if (look.percentBar) {
        progress_ = new QProgressBar(this);
        progress_->setObjectName(QStringLiteral("PROGRESSVALUE"));
        progress_->setRange(0, 100);
        progress_->setValue(0);
        layout->addWidget(progress_);
    }
    cancel_ = new QPushButton(QStringLiteral("Cancel"), this);
    cancel_->setObjectName(QStringLiteral("CANCEL"));
    layout->addWidget(cancel_, 0, Qt::AlignRight);
    connect(cancel_, &QPushButton::clicked, this, &ProgressWindow::reject);
    description_->setText(run.description());
    queueSlice();
}

void ProgressWindow::showState()
{
    description_->setText(run_.description());
    // A negative percentage shows as 0 on the bar and the signal then carries that 0; without a
    // bar the signal carries the run's own number, so -1 stays -1.
    const int percent = run_.percent();
    if (progress_)
        progress_->setValue(percent < 0 ? 0 : percent);
    emit progressShown(description_->text(), progress_ ? progress_->value() : percent);
}

void ProgressWindow::queueSlice()
{
    // a slice under way queues the next one itself when it ends
    if (inSlice_ || sliceQueued_)
        return;
    sliceQueued_ = true;
    QTimer::singleShot(0, this, &ProgressWindow::runSlice);
}

void ProgressWindow::runSlice()
{
    // Cleared before the pause test: a timer that fires while the question is open ends here, and
    // queueSlice() must be able to queue again once the answer is No.
    sliceQueued_ = false;
    if (paused_)
        return;
    inSlice_ = true;
    const SlicedRun::Status s = run_.runSlice(std::chrono::milliseconds(50));
    inSlice_ = false;
    showState();
    if (s == SlicedRun::Running) {
        if (!paused_)
            queueSlice();
        return;
    }
    if (s == SlicedRun::Done)
        accept();
    else
        QDialog::reject();
}

void ProgressWindow::reject()
{
    if (run_.status() != SlicedRun::Running) {
        QDialog::reject();
        return;
    }
    if (!look_.cancelQuestion.isEmpty()) {
        if (paused_)
            return; // the question is up already
        // The message box has an event loop of its own in which a queued timer can still fire; the
        // flag makes runSlice() return without working.
        paused_ = true;
        const int a = messages_.show(look_.cancelQuestion, look_.cancelTitle, Msg::Icon::Question,
                                     Msg::Yes | Msg::No, Msg::No);
        paused_ = false;
        if (a != Msg::Yes) {
            queueSlice();
            return;
        }
    }
    // The slice that is running ends first; the next one stops.
    run_.cancel();
    cancel_->setEnabled(false);
    // The window stays open until a slice returns something other than Running, and runSlice()
    // then closes it. With a slice queued or under way this call changes nothing.
    queueSlice();
}

SlicedRun::Status RunWithProgress(SlicedRun &run, const ProgressLook &look, Messages &messages, QWidget *parent)
{
    ProgressWindow w(run, look, messages, parent);
    if (look.waitCursor)
        QApplication::setOverrideCursor(Qt::WaitCursor);
    w.exec();
    if (look.waitCursor)
        QApplication::restoreOverrideCursor();
    return run.status();
}
