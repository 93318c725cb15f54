#pragma once
// The direct printer list ("Direct Printer List") and form ("Configure
// Direct Printers..."). The settings window opens the list in select mode
// for the tray, sack or ACT printer:
//
//     tagprinters chosen;
//     if (RunBrowseDirectPrinters(ctx, ctx.files->TPR(), DirectPrinterRequest::Select, &chosen, this)
//         == DirectPrinterResponse::Completed)
//         ... chosen.PRINTERNAME, chosen.PRINTERNUMBER & 0xff ...
#include "core/dictionary/GlobalTables.h"
#include "platform/StorageTable.h"

#include <QDialog>
#include <functional>
#include <vector>

struct AppContext;
class QButtonGroup;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QSpinBox;
class QTableWidget;

namespace DirectPrinterRequest {
enum : int { Insert = 1, Change = 2, Delete = 3, Select = 4, View = 6 };
}
namespace DirectPrinterResponse {
enum : int { Completed = 1, Cancelled = 2 };
}

class UpdateDirectPrinter : public QDialog {
    Q_OBJECT
public:
    // rec: the new record's start for insert, the current one otherwise.
    UpdateDirectPrinter(AppContext &ctx, storage::Table<tagprinters> &table, int request, const tagprinters &rec,
                        QWidget *parent = nullptr);
    int response() const { return response_; }
    const tagprinters &record() const { return rec_; }

    // Controls, for tests.
    QLineEdit *nameEdit() const { return name_; }
    QLineEdit *prefixEdit() const { return prefix_; }
    QComboBox *portList() const { return port_; }
    QSpinBox *darknessSpin() const { return darkness_; }
    QSpinBox *sensorSpin() const { return sensor_; }
    QGroupBox *serialGroup() const { return serial_; }
    QComboBox *baudList() const { return baud_; }
    QComboBox *dataBitsList() const { return dataBits_; }
    QComboBox *parityList() const { return parity_; }
    QComboBox *stopBitsList() const { return stopBits_; }
    QButtonGroup *flowGroup() const { return flow_; }
    QLabel *actionLabel() const { return action_; }

    void accept() override; // OK
    void reject() override; // Cancel

private:
    void load();
    void store();
    void portChosen();
    AppContext &ctx_;
    storage::Table<tagprinters> &table_;
    int request_;
    tagprinters rec_;
    int response_ = DirectPrinterResponse::Cancelled;
    QLineEdit *name_ = nullptr;
    QLineEdit *prefix_ = nullptr;
    QComboBox *port_ = nullptr;
    QSpinBox *darkness_ = nullptr;
    QSpinBox *sensor_ = nullptr;
    QGroupBox *serial_ = nullptr;
    QComboBox *baud_ = nullptr;
    QComboBox *dataBits_ = nullptr;
    QComboBox *parity_ = nullptr;
    QComboBox *stopBits_ = nullptr;
    QButtonGroup *flow_ = nullptr;
    QLabel *action_ = nullptr;
};

class BrowseDirectPrinters : public QDialog {
    Q_OBJECT
public:
    BrowseDirectPrinters(AppContext &ctx, storage::Table<tagprinters> &table, int request, QWidget *parent = nullptr);
    int response() const { return response_; }
    // The record chosen in select mode.
    const tagprinters &selected() const { return selected_; }

    QTableWidget *list() const { return list_; }
    QLineEdit *locator() const { return locator_; }
    const std::vector<tagprinters> &rows() const { return rows_; }

    void refresh();
    void insertRecord();
    void changeRecord();
    void deleteRecord();
    void selectRecord();
    void reject() override; // Close

    // How the list opens its form; a test replaces it to answer the form.
    std::function<int(int request, tagprinters &rec)> runForm;

private:
    void update(int request);
    AppContext &ctx_;
    storage::Table<tagprinters> &table_;
    int request_;
    int response_ = DirectPrinterResponse::Completed;
    tagprinters selected_;
    std::vector<tagprinters> rows_;
    QTableWidget *list_ = nullptr;
    QLineEdit *locator_ = nullptr;
};

// Opens the list modally (request 0 to manage the printers, Select to pick
// one, View to look only); in select mode the chosen record goes to
// *chosen. Returns a DirectPrinterResponse.
int RunBrowseDirectPrinters(AppContext &ctx, storage::Table<tagprinters> &table, int request = 0,
                            tagprinters *chosen = nullptr, QWidget *parent = nullptr);
