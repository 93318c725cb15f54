/*
 * A small modal window that shows progress while the caller's own work goes on. The caller sets
 * texts and percentage, then calls waitForTick(), which runs the event loop briefly and reports
 * whether the user asked to stop. Cancel and Esc only set flags; waitForTick() reads and clears
 * them.
 */
#include "gui/support/ProcessingWindow.h"

#include <QEventLoop>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

ProcessingWindow::ProcessingWindow(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("BPT::WINDOW"));
    setWindowTitle(QStringLiteral("Processing..."));
    auto *layout = new QVBoxLayout(this);
    userText_ = new QLabel(this);
    userText_->setObjectName(QStringLiteral("BPT::USRTEXT"));
    progress_ = new QProgressBar(this);
    progress_->setObjectName(QStringLiteral("BPT::PROGRESS"));
    progress_->setRange(0, 100);
    progress_->setTextVisible(false);
    percentText_ = new QLabel(this);
    percentText_->setObjectName(QStringLiteral("BPT::PCTTEXT"));
    cancel_ = new QPushButton(QStringLiteral("Cancel"), this);
    cancel_->setObjectName(QStringLiteral("BPT::CANCEL"));
    layout->addWidget(userText_);
    layout->addWidget(progress_);
    layout->addWidget(percentText_);
    layout->addWidget(cancel_, 0, Qt::AlignHCenter);
    connect(cancel_, &QPushButton::clicked, this, [this] { cancelPressed_ = true; });
    setMinimumWidth(280);
    // Modality must be set before show(), as it has no effect on a visible window. show() returns
    // at once, unlike exec(), so the caller keeps control.
    setModal(true);
    show();
}

void ProcessingWindow::setTitle(const QString &title)
{
    setWindowTitle(title);
}

void ProcessingWindow::setUserText(const QString &text)
{
    userText_->setText(text);
}

void ProcessingWindow::setPercentText(const QString &text)
{
    percentText_->setText(text);
}

void ProcessingWindow::setProgress(int percent)
{
    progress_->setValue(percent);
}

void ProcessingWindow::redraw()
{
    update();
}

// Runs a local event loop for about 10 ms, in which clicks and repaints are handled. Both flags
// are cleared on each call, so an Esc pressed while escAllowed is false is dropped, not reported
// by a later call.
ProcessWindow::Event ProcessingWindow::waitForTick(bool escAllowed)
{
    QEventLoop loop;
    QTimer::singleShot(10, &loop, &QEventLoop::quit);
    loop.exec();
    const bool interrupt = cancelPressed_ || (escAllowed && escPressed_);
    cancelPressed_ = false;
    escPressed_ = false;
    return interrupt ? Event::Interrupt : Event::Timer;
}

void ProcessingWindow::reject()
{
    // the window closes with its progress object, not by itself
    escPressed_ = true;
}
