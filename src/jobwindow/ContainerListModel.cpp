#include "jobwindow/ContainerListModel.h"

#include "core/jobs/JobFile.h"
#include "jobwindow/ContainerWords.h"
#include "jobwindow/JobIcons.h"
#include "jobwindow/ListingFields.h"
#include "jobwindow/MarkRules.h"
#include "platform/Text.h"

#include <sqlite3.h>

namespace {

const char *const kHeaders[ContainerListModel::ColumnCount] = {
    "Container ID", "Container", "Zipcode", "Copies", "Destination", "Presort Level", "Preparation",
};

const char *const kDesignExpressions[ContainerListModel::ColumnCount] = {
    "mcl:DisplayContainerID", "loc:container", "mcl:destzip", "mcl:Copies",
    "mcl:destinationprint",   "mcl:sortation", "mcl:subtype",
};

// The fields of the columns after the listing's own.
const std::vector<const ListingField *> &addedFields()
{
    static const std::vector<const ListingField *> added = [] {
        std::vector<const ListingField *> out;
        for (const ListingField &f : listingFields()) {
            bool own = false;
            for (const char *e : kDesignExpressions)
                own = own || f.expression.compare(QLatin1String(e), Qt::CaseInsensitive) == 0;
            if (!own)
                out.push_back(&f);
        }
        return out;
    }();
    return added;
}

QString containerWord(const QString &type, bool imported)
{
    if (imported)
        return ContainerWords::typeName(type);
    switch (ContainerWords::kindOf(type, true)) {
    case 1: return QStringLiteral("Tray");
    case 2: return QStringLiteral("Sack");
    case 3: return QStringLiteral("Pallet");
    default: return ContainerWords::typeName(type);
    }
}

} // namespace

ListingRow listingRowOf(const mcont_label &mcl, int64_t row, bool imported)
{
    ListingRow r;
    r.row = row;
    r.SYSID = mcl.SYSID;
    r.TAG = mcl.TAG;
    r.JOBID = mcl.JOBID;
    r.SEGMENTID = mcl.SEGMENTID;
    r.CONTAINERID = mcl.CONTAINERID;
    r.CONTAINERTYPE = mcl.CONTAINERTYPE;
    r.cells[ContainerListModel::DisplayId] = mcl.DISPLAYCONTAINERID;
    r.cells[ContainerListModel::Container] = containerWord(mcl.CONTAINERTYPE, imported);
    r.cells[ContainerListModel::Zipcode] = mcl.DESTZIP;
    r.cells[ContainerListModel::Copies] = mcl.COPIES == 0 ? QString() : QString::number(mcl.COPIES);
    r.cells[ContainerListModel::Destination] = mcl.DESTINATIONPRINT;
    r.cells[ContainerListModel::PresortLevel] = ContainerWords::ndcWording(mcl.SORTATION);
    r.cells[ContainerListModel::Preparation] = ContainerWords::ndcWording(mcl.SUBTYPE);
    r.icon = MarkRules::tagIcon(mcl.TAG);
    r.record = mcl;
    return r;
}

ContainerListModel::ContainerListModel(JobFile &job, bool imported, QObject *parent)
    : QAbstractTableModel(parent), job_(job), imported_(imported)
{
}

const QStringList &ContainerListModel::columnExpressions()
{
    static const QStringList e = [] {
        QStringList out;
        for (const char *x : kDesignExpressions)
            out << QString::fromLatin1(x);
        for (const ListingField *f : addedFields())
            out << f->expression;
        return out;
    }();
    return e;
}

int ContainerListModel::columnOf(const QString &expression)
{
    const QStringList &e = columnExpressions();
    for (int i = 0; i < e.size(); ++i)
        if (e[i].compare(expression, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

QString ContainerListModel::columnTitle(int column)
{
    if (column >= 0 && column < ColumnCount)
        return QString::fromLatin1(kHeaders[column]);
    const size_t added = size_t(column - ColumnCount);
    return column >= ColumnCount && added < addedFields().size() ? addedFields()[added]->description : QString();
}

int ContainerListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(rows_.size());
}

int ContainerListModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : allColumns();
}

QString ContainerListModel::cellText(const ListingRow &r, int column) const
{
    if (column < ColumnCount)
        return r.cells[column];
    const size_t added = size_t(column - ColumnCount);
    return added < addedFields().size() ? fieldText(r.record, addedFields()[added]->field) : QString();
}

QVariant ContainerListModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= int(rows_.size()))
        return {};
    const ListingRow &r = rows_[size_t(index.row())];
    switch (role) {
    case Qt::DisplayRole:
        return cellText(r, index.column());
    case Qt::DecorationRole:
        if (index.column() == DisplayId)
            return JobIcons::markIcon(r.icon);
        return {};
    case Qt::TextAlignmentRole:
        if (index.column() == Copies
            || (index.column() >= ColumnCount && !addedFields()[size_t(index.column() - ColumnCount)]->text))
            return int(Qt::AlignRight | Qt::AlignVCenter);
        return {};
    case Qt::UserRole:
        return qint64(r.row);
    case Qt::UserRole + 1:
        return r.icon;
    default:
        return {};
    }
}

QVariant ContainerListModel::headerData(int section, Qt::Orientation o, int role) const
{
    if (o == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 && section < allColumns())
        return columnTitle(section);
    return QAbstractTableModel::headerData(section, o, role);
}

bool ContainerListModel::canFetchMore(const QModelIndex &parent) const
{
    return !parent.isValid() && !atEnd_ && !failed_;
}

void ContainerListModel::fetchMore(const QModelIndex &parent)
{
    if (parent.isValid())
        return;
    fetchPage();
}

bool ContainerListModel::loadOrder()
{
    order_.clear();
    orderPos_ = 0;
    storage::DataFile *file = job_.dataFile();
    if (!file)
        return false;
    const QStringList fields = orderFields(sortExpression_);
    if (fields.isEmpty())
        return false;
    const QString dir = sortOrder_ == Qt::DescendingOrder ? QStringLiteral(" DESC") : QString();
    // Column and table names come from the declaration, never from the user.
    QStringList terms;
    for (const QString &field : fields) {
        const int f = job_.MCL().decl().fieldIndex(field);
        if (f < 0)
            return false;
        const bool text = job_.MCL().decl().fields[size_t(f)].type == storage::FieldType::String;
        terms << QStringLiteral("\"%1\"%2%3").arg(field, text ? QStringLiteral(" COLLATE KEYTEXT") : QString(), dir);
    }
    const QString sql = QStringLiteral("SELECT rowid FROM \"%1\" ORDER BY %2, rowid%3")
                            .arg(job_.MCL().name(), terms.join(QStringLiteral(", ")), dir);
    sqlite3_stmt *s = file->statement(sql);
    if (!s)
        return false;
    int rc;
    while ((rc = sqlite3_step(s)) == SQLITE_ROW)
        order_.push_back(sqlite3_column_int64(s, 0));
    sqlite3_reset(s);
    return rc == SQLITE_DONE;
}

bool ContainerListModel::fetchPage()
{
    if (atEnd_ || failed_)
        return false;
    std::vector<ListingRow> page;
    if (sortExpression_.isEmpty()) {
        storage::CursorSpec spec;
        spec.key = job_.MCL().keyIndex(mcont_label::DISPLAY_KEY);
        spec.pageSize = pageSize_;
        std::vector<std::pair<int64_t, mcont_label>> out;
        mcont_label last;
        int64_t lastRow = 0;
        if (!rows_.empty()) {
            last.DISPLAYCONTAINERID = rows_.back().cells[DisplayId];
            lastRow = rows_.back().row;
        }
        if (!job_.MCL().fetchPage(spec, nullptr, rows_.empty() ? nullptr : &last, lastRow, out)) {
            failed_ = true;
            errorText_ = job_.lastError().summary();
            return false;
        }
        if (int(out.size()) < pageSize_)
            atEnd_ = true;
        page.reserve(out.size());
        for (auto &[row, mcl] : out)
            page.push_back(listingRowOf(mcl, row, imported_));
    } else {
        const size_t to = std::min(order_.size(), orderPos_ + size_t(pageSize_));
        mcont_label mcl;
        for (; orderPos_ < to; ++orderPos_) {
            // A row deleted since the order was read is left out.
            if (job_.MCL().fetchRow(order_[orderPos_], mcl))
                page.push_back(listingRowOf(mcl, order_[orderPos_], imported_));
        }
        if (orderPos_ >= order_.size())
            atEnd_ = true;
    }
    if (page.empty())
        return false;
    beginInsertRows(QModelIndex(), int(rows_.size()), int(rows_.size() + page.size()) - 1);
    for (auto &r : page)
        rows_.push_back(std::move(r));
    endInsertRows();
    return true;
}

void ContainerListModel::setCustomSort(int column, Qt::SortOrder order)
{
    setCustomOrder(column >= 0 && column < allColumns() ? columnExpressions()[column] : QString(), order);
}

void ContainerListModel::setCustomOrder(const QString &expression, Qt::SortOrder order)
{
    sortExpression_ = orderFields(expression).isEmpty() ? QString() : expression;
    sortOrder_ = order;
    restart();
    fetchPage();
}

void ContainerListModel::reload()
{
    const size_t had = std::max(rows_.size(), size_t(pageSize_));
    restart();
    while (rows_.size() < had && fetchPage()) {
    }
}

void ContainerListModel::restart()
{
    beginResetModel();
    rows_.clear();
    atEnd_ = false;
    failed_ = false;
    if (!sortExpression_.isEmpty() && !loadOrder()) {
        failed_ = true;
        errorText_ = job_.lastError().summary();
    }
    endResetModel();
}

void ContainerListModel::refreshRow(int64_t row)
{
    for (size_t i = 0; i < rows_.size(); ++i) {
        if (rows_[i].row != row)
            continue;
        mcont_label mcl;
        if (job_.MCL().fetchRow(row, mcl))
            rows_[i] = listingRowOf(mcl, row, imported_);
        emit dataChanged(index(int(i), 0), index(int(i), ColumnCount - 1));
        return;
    }
}

int ContainerListModel::findRow(int64_t row)
{
    for (size_t i = 0;; ++i) {
        if (i >= rows_.size() && !fetchPage())
            return -1;
        if (rows_[i].row == row)
            return int(i);
    }
}

int ContainerListModel::locate(const QString &textIn)
{
    const QString text = textIn.trimmed();
    if (text.isEmpty())
        return rows_.empty() ? -1 : 0;
    // The column of the order's first field.
    int column = int(DisplayId);
    if (!sortExpression_.isEmpty()) {
        const QString first = sortExpression_.section(QLatin1Char(','), 0, 0).trimmed();
        const int direct = columnOf(first);
        column = direct >= 0 ? direct : columnOf(QStringLiteral("mcl:") + orderFields(first).value(0));
        if (column < 0)
            column = int(DisplayId);
    }
    const bool descending = !sortExpression_.isEmpty() && sortOrder_ == Qt::DescendingOrder;
    for (size_t i = 0;; ++i) {
        if (i >= rows_.size() && !fetchPage())
            return -1;
        const QByteArray cell = cellText(rows_[i], column).toUtf8();
        const int c = text::compareKey(cell.constData(), int(cell.size()),
                                              text.toUtf8().constData(), int(text.toUtf8().size()));
        if (descending ? c <= 0 : c >= 0)
            return int(i);
    }
}

const ListingRow *ContainerListModel::rowAt(int r) const
{
    if (r < 0 || r >= int(rows_.size()))
        return nullptr;
    return &rows_[size_t(r)];
}
