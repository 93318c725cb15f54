#include "jobwindow/CommandStates.h"

MarkCommandLook listingMarkLook(int icon)
{
    MarkCommandLook l;
    switch (icon) {
    case 2:
        l.buttonIcon = QStringLiteral("untagone");
        l.itemText = QStringLiteral("un&Mark Label");
        l.tip = QStringLiteral("Unmark label");
        l.popupFirst = QStringLiteral("Unmark Tag");
        break;
    case 3:
        l.changeLook = false;
        l.enabled = false;
        l.popupFirst = QStringLiteral("Mark Tag");
        l.popupFirstEnabled = false;
        break;
    default:
        l.buttonIcon = QStringLiteral("tagone");
        l.itemText = QStringLiteral("&Mark Label");
        l.tip = QStringLiteral("Mark label");
        l.popupFirst = QStringLiteral("Mark Tag");
        break;
    }
    return l;
}

MarkCommandLook treeMarkLook(int level, int icon)
{
    MarkCommandLook l;
    if (level == 1) {
        l.buttonIcon = QStringLiteral("tagone");
        l.itemText = QStringLiteral("&Mark Tag");
        l.tip.clear();
        l.enabled = false;
        l.popupFirst = QStringLiteral("Mark Tag");
        l.popupFirstEnabled = false;
        return l;
    }
    if (icon == 3) {
        // A segment all printed, or a printed tag.
        l.changeLook = false;
        l.enabled = false;
        l.popupFirst = QStringLiteral("Mark Tag");
        l.popupFirstEnabled = false;
        return l;
    }
    const bool segment = level == 2;
    const QString what = segment ? QStringLiteral("Segment") : QStringLiteral("Tag");
    if (icon == 2) {
        l.buttonIcon = QStringLiteral("untagone");
        l.itemText = QStringLiteral("un&Mark ") + what;
        l.tip = (segment ? QStringLiteral("Unmark segment") : QStringLiteral("Unmark Tag"));
        l.popupFirst = QStringLiteral("Unmark ") + what;
    } else {
        l.buttonIcon = QStringLiteral("tagone");
        l.itemText = QStringLiteral("&Mark ") + what;
        l.tip = (segment ? QStringLiteral("Mark segment") : QStringLiteral("Mark Tag"));
        l.popupFirst = QStringLiteral("Mark ") + what;
    }
    return l;
}

TreeNodeCommands treeNodeCommands(int level)
{
    TreeNodeCommands c;
    if (level == 3) {
        c.insertVisible = c.changeVisible = c.deleteVisible = true;
        c.printEnabled = true;
        c.dmmLookup = true;
        c.popupPrintEnabled = c.popupInsertEnabled = c.popupChangeEnabled = c.popupDeleteEnabled = true;
    } else if (level == 2) {
        c.insertVisible = true;
        c.popupInsertEnabled = true;
    }
    return c;
}

bool listingChangeEnabled(bool palletRow)
{
    return !palletRow;
}
