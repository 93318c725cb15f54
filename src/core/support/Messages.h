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

    // The message with "|" turned into line breaks.
    static QString displayText(const QString &text);
};

// Message boxes on screen.
class QtMessages : public Messages {
public:
    int show(const QString &text, const QString &title, Msg::Icon icon, int buttons,
             int defaultButton) override;
};

// Records every message and answers from a script (or with the default
// button once the script runs out). Used by tests and headless runs.
class ScriptedMessages : public Messages {
public:
    struct Shown {
        QString text;
        QString title;
        Msg::Icon icon;
        int buttons;
    };
    int show(const QString &text, const QString &title, Msg::Icon icon, int buttons,
             int defaultButton) override;

    void answer(int button) { answers_.push_back(button); }
    const std::vector<Shown> &shown() const { return shown_; }
    bool anyContains(const QString &part) const;
    void clear() { shown_.clear(); answers_.clear(); }

private:
    std::vector<Shown> shown_;
    std::vector<int> answers_;
};
