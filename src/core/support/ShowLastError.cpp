#include "core/support/ShowLastError.h"

#include "core/support/Messages.h"
#include "platform/Shell.h"

void ShowLastError(Messages &messages, int code, const QString &title, bool force)
{
    if (code == 0 && !force)
        return;
    messages.show(Shell::FormatErrorText(code).trimmed() + QStringLiteral(" (")
                      + QString::number(unsigned(code)) + QLatin1Char(')'),
                  title.trimmed(), Msg::Icon::Question, Msg::Ok, Msg::Ok);
}
