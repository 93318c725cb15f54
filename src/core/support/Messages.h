#pragma once
#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

// The program's message boxes. Every window and pass shows its messages
// through this interface, so tests and headless runs can answer them.
// A "|" in a text is a line break.
namespace Msg {
enum Button : int {
    Ok = 1,
    Yes = 2,
    No = 4,
    Cancel = 8,
    Abort = 16,
    Retry = 32,
    Ignore = 64,
};
enum class Icon { None, Information, Exclamation, Question, Hand };
} // namespace Msg

class Messages {
public:
    virtual ~Messages() = default;
    // Shows a message and returns the button chosen.
    virtual int show(const QString &text, const QString &title, Msg::Icon icon = Msg::Icon::Information,
                     int buttons = Msg::Ok, int defaultButton = Msg::Ok) = 0;
    // Shows a message with buttons of its own captions ("&" marks the
    // mnemonic) and returns the 1-based index of the one chosen.
    // escapeIndex is the button Esc or closing the box presses; with 0
    // Esc does nothing and closing the box returns 0.
    virtual int choose(const QString &text, const QString &title, Msg::Icon icon, const QStringList &captions,
                       int defaultIndex = 1, int escapeIndex = 0) = 0;

    // The message with "|" turned into line breaks.
    static QString displayText(const QString &text);
};

// Records every message and answers from a script (or with the default
// button once the script runs out). Used by tests and headless runs.
// One script serves both forms: a button for show, an index for choose.
class ScriptedMessages : public Messages {
public:
    struct Shown {
        QString text;
        QString title;
        Msg::Icon icon;
        int buttons;         // 0 for a message with captions of its own
        QStringList captions; // empty for standard buttons
        int defaultChoice;   // the default button, or the default index
    };
    int show(const QString &text, const QString &title, Msg::Icon icon, int buttons,
             int defaultButton) override;
    // A scripted index outside the captions answers as closing the box.
    int choose(const QString &text, const QString &title, Msg::Icon icon, const QStringList &captions,
               int defaultIndex, int escapeIndex) override;

    void answer(int buttonOrIndex) { answers_.push_back(buttonOrIndex); }
    const std::vector<Shown> &shown() const { return shown_; }
    bool anyContains(const QString &part) const;
    void clear() { shown_.clear(); answers_.clear(); }

private:
    int nextAnswer(int fallback);
    std::vector<Shown> shown_;
    std::vector<int> answers_;
};
