#pragma once
#include "jobwindow/ViewStore.h"

#include <QDialog>

class QComboBox;
class QLineEdit;
class QListWidget;

// Arranges the listing's columns: which show and in which order, the sort,
// and a name to keep the view under (blank: use it without keeping it).
class ViewDesigner : public QDialog {
    Q_OBJECT
public:
    explicit ViewDesigner(const ListView &start, QWidget *parent = nullptr);
    ListView view() const;

    QListWidget *columns() const { return list_; }
    QLineEdit *name() const { return name_; }
    QComboBox *sortColumn() const { return sort_; }
    QComboBox *sortOrder() const { return order_; }

private:
    void move(int by);
    QListWidget *list_ = nullptr;
    QLineEdit *name_ = nullptr;
    QComboBox *sort_ = nullptr;
    QComboBox *order_ = nullptr;
};
