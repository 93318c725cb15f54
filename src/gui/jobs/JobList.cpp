/*
 * Runs the dialogs over the job records: a list edited in place, the same list as a picker, and a
 * form for one record. The free functions at the end build a dialog on the stack, run it with exec
 * or the caller's driver, and read the outcome from it before it goes. The form edits a copy of
 * the caller's record and hands it back only after SaveJobForm succeeds. PrepareJobForm has to run
 * before the form is built, and CancelJobForm follows when the form ends without a save or an
 * accepted view.
 */
#include "gui/jobs/JobList.h"

#include "gui/help/HelpCommands.h"

#include "core/AppContext.h"
#include "core/dictionary/GlobalFiles.h"
#include "core/dictionary/StandardWarning.h"
#include "core/jobs/JobFile.h"
#include "gui/jobs/JobListWindows.h"
#include "gui/support/WindowPlacement.h"
#include "core/jobs/TaglogListModel.h"
#include "core/support/Messages.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

namespace {

const QString kListing = QStringLiteral("BrowseTaglogImported");
const QString kPicker = QStringLiteral("SelectTaglog");
const QString kForm = QStringLiteral("UpdateTaglog");

// An empty driver tests false and the dialog runs modally; otherwise the driver's return value is
// the result, whether or not it closed the dialog.
int run(QDialog &dlg, const DialogDriver &drive)
{
    return drive ? drive(dlg) : dlg.exec();
}

// ActionRole buttons do not make the box emit accepted or rejected, so the caller connects each
// one itself. With autoDefault off, a button does not become the Enter button just by having the
// focus.
QPushButton *button(QDialogButtonBox *box, const char *text, const char *name)
{
    QPushButton *b = box->addButton(QString::fromLatin1(text), QDialogButtonBox::ActionRole);
    b->setObjectName(QString::fromLatin1(name));
    b->setAutoDefault(false);
    return b;
}

} // namespace

JobListDialog::JobListDialog(AppContext &ctx, Mode mode, QWidget *parent)
    : QDialog(parent), ctx_(ctx), mode_(mode)
{
    const QString own = mode == Mode::Listing ? QStringLiteral("Tag Job Listing") : QStringLiteral("Tag Jobs Listing");
    setWindowTitle(jobListTitle(ctx.glo.JOBMODE, own));
    // The object name is also the key the window placement is stored under, so it has to be set
    // before RestoreWindowPlacement runs.
    setObjectName(mode == Mode::Listing ? kListing : kPicker);
    auto *layout = new QVBoxLayout(this);
    locatorLabel_ = new QLabel(this);
    locatorLabel_->setObjectName(QStringLiteral("locator"));
    layout->addWidget(locatorLabel_);
    model_ = new TaglogListModel(*ctx.files, mode == Mode::Listing, this);
    model_->setMessages(ctx.messages);
    view_ = new QTableView(this);
    view_->setObjectName(QStringLiteral("list"));
    view_->setModel(model_);
    view_->setSelectionBehavior(QAbstractItemView::SelectRows);
    view_->setSelectionMode(QAbstractItemView::SingleSelection);
    // The picker has no edit triggers because a double click there chooses the job.
    view_->setEditTriggers(mode == Mode::Listing ? QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed
                                                 : QAbstractItemView::NoEditTriggers);
    view_->verticalHeader()->hide();
    view_->resizeColumnsToContents();
    view_->horizontalHeader()->setStretchLastSection(true);
    view_->installEventFilter(this);
    layout->addWidget(view_);
    if (model_->rowCount() > 0)
        view_->selectRow(0);

    auto *box = new QDialogButtonBox(this);
    QPushButton *select = button(box, "&Select", "select");
    if (mode == Mode::Listing) {
        select->setEnabled(false);   // the listing is not opened to select
        // the list refuses inserts and deletes
        button(box, "&Insert", "insert")->setEnabled(false);
        connect(button(box, "&Change", "change"), &QPushButton::clicked, this, &JobListDialog::change);
        button(box, "&Delete", "delete")->setEnabled(false);
    } else {
        // In an empty list current() returns false and the picker stays open.
        const auto pick = [this] {
            taglog t;
            if (current(t))
                accept();
        };
        select->setDefault(true);   // Enter opens the highlighted job
        connect(select, &QPushButton::clicked, this, pick);
        connect(view_, &QTableView::doubleClicked, this, pick);
    }
    QPushButton *close = button(box, "Cl&ose", "close");
    // The picker has to reject here, or SelectTaglog would take the highlighted job as chosen.
    connect(close, &QPushButton::clicked, this, [this] {
        if (mode_ == Mode::Listing)
            accept();
        else
            reject();
    });
    ConnectHelpButton(ctx_, button(box, "&Help", "help"), GuidePage::JobList);
    layout->addWidget(box);
    resize(640, 400);
    // Comes after resize, which would otherwise overwrite the restored size.
    RestoreWindowPlacement(ctx_, *this, objectName());
}

JobListDialog::~JobListDialog() = default;

// The current cell decides; the selected row is used only when there is no valid current index.
// When this returns false, tlg is left as it was.
bool JobListDialog::current(taglog &tlg) const
{
    const QModelIndex i = view_->currentIndex();
    int row = i.isValid() ? i.row() : -1;
    if (row < 0 && !view_->selectionModel()->selectedRows().isEmpty())
        row = view_->selectionModel()->selectedRows().first().row();
    if (row < 0 || row >= model_->rowCount())
        return false;
    tlg = model_->record(row);
    return true;
}

// Opens the editor in column 0 of the current row, whichever cell is highlighted. Without a
// current row it takes row 0, and in an empty list the index is invalid and nothing opens.
void JobListDialog::change()
{
    const QModelIndex i = view_->currentIndex();
    const QModelIndex first = model_->index(i.isValid() ? i.row() : 0, 0);
    if (first.isValid())
        view_->edit(first);
}

// The typed text is shown even when no job matches; the highlight then stays where it was, and
// Backspace can shorten the text until something matches again.
void JobListDialog::locate()
{
    locatorLabel_->setText(locator_);
    const int row = model_->locate(locator_);
    if (row >= 0) {
        view_->selectRow(row);
        view_->setCurrentIndex(model_->index(row, 0));
    }
}

bool JobListDialog::eventFilter(QObject *watched, QEvent *event)
{
    // While a cell is edited the editor has the keys, not the list.
    if (watched == view_ && event->type() == QEvent::KeyPress) {
        auto *k = static_cast<QKeyEvent *>(event);
        if (k->key() == Qt::Key_Backspace) {
            // The search runs again on the shorter text: after A and B, Backspace looks for A.
            // Chopping an empty string does nothing.
            locator_.chop(1);
            locate();
            return true;
        }
        const QString t = k->text();
        // Keys with Ctrl or Alt are left alone so that shortcuts still work. Returning true below
        // keeps the view from running its own keyboard search on the same key.
        if (!t.isEmpty() && t[0].isPrint() && !(k->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
            locator_ += t;
            locate();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

// accept, reject and closing the window all pass through done, so the placement is saved whichever
// way the dialog ends.
void JobListDialog::done(int r)
{
    SaveWindowPlacement(ctx_, *this, objectName());
    QDialog::done(r);
}

// tlg is kept by reference and receives the saved record, so the caller's variable has to outlive
// the dialog.
TaglogFormDialog::TaglogFormDialog(AppContext &ctx, taglog &tlg, FormRequest request, int64_t row, QWidget *parent)
    : QDialog(parent), ctx_(ctx), tlg_(tlg), request_(request), row_(row)
{
    setObjectName(kForm);
    switch (request) {
    case FormRequest::Insert: setWindowTitle(QStringLiteral("Adding New Tag Job")); break;
    case FormRequest::Change: setWindowTitle(QStringLiteral("Changing Tag Job Information")); break;
    case FormRequest::View: setWindowTitle(QStringLiteral("View Record")); break;
    }
    auto *layout = new QVBoxLayout(this);
    auto *form = new QFormLayout;
    jobId_ = new QLineEdit(tlg.JOB_ID, this);
    jobId_->setObjectName(QStringLiteral("jobId"));
    jobId_->setMaxLength(8);
    jobNumber_ = new QLineEdit(tlg.JOBNUMBER, this);
    jobNumber_->setObjectName(QStringLiteral("jobNumber"));
    jobNumber_->setMaxLength(25);
    description_ = new QLineEdit(tlg.DESCRIPTION, this);
    description_->setObjectName(QStringLiteral("description"));
    description_->setMaxLength(40);
    auto *date = new QLabel(TaglogListModel::dateText(tlg.CREATION_DATE), this);
    date->setObjectName(QStringLiteral("date"));
    auto *time = new QLabel(TaglogListModel::timeText(tlg.CREATION_TIME), this);
    time->setObjectName(QStringLiteral("time"));
    jobIdPrompt_ = new QLabel(QStringLiteral("&Job ID:"), this);
    jobIdPrompt_->setBuddy(jobId_);
    form->addRow(jobIdPrompt_, jobId_);
    auto *numberPrompt = new QLabel(QStringLiteral("Job Number:"), this);
    numberPrompt->setBuddy(jobNumber_);
    form->addRow(numberPrompt, jobNumber_);
    auto *descPrompt = new QLabel(QStringLiteral("&Description:"), this);
    descPrompt->setBuddy(description_);
    form->addRow(descPrompt, description_);
    form->addRow(QStringLiteral("Date:"), date);
    form->addRow(QStringLiteral("Time:"), time);
    layout->addLayout(form);
    if (tlg.IMPORTED == 1) {
        // an imported job keeps its Mail.Dat job ID
        jobIdPrompt_->hide();
        jobId_->hide();
    }
    if (request == FormRequest::View)
        for (QLineEdit *e : {jobId_, jobNumber_, description_})
            e->setReadOnly(true);
    auto *box = new QDialogButtonBox(this);
    QPushButton *ok = box->addButton(QStringLiteral("&OK"), QDialogButtonBox::AcceptRole);
    ok->setObjectName(QStringLiteral("ok"));
    ok->setDefault(true);
    QPushButton *cancel = box->addButton(QStringLiteral("&Cancel"), QDialogButtonBox::RejectRole);
    cancel->setObjectName(QStringLiteral("cancel"));
    QPushButton *help = box->addButton(QStringLiteral("&Help"), QDialogButtonBox::HelpRole);
    help->setObjectName(QStringLiteral("help"));
    ConnectHelpButton(ctx_, help, GuidePage::JobList);
    connect(box, &QDialogButtonBox::accepted, this, &TaglogFormDialog::accept);
    connect(box, &QDialogButtonBox::rejected, this, &TaglogFormDialog::reject);
    layout->addWidget(box);
    RestoreWindowPlacement(ctx_, *this, kForm);
}

TaglogFormDialog::~TaglogFormDialog() = default;

// Collects the fields into a copy, so a save that fails leaves the caller's record untouched. View
// closes without writing, and saved_ stays false.
void TaglogFormDialog::accept()
{
    if (request_ == FormRequest::View) {
        QDialog::accept();
        return;
    }
    taglog t = tlg_;
    // The job ID field is hidden for an imported job, so the ID already in the record is kept.
    if (t.IMPORTED != 1)
        t.JOB_ID = jobId_->text();
    t.JOBNUMBER = jobNumber_->text();
    t.DESCRIPTION = description_->text();
    if (!SaveJobForm(ctx_, t, request_, row_))
        return; // the form stays open
    tlg_ = t;
    saved_ = true;
    QDialog::accept();
}

void TaglogFormDialog::done(int r)
{
    SaveWindowPlacement(ctx_, *this, kForm);
    QDialog::done(r);
}

void BrowseTaglogImported(AppContext &ctx, QWidget *parent, const DialogDriver &drive)
{
    if (!ctx.files)
        return;
    JobListDialog dlg(ctx, JobListDialog::Mode::Listing, parent);
    run(dlg, drive);
}

bool SelectTaglog(AppContext &ctx, taglog &tlg, QWidget *parent, const DialogDriver &drive)
{
    if (!ctx.files)
        return false;
    JobListDialog dlg(ctx, JobListDialog::Mode::Picker, parent);
    if (run(dlg, drive) != QDialog::Accepted)
        return false;
    // The record is read after the dialog has ended but while it still exists; its view and model
    // are needed for this.
    return dlg.current(tlg);
}

// Prepares the record, runs the form, and cancels the preparation when nothing came of it. The
// result is true only for a record that was written, so a View returns false even when it was
// accepted.
bool UpdateTaglog(AppContext &ctx, taglog &tlg, FormRequest request, QWidget *parent, const DialogDriver &drive)
{
    int64_t row = 0;
    if (!PrepareJobForm(ctx, tlg, request, &row))
        return false;
    TaglogFormDialog dlg(ctx, tlg, request, row, parent);
    const int r = run(dlg, drive);
    // A driver may return Accepted without touching the form, which leaves result() unset; the
    // save is then done here as if OK had been pressed.
    if (r == QDialog::Accepted && !dlg.saved() && dlg.result() != QDialog::Accepted)
        dlg.accept();   // a driver that answered without pressing OK
    // An accepted View has written nothing, but it counts as finished here so that CancelJobForm
    // is not called for it.
    const bool saved = dlg.saved() || (request == FormRequest::View && r == QDialog::Accepted);
    if (!saved)
        CancelJobForm(ctx, request);
    return saved && request != FormRequest::View;
}
