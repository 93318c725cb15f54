#pragma once
#include "jobwindow/tagform/TagFormModel.h"

#include <QDialog>
#include <QHash>

class QAction;
class QButtonGroup;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QTabWidget;
class QWidget;
struct AppContext;
class JobFile;

// The container tag form ("Tag Job Maintenance"): adds, changes or deletes
// one tag of the open job. Its rules are TagFormModel's; this window shows
// them. Controls are found by their names ("CLS", "ZIPCODE", "OK", ...).
class UpdateMcont_label : public QDialog {
    Q_OBJECT
public:
    UpdateMcont_label(AppContext &ctx, JobFile &job, const taglog &tlg, int request,
                      TagFormModel::Mode mode = TagFormModel::Mode::Job, QWidget *parent = nullptr);
    ~UpdateMcont_label() override;

    // Opens on the tag (a new one for an insert); false when it cannot.
    bool open(const mcont_label &given);
    TagFormModel &model() { return model_; }
    QWidget *control(const QString &name) const;
    QAction *action(const QString &name) const { return actions_.value(name); }
    QTabWidget *tabs() const { return tabs_; }
    // The picture on the "View Tag" tab.
    QLabel *preview() const { return preview_; }

public slots:
    void done(int r) override;

protected:
    bool eventFilter(QObject *o, QEvent *e) override;

private:
    void build();
    void connectControls();
    void refresh();
    void refreshPreview();
    void highlightTab(int index);
    void okPressed(bool print);
    void labelAdded();
    QString selectZip(TYPQQNCININFO &row, const QString &mailingZip, bool writeBack);
    template <class W>
    W *add(W *w, const QString &name);

    AppContext &ctx_;
    TagFormModel model_;
    bool refreshing_ = false;
    QWidget *typing_ = nullptr;   // the part entry being typed in: refresh leaves its text
    bool finished_ = false;
    int currentTab_ = 0;
    QHash<QString, QWidget *> controls_;
    QHash<QString, QAction *> actions_;
    QTabWidget *tabs_ = nullptr;
    QLabel *preview_ = nullptr;
    QButtonGroup *typeGroup_ = nullptr;
};

// The form for the job window: request 1 insert, 2 change, 3 delete on the
// tag in mcl (the saved tag comes back in it); 1 completed, 2 cancelled.
// history: the last saved tag, kept by the caller between forms.
int RunUpdateMcont_label(AppContext &ctx, JobFile &job, const taglog &tlg, int request, mcont_label &mcl,
                         QWidget *parent = nullptr, TagHistory *history = nullptr);
