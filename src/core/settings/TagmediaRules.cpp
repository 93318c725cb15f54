#include "core/settings/TagmediaRules.h"

#include "core/dictionary/FieldChecks.h"
#include "core/dictionary/StandardWarning.h"
#include "core/support/Messages.h"

#include <algorithm>

bool TagmediaListed(const tagmedia &tme, uint8_t mtype)
{
    return tme.TYPE == mtype || tme.TYPE == MediaAll || mtype == MediaAll;
}

bool TwoInchSackAllowed(uint8_t type)
{
    return type == MediaAll || type == MediaSack;
}

void ApplyTagmediaTypeRule(tagmedia &tme)
{
    if (!TwoInchSackAllowed(tme.TYPE))
        tme.ISTWOINCHSACK = 0;
}

QString UpdateTagmediaTitle(int request)
{
    switch (request) {
    case 1: return QStringLiteral("Adding New Tag Type");
    case 2: return QStringLiteral("Changing Tag Type Information");
    case 3: return QStringLiteral("Deleting Tag Type");
    default: return QStringLiteral("View Record");
    }
}

std::vector<tagmedia> ListTagmedia(storage::Table<tagmedia> &table, uint8_t mtype)
{
    std::vector<tagmedia> out;
    if (!table.isOpen() && !table.open())
        return out;
    auto cursor = table.inKeyOrder(tagmedia::DESC_KEY);
    tagmedia t;
    while (cursor.next(t))
        if (TagmediaListed(t, mtype))
            out.push_back(t);
    return out;
}

int LocateTagmedia(const std::vector<tagmedia> &rows, const QString &text)
{
    if (rows.empty())
        return -1;
    const QString want = text.trimmed();
    for (size_t i = 0; i < rows.size(); ++i)
        if (QString::compare(rows[i].DESC.trimmed(), want, Qt::CaseInsensitive) >= 0)
            return static_cast<int>(i);
    return static_cast<int>(rows.size()) - 1;
}

QString TagmediaProblem(const tagmedia &tme)
{
    if (tme.NAME.trimmed().isEmpty())
        return QStringLiteral("Name/Code must be filled in.");
    return QString();
}

bool SaveTagmedia(storage::Table<tagmedia> &table, int request, tagmedia &rec, const QString &originalName,
                  Messages *messages)
{
    const auto report = [&] {
        if (messages)
            ReportStorageError(*messages, table.lastError());
        return false;
    };
    tagmedia stored;
    stored.NAME = originalName;
    if (request == 3)
        return (table.fetch(tagmedia::NAME_KEY, stored) && table.remove()) || report();
    if (const QString problem = TagmediaProblem(rec); !problem.isEmpty()) {
        if (messages)
            messages->show(problem, QStringLiteral("Process Error"), Msg::Icon::Exclamation, Msg::Ok, Msg::Ok);
        return false;
    }
    if (ValidateTagmediaRecord(rec, true, messages) != FieldCheck::Benign)
        return false;
    if (request == 1)
        return table.insert(rec) || report();
    return (table.fetch(tagmedia::NAME_KEY, stored) && table.update(rec)) || report();
}
