/*
 * Runs the two maintenance check lists, one that purges print jobs and one that reindexes files,
 * through one window and one sequence. runWorkList() builds a work file, shows WorkListWindow over
 * its rows and removes the file at the end. The buttons change tags through the context, not in
 * the model's copy, so each change is followed by a reload that also restores the current row.
 * Process hands the tagged work to a run under a progress window, after which the dialog closes.
 */
#include "gui/maintenance/SelectWorkList.h"

#include "gui/help/HelpCommands.h"

#include "core/AppContext.h"
#include "core/dictionary/GlobalFiles.h"
#include "core/jobs/TaglogListModel.h"
#include "core/maintenance/Reindex.h"
#include "core/maintenance/WorkList.h"
#include "core/support/Dialogs.h"
#include "core/support/Messages.h"
#include "gui/support/WindowPlacement.h"
#include "platform/DayNumbers.h"

#include <QAbstractTableModel>
#include <algorithm>
#include <QDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

namespace {

// Decides how the work file is built, the window's name and title, whether Process asks first, and
// which run it starts. The rest is common to both.
enum class Kind { Purge, Reindex };

// A read-only snapshot of the work list. The rows are the model's own copy, so a tag changed by
// ToggleTag() or SetAllTags() shows only after reload().
class WorkListModel : public QAbstractTableModel {
public:
    enum Column { Description, FileType, Date, Time, File, ColumnCount };

    explicit WorkListModel(AppContext &ctx, QObject *parent) : QAbstractTableModel(parent), ctx_(ctx) { reload(); }

    void reload()
    {
        // The row count may change, so the swap needs a full reset. That makes the view forget its
        // current row, which is why refresh() is told the row to return to.
        beginResetModel();
        rows_ = worklist::Rows(ctx_);
        endResetModel();
    }
    // Does no range check: r must lie between 0 and rowCount() - 1. The reference holds only until
    // the next reload().
    const tagwork &row(int r) const { return rows_[size_t(r)]; }

    int rowCount(const QModelIndex &parent = QModelIndex()) const override
    {
        return parent.isValid() ? 0 : int(rows_.size());
    }
    int columnCount(const QModelIndex &parent = QModelIndex()) const override
    {
        return parent.isValid() ? 0 : ColumnCount;
    }
    QVariant data(const QModelIndex &index, int role) const override
    {
        if (!index.isValid() || index.row() >= int(rows_.size()))
            return {};
        const tagwork &two = rows_[size_t(index.row())];
        // The tag shows as a check box in the first column. flags() leaves out
        // ItemIsUserCheckable, so clicking the box changes nothing; tagging goes through the
        // buttons.
        if (role == Qt::CheckStateRole && index.column() == Description)
            return two.TAG ? Qt::Checked : Qt::Unchecked;
        if (role != Qt::DisplayRole)
            return {};
        switch (index.column()) {
        case Description: return two.DESC;
        case FileType: return worklist::QueueText(two);
        // A date of 0 gives an empty cell instead of being converted as a day number.
        case Date: return two.DATE ? DayNumbers::toDate(two.DATE).toString(QStringLiteral("MM/dd/yy")) : QString();
        case Time: return TaglogListModel::timeText(two.TIME);
        case File: return two.FILENAME;
        default: return {};
        }
    }
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override
    {
        if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
            return QAbstractTableModel::headerData(section, orientation, role);
        // Indexed by Column, so the order here must match the enum.
        static const char *names[] = {"Description", "File Type", "Date", "Time", "File"};
        return section >= 0 && section < ColumnCount ? QString::fromLatin1(names[section]) : QString();
    }
    Qt::ItemFlags flags(const QModelIndex &index) const override
    {
        return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable : Qt::NoItemFlags;
    }

private:
    AppContext &ctx_;
    std::vector<tagwork> rows_;
};

class WorkListWindow : public QDialog {
public:
    WorkListWindow(AppContext &ctx, Kind kind, QWidget *parent)
        : QDialog(parent), ctx_(ctx), kind_(kind)
    {
        // This name also identifies the saved placement, so it must be set before the restore
        // below, and the two kinds keep separate placements.
        setObjectName(kind == Kind::Purge ? QStringLiteral("SelectPurge") : QStringLiteral("SelectReindex"));
        setWindowTitle(kind == Kind::Purge ? QStringLiteral("Print Job Purge Selection")
                                           : QStringLiteral("Reindex Files Utility"));
        auto *layout = new QVBoxLayout(this);
        model_ = new WorkListModel(ctx, this);
        view_ = new QTableView(this);
        view_->setObjectName(QStringLiteral("list"));
        view_->setModel(model_);
        view_->setSelectionBehavior(QAbstractItemView::SelectRows);
        view_->setSelectionMode(QAbstractItemView::SingleSelection);
        view_->setEditTriggers(QAbstractItemView::NoEditTriggers);
        view_->verticalHeader()->hide();
        view_->setWordWrap(false);
        view_->horizontalHeader()->setStretchLastSection(true);
        view_->setColumnWidth(WorkListModel::Description, 300);
        layout->addWidget(view_);

        auto *buttons = new QHBoxLayout;
        auto add = [this, buttons](const char *caption, const char *name) {
            auto *b = new QPushButton(QString::fromLatin1(caption), this);
            b->setObjectName(QString::fromLatin1(name));
            // Buttons in a QDialog are auto-default, so Enter in the list would press one of them;
            // with this off it does not.
            b->setAutoDefault(false);
            buttons->addWidget(b);
            return b;
        };
        // The list refuses inserts and deletes.
        add("&Insert", "insert")->setEnabled(false);
        tag_ = add("&Tag", "tag");
        add("&Delete", "delete")->setEnabled(false);
        QPushButton *process = add("&Process", "process");
        QPushButton *all = add("Tag &All", "tagAll");
        QPushButton *none = add("&Untag All", "untagAll");
        QPushButton *close = add("Cl&ose", "close");
        ConnectHelpButton(ctx_, add("&Help", "help"), GuidePage::Maintenance);
        layout->addLayout(buttons);

        connect(tag_, &QPushButton::clicked, this, &WorkListWindow::toggle);
        connect(all, &QPushButton::clicked, this, [this] { setAll(1); });
        connect(none, &QPushButton::clicked, this, [this] { setAll(0); });
        connect(process, &QPushButton::clicked, this, &WorkListWindow::process);
        connect(close, &QPushButton::clicked, this, &QDialog::reject);
        // setModel() installs a new selection model, so this must follow it. It must also follow
        // the creation of tag_, which showTagCaption() writes to.
        connect(view_->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
                [this] { showTagCaption(); });
        goTo(0);
        resize(760, 420);
        // Restored after resize(), so that the default size does not overwrite a saved one.
        RestoreWindowPlacement(ctx_, *this, objectName());
    }

    // accept(), reject() and the Escape key all end here, so the placement is saved however the
    // window closes.
    void done(int r) override
    {
        SaveWindowPlacement(ctx_, *this, objectName());
        QDialog::done(r);
    }

private:
    int currentRow() const
    {
        const QModelIndex i = view_->currentIndex();
        return i.isValid() ? i.row() : -1;
    }
    void goTo(int row)
    {
        // With no rows the upper bound for std::clamp would be -1, below its lower bound of 0,
        // which is undefined.
        if (model_->rowCount() == 0) {
            showTagCaption();
            return;
        }
        // Brings an old row number back into range. If the list shrinks from 5 rows to 2, row 4
        // becomes 1; -1, for no current row, becomes 0.
        row = std::clamp(row, 0, model_->rowCount() - 1);
        view_->setCurrentIndex(model_->index(row, 0));
        view_->selectRow(row);
        // The view signals nothing when the row was already current, so the caption is also set
        // directly.
        showTagCaption();
    }
    // The button toggles, so its caption names what a click would do to the current row. Without a
    // current row it is disabled.
    void showTagCaption()
    {
        const int r = currentRow();
        const bool chosen = r >= 0 && r < model_->rowCount() && model_->row(r).TAG;
        tag_->setText(chosen ? QStringLiteral("un&Tag") : QStringLiteral("&Tag"));
        tag_->setEnabled(r >= 0);
    }
    void refresh(int row)
    {
        model_->reload();
        goTo(row);
        // The clicked button took the focus; giving it back lets the arrow keys move through the
        // list again.
        view_->setFocus();
    }
    void toggle()
    {
        const int r = currentRow();
        if (r < 0)
            return;
        ToggleTag(ctx_, model_->row(r).CTLNO);
        refresh(r);
    }
    // Takes 1 to tag all rows and 0 to untag them. After a failure the list is still reloaded, so
    // it shows what is stored.
    void setAll(uint8_t tag)
    {
        const int r = currentRow();
        if (!SetAllTags(ctx_, tag))
            ctx_.messages->show(ctx_.files->TWO().lastError().summary(), QStringLiteral("Process Error"),
                                Msg::Icon::Exclamation);
        refresh(r);
    }
    void process()
    {
        const int r = currentRow();
        SlicedRun::Status s;
        QString failure;
        if (kind_ == Kind::Purge) {
            // No is the default, and any answer but Yes returns before a run is created, leaving
            // the window open. Reindexing starts without a question.
            if (ctx_.messages->show(QStringLiteral("This process will permanently delete all tagged jobs. Are you sure?"),
                                    QStringLiteral("Process Check"), Msg::Icon::Exclamation, Msg::Yes | Msg::No,
                                    Msg::No)
                != Msg::Yes)
                return;
            DeleteQueueFiles run(ctx_);
            s = ctx_.dialogs->runProgress(run, look("Deleting Queue File(s)", "DeleteQueueFiles"));
            // The run object ends with this block, so its failure text is copied out for the
            // message below.
            failure = run.failure();
        } else {
            BuildFiles run(ctx_);
            s = ctx_.dialogs->runProgress(run, look("Building Files", "BuildFiles"));
            failure = run.failure();
        }
        if (s == SlicedRun::Failed && !failure.isEmpty())
            ctx_.messages->show(failure, QStringLiteral("Process Error"), Msg::Icon::Exclamation);
        refresh(r);
        // Once a run has been started the window closes whatever its status; only a refused purge
        // keeps it open.
        accept();
    }
    static ProgressLook look(const char *title, const char *name)
    {
        ProgressLook l;
        l.title = QString::fromLatin1(title);
        l.objectName = QString::fromLatin1(name);
        return l;
    }

    AppContext &ctx_;
    Kind kind_;
    WorkListModel *model_;
    QTableView *view_;
    QPushButton *tag_;
};

// Holds the life of the work file: it is built before the window opens and removed on both ways
// out.
void runWorkList(AppContext &ctx, Kind kind, QWidget *parent, const DialogDriver &drive)
{
    // An existing work file is removed first, so that the build does not start on top of old
    // content.
    if (QFileInfo::exists(GlobalFiles::pathOf(ctx.glo.DATAPATH, QStringLiteral("tagtwo.tps"))))
        ctx.files->removeWorkFile();
    {
        BuildWorkFile build(ctx, kind == Kind::Reindex ? 1 : 0);
        ProgressLook look;
        look.title = QStringLiteral("Building Work File");
        look.objectName = QStringLiteral("BuildWorkFile");
        const SlicedRun::Status s = ctx.dialogs->runProgress(build, look);
        if (s == SlicedRun::Failed)
            ctx.messages->show(build.failure(), QStringLiteral("Process Error"), Msg::Icon::Exclamation);
        // A run that failed or stopped early may have left an incomplete list, so the file is
        // dropped and the window never opens.
        if (s != SlicedRun::Done) {
            ctx.files->removeWorkFile();
            return;
        }
    }
    {
        // The inner block destroys the window before the work file is removed, so no part of the
        // window outlives the file.
        WorkListWindow w(ctx, kind, parent);
        if (drive)
            drive(w);
        else
            w.exec();
    }
    ctx.files->removeWorkFile();
}

} // namespace

void SelectPurge(AppContext &ctx, QWidget *parent, const DialogDriver &drive)
{
    runWorkList(ctx, Kind::Purge, parent, drive);
}

void SelectReindex(AppContext &ctx, QWidget *parent, const DialogDriver &drive)
{
    runWorkList(ctx, Kind::Reindex, parent, drive);
}
