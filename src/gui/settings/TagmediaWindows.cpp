/*
 * Shows the list of tag formats and the form that edits one of them. The list opens the form
 * through a callback and gets back the form's record and response. The form works on its own copy
 * of the record: the controls are filled from it, copied back on OK, and then handed to the save
 * routine, whose refusal keeps the form open. What may be typed depends on the request, and the
 * two-inch sack box also depends on the chosen media type.
 */
#include "gui/settings/TagmediaWindows.h"

#include "gui/help/HelpCommands.h"
#include "gui/support/RecordList.h"
#include "gui/support/WindowPlacement.h"

#include "core/AppContext.h"
#include "core/settings/TagmediaRules.h"
#include "core/support/Messages.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

// Shared by both helpers below, so a position is read back in the form it was saved in.
constexpr PlacementForm kForm{PlacementForm::States::Digits, false};

void restorePosition(AppContext &ctx, QWidget *w, const QString &procedure)
{
    RestoreWindowPlacement(ctx, *w, procedure, kForm);
}

void savePosition(AppContext &ctx, QWidget *w, const QString &procedure)
{
    SaveWindowPlacement(ctx, *w, procedure, kForm);
}

// Ties a size's lookup name and label to the record member it edits, so one loop can build, load
// and store all the sizes.
struct SpinField {
    const char *field;
    const char *label;
    int32_t tagmedia::*member;
};
// The order matters: load() and store() pair entry i with spins_[i], which the constructor fills
// in this order. It also sets the place in the grid, two sizes to a row: entry 5 (TAGSIZEX) gets
// its label in row 2, column 2 and its spin box in column 3.
const SpinField kSpins[] = {
    {"SHEETSIZEX", "Sheet &Width:", &tagmedia::SHEETSIZEX},  {"SHEETSIZEY", "Sheet &Height:", &tagmedia::SHEETSIZEY},
    {"SHEETOFFX", "Sheet X Offset:", &tagmedia::SHEETOFFX},  {"SHEETOFFY", "Sheet Y Offset:", &tagmedia::SHEETOFFY},
    {"SHEETGAP", "Sheet &Gap:", &tagmedia::SHEETGAP},        {"TAGSIZEX", "Tag Si&ze X:", &tagmedia::TAGSIZEX},
    {"TAGSIZEY", "Tag S&ize Y:", &tagmedia::TAGSIZEY},       {"TAGGAPX", "&Tag Gap X:", &tagmedia::TAGGAPX},
    {"TAGGAPY", "Tag Ga&p Y:", &tagmedia::TAGGAPY},
};

} // namespace

// Keeps the name the record came with in originalName_, since store() overwrites rec_.NAME and the
// save needs both. The controls are built first, then loaded, then enabled to suit the request.
UpdateTagmedia::UpdateTagmedia(AppContext &ctx, storage::Table<tagmedia> &table, int request, const tagmedia &rec,
                               QWidget *parent)
    : QDialog(parent), ctx_(ctx), table_(table), request_(request), rec_(rec), originalName_(rec.NAME)
{
    setObjectName(QStringLiteral("UpdateTagmedia"));
    setWindowTitle(UpdateTagmediaTitle(request));
    auto *top = new QVBoxLayout(this);
    auto *form = new QFormLayout;
    desc_ = new QLineEdit(this);
    desc_->setMaxLength(40);
    form->addRow(QStringLiteral("&Description:"), desc_);
    name_ = new QLineEdit(this);
    name_->setMaxLength(10);
    form->addRow(QStringLiteral("&Name/Code:"), name_);
    top->addLayout(form);

    auto *typeBox = new QGroupBox(QStringLiteral("Media Type"), this);
    auto *typeRow = new QHBoxLayout(typeBox);
    type_ = new QButtonGroup(this);
    const char *types[] = {"All", "Tray", "Sack", "Pallet", "ACT"};
    for (int i = 0; i < 5; ++i) {
        auto *b = new QRadioButton(QString::fromLatin1(types[i]), typeBox);
        // The button id is the value stored in TYPE, so Tray is 1 and Pallet is 3. Reordering the
        // captions would change the meaning of stored records.
        type_->addButton(b, i);
        typeRow->addWidget(b);
    }
    top->addWidget(typeBox);

    auto *sizes = new QGroupBox(QStringLiteral("Specifications (Mils)"), this);
    auto *grid = new QGridLayout(sizes);
    int i = 0;
    for (const SpinField &s : kSpins) {
        auto *spin = new QSpinBox(sizes);
        spin->setRange(0, 999999);
        auto *label = new QLabel(QString::fromLatin1(s.label), sizes);
        label->setBuddy(spin);
        grid->addWidget(label, i / 2, (i % 2) * 2);
        grid->addWidget(spin, i / 2, (i % 2) * 2 + 1);
        spins_.emplace_back(QString::fromLatin1(s.field), spin);
        ++i;
    }
    top->addWidget(sizes);
    landscape_ = new QCheckBox(QStringLiteral("&Landscape"), this);
    twoInch_ = new QCheckBox(QStringLiteral("Print as 2\" Sack"), this);
    top->addWidget(landscape_);
    top->addWidget(twoInch_);

    auto *buttons = new QHBoxLayout;
    auto *ok = new QPushButton(QStringLiteral("&OK"), this);
    auto *cancel = new QPushButton(QStringLiteral("&Cancel"), this);
    auto *help = new QPushButton(QStringLiteral("&Help"), this);
    help->setObjectName(QStringLiteral("help"));
    ConnectHelpButton(ctx_, help, GuidePage::TagFormats);
    ok->setObjectName(QStringLiteral("ok"));
    ok->setDefault(true);
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    buttons->addWidget(help);
    top->addLayout(buttons);
    connect(ok, &QPushButton::clicked, this, &UpdateTagmedia::accept);
    connect(cancel, &QPushButton::clicked, this, &UpdateTagmedia::reject);
    // idClicked answers clicks by the user, not the setChecked() in load(), which is why the
    // constructor calls typeAccepted() itself.
    connect(type_, &QButtonGroup::idClicked, this, [this](int) { typeAccepted(); });

    load();
    const bool readOnly = request_ == TagmediaRequest::View || request_ == TagmediaRequest::Delete;
    // View and delete show the record without letting it be changed; OK, Cancel and Help stay
    // usable.
    for (QWidget *w : findChildren<QWidget *>())
        if (w != ok && w != cancel && w != help && (qobject_cast<QLineEdit *>(w) || qobject_cast<QSpinBox *>(w)
                                                    || qobject_cast<QAbstractButton *>(w)))
            w->setEnabled(!readOnly);
    // Must follow the loop, which enables the two-inch box whatever the media type is.
    if (!readOnly)
        typeAccepted();
    restorePosition(ctx_, this, QStringLiteral("UpdateTagmedia"));
}

// Returns null for a name that is not in kSpins.
QSpinBox *UpdateTagmedia::spin(const QString &field) const
{
    for (const auto &[name, s] : spins_)
        if (name == field)
            return s;
    return nullptr;
}

void UpdateTagmedia::load()
{
    desc_->setText(rec_.DESC);
    name_->setText(rec_.NAME);
    // a kind outside the buttons stays as stored, for the record check
    if (QAbstractButton *b = type_->button(rec_.TYPE))
        b->setChecked(true);
    for (size_t i = 0; i < spins_.size(); ++i)
        spins_[i].second->setValue(rec_.*(kSpins[i].member));
    // Just the value 1 counts as landscape, while any nonzero sack flag ticks its box.
    landscape_->setChecked(rec_.LANDSCAPE == 1);
    twoInch_->setChecked(rec_.ISTWOINCHSACK != 0);
}

void UpdateTagmedia::store()
{
    rec_.DESC = desc_->text().left(40);
    rec_.NAME = name_->text().left(10);
    // checkedId() is -1 when no button matched the stored kind; the record then keeps its TYPE.
    if (type_->checkedId() >= 0)
        rec_.TYPE = static_cast<uint8_t>(type_->checkedId());
    for (size_t i = 0; i < spins_.size(); ++i)
        rec_.*(kSpins[i].member) = spins_[i].second->value();
    rec_.LANDSCAPE = landscape_->isChecked() ? 1 : 0;
    rec_.ISTWOINCHSACK = twoInch_->isChecked() ? 1 : 0;
    // Comes last because the rule works on the record, which must already hold the new type and
    // sack flag.
    ApplyTagmediaTypeRule(rec_);
}

void UpdateTagmedia::typeAccepted()
{
    // With no button checked the stored kind decides, as in store().
    const uint8_t type = type_->checkedId() >= 0 ? static_cast<uint8_t>(type_->checkedId()) : rec_.TYPE;
    if (!TwoInchSackAllowed(type)) {
        twoInch_->setChecked(false);
        twoInch_->setEnabled(false);
    } else {
        twoInch_->setEnabled(true);
    }
}

// View closes without saving. Delete skips store(), so the record reaches SaveTagmedia as it was
// given; the other requests take over the controls first.
void UpdateTagmedia::accept()
{
    if (request_ == TagmediaRequest::View) {
        response_ = TagmediaResponse::Completed;
        savePosition(ctx_, this, QStringLiteral("UpdateTagmedia"));
        QDialog::accept();
        return;
    }
    if (request_ != TagmediaRequest::Delete)
        store();
    if (!SaveTagmedia(table_, request_, rec_, originalName_, ctx_.messages))
        return; // the form stays open
    response_ = TagmediaResponse::Completed;
    savePosition(ctx_, this, QStringLiteral("UpdateTagmedia"));
    QDialog::accept();
}

// Escape and the window's close button end here too, so the position is saved on those ways out as
// well.
void UpdateTagmedia::reject()
{
    response_ = TagmediaResponse::Cancelled;
    savePosition(ctx_, this, QStringLiteral("UpdateTagmedia"));
    QDialog::reject();
}

BrowseTagmedia::BrowseTagmedia(AppContext &ctx, storage::Table<tagmedia> &table, uint8_t mtype, int request,
                               QWidget *parent)
    : RecordListWindow(ctx, request, parent), table_(table), mtype_(mtype)
{
    setObjectName(QStringLiteral("BrowseTagmedia"));
    setWindowTitle(QStringLiteral("Tag Formats Listing"));
    const RecordListParts parts = build({QStringLiteral("Description"), QStringLiteral("Name")},
                                        [this](const QString &text) { return LocateTagmedia(rows(), text); });
    ConnectHelpButton(ctx_, parts.help, GuidePage::TagFormats);
    // The callback has to be set before openList() starts the list. It copies the form's record
    // back whatever the outcome, and the returned response tells whether the form was completed.
    runForm = [this](int req, tagmedia &rec) {
        UpdateTagmedia form(ctx_, table_, req, rec, this);
        form.exec();
        rec = form.record();
        return form.response();
    };
    openList();
}

std::vector<tagmedia> BrowseTagmedia::listRows() { return ListTagmedia(table_, mtype_); }

QStringList BrowseTagmedia::cellsOf(const tagmedia &t) const { return {t.DESC, t.NAME}; }

// A new record starts with the kind the list was opened for; a kind above MediaAct leaves TYPE at
// its default.
tagmedia BrowseTagmedia::newRecord() const
{
    tagmedia rec;
    if (mtype_ <= MediaAct)
        rec.TYPE = mtype_;
    return rec;
}

int RunBrowseTagmedia(AppContext &ctx, storage::Table<tagmedia> &table, uint8_t mtype, int request, tagmedia *chosen,
                      QWidget *parent)
{
    BrowseTagmedia browse(ctx, table, mtype, request, parent);
    browse.exec();
    // A cancelled list, or one opened for another request, leaves *chosen as it was.
    if (chosen && browse.response() == TagmediaResponse::Completed && request == TagmediaRequest::Select)
        *chosen = browse.selected();
    return browse.response();
}
