#pragma once
#include <QList>
#include <QString>
#include <Qt>

// A user's arrangement of a listing: which columns show, in which order and
// width, and the sort. Columns are named by their field expression
// ("mcl:DisplayContainerID"), never by SQL.
struct ListView {
    QString name;
    QStringList columns;      // shown columns, left to right
    QList<int> widths;        // same length as columns; 0 = default width
    QString sortColumn;       // empty: the listing's key order
    Qt::SortOrder sortOrder = Qt::AscendingOrder;

    bool hasCustomSort() const { return !sortColumn.isEmpty(); }
    bool operator==(const ListView &) const = default;
};

// Named views per window, kept in one small JSON file in the data folder.
class ViewStore {
public:
    explicit ViewStore(QString fileName);

    QList<ListView> views(const QString &procedure) const;
    // Adds or replaces the view of that name. False when the file cannot be written.
    bool save(const QString &procedure, const ListView &view);
    bool remove(const QString &procedure, const QString &name);

    const QString &fileName() const { return file_; }

private:
    QString file_;
};
