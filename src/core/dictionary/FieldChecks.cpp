#include "core/dictionary/FieldChecks.h"

#include "core/support/Messages.h"

#include <initializer_list>

namespace {

int check(long value, std::initializer_list<long> allowed, const QString &field, const QString &list, bool report,
          Messages *messages)
{
    for (long v : allowed)
        if (v == value)
            return FieldCheck::Benign;
    if (report && messages)
        messages->show(QStringLiteral("The value of %1 must be in the list : %2.").arg(field, list),
                       QStringLiteral("Value Error"), Msg::Icon::Exclamation);
    return FieldCheck::Notify;
}

} // namespace

int ValidateTagprintersField(const tagprinters &tpr, int field, bool report, Messages *messages)
{
    switch (field) {
    case 5:
        return check(tpr.BAUD, {300, 1200, 2400, 4800, 9600}, QStringLiteral("tpr:Baud"),
                     QStringLiteral("'300','1200','2400','4800','9600'"), report, messages);
    case 6:
        return check(tpr.DATABITS, {7, 8}, QStringLiteral("tpr:DataBits"), QStringLiteral("'7','8'"), report, messages);
    case 7:
        return check(tpr.STOPBITS, {0, 1, 2}, QStringLiteral("tpr:StopBits"), QStringLiteral("'0','1','2'"), report,
                     messages);
    case 8:
        return check(tpr.PARITY, {0, 1, 2}, QStringLiteral("tpr:Parity"), QStringLiteral("'None','Odd','Even'"), report,
                     messages);
    case 9:
        return check(tpr.HANDSHAKE, {0, 1, 2}, QStringLiteral("tpr:Handshake"),
                     QStringLiteral("'CTS/RTS','XON/XOFF','DSR/DTR'"), report, messages);
    default:
        return FieldCheck::Benign;
    }
}

int ValidateTagmediaField(const tagmedia &tme, int field, bool report, Messages *messages)
{
    if (field == 19)
        return check(tme.TYPE, {0, 1, 2, 3, 4}, QStringLiteral("tme:Type"),
                     QStringLiteral("'All','Tray','Sack','Pallet','ACT'"), report, messages);
    return FieldCheck::Benign;
}

int ValidateTagprintersRecord(const tagprinters &tpr, bool report, Messages *messages)
{
    for (int f = 5; f <= 9; ++f)
        if (const int level = ValidateTagprintersField(tpr, f, report, messages))
            return level;
    return FieldCheck::Benign;
}

int ValidateTagmediaRecord(const tagmedia &tme, bool report, Messages *messages)
{
    return ValidateTagmediaField(tme, 19, report, messages);
}
