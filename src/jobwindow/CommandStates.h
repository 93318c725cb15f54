#pragma once
#include <QString>

// What the mark item, the mark button and the pop-up show for the row or
// tree node under the cursor. Kept apart from the window so it can be
// checked without a display.
struct MarkCommandLook {
    bool changeLook = true;    // false: text, icon and tip stay as they were
    QString buttonIcon;        // "tagone" or "untagone"
    QString itemText;          // text of the Mark menu's first item
    QString tip;               // tip of the mark button
    bool enabled = true;       // item and button
    QString popupFirst;        // first item of the pop-up
    bool popupFirstEnabled = true;
};

// Listing row by its icon (1 blank, 2 marked, 3 printed).
MarkCommandLook listingMarkLook(int icon);

// Tree node by level (1 header, 2 segment, 3 tag) and icon.
MarkCommandLook treeMarkLook(int level, int icon);

// Buttons and print items that follow the selected tree node.
struct TreeNodeCommands {
    bool insertVisible = false;
    bool changeVisible = false;
    bool deleteVisible = false;
    bool printEnabled = false;   // Print Tag item and print button
    bool dmmLookup = false;      // false: DMM is made unavailable
    bool popupPrintEnabled = false;
    bool popupInsertEnabled = false;
    bool popupChangeEnabled = false;
    bool popupDeleteEnabled = false;
};
TreeNodeCommands treeNodeCommands(int level);

// Listing pop-up: "Change" is disabled on pallet rows.
bool listingChangeEnabled(bool palletRow);
