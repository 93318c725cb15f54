#include "import/ImportProcess.h"

#include "import/ImportRunner.h"

#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

ImportProcessWindow::ImportProcessWindow(ImportRunner &runner, QWidget *parent)
    : QDialog(parent), runner_(runner)
{
    setWindowTitle(QStringLiteral("Mail.Dat Import"));
    setObjectName(QStringLiteral("ImportProcess"));
    description_ = new QLabel(this);
    description_->setObjectName(QStringLiteral("PROGRESSDESCRIPTION"));
    description_->setMinimumWidth(420);
    progress_ = new QProgressBar(this);
    progress_->setObjectName(QStringLiteral("PROGRESSVALUE"));
    progress_->setRange(0, 100);
    progress_->setValue(0);
    cancel_ = new QPushButton(QStringLiteral("Cancel"), this);
    cancel_->setObjectName(QStringLiteral("CANCEL"));
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(description_);
    layout->addWidget(progress_);
    layout->addWidget(cancel_, 0, Qt::AlignRight);
    connect(cancel_, &QPushButton::clicked, this, &ImportProcessWindow::reject);
    QTimer::singleShot(0, this, &ImportProcessWindow::runSlice);
}

void ImportProcessWindow::showState()
{
    description_->setText(runner_.description());
    progress_->setValue(runner_.percent());
    emit progressShown(description_->text(), progress_->value());
}

void ImportProcessWindow::runSlice()
{
    const ImportRunner::Status s = runner_.runSlice(std::chrono::milliseconds(50));
    showState();
    if (s == ImportRunner::Running) {
        QTimer::singleShot(0, this, &ImportProcessWindow::runSlice);
        return;
    }
    if (s == ImportRunner::Done)
        accept();
    else
        QDialog::reject();
}

void ImportProcessWindow::reject()
{
    // The slice that is running ends first; the next one stops.
    runner_.cancel();
    cancel_->setEnabled(false);
}

uint8_t ImportProcess(ImportRunner &runner, QWidget *parent)
{
    ImportProcessWindow w(runner, parent);
    w.exec();
    return runner.status() == ImportRunner::Done ? 1 : 0;
}
