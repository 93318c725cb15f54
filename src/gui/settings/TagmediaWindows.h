#pragma once
// The tag media list ("Tag Formats Listing") and form ("Label Media Type
// Maintenance"). Main's "&Media Setup" opens the list for all kinds; the
// settings window opens it in select mode for one kind.
#include "core/dictionary/GlobalTables.h"
#include "gui/support/RecordListWindow.h"
#include "platform/StorageTable.h"

#include <QDialog>
#include <functional>
#include <vector>

struct AppContext;
class QButtonGroup;
class QCheckBox;
class QLineEdit;
class QSpinBox;
class QTableWidget;

// Requests and responses of the windows.
namespace TagmediaRequest = RecordListRequest;
namespace TagmediaResponse = RecordListResponse;

class UpdateTagmedia : public QDialog {
    Q_OBJECT
public:
    // rec: a new record for insert, the current one otherwise.
    UpdateTagmedia(AppContext &ctx, storage::Table<tagmedia> &table, int request, const tagmedia &rec,
                   QWidget *parent = nullptr);
    int response() const { return response_; }
    const tagmedia &record() const { return rec_; }

    // Controls, for tests.
    QLineEdit *descEdit() const { return desc_; }
    QLineEdit *nameEdit() const { return name_; }
    QButtonGroup *typeGroup() const { return type_; }
    QCheckBox *twoInchSackBox() const { return twoInch_; }
    QSpinBox *spin(const QString &field) const;

    void accept() override;   // OK
    void reject() override;   // Cancel

private:
    void load();
    void store();
    void typeAccepted();
    AppContext &ctx_;
    storage::Table<tagmedia> &table_;
    int request_;
    tagmedia rec_;
    QString originalName_;
    int response_ = TagmediaResponse::Cancelled;
    QLineEdit *desc_ = nullptr;
    QLineEdit *name_ = nullptr;
    QButtonGroup *type_ = nullptr;
    QCheckBox *twoInch_ = nullptr;
    QCheckBox *landscape_ = nullptr;
    std::vector<std::pair<QString, QSpinBox *>> spins_;
};

class BrowseTagmedia : public RecordListWindow<tagmedia> {
    Q_OBJECT
public:
    BrowseTagmedia(AppContext &ctx, storage::Table<tagmedia> &table, uint8_t mtype, int request,
                   QWidget *parent = nullptr);

protected:
    std::vector<tagmedia> listRows() override;
    QStringList cellsOf(const tagmedia &t) const override;
    tagmedia newRecord() const override;

private:
    storage::Table<tagmedia> &table_;
    uint8_t mtype_;
};

// Opens the list modally; in select mode the chosen record goes to *chosen.
int RunBrowseTagmedia(AppContext &ctx, storage::Table<tagmedia> &table, uint8_t mtype, int request = 0,
                      tagmedia *chosen = nullptr, QWidget *parent = nullptr);
