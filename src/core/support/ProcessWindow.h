#pragma once
#include <QString>

// The window a progress object shows its count in: its own small window
// or the caller's, with a progress control and a cancel control.
class ProcessWindow {
public:
    enum class Event { Timer, Interrupt };

    virtual ~ProcessWindow() = default;
    virtual void setTitle(const QString &title) = 0;
    virtual void setUserText(const QString &text) = 0;
    virtual void setPercentText(const QString &text) = 0;
    // The progress control, 0 to 100.
    virtual void setProgress(int percent) = 0;
    virtual void redraw() = 0;
    // Handles the window's events until its next timer tick: Interrupt
    // when the cancel control, or Esc where allowed, was pressed meanwhile.
    virtual Event waitForTick(bool escAllowed) = 0;
};
