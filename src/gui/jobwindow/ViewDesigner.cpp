/*
 * Dialog that edits a copy of a ListView: the constructor loads the starting view into a checkable
 * column list, a sort choice and a name entry, and view() builds a new ListView from those
 * controls. The starting view is not written to. Since view() reads the controls whether the
 * dialog was accepted or rejected, the caller has to look at the dialog's result first.
 */
#include "gui/jobwindow/ViewDesigner.h"

#include "jobwindow/ContainerListModel.h"
#include "jobwindow/ListingFields.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
// "Dest Line 1 (MCL:DESTLINE1)": two fields may share a description.
QString entryText(int column)
{
    // The column indexes the expressions unchecked, so callers pass only indexes from columnOf
    // that are not negative or below allColumns().
    return ContainerListModel::columnTitle(column) + QStringLiteral(" (")
           + ContainerListModel::columnExpressions()[column].toUpper() + u')';
}
} // namespace

ViewDesigner::ViewDesigner(const ListView &start, QWidget *parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Design View"));
    auto *top = new QVBoxLayout(this);
    auto *middle = new QHBoxLayout;
    list_ = new QListWidget(this);
    const QStringList &exprs = ContainerListModel::columnExpressions();
    QStringList order = start.columns;
    // The view's own columns come first in their order, then the remaining ones, so a hidden
    // column can still be ticked.
    for (const QString &e : exprs)
        if (!order.contains(e, Qt::CaseInsensitive))
            order << e;
    for (const QString &e : order) {
        const int c = ContainerListModel::columnOf(e);
        // An expression the listing doesn't know is dropped here; a negative index would break
        // entryText and exprs[c].
        if (c < 0)
            continue;
        auto *item = new QListWidgetItem(entryText(c), list_);
        // Keeps the listing's own spelling of the expression, not that of the starting view;
        // view() returns this.
        item->setData(Qt::UserRole, exprs[c]);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(start.columns.contains(e, Qt::CaseInsensitive) ? Qt::Checked : Qt::Unchecked);
    }
    middle->addWidget(list_, 1);
    auto *moves = new QVBoxLayout;
    auto *up = new QPushButton(QStringLiteral("Move &Up"), this);
    auto *down = new QPushButton(QStringLiteral("Move &Down"), this);
    connect(up, &QPushButton::clicked, this, [this] { move(-1); });
    connect(down, &QPushButton::clicked, this, [this] { move(1); });
    moves->addWidget(up);
    moves->addWidget(down);
    moves->addStretch(1);
    middle->addLayout(moves);
    top->addLayout(middle, 1);

    auto *form = new QFormLayout;
    sort_ = new QComboBox(this);
    sort_->addItem(QStringLiteral("(key order)"), QString());
    for (const QString &key : listingKeys())
        sort_->addItem(QStringLiteral("Key: ") + key.toUpper(), key);
    for (int c = 0; c < ContainerListModel::allColumns(); ++c)
        sort_->addItem(entryText(c), exprs[c]);
    int at = -1;
    // Starts at 1 because entry 0, the key order, carries an empty string. The first match wins,
    // so a key is preferred to a column of the same text.
    for (int i = 1; i < sort_->count() && at < 0; ++i)
        if (sort_->itemData(i).toString().compare(start.sortColumn, Qt::CaseInsensitive) == 0)
            at = i;
    // No sort, or one not in the list, falls back to entry 0.
    sort_->setCurrentIndex(start.sortColumn.isEmpty() || at < 0 ? 0 : at);
    order_ = new QComboBox(this);
    order_->addItems({QStringLiteral("Ascending"), QStringLiteral("Descending")});
    order_->setCurrentIndex(start.sortOrder == Qt::DescendingOrder ? 1 : 0);
    name_ = new QLineEdit(start.name, this);
    name_->setMaxLength(39);
    form->addRow(QStringLiteral("Sort by:"), sort_);
    form->addRow(QStringLiteral("Order:"), order_);
    form->addRow(QStringLiteral("Save as:"), name_);
    top->addLayout(form);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    top->addWidget(buttons);
}

void ViewDesigner::move(int by)
{
    const int r = list_->currentRow();
    const int to = r + by;
    // With no current row r is -1, and moving down would give the valid target 0, so r needs its
    // own test.
    if (r < 0 || to < 0 || to >= list_->count())
        return;
    // takeItem hands the item over and insertItem gives it back to the list. The target counts
    // after the removal: moving row 2 of 5 down takes it out and inserts it at 3, just behind the
    // old row 3.
    QListWidgetItem *item = list_->takeItem(r);
    list_->insertItem(to, item);
    // The moved row stays current, so repeated clicks carry the same column on.
    list_->setCurrentRow(to);
}

ListView ViewDesigner::view() const
{
    ListView v;
    v.name = name_->text().trimmed();
    for (int i = 0; i < list_->count(); ++i) {
        if (list_->item(i)->checkState() != Qt::Checked)
            continue;
        v.columns << list_->item(i)->data(Qt::UserRole).toString();
        // One width for each shown column keeps the two lists the same length.
        v.widths << 0;
    }
    v.sortColumn = sort_->currentData().toString();
    v.sortOrder = order_->currentIndex() == 1 ? Qt::DescendingOrder : Qt::AscendingOrder;
    return v;
}
