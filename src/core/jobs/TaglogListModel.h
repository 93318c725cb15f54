#pragma once
#include "core/dictionary/GlobalTables.h"

#include <QAbstractTableModel>
#include <utility>
#include <vector>

class GlobalFiles;
class Messages;

// The job list in TLG:JOB_ID_KEY order (job ID, creation date and time),
// columns "Job ID", "Job Number", "Description", "Imported", "Date",
// "Time". Editable when asked: every cell written goes to taglog at once;
// an entry that cannot be written is shown through the messages, when set.
class TaglogListModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Column { JobId, JobNumber, Description, Imported, Date, Time, ColumnCount };

    explicit TaglogListModel(GlobalFiles &files, bool editable = false, QObject *parent = nullptr);

    bool reload();
    const taglog &record(int row) const { return rows_[size_t(row)].second; }
    int64_t rowIdOf(int row) const { return rows_[size_t(row)].first; }

    // The first row whose job ID is at or after text, without regard to
    // case; the last row when every job ID is before it; -1 when empty.
    int locate(const QString &text) const;

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;

    static QString dateText(int32_t day);    // "MM/DD/YYYY", blank for 0
    static QString timeText(int32_t time);   // "h:mmAM", blank for 0
    static QString importedText(const taglog &tlg);

    QString lastError() const { return error_; }
    void setMessages(Messages *messages) { messages_ = messages; }

private:
    GlobalFiles &files_;
    bool editable_;
    std::vector<std::pair<int64_t, taglog>> rows_;
    QString error_;
    Messages *messages_ = nullptr;
};
