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
#include "gui/support/RecordListWindow.h"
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

namespace DirectPrinterRequest = RecordListRequest;
namespace DirectPrinterResponse = RecordListResponse;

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

class BrowseDirectPrinters : public RecordListWindow<tagprinters> {
    Q_OBJECT
public:
    BrowseDirectPrinters(AppContext &ctx, storage::Table<tagprinters> &table, int request, QWidget *parent = nullptr);

protected:
    std::vector<tagprinters> listRows() override;
    QStringList cellsOf(const tagprinters &t) const override;
    tagprinters newRecord() const override;

private:
    storage::Table<tagprinters> &table_;
};

// Opens the list modally (request 0 to manage the printers, Select to pick
// one, View to look only); in select mode the chosen record goes to
// *chosen. Returns a DirectPrinterResponse.
int RunBrowseDirectPrinters(AppContext &ctx, storage::Table<tagprinters> &table, int request = 0,
                            tagprinters *chosen = nullptr, QWidget *parent = nullptr);
