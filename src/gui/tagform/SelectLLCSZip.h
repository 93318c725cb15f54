#pragma once
#include "jobwindow/tagform/ZipListing.h"

#include <QDialog>

class QComboBox;
class QLabel;
class QPushButton;
class QTabWidget;
class QTreeWidget;
struct AppContext;

// The ZIP listing ("Zip Listing"): the city, state and ZIP entries of one
// record type of the labeling lists; returns the ZIP picked. Controls by
// name: "SSTATEFILTER", "ZIPLIST", "SLOCATORZIP", "RECORDSREAD",
// "OKBUTTON", "CANCELBUTTON".
class SelectLLCSZipWindow : public QDialog {
    Q_OBJECT
public:
    SelectLLCSZipWindow(AppContext &ctx, TYPQQNCININFO &row, const QString &mailingZip, bool writeBack,
                        QWidget *parent = nullptr);
    ~SelectLLCSZipWindow() override;

    QString result() const { return result_; }
    ZipListing &listing() { return listing_; }

protected:
    bool eventFilter(QObject *o, QEvent *e) override;

private:
    void fillList();
    void showCurrent();
    void select();

    AppContext &ctx_;
    ZipListing listing_;
    QString result_;
    QTabWidget *tabs_ = nullptr;
    QComboBox *states_ = nullptr;
    QTreeWidget *list_ = nullptr;
    QLabel *locator_ = nullptr;
    QLabel *recordsRead_ = nullptr;
};

// Runs the window modally; blank when cancelled.
QString SelectLLCSZip(AppContext &ctx, TYPQQNCININFO &row, const QString &mailingZip, bool writeBack,
                      QWidget *parent = nullptr);
