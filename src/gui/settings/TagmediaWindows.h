#pragma once
// The tag media list ("Tag Formats Listing") and form ("Label Media Type
// Maintenance"). Main's "&Media Setup" opens the list for all kinds; the
// settings window opens it in select mode for one kind.
#include "core/dictionary/GlobalTables.h"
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
namespace TagmediaRequest {
enum : int { Insert = 1, Change = 2, Delete = 3, Select = 4, View = 6 };
}
namespace TagmediaResponse {
enum : int { Completed = 1, Cancelled = 2 };
}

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

class BrowseTagmedia : public QDialog {
    Q_OBJECT
public:
    BrowseTagmedia(AppContext &ctx, storage::Table<tagmedia> &table, uint8_t mtype, int request,
                   QWidget *parent = nullptr);
    int response() const { return response_; }
    // The record chosen in select mode.
    const tagmedia &selected() const { return selected_; }

    QTableWidget *list() const { return list_; }
    QLineEdit *locator() const { return locator_; }
    const std::vector<tagmedia> &rows() const { return rows_; }

    void refresh();
    void insertRecord();
    void changeRecord();
    void deleteRecord();
    void selectRecord();
    void reject() override; // Close

    // How the list opens its form; a test replaces it to answer the form.
    std::function<int(int request, tagmedia &rec)> runForm;

private:
    void update(int request);
    AppContext &ctx_;
    storage::Table<tagmedia> &table_;
    uint8_t mtype_;
    int request_;
    int response_ = TagmediaResponse::Completed;
    tagmedia selected_;
    std::vector<tagmedia> rows_;
    QTableWidget *list_ = nullptr;
    QLineEdit *locator_ = nullptr;
};

// Opens the list modally; in select mode the chosen record goes to *chosen.
int RunBrowseTagmedia(AppContext &ctx, storage::Table<tagmedia> &table, uint8_t mtype, int request = 0,
                      tagmedia *chosen = nullptr, QWidget *parent = nullptr);
