#pragma once
#include <QStringList>

#include <functional>
#include <vector>

class QDialog;
class QLineEdit;
class QPushButton;
class QTableWidget;

// A settings list window: a locator above a list of records, and Insert,
// Change, Delete, Select, Close and Help below it.
struct RecordListParts {
    QLineEdit *locator = nullptr;
    QTableWidget *list = nullptr;
    QPushButton *insert = nullptr;
    QPushButton *change = nullptr;
    QPushButton *remove = nullptr;
    QPushButton *select = nullptr;
    QPushButton *close = nullptr;
    QPushButton *help = nullptr; // left for the caller to connect
};

struct RecordListActions {
    std::function<void()> insert, change, remove, select, close;
    // The row a typed prefix finds, or -1.
    std::function<int(const QString &)> locate;
};

// Builds the window's parts into dialog. Selecting shows Select and makes it
// the default; viewOnly disables Insert, Change and Delete. A double click
// selects, or changes when not only viewing.
RecordListParts BuildRecordList(QDialog &dialog, const QStringList &columns, bool selecting, bool viewOnly,
                                const RecordListActions &actions);

// Fills the list with one row of cells per record, keeping the current row.
void FillRecordList(QTableWidget &list, const std::vector<QStringList> &rows);

// The current row when it is one of count records, otherwise -1.
int CurrentRecordRow(const QTableWidget &list, std::size_t count);
