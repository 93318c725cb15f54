#pragma once
#include <QString>
#include <memory>
#include <optional>

class Dialogs;
class Messages;
class ProcessWindow;

// Progress of a loop that has no window manager of its own: the loop
// counts its steps through LoopStep, which shows the percentage, lets the
// window handle its events now and then, and asks whether to interrupt
// when Cancel (or Esc) was pressed.
//
//     BasicProcessType bpt(messages, dialogs);
//     bpt.Init("Processing Records", QStringLiteral("Direct Tag Printing"), true, 10, labels);
//     for (...) {
//         if (!bpt.LoopStep(1))
//             break;                 // the user chose to interrupt
//         ...
//     }
//     bpt.Kill();
//
// The object works either in a window of its own (from
// Dialogs::processWindow()) or in the caller's window, passed as a
// ProcessWindow that stands for its progress control and cancel control.
class BasicProcessType {
public:
    BasicProcessType(Messages &messages, Dialogs *dialogs);
    ~BasicProcessType();
    BasicProcessType(const BasicProcessType &) = delete;
    BasicProcessType &operator=(const BasicProcessType &) = delete;

    // Starts the object. step and maximum count as absolute values; 0
    // gives 25 and 1000. A title only applies to the own window. Without
    // the own window, callersWindow is where the progress shows and the
    // events are handled (none: only the count runs).
    void Init(const QString &userText, const std::optional<QString> &title, bool ownWindow, int step,
              int maximum, bool escAllowed = true, ProcessWindow *callersWindow = nullptr);
    // The user text of the own window.
    void SetUserString(const QString &text);
    // Restarts the count; a non-blank text and non-zero maximum and step
    // replace the current ones.
    void Reset(const QString &userText = {}, int maximum = 0, int step = 0);
    // Counts the steps and returns the new count; 0 when the user chose to
    // interrupt.
    int LoopStep(int steps);
    void Kill();

    bool initialised() const { return initialised_; }
    bool interrupted() const { return interrupted_; }
    int count() const { return count_; }
    int step() const { return step_; }
    int maximum() const { return maximum_; }

private:
    bool checkInitialised(const char *method);
    int percentage() const;
    ProcessWindow *window() const;

    Messages &messages_;
    Dialogs *dialogs_;
    std::unique_ptr<ProcessWindow> ownWindow_;
    ProcessWindow *callersWindow_ = nullptr;
    bool initialised_ = false;
    bool own_ = false;
    bool escAllowed_ = true;
    bool interrupted_ = false;
    int step_ = 25;
    int maximum_ = 1000;
    int count_ = 0;
    int countdown_ = 0;
    int lastPercentage_ = -1;
};
