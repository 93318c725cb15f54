#pragma once
// The progress window over a sliced run: it runs the run in slices of
// about 50 ms on the GUI thread and shows the run's text (and percentage)
// after each slice. Cancel, Esc and the close box cancel the run, after the
// look's question when it has one; the window closes once the run ends.
#include "core/support/Dialogs.h"

#include <QDialog>

class Messages;
class QLabel;
class QProgressBar;
class QPushButton;

class ProgressWindow : public QDialog {
    Q_OBJECT
public:
    ProgressWindow(SlicedRun &run, const ProgressLook &look, Messages &messages, QWidget *parent = nullptr);

    QLabel *descriptionLabel() const { return description_; }
    QProgressBar *progressBar() const { return progress_; }
    QPushButton *cancelButton() const { return cancel_; }

signals:
    // After every slice, what the window now shows.
    void progressShown(const QString &description, int percent);

public slots:
    void reject() override; // Cancel, Esc and the close box

private slots:
    void runSlice();

private:
    void showState();
    void queueSlice();
    SlicedRun &run_;
    ProgressLook look_;
    Messages &messages_;
    QLabel *description_;
    QProgressBar *progress_ = nullptr;
    QPushButton *cancel_;
    bool paused_ = false;
    bool sliceQueued_ = false;
    bool inSlice_ = false;
};

// Runs the run behind the window until it ends; its final status.
SlicedRun::Status RunWithProgress(SlicedRun &run, const ProgressLook &look, Messages &messages,
                                  QWidget *parent = nullptr);
