#include "printing/PopupMenus.h"

#include <QAction>
#include <QCursor>
#include <QMenu>

std::vector<PopupItem> PopupItems(const QString &items)
{
    std::vector<PopupItem> out;
    for (const QString &part : items.split(QLatin1Char('|'), Qt::SkipEmptyParts)) {
        if (part == QLatin1String("-"))
            continue;
        PopupItem it;
        it.greyed = part.startsWith(QLatin1Char('~'));
        it.text = it.greyed ? part.mid(1) : part;
        out.push_back(it);
    }
    return out;
}

int QtPopupMenus::popup(const QString &items)
{
    QMenu menu;
    int number = 0;
    for (const QString &part : items.split(QLatin1Char('|'), Qt::SkipEmptyParts)) {
        if (part == QLatin1String("-")) {
            menu.addSeparator();
            continue;
        }
        ++number;
        const bool greyed = part.startsWith(QLatin1Char('~'));
        QAction *a = menu.addAction(greyed ? part.mid(1) : part);
        a->setEnabled(!greyed);
        a->setData(number);
    }
    QAction *chosen = menu.exec(QCursor::pos());
    return chosen ? chosen->data().toInt() : 0;
}

int ScriptedPopupMenus::popup(const QString &items)
{
    shown_.push_back(items);
    if (answers_.empty())
        return 0;
    const int a = answers_.front();
    answers_.erase(answers_.begin());
    const std::vector<PopupItem> list = PopupItems(items);
    if (a < 1 || a > static_cast<int>(list.size()) || list[a - 1].greyed)
        return 0;
    return a;
}
