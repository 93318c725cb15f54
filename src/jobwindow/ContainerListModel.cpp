#include "jobwindow/ContainerListModel.h"

#include "core/jobs/JobFile.h"
#include "jobwindow/ContainerWords.h"
#include "jobwindow/JobIcons.h"
#include "jobwindow/MarkRules.h"
#include "platform/Text.h"

#include <sqlite3.h>

namespace {

const char *const kHeaders[ContainerListModel::ColumnCount] = {
    "Container ID", "Container", "Zipcode", "Copies", "Destination", "Presort Level", "Preparation",
};

// The stored field each column shows (the container word sorts by its type).
const char *const kFields[ContainerListModel::ColumnCount] = {
    "DISPLAYCONTAINERID", "CONTAINERTYPE", "DESTZIP", "COPIES", "DESTINATIONPRINT", "SORTATION", "SUBTYPE",
};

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
    return r;
}

ContainerListModel::ContainerListModel(JobFile &job, bool imported, QObject *parent)
    : QAbstractTableModel(parent), job_(job), imported_(imported)
{
}

const QStringList &ContainerListModel::columnExpressions()
{
    static const QStringList e = {
        QStringLiteral("mcl:DisplayContainerID"), QStringLiteral("loc:container"),
        QStringLiteral("mcl:destzip"),            QStringLiteral("mcl:Copies"),
        QStringLiteral("mcl:destinationprint"),   QStringLiteral("mcl:sortation"),
        QStringLiteral("mcl:subtype"),
    };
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

int ContainerListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(rows_.size());
}

int ContainerListModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant ContainerListModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= int(rows_.size()))
        return {};
    const ListingRow &r = rows_[size_t(index.row())];
    switch (role) {
    case Qt::DisplayRole:
        return r.cells[index.column()];
    case Qt::DecorationRole:
        if (index.column() == DisplayId)
            return JobIcons::markIcon(r.icon);
        return {};
    case Qt::TextAlignmentRole:
        if (index.column() == Copies)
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
    if (o == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 && section < ColumnCount)
        return QString::fromLatin1(kHeaders[section]);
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
    const QString field = QString::fromLatin1(kFields[sortColumn_]);
    const int f = job_.MCL().decl().fieldIndex(field);
    if (f < 0)
        return false;
    const bool text = job_.MCL().decl().fields[size_t(f)].type == storage::FieldType::String;
    const QString dir = sortOrder_ == Qt::DescendingOrder ? QStringLiteral(" DESC") : QString();
    // Column and table names come from the declaration, never from the user.
    const QString sql = QStringLiteral("SELECT rowid FROM \"%1\" ORDER BY \"%2\"%3%4, rowid%4")
                            .arg(job_.MCL().name(), field,
                                 text ? QStringLiteral(" COLLATE KEYTEXT") : QString(), dir);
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
    if (sortColumn_ < 0) {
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
    sortColumn_ = column >= 0 && column < ColumnCount ? column : -1;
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
    if (sortColumn_ >= 0 && !loadOrder()) {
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
    const int column = sortColumn_ < 0 ? int(DisplayId) : sortColumn_;
    const bool descending = sortColumn_ >= 0 && sortOrder_ == Qt::DescendingOrder;
    for (size_t i = 0;; ++i) {
        if (i >= rows_.size() && !fetchPage())
            return -1;
        const int c = text::compareKey(rows_[i].cells[column].toUtf8().constData(),
                                              int(rows_[i].cells[column].toUtf8().size()),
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
