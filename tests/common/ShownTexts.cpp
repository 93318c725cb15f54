#include "common/ShownTexts.h"

#include "core/support/Messages.h"

#include <QStringList>

QString shownTexts(const ScriptedMessages &messages)
{
    QStringList t;
    for (const auto &m : messages.shown())
        t << m.title + QStringLiteral(": ") + m.text;
    return t.join(QLatin1Char('\n'));
}
