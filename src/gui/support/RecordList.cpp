/*
 * Builds and fills the common list window: a locator line, a table of records and a row of
 * buttons. BuildRecordList() creates the widgets as children of the dialog, which owns them, and
 * connects them to the caller's actions; the returned pointers are only for access.
 * FillRecordList() can then be called again whenever the records change, and CurrentRecordRow()
 * turns the table's current row into an index that is valid for the caller's records.
 */
#include "gui/support/RecordList.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>

RecordListParts BuildRecordList(QDialog &dialog, const QStringList &columns, bool selecting, bool viewOnly,
                                const RecordListActions &actions)
{
    RecordListParts p;
    auto *top = new QVBoxLayout(&dialog);
    p.locator = new QLineEdit(&dialog);
    p.locator->setObjectName(QStringLiteral("locator"));
    top->addWidget(p.locator);
    p.list = new QTableWidget(&dialog);
    p.list->setColumnCount(static_cast<int>(columns.size()));
    p.list->setHorizontalHeaderLabels(columns);
    p.list->setSelectionBehavior(QAbstractItemView::SelectRows);
    p.list->setSelectionMode(QAbstractItemView::SingleSelection);
    p.list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    p.list->horizontalHeader()->setStretchLastSection(true);
    p.list->verticalHeader()->hide();
    top->addWidget(p.list);

    auto *buttons = new QHBoxLayout;
    auto add = [&](const QString &text, const char *name) {
        auto *b = new QPushButton(text, &dialog);
        b->setObjectName(QString::fromLatin1(name));
        // Otherwise, in a dialog, a push button that gets the focus would become the default and
        // take Enter away from Select or Change.
        b->setAutoDefault(false);
        buttons->addWidget(b);
        return b;
    };
    p.insert = add(QStringLiteral("&Insert"), "insert");
    p.change = add(QStringLiteral("&Change"), "change");
    p.remove = add(QStringLiteral("&Delete"), "delete");
    p.select = add(QStringLiteral("&Select"), "select");
    p.close = add(QStringLiteral("Cl&ose"), "close");
    p.help = add(QStringLiteral("&Help"), "help");
    top->addLayout(buttons);

    p.insert->setEnabled(!viewOnly);
    p.change->setEnabled(!viewOnly);
    p.remove->setEnabled(!viewOnly);
    p.select->setVisible(selecting);
    // Enter picks the highlighted record, or changes it when not picking
    if (selecting)
        p.select->setDefault(true);
    else if (!viewOnly)
        p.change->setDefault(true);
    // The actions are copied into the connections, so the caller's struct may be gone by the time
    // a button is clicked. Each action needs a target, because calling an empty std::function
    // throws.
    QObject::connect(p.insert, &QPushButton::clicked, &dialog, actions.insert);
    QObject::connect(p.change, &QPushButton::clicked, &dialog, actions.change);
    QObject::connect(p.remove, &QPushButton::clicked, &dialog, actions.remove);
    QObject::connect(p.select, &QPushButton::clicked, &dialog, actions.select);
    QObject::connect(p.close, &QPushButton::clicked, &dialog, actions.close);
    QObject::connect(p.list, &QTableWidget::cellDoubleClicked, &dialog, [selecting, viewOnly, actions](int, int) {
        if (selecting)
            actions.select();
        else if (!viewOnly)
            actions.change();
    });
    QTableWidget *list = p.list;
    // textEdited comes from typing only, not from setText(). When no row matches, the selection
    // stays where it was.
    QObject::connect(p.locator, &QLineEdit::textEdited, &dialog, [list, actions](const QString &text) {
        const int row = actions.locate(text);
        if (row >= 0)
            list->selectRow(row);
    });
    return p;
}

void FillRecordList(QTableWidget &list, const std::vector<QStringList> &rows)
{
    // Read before the row count changes, since removing rows can move the current row. The
    // position is kept, not the record: with row 4 current and only four rows left, the clamp
    // gives row 3; with no current row, -1 becomes 0.
    const int keep = list.currentRow();
    list.setRowCount(static_cast<int>(rows.size()));
    for (int r = 0; r < static_cast<int>(rows.size()); ++r)
        for (int c = 0; c < rows[r].size(); ++c)
            list.setItem(r, c, new QTableWidgetItem(rows[r].at(c)));
    list.resizeColumnsToContents(); // the last one stretches
    // An empty list must skip this, as std::clamp needs its upper bound, here -1, not to be below
    // the lower one.
    if (!rows.empty())
        list.selectRow(std::clamp(keep, 0, static_cast<int>(rows.size()) - 1));
}

int CurrentRecordRow(const QTableWidget &list, std::size_t count)
{
    const int r = list.currentRow();
    return r >= 0 && r < static_cast<int>(count) ? r : -1;
}
