#pragma once
// Pop-up menus of the print commands. A menu is given as its items
// separated by "|": "-" is a separator, a leading "~" greys an item out.
// The answer is the number of the chosen item counting only the items that
// are not separators (1 for the first), 0 when the menu was closed.
#include <QString>
#include <QStringList>
#include <vector>

class PopupMenus {
public:
    virtual ~PopupMenus() = default;
    virtual int popup(const QString &items) = 0;
};

// A QMenu at the mouse position.
class QtPopupMenus : public PopupMenus {
public:
    int popup(const QString &items) override;
};

// Answers from a script and records every menu shown (tests, headless runs).
// Once the script runs out, menus are closed (0). An answer that names a
// greyed item counts as closed, as on screen.
class ScriptedPopupMenus : public PopupMenus {
public:
    int popup(const QString &items) override;
    void answer(int item) { answers_.push_back(item); }
    const QStringList &shown() const { return shown_; }

private:
    std::vector<int> answers_;
    QStringList shown_;
};

// The items of a menu text with their greyed flags, separators left out.
struct PopupItem {
    QString text;
    bool greyed = false;
};
std::vector<PopupItem> PopupItems(const QString &items);
