#pragma once
#include "core/dictionary/GlobalTables.h"
#include "core/dictionary/JobTables.h"
#include "core/jobs/JobSession.h"

#include <QDialog>
#include <QHash>
#include <QStringList>
#include <functional>
#include <memory>

class ContainerListModel;
class JobFile;
class MailDatTree;
class QAction;
class QComboBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QTabWidget;
class QTableView;
class QToolBar;
class QTreeWidget;
class QTreeWidgetItem;
class TagMarks;
class ViewStore;
struct AppContext;
struct ListView;

// The window of one open print job ("Tag Print Job"): the container
// listing, the Mail.Dat tree of an imported job, the mark, print and search
// commands. Its JobSession holds the job while it is open; closing keeps or
// removes it.
// Controls are found by their names ("MARKMARKLABEL", "FILECLOSE", ...).
class BrowseMcont_label : public QDialog {
    Q_OBJECT
public:
    explicit BrowseMcont_label(AppContext &ctx, QWidget *parent = nullptr);
    ~BrowseMcont_label() override;

    // The launch by glo.JOBMODE (1 new, 2 open, 3 import, other: current
    // holds the job). False when it stopped before the window opened.
    bool launch(const taglog *current = nullptr);
    // The window until it closes (after a successful launch).
    int run();

    // A command as its menu item, button or key runs it.
    void press(const QString &control);
    QAction *action(const QString &control) const;
    QPushButton *button(const QString &control) const;

    QTabWidget *tabs() const { return tabs_; }
    QTableView *listing() const { return listing_; }
    QTreeWidget *tree() const { return tree_; }
    QLineEdit *locator() const { return locator_; }
    QComboBox *viewList() const { return views_; }
    ContainerListModel *model() const { return model_.get(); }
    MailDatTree *treeData() const { return treeData_.get(); }
    JobFile *job() const { return job_; }
    const taglog &record() const { return tlg_; }

    // The tag form (request 1 insert, 2 change, 3 delete on the tag in the
    // buffer; 1 completed, 2 cancelled): UpdateMcont_label unless another
    // is set. Its commands stay disabled while an empty one is set.
    using TagForm = std::function<int(int request, mcont_label &mcl)>;
    void setTagForm(TagForm form) { tagForm_ = std::move(form); }

public slots:
    void done(int r) override;

protected:
    void showEvent(QShowEvent *e) override;
    bool eventFilter(QObject *o, QEvent *e) override;

private:
    void buildWindow();
    QAction *makeAction(const QString &name, const QString &text, const QKeySequence &key = {});
    QPushButton *makeButton(const QString &name, const QString &text);
    void connectCommands();
    void applyJobLook();
    void highlightTab(int index);
    void tabChanged(int index);
    void reselect();
    void enablePrint(bool on);
    void refresh();

    // listing
    void queueReset();
    void listingSelectionChanged();
    int currentListingRow() const;
    void selectListingRow(int r);
    void listingPopup(const QPoint &pos);
    void headerPopup(const QPoint &pos);
    void headerClicked(int logical);
    void locate();

    // views
    void buildViewList();
    void viewChosen(int index);
    void applyView(const ListView &v);
    ListView currentArrangement() const;
    void designView();
    void setListingCaption(const QString &text);
    void arrangementBecameCustom();

    // tree
    void fillTree();
    void treeSelectionChanged();
    // A node opened (expanded) or closed by the user.
    void treeItemOpened(QTreeWidgetItem *item, bool open);
    void treePopup(const QPoint &pos);
    int currentTreeRow() const;
    void selectTreeRow(int index);
    void reloadTree(int level, int64_t position);
    void treeInsert();
    void treeChange();
    void treeDelete();

    // commands
    void jobCommand(int16_t command);
    void markCurrent();
    void markKind(bool mark);
    void resetPrinted();
    void markAll(bool mark);
    // A command over many tags: the wait cursor, then the listing and tree
    // reloaded on the tag that was current, and a failure shown.
    void bulk(const std::function<bool()> &command);
    void printTag();
    void printMarked();
    void printButton();
    void listingInsert();
    void listingChange();
    void listingDelete();
    int runUpdate(int request, mcont_label &mcl);
    void deleteTag(int64_t row);
    void dmmLookup(const mcont_label *mcl);
    void showMarkLook(const struct MarkCommandLook &look, const QString &popupState);
    void closingSteps();
    void savePosition();
    void restorePosition();
    int popupChoice(const QStringList &items);
    void failed(const QString &what);
    void treeReadFailed();

    AppContext &ctx_;
    TagForm tagForm_;
    JobSession session_;
    taglog &tlg_;            // the session's record
    JobFile *job_ = nullptr; // the session's job file
    std::unique_ptr<ContainerListModel> model_;
    std::unique_ptr<MailDatTree> treeData_;
    std::unique_ptr<TagMarks> marks_;
    std::unique_ptr<ViewStore> viewStore_;
    bool opened_ = false;
    bool closing_ = false;
    bool firstShow_ = true;
    bool treeFilling_ = false;
    int currentTab_ = 1;
    int currentView_ = 0, previousView_ = 0;
    QString dmm_;

    QHash<QString, QAction *> actions_;
    QHash<QString, QPushButton *> buttons_;
    QToolBar *toolBar_ = nullptr;
    QMenu *markMenu_ = nullptr;
    QLabel *jobId_ = nullptr;
    QLabel *description_ = nullptr;
    QLabel *segmentPrompt_ = nullptr;
    QLabel *segmentId_ = nullptr;
    QLabel *locatePrompt_ = nullptr;
    QLineEdit *locator_ = nullptr;
    QComboBox *views_ = nullptr;
    QTabWidget *tabs_ = nullptr;
    QTableView *listing_ = nullptr;
    QTreeWidget *tree_ = nullptr;
    QString listingCaption_;
};

// Launches the window by glo.JOBMODE and runs it until it closes.
void RunBrowseMcont_label(AppContext &ctx, QWidget *parent, const taglog *current = nullptr);
