#include "core/support/Messages.h"


QString Messages::displayText(const QString &text)
{
    QString out = text;
    out.replace(QLatin1Char('|'), QLatin1Char('\n'));
    return out;
}

int ScriptedMessages::nextAnswer(int fallback)
{
    if (answers_.empty())
        return fallback;
    const int a = answers_.front();
    answers_.erase(answers_.begin());
    return a;
}

int ScriptedMessages::show(const QString &text, const QString &title, Msg::Icon icon, int buttons,
                           int defaultButton)
{
    shown_.push_back({text, title, icon, buttons, {}, defaultButton});
    return nextAnswer(defaultButton);
}

int ScriptedMessages::choose(const QString &text, const QString &title, Msg::Icon icon,
                             const QStringList &captions, int defaultIndex, int escapeIndex)
{
    shown_.push_back({text, title, icon, 0, captions, defaultIndex});
    const int a = nextAnswer(defaultIndex);
    if (a >= 1 && a <= int(captions.size()))
        return a;
    return escapeIndex >= 1 && escapeIndex <= int(captions.size()) ? escapeIndex : 0;
}

bool ScriptedMessages::anyContains(const QString &part) const
{
    for (const Shown &s : shown_)
        if (s.text.contains(part))
            return true;
    return false;
}
