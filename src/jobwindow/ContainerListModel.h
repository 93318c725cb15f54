#pragma once
#include "core/dictionary/JobTables.h"

#include <QAbstractTableModel>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <vector>

class JobFile;

// One row of the container listing, as shown.
struct ListingRow {
    int64_t row = 0;            // position in mcont_label
    int32_t SYSID = 0;
    uint8_t TAG = 0;
    QString JOBID;
    QString SEGMENTID;
    QString CONTAINERID;
    QString CONTAINERTYPE;
    QString cells[7];           // the listing's columns, as shown
    int icon = 1;               // 1 blank, 2 marked, 3 printed
    mcont_label record;         // the other fields, for the columns a view adds
};

// The shown row of a tag: NDC wording, the container word, the icon.
ListingRow listingRowOf(const mcont_label &mcl, int64_t row, bool imported);

// The container listing of the open job. Rows are read in pages as the
// view scrolls to them: by MCL:DISPLAY_KEY, or, with a custom sort, in the
// order of a column or a key. The first ColumnCount columns are the
// listing's own; a column for every other field of the tag follows.
class ContainerListModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Column { DisplayId, Container, Zipcode, Copies, Destination, PresortLevel, Preparation, ColumnCount };

    ContainerListModel(JobFile &job, bool imported, QObject *parent = nullptr);

    // The columns by their field expressions, as views name them.
    static const QStringList &columnExpressions();
    static int columnOf(const QString &expression); // -1 when unknown
    static int allColumns() { return int(columnExpressions().size()); }
    static QString columnTitle(int column);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation o, int role = Qt::DisplayRole) const override;
    bool canFetchMore(const QModelIndex &parent) const override;
    void fetchMore(const QModelIndex &parent) override;

    // Column -1: the key order. Re-reads the listing from its start.
    void setCustomSort(int column, Qt::SortOrder order);
    // By a column's expression or a key's (listingKeys()); empty: the key order.
    void setCustomOrder(const QString &expression, Qt::SortOrder order);
    // The column sorted by, -1 for the key order or a key.
    int customSortColumn() const { return columnOf(sortExpression_); }
    const QString &customSortExpression() const { return sortExpression_; }
    bool hasCustomSort() const { return !sortExpression_.isEmpty(); }
    Qt::SortOrder customSortOrder() const { return sortOrder_; }

    // Reads the listing again from the start, as far as it was read before.
    void reload();
    // Reads one tag again in place (after a mark of that tag).
    void refreshRow(int64_t row);
    // Row number of a tag, reading on until it is found; -1 when it is not listed.
    int findRow(int64_t row);
    // The first row at or after text in the current order's first column.
    int locate(const QString &text);

    const ListingRow *rowAt(int r) const;
    bool failed() const { return failed_; }
    QString lastErrorText() const { return errorText_; }
    int pageSize() const { return pageSize_; }
    void setPageSize(int n) { pageSize_ = n; }

private:
    // Empties the listing and reads the sort order again; no rows yet.
    void restart();
    bool fetchPage();
    bool loadOrder();

    JobFile &job_;
    bool imported_;
    std::vector<ListingRow> rows_;
    bool atEnd_ = false;
    bool failed_ = false;
    QString errorText_;
    int pageSize_ = 200;
    QString cellText(const ListingRow &r, int column) const;

    QString sortExpression_;
    Qt::SortOrder sortOrder_ = Qt::AscendingOrder;
    std::vector<int64_t> order_;   // custom sort: every row, in order
    size_t orderPos_ = 0;          // next of order_ to read
};
