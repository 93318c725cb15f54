#pragma once
#include "core/dictionary/GlobalTables.h"
#include "gui/jobs/JobList.h"

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;
class QTableView;
class TaglogListModel;
struct AppContext;

// The job listing ("BrowseTaglogImported") and the job picker
// ("SelectTaglog"). Typing while the list has focus locates a job ID.
class JobListDialog : public QDialog {
    Q_OBJECT
public:
    enum class Mode { Listing, Picker };
    JobListDialog(AppContext &ctx, Mode mode, QWidget *parent = nullptr);
    ~JobListDialog() override;

    TaglogListModel *model() const { return model_; }
    QTableView *view() const { return view_; }
    // The highlighted job; false when the list is empty.
    bool current(taglog &tlg) const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void done(int r) override;

private:
    void locate();
    void change();
    AppContext &ctx_;
    Mode mode_;
    TaglogListModel *model_ = nullptr;
    QTableView *view_ = nullptr;
    QLabel *locatorLabel_ = nullptr;
    QString locator_;
};

// The job form ("UpdateTaglog"). OK writes the record; a write that fails
// is shown and the form stays open.
class TaglogFormDialog : public QDialog {
    Q_OBJECT
public:
    TaglogFormDialog(AppContext &ctx, taglog &tlg, FormRequest request, int64_t row, QWidget *parent = nullptr);
    ~TaglogFormDialog() override;

    bool saved() const { return saved_; }

    void accept() override;
    void done(int r) override;

private:
    AppContext &ctx_;
    taglog &tlg_;
    FormRequest request_;
    int64_t row_;
    QLineEdit *jobId_ = nullptr;
    QLineEdit *jobNumber_ = nullptr;
    QLineEdit *description_ = nullptr;
    QLabel *jobIdPrompt_ = nullptr;
    bool saved_ = false;
};
