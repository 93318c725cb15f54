/*
 * Declares the Qt dialog that serves as a ProcessWindow, turning button and key presses into the
 * events its caller polls for.
 */
#pragma once
#include "core/support/ProcessWindow.h"

#include <QDialog>

class QLabel;
class QProgressBar;
class QPushButton;

// The progress object's own small window, "Processing...".
class ProcessingWindow : public QDialog, public ProcessWindow {
    Q_OBJECT
public:
    explicit ProcessingWindow(QWidget *parent = nullptr);

    void setTitle(const QString &title) override;
    void setUserText(const QString &text) override;
    void setPercentText(const QString &text) override;
    void setProgress(int percent) override;
    void redraw() override;
    // Cancel gives Interrupt whatever escAllowed says; Esc does so only when it is true.
    Event waitForTick(bool escAllowed) override;

    void reject() override; // Esc and the close box

private:
    QLabel *userText_;
    QProgressBar *progress_;
    QLabel *percentText_;
    QPushButton *cancel_;
    // Set by the button, held until the next waitForTick().
    bool cancelPressed_ = false;
    bool escPressed_ = false;
};
