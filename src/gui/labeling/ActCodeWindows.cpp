/*
 * Four modal windows for listing and changing ACT codes, each opened by a function that builds the
 * dialog on the stack, runs it and returns its result(). SelectACT can open GetNewAct for the
 * current row, and LL_SelectActCode can open LL_UpdMailAct. Reading and storing is left to the
 * listing classes and the Prepare and Store functions; the windows hold the controls and the
 * outcome. An empty string or 0 is what a cancelled window returns. Each window restores its
 * placement on construction and saves it on destruction under its object name.
 */
#include "gui/labeling/ActCodeWindows.h"

#include "core/AppContext.h"
#include "core/support/Messages.h"
#include "gui/support/WindowPlacement.h"
#include "jobwindow/ActCodes.h"

#include <QDialog>
#include <QEvent>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

// A driver, when set, takes the place of exec() and works the dialog itself. The callers here
// ignore the returned number and read the window's result() instead.
int run(QDialog &dlg, const ActDialogDriver &drive)
{
    return drive ? drive(dlg) : dlg.exec();
}

// QDialog makes its push buttons auto-default, so Enter could press whichever has the focus. With
// that off, Enter presses only a button that was explicitly made the default.
QPushButton *button(QWidget *parent, const char *name, const QString &text)
{
    auto *b = new QPushButton(text, parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setAutoDefault(false);
    return b;
}

// Starts with no rows. Cells can't be edited in place and one whole row is selected at a time, so
// currentRow() is enough to name the record.
QTableWidget *actTable(QWidget *parent, const QStringList &headers)
{
    auto *t = new QTableWidget(0, int(headers.size()), parent);
    t->setObjectName(QStringLiteral("ACTLIST"));
    t->setHorizontalHeaderLabels(headers);
    t->setSelectionBehavior(QAbstractItemView::SelectRows);
    t->setSelectionMode(QAbstractItemView::SingleSelection);
    t->setEditTriggers(QAbstractItemView::NoEditTriggers);
    t->verticalHeader()->hide();
    t->horizontalHeader()->setStretchLastSection(true);
    return t;
}

// The row must already exist, as setItem doesn't add rows. The table owns the new items and
// deletes those they replace.
void setRow(QTableWidget *t, int row, const QStringList &cells)
{
    for (int c = 0; c < int(cells.size()); ++c)
        t->setItem(row, c, new QTableWidgetItem(cells[c]));
}

// One row a record, cellsOf giving its cells; the first row selected.
template <class Rows, class CellsOf>
void showRows(QTableWidget *t, const Rows &rows, CellsOf cellsOf)
{
    t->setRowCount(int(rows.size()));
    for (size_t i = 0; i < rows.size(); ++i)
        setRow(t, int(i), cellsOf(rows[i]));
    if (!rows.empty())
        t->selectRow(0);
}

// Two labelled entries above OK and Cancel at the right.
void layOutEntries(QDialog *dlg, const QString &firstLabel, QWidget *first, const QString &secondLabel,
                   QWidget *second, QPushButton *ok, QPushButton *cancel)
{
    auto *form = new QFormLayout;
    form->addRow(firstLabel, first);
    form->addRow(secondLabel, second);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    auto *layout = new QVBoxLayout(dlg);
    layout->addLayout(form);
    layout->addLayout(buttons);
}

// The ACT listing of the job side.
class SelectActWindow : public QDialog {
public:
    // The object name is set before the placement is restored, because it is the key for both
    // restoring and saving. The request and response globals are cleared before the listing is
    // filled.
    SelectActWindow(AppContext &ctx, QWidget *parent, const ActWindowDrivers &drive)
        : QDialog(parent), ctx_(ctx), drive_(drive), listing_(ctx)
    {
        setObjectName(QStringLiteral("SelectACT"));
        setWindowTitle(QStringLiteral("ACT Listing..."));
        locator_ = new QLineEdit(this);
        locator_->setObjectName(QStringLiteral("SLOCATORZIP"));
        locator_->setReadOnly(true);
        // The locator only displays what was typed. Focus stays with the table, whose key presses
        // the event filter turns into locator input.
        locator_->setFocusPolicy(Qt::NoFocus);
        list_ = actTable(this, {QStringLiteral("Zip"), QStringLiteral("Code")});
        list_->installEventFilter(this);
        auto *change = button(this, "CHANGE", QStringLiteral("Change"));
        auto *select = button(this, "SELECTBUTTON", QStringLiteral("Select"));
        auto *cancel = button(this, "CANCELBUTTON", QStringLiteral("Cancel"));
        auto *buttons = new QHBoxLayout;
        buttons->addWidget(change);
        buttons->addStretch();
        buttons->addWidget(select);
        buttons->addWidget(cancel);
        auto *layout = new QVBoxLayout(this);
        layout->addWidget(locator_);
        layout->addWidget(list_);
        layout->addLayout(buttons);
        connect(change, &QPushButton::clicked, this, [this] { onChange(); });
        connect(select, &QPushButton::clicked, this, [this] {
            const QString code = listing_.codeAt(list_->currentRow());
            // Without a current row, or when the listing gives a null code, the window stays open.
            if (list_->currentRow() < 0 || code.isNull())
                return;
            // At most three characters are returned: "ABCD" would come back as "ABC".
            result_ = code.left(3);
            accept();
        });
        connect(cancel, &QPushButton::clicked, this, [this] {
            result_.clear();
            reject();
        });
        RestoreWindowPlacement(ctx_, *this, objectName());
        ctx_.request.GlobalRequest = 0;
        ctx_.request.GlobalResponse = 0;
        fill();
        list_->setFocus();
    }
    ~SelectActWindow() override { SaveWindowPlacement(ctx_, *this, objectName()); }

    QString result() const { return result_; }

protected:
    // Sees the table's keys before the table does. Digits and Backspace go to the listing's
    // locator; other keys take the normal path, so the arrows still move the selection.
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == list_ && event->type() == QEvent::KeyPress) {
            auto *key = static_cast<QKeyEvent *>(event);
            // -2 marks a key that isn't for the locator. Other negative values mean the key was
            // used but there is no row to select.
            int row = -2;
            if (key->key() >= Qt::Key_0 && key->key() <= Qt::Key_9)
                row = listing_.typeDigit(QChar(u'0' + (key->key() - Qt::Key_0)));
            else if (key->key() == Qt::Key_Backspace)
                row = listing_.backspace();
            if (row != -2) {
                if (row >= 0)
                    list_->selectRow(row);
                // Updated even when no row was selected, so the entry follows the listing's
                // locator, cut to three characters.
                locator_->setText(listing_.locator().left(3));
                // Stops the key here; otherwise the table would also run its own keyboard search
                // on the digit.
                return true;
            }
        }
        return QDialog::eventFilter(watched, event);
    }

private:
    // Table rows and listing_.rows() are kept in the same order, which is why a table row number
    // can be passed straight to codeAt() and change().
    void fill()
    {
        list_->setRowCount(0);
        listing_.fill();
        showRows(list_, listing_.rows(), [](const auto &r) { return QStringList{r.ZIPTEXT, r.CODE}; });
    }
    void onChange()
    {
        const int row = list_->currentRow();
        // The listing decides whether to ask for a code; the callback opens GetNewAct on top of
        // this window with the driver meant for it.
        const auto outcome = listing_.change(row, [this](const QString &code, const QString &zip) {
            return GetNewAct(ctx_, code, zip, this, drive_.newCode);
        });
        if (outcome == ActCodeListing::Change::Stored)
            list_->item(row, 1)->setText(listing_.codeAt(row));
    }

    AppContext &ctx_;
    ActWindowDrivers drive_;
    ActCodeListing listing_;
    QLineEdit *locator_ = nullptr;
    QTableWidget *list_ = nullptr;
    QString result_;
};

// Asks for a new code for one ZIP, which is shown read-only. It stores nothing: the caller gets
// the code, or an empty string when the window was cancelled or the code left as it was.
class GetNewActWindow : public QDialog {
public:
    // The current code is trimmed here because onOk() compares it with trimmed input; padding
    // alone would otherwise count as a change.
    GetNewActWindow(AppContext &ctx, const QString &currentCode, const QString &zip, QWidget *parent)
        : QDialog(parent), ctx_(ctx), current_(currentCode.trimmed())
    {
        setObjectName(QStringLiteral("GetNewAct"));
        setWindowTitle(QStringLiteral("Update ACT code..."));
        auto *zipEntry = new QLineEdit(zip, this);
        zipEntry->setObjectName(QStringLiteral("LZIP"));
        zipEntry->setReadOnly(true);
        code_ = new QLineEdit(current_, this);
        code_->setObjectName(QStringLiteral("SNEWCODE"));
        code_->setMaxLength(3);
        auto *ok = button(this, "OKBUTTON", QStringLiteral("OK"));
        ok->setDefault(true);
        auto *cancel = button(this, "CANCELBUTTON", QStringLiteral("Cancel"));
        layOutEntries(this, QStringLiteral("ZIP: "), zipEntry, QStringLiteral("Code:"), code_, ok, cancel);
        connect(ok, &QPushButton::clicked, this, [this] { onOk(); });
        connect(cancel, &QPushButton::clicked, this, [this] {
            result_.clear();
            reject();
        });
        RestoreWindowPlacement(ctx_, *this, objectName());
    }
    ~GetNewActWindow() override { SaveWindowPlacement(ctx_, *this, objectName()); }

    QString result() const { return result_; }

private:
    void onOk()
    {
        // A code of blanks only counts as empty and keeps the window open, with the message shown
        // if a message service is set.
        const QString code = code_->text().trimmed();
        if (code.isEmpty()) {
            if (ctx_.messages)
                ctx_.messages->show(QStringLiteral("Code is a required field."), QStringLiteral("Required field..."),
                                    Msg::Icon::Exclamation, Msg::Ok, Msg::Ok);
            code_->setFocus();
            return;
        }
        // The comparison is case-sensitive. With "A1" as the current code, entering "A1 " gives an
        // empty result, while "a1" or "A2" is returned as a new code.
        result_ = code != current_ ? code.left(3) : QString();
        accept();
    }

    AppContext &ctx_;
    QString current_;
    QLineEdit *code_ = nullptr;
    QString result_;
};

// The listing over SettingsActListing. Unlike the job-side window it has no locator, and it
// refills the whole table after an update instead of redrawing one cell.
class LLSelectActCodeWindow : public QDialog {
public:
    LLSelectActCodeWindow(AppContext &ctx, QWidget *parent, const ActWindowDrivers &drive)
        : QDialog(parent), ctx_(ctx), drive_(drive), listing_(ctx)
    {
        setObjectName(QStringLiteral("LL:SelectActCode"));
        setWindowTitle(QStringLiteral("Act Listing..."));
        list_ = actTable(this, {QStringLiteral("Mail Act ID"), QStringLiteral("Zip"), QStringLiteral("Code")});
        // The id column is filled but hidden; the code works from the row number and never reads
        // the id back from the table.
        list_->setColumnHidden(0, true);
        auto *update = button(this, "UPDATE", QStringLiteral("Update"));
        auto *close = button(this, "CLOSE", QStringLiteral("&Close"));
        auto *select = button(this, "SELECT", QStringLiteral("Select"));
        auto *buttons = new QHBoxLayout;
        buttons->addWidget(update);
        buttons->addStretch();
        buttons->addWidget(close);
        buttons->addWidget(select);
        auto *layout = new QVBoxLayout(this);
        layout->addWidget(list_);
        layout->addLayout(buttons);
        connect(update, &QPushButton::clicked, this, [this] {
            const int row = list_->currentRow();
            // Covers both no current row (-1) and a row beyond the records, before the number is
            // used as an index.
            if (row < 0 || size_t(row) >= listing_.rows().size())
                return;
            // Anything but 0 means the update window reported a change. The table is then
            // reloaded; a cancelled update leaves it untouched.
            if (LL_UpdMailAct(ctx_, listing_.rows()[size_t(row)].ZIPTEXT, this, drive_.newCode) != 0) {
                fill();
                // fill() selects the first row, so the earlier one is selected again, unless the
                // reloaded listing is now too short. The row number is restored, not the record:
                // if the order changed, another record may be selected.
                if (row < list_->rowCount())
                    list_->selectRow(row);
            }
        });
        connect(select, &QPushButton::clicked, this, [this] {
            const int row = list_->currentRow();
            if (row < 0 || size_t(row) >= listing_.rows().size())
                return;
            // Up to five characters of the code are returned here, against three in the job-side
            // window.
            result_ = listing_.rows()[size_t(row)].CODE.left(5);
            accept();
        });
        connect(close, &QPushButton::clicked, this, [this] {
            result_.clear();
            reject();
        });
        ctx_.request.GlobalRequest = 0;
        ctx_.request.GlobalResponse = 0;
        fill();
        RestoreWindowPlacement(ctx_, *this, objectName());
    }
    ~LLSelectActCodeWindow() override { SaveWindowPlacement(ctx_, *this, objectName()); }

    QString result() const { return result_; }

private:
    // The cells follow the header order given to actTable: id, zip, code. Changing one means
    // changing the other.
    void fill()
    {
        list_->setRowCount(0);
        listing_.fill();
        showRows(list_, listing_.rows(),
                 [](const auto &r) { return QStringList{QString::number(r.MAILACTID), r.ZIPTEXT, r.CODE}; });
    }

    AppContext &ctx_;
    ActWindowDrivers drive_;
    SettingsActListing listing_;
    QTableWidget *list_ = nullptr;
    QString result_;
};

// Entry window for one zip and code, started with the values PrepareUpdMailAct supplied. Unlike
// GetNewActWindow it stores the entries itself, on OK.
class LLUpdMailActWindow : public QDialog {
public:
    LLUpdMailActWindow(AppContext &ctx, const UpdMailActStart &start, QWidget *parent) : QDialog(parent), ctx_(ctx)
    {
        setObjectName(QStringLiteral("LL:UpdMailAct"));
        setWindowTitle(QStringLiteral("qnll UpdMailAct"));
        zip_ = new QLineEdit(start.zip, this);
        zip_->setObjectName(QStringLiteral("SZIP"));
        zip_->setMaxLength(5);
        code_ = new QLineEdit(start.code, this);
        code_->setObjectName(QStringLiteral("SCODE"));
        code_->setMaxLength(3);
        auto *ok = button(this, "OK", QStringLiteral("&Ok"));
        ok->setDefault(true);
        auto *cancel = button(this, "CANCEL", QStringLiteral("&Cancel"));
        layOutEntries(this, QStringLiteral("Zip:"), zip_, QStringLiteral("Code:"), code_, ok, cancel);
        connect(ok, &QPushButton::clicked, this, [this] {
            // The entries are passed on as typed, without trimming. The window closes whatever
            // StoreUpdMailAct returns, and that value becomes the result.
            result_ = StoreUpdMailAct(ctx_, zip_->text(), code_->text());
            accept();
        });
        connect(cancel, &QPushButton::clicked, this, [this] {
            result_ = 0;
            reject();
        });
        RestoreWindowPlacement(ctx_, *this, objectName());
    }
    ~LLUpdMailActWindow() override { SaveWindowPlacement(ctx_, *this, objectName()); }

    int32_t result() const { return result_; }

private:
    AppContext &ctx_;
    QLineEdit *zip_ = nullptr;
    QLineEdit *code_ = nullptr;
    // Stays 0 unless OK runs, so closing the window by Escape counts as a cancel.
    int32_t result_ = 0;
};

} // namespace

// Returns the chosen code, or an empty string if none was selected. The result is copied out
// before the dialog is destroyed, and its destructor then saves the placement.
QString SelectACT(AppContext &ctx, QWidget *parent, const ActWindowDrivers &drive)
{
    SelectActWindow dlg(ctx, parent, drive);
    run(dlg, drive.list);
    return dlg.result();
}

// An empty return covers both a cancel and an unchanged code; the caller can't tell them apart.
QString GetNewAct(AppContext &ctx, const QString &currentCode, const QString &zip, QWidget *parent,
                  const ActDialogDriver &drive)
{
    GetNewActWindow dlg(ctx, currentCode, zip, parent);
    run(dlg, drive);
    return dlg.result();
}

// Same pattern as SelectACT; drive.list runs this window and drive.newCode is kept for the update
// window it may open.
QString LL_SelectActCode(AppContext &ctx, QWidget *parent, const ActWindowDrivers &drive)
{
    LLSelectActCodeWindow dlg(ctx, parent, drive);
    run(dlg, drive.list);
    return dlg.result();
}

// Returns StoreUpdMailAct's value after OK and 0 after a cancel. The globals are cleared before
// PrepareUpdMailAct runs.
int32_t LL_UpdMailAct(AppContext &ctx, const QString &zip, QWidget *parent, const ActDialogDriver &drive)
{
    ctx.request.GlobalRequest = 0;
    ctx.request.GlobalResponse = 0;
    const UpdMailActStart start = PrepareUpdMailAct(ctx, zip);
    // When the preparation says not to open, no window is built and the caller sees the same 0 as
    // for a cancel.
    if (!start.open)
        return 0;
    LLUpdMailActWindow dlg(ctx, start, parent);
    run(dlg, drive);
    return dlg.result();
}
