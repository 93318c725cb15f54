/*
 * Presents one tag record as a tabbed dialog whose rules and data live in a TagFormModel. build()
 * creates the widgets and files them by name, and connectControls() wires them so that most
 * entries go to a model call followed by refresh(), which copies the model's state back into the
 * widgets. Two shared members keep that loop stable: refreshing_ stops widget signals from writing
 * back during a refresh, and typing_ protects the field under the caret. A caller must get true
 * from open() before exec(). The model is closed once, by okPressed(), done() or the destructor,
 * with finished_ recording that it has happened.
 */
#include "gui/tagform/UpdateMcont_label.h"

#include "core/AppContext.h"
#include "core/jobs/JobFile.h"
#include "core/support/Messages.h"
#include "gui/help/HelpCommands.h"
#include "gui/jobwindow/ToolIcons.h"
#include "gui/support/WindowPlacement.h"
#include "gui/tagform/SelectLLCSZip.h"
#include "jobwindow/DmmLookup.h"
#include "jobwindow/tagform/TagPreview.h"
#include "platform/Text.h"

#include <QAction>
#include <QButtonGroup>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPixmap>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QShortcut>
#include <QSpinBox>
#include <QTabBar>
#include <QTabWidget>
#include <QTimer>
#include <QToolBar>
#include <QVBoxLayout>

namespace {

// The same string names the dialog and keys both the restoring and the saving of its window
// placement, so those two calls must go on sharing it.
const QString kProcedure = QStringLiteral("UpdateMcont_label");

// The position in this table is also the index into the model's palletContents and the argument of
// setPalletContents(), and kPalletPrompts runs parallel to it. Reordering one table alone would
// store counts under the wrong container.
const char *const kPalletNames[9] = {"SACKS1", "SACKS2", "SACKS3", "HALFTRAYS", "TRAYS",
                                     "TRAYSCARDBOARD", "EMMTRAYS", "FLATTRAYS", "OTHER"};
const char *const kPalletPrompts[9] = {"#&1 Sacks:", "#&2 Sacks:", "#&3 Sacks:", "1 ft &MM Trays:",
                                       "2 ft MM &Trays:", "2 ft MM Trays (card&board):", "2 ft &EMM Trays:",
                                       "&Flat Trays:", "Ot&her:"};
// The first letter is the value kept in the record: choosing "R - Rural Route" passes "R" to the
// model, and refresh() finds the entry again by that letter. First letters must therefore stay
// unique.
const char *const kRoutes[5] = {"C - Carrier Route", "R - Rural Route", "H - Highway Route",
                                "B - Post Office Box Sections", "G - General Delivery Units"};

// Writes a line edit only when the text differs, because QLineEdit::setText moves the caret to the
// end and clears the undo history even for equal text. A null pointer or another kind of widget
// fails both casts and is ignored.
void setText(QWidget *w, const QString &t)
{
    if (auto *e = qobject_cast<QLineEdit *>(w)) {
        if (e->text() != t)
            e->setText(t);
    } else if (auto *l = qobject_cast<QLabel *>(w)) {
        l->setText(t);
    }
}

// A part typed over shows blue on light yellow with its tip.
void markEdited(QLineEdit *e, bool edited)
{
    // An empty style sheet gives the field back its inherited colours.
    e->setStyleSheet(edited ? QStringLiteral("color: #0000ff; background: #ffff80;") : QString());
    e->setToolTip(edited ? QStringLiteral("Press Ctrl+Z to get calculated value.") : QString());
}

} // namespace

// The model is constructed before the body runs, which build() relies on when it asks for the user
// field prompts. No record is loaded here; that is left to open().
UpdateMcont_label::UpdateMcont_label(AppContext &ctx, JobFile &job, const taglog &tlg, int request,
                                     TagFormModel::Mode mode, QWidget *parent)
    : QDialog(parent), ctx_(ctx), model_(ctx, job, tlg, request, mode)
{
    setObjectName(kProcedure);
    setWindowTitle(QStringLiteral("Tag Job Maintenance"));
    // Through these callbacks the model reaches the user interface without knowing the dialog.
    // They capture this, which is sound because the model is a member and is destroyed with the
    // dialog.
    TagFormModel::Hooks h;
    h.selectZip = [this](TYPQQNCININFO &row, const QString &zip, bool writeBack) {
        return selectZip(row, zip, writeBack);
    };
    h.labelAdded = [this] { labelAdded(); };
    model_.setHooks(std::move(h));
    build();
}

UpdateMcont_label::~UpdateMcont_label()
{
    // Covers a dialog that never ran to its end, for instance when open() returned false and
    // exec() was not called.
    if (!finished_)
        model_.close();
}

// Files a widget under its name and hands it back, so that creation can sit inside a layout call.
// The name is the only handle other methods have on most widgets, so it must be unique and match
// the text used in the lookups.
template <class W>
W *UpdateMcont_label::add(W *w, const QString &name)
{
    w->setObjectName(name);
    controls_.insert(name, w);
    return w;
}

// An unknown name yields null. Callers that use static_cast depend on build() having added the
// name, while eventFilter() and the toolbar handler test the result.
QWidget *UpdateMcont_label::control(const QString &name) const
{
    return controls_.value(name);
}

// Creates the widgets in their fixed tab order: 0 information, 1 pallets, 2 extraneous line, 3 tag
// view. Other methods address the tabs by these numbers, so a new tab placed in between would
// shift them. Wiring comes last because it looks the widgets up by name.
void UpdateMcont_label::build()
{
    auto *outer = new QVBoxLayout(this);
    auto *bar = new QMenuBar(this);
    outer->setMenuBar(bar);
    // Menu and toolbar actions go into actions_, apart from controls_, so an action and a widget
    // are looked up by different calls.
    auto act = [this](QMenu *m, const QString &name, const QString &text) {
        QAction *a = m->addAction(text);
        a->setObjectName(name);
        actions_.insert(name, a);
        return a;
    };
    QMenu *file = bar->addMenu(QStringLiteral("&File"));
    act(file, QStringLiteral("FILESAVE"), QStringLiteral("&Save"));
    act(file, QStringLiteral("FILEPRINTANDSAVE"), QStringLiteral("&Print and Save"));
    act(file, QStringLiteral("FILECANCEL"), QStringLiteral("&Cancel"));
    QMenu *jobMenu = bar->addMenu(QStringLiteral("&Job"));
    act(jobMenu, QStringLiteral("PRINTONDEMAND"), QStringLiteral("&Print on Demand"))->setCheckable(true);
    act(jobMenu, QStringLiteral("ACTONLABEL"), QStringLiteral("Print AC&T on Tray Tag"))->setCheckable(true);
    QMenu *help = bar->addMenu(QStringLiteral("&Assistance"));
    // DMM waits for a reference
    act(help, QStringLiteral("ASSISTANCEDMM"), QStringLiteral("&DMM"))->setEnabled(false);
    act(help, QStringLiteral("ASSISTANCERUNVANDREL"), QStringLiteral("&Run Vandrel"));

    auto *tools = add(new QToolBar(this), QStringLiteral("TOOLBAR"));
    // The target is looked up when the tool is pressed, not when it is created, so a tool may name
    // a button that is built further down. Actions are tried first: "FILECANCEL" is found as a
    // menu item, while "PRINT" is no action and falls through to the push button.
    auto tool = [this, tools](const QString &name, const QString &tip, const QString &item) {
        QAction *a = tools->addAction(tip);
        a->setObjectName(name);
        a->setToolTip(tip);
        actions_.insert(name, a);
        // a tool presses its menu item or button
        connect(a, &QAction::triggered, this, [this, item] {
            if (QAction *m = actions_.value(item)) {
                if (m->isEnabled())
                    m->trigger();
            } else if (auto *b = qobject_cast<QPushButton *>(control(item))) {
                if (b->isEnabled())
                    b->click();
            }
        });
        return a;
    };
    tool(QStringLiteral("EXITBUTTON"), QStringLiteral("Close this window without saving"), QStringLiteral("FILECANCEL"));
    tools->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    tool(QStringLiteral("VANDRELBUTTON"), QStringLiteral("Run Vandrel"), QStringLiteral("ASSISTANCERUNVANDREL"));
    QAction *dmm = tool(QStringLiteral("DMMBUTTON"), QStringLiteral("Lookup DMM information"),
                        QStringLiteral("ASSISTANCEDMM"));
    dmm->setIcon(toolIcon(QStringLiteral("dmm")));
    // addAction() used the tip as the caption. It is cleared here, and refresh() later sets the
    // caption that goes with the current DMM.
    dmm->setText(QString());
    dmm->setEnabled(false);
    tool(QStringLiteral("PRINTBUTTON"), QStringLiteral("Save and print tag"), QStringLiteral("PRINT"));
    tool(QStringLiteral("SAVEBUTTON"), QStringLiteral("Save tag record"), QStringLiteral("OK"));
    outer->addWidget(tools);

    tabs_ = add(new QTabWidget(this), QStringLiteral("SHEET"));
    outer->addWidget(tabs_);

    // Tag Information
    auto *info = new QWidget(tabs_);
    auto *form = new QFormLayout(info);
    form->addRow(QStringLiteral("Cla&ss:"), add(new QComboBox(info), QStringLiteral("CLS")));
    form->addRow(QStringLiteral("Piece &Type:"), add(new QComboBox(info), QStringLiteral("TYPE")));
    form->addRow(QStringLiteral("Presort &Level:"), add(new QComboBox(info), QStringLiteral("SORTATION")));
    form->addRow(QStringLiteral("P&reparation:"), add(new QComboBox(info), QStringLiteral("SUBTYPE")));
    form->addRow(QString(), add(new QLabel(info), QStringLiteral("CONTENTDISPLAY")));
    // Prompts registered with the ":PROMPT" suffix are those refresh() hides along with their
    // field or rewords. Prompts given as plain text belong to the form layout alone.
    auto *mailPrompt = add(new QLabel(QStringLiteral("&Enclosed Mail:"), info), QStringLiteral("MAILCODEDESC:PROMPT"));
    form->addRow(mailPrompt, add(new QComboBox(info), QStringLiteral("MAILCODEDESC")));
    auto *routePrompt = add(new QLabel(QStringLiteral("Carrier Ro&ute"), info), QStringLiteral("ROUTETYPE:PROMPT"));
    // This list is constant and filled once; refresh() only moves its selection, unlike the other
    // combo boxes, whose items come from the model.
    auto *route = add(new QComboBox(info), QStringLiteral("ROUTETYPE"));
    for (const char *r : kRoutes)
        route->addItem(QString::fromLatin1(r));
    form->addRow(routePrompt, route);
    auto *routeNoPrompt = add(new QLabel(QStringLiteral("Route &Number:"), info), QStringLiteral("ROUTENUMBER:PROMPT"));
    form->addRow(routeNoPrompt, add(new QLineEdit(info), QStringLiteral("ROUTENUMBER")));
    auto *zipRow = new QHBoxLayout;
    zipRow->addWidget(add(new QLineEdit(info), QStringLiteral("ZIPCODE")));
    zipRow->addWidget(add(new QPushButton(QStringLiteral("..."), info), QStringLiteral("ZIPLOOKUP")));
    form->addRow(add(new QLabel(QStringLiteral("&Destination Code:"), info), QStringLiteral("ZIPCODE:PROMPT")), zipRow);
    form->addRow(QStringLiteral("De&stination:"), add(new QLineEdit(info), QStringLiteral("DESTINATIONPRINT")));
    form->addRow(QStringLiteral("Co&ntents:"), add(new QLineEdit(info), QStringLiteral("CONTENTPRINT")));
    form->addRow(QStringLiteral("Cont&ainer ID:"), add(new QLineEdit(info), QStringLiteral("DISPLAYCONTAINERID")));
    auto *segPrompt = add(new QLabel(QStringLiteral("Seg&ment ID:"), info), QStringLiteral("SEGMENTID:PROMPT"));
    form->addRow(segPrompt, add(new QComboBox(info), QStringLiteral("SEGMENTID")));
    auto *types = new QHBoxLayout;
    // The group makes the radio buttons exclusive and gives them one common click signal.
    typeGroup_ = new QButtonGroup(this);
    const std::pair<const char *, const char *> options[] = {
        {"O", "1' Tray"}, {"T", "2' Tray"}, {"S", "Sack"}, {"P", "Pallet"}, {"M", "Mother Pallet"}};
    for (const auto &[code, caption] : options) {
        auto *b = add(new QRadioButton(QString::fromLatin1(caption), info),
                      QStringLiteral("CONTAINERTYPE:") + QLatin1String(code));
        // This property carries the container type code: a click passes it to the model, and
        // refresh() compares it with the model's type to mark the right button.
        b->setProperty("code", QString::fromLatin1(code));
        typeGroup_->addButton(b);
        types->addWidget(b);
    }
    form->addRow(QStringLiteral("&Tag to Print"), types);
    auto *copies = add(new QSpinBox(info), QStringLiteral("COPIES"));
    // The range limits display as well as typing, since setValue() in refresh() clamps to it.
    copies->setRange(0, 999);
    form->addRow(QStringLiteral("Copi&es to Print:"), copies);
    auto *originRow = new QHBoxLayout;
    originRow->addWidget(add(new QLineEdit(info), QStringLiteral("ORIGIN_ZIP")));
    originRow->addWidget(add(new QPushButton(QStringLiteral("..."), info), QStringLiteral("ORIGINLOOKUP")));
    form->addRow(QStringLiteral("PO of Mailing &Zip:"), originRow);
    form->addRow(QStringLiteral("PO o&f Mailing:"), add(new QLineEdit(info), QStringLiteral("ORIGINPRINT")));
    form->addRow(QStringLiteral("Maile&r:"), add(new QLineEdit(info), QStringLiteral("MAILER")));
    tabs_->addTab(info, QStringLiteral("Tag &Information"));

    // Palletized Containers
    auto *pal = new QWidget(tabs_);
    auto *palForm = new QFormLayout(pal);
    for (int i = 0; i < 9; ++i) {
        auto *s = add(new QSpinBox(pal), QString::fromLatin1(kPalletNames[i]));
        s->setRange(0, 99999);
        palForm->addRow(QString::fromLatin1(kPalletPrompts[i]), s);
    }
    tabs_->addTab(pal, QStringLiteral("P&alletized Containers"));

    // Extraneous Line
    auto *extra = new QWidget(tabs_);
    auto *exForm = new QFormLayout(extra);
    auto *pieces = add(new QSpinBox(extra), QStringLiteral("PIECES"));
    pieces->setRange(0, 9999999);
    exForm->addRow(add(new QLabel(QStringLiteral("&Pieces:"), extra), QStringLiteral("PIECES:PROMPT")), pieces);
    exForm->addRow(add(new QLabel(QStringLiteral("Pac&kages:"), extra), QStringLiteral("PACKAGES:PROMPT")),
                   add(new QLineEdit(extra), QStringLiteral("PACKAGES")));
    for (int i = 1; i <= 3; ++i)
        exForm->addRow(add(new QLabel(model_.userPrompt(i), extra), QStringLiteral("USER%1:PROMPT").arg(i)),
                       add(new QLineEdit(extra), QStringLiteral("USER%1").arg(i)));
    tabs_->addTab(extra, QStringLiteral("E&xtraneous Line"));

    // View Tag
    auto *view = new QWidget(tabs_);
    auto *vv = new QVBoxLayout(view);
    preview_ = add(new QLabel(view), QStringLiteral("TAGPREVIEW"));
    preview_->setMinimumSize(360, 200);
    preview_->setAlignment(Qt::AlignCenter);
    vv->addWidget(preview_);
    auto *codeRow = new QHBoxLayout;
    codeRow->addWidget(add(new QLabel(QStringLiteral("Bar Code:"), view), QStringLiteral("LABELBARCODECHAR10:PROMPT")));
    codeRow->addWidget(add(new QLineEdit(view), QStringLiteral("LABELBARCODECHAR10")));
    vv->addLayout(codeRow);
    auto *zipTagRow = new QHBoxLayout;
    auto *destZip = add(new QLineEdit(view), QStringLiteral("DESTZIP"));
    destZip->setMaxLength(5);
    zipTagRow->addWidget(destZip);
    zipTagRow->addWidget(add(new QLineEdit(view), QStringLiteral("ZIPTAG")));
    vv->addLayout(zipTagRow);
    auto *extraneous = add(new QLineEdit(view), QStringLiteral("EXTRANEOUSPRINT"));
    extraneous->setMaxLength(40);
    vv->addWidget(extraneous);
    auto *parts = new QHBoxLayout;
    // Digits per tray barcode part, 9 + 9 + 5 + 1 = 24 in total. refresh() pads each part with
    // zeros to the same widths, so the two places must change together.
    const int digits[4] = {9, 9, 5, 1};
    for (int i = 0; i < 4; ++i) {
        auto *e = add(new QLineEdit(view), QStringLiteral("TRAYPART%1").arg(i + 1));
        e->setMaxLength(digits[i]);
        // The lower bound of 0 digits lets a part be emptied while it is retyped; toLongLong()
        // then gives 0. The third part, for example, accepts nothing up to five digits.
        e->setValidator(new QRegularExpressionValidator(
            QRegularExpression(QStringLiteral("\\d{0,%1}").arg(digits[i])), e));
        parts->addWidget(e);
    }
    // The pallet entries share this row with the tray parts, and refresh() shows or hides each set
    // according to the model's mode.
    parts->addWidget(add(new QLabel(QStringLiteral("99  M"), view), QStringLiteral("PALLETPREFIX")));
    auto *mid = add(new QLineEdit(view), QStringLiteral("PALLETMID"));
    mid->setMaxLength(9);
    mid->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("\\d{0,9}")), mid));
    parts->addWidget(mid);
    auto *serial = add(new QLineEdit(view), QStringLiteral("PALLETSERIAL"));
    // There is no digit validator here, because the serial is passed to the model as text and not
    // as a number.
    serial->setMaxLength(12);
    parts->addWidget(serial);
    vv->addLayout(parts);
    vv->addWidget(add(new QLabel(view), QStringLiteral("HUMANREADABLE")));
    tabs_->addTab(view, QStringLiteral("Vie&w Tag"));

    outer->addWidget(add(new QLabel(this), QStringLiteral("ERRORLINE")));
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    auto *print = add(new QPushButton(QStringLiteral("&Print"), this), QStringLiteral("PRINT"));
    print->setToolTip(QStringLiteral("Save and print tag"));
    auto *ok = add(new QPushButton(QStringLiteral("&OK"), this), QStringLiteral("OK"));
    auto *cancel = add(new QPushButton(QStringLiteral("&Cancel"), this), QStringLiteral("CANCEL"));
    auto *helpButton = add(new QPushButton(QStringLiteral("&Help"), this), QStringLiteral("HELP"));
    // With auto default off, these three buttons do not become the default by taking the focus.
    // The choice between Print and OK stays with refresh().
    print->setAutoDefault(false);
    ok->setAutoDefault(false);
    cancel->setAutoDefault(false);
    buttons->addWidget(print);
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    buttons->addWidget(helpButton);
    outer->addLayout(buttons);
    connectControls();
}

// Must run after all widgets and actions exist. Signals raised only by the user are used where
// possible; where a signal also fires on a programmatic change, the handler checks refreshing_.
void UpdateMcont_label::connectControls()
{
    // activated is raised by a user's choice and not by setCurrentIndex(), so refresh() cannot
    // trigger these handlers. The index passed on is a position in the model's own list, which
    // works because refresh() fills the box in the same order.
    auto combo = [this](const char *name, void (TagFormModel::*fn)(int)) {
        auto *c = static_cast<QComboBox *>(control(QString::fromLatin1(name)));
        connect(c, &QComboBox::activated, this, [this, fn](int i) {
            (model_.*fn)(i);
            refresh();
        });
    };
    combo("CLS", &TagFormModel::selectClass);
    combo("TYPE", &TagFormModel::selectType);
    combo("SORTATION", &TagFormModel::selectSort);
    combo("SUBTYPE", &TagFormModel::selectSubtype);
    combo("SEGMENTID", &TagFormModel::selectSegment);
    combo("MAILCODEDESC", &TagFormModel::selectEnclosedMail);
    connect(static_cast<QComboBox *>(control("ROUTETYPE")), &QComboBox::activated, this, [this](int i) {
        model_.setRouteType(QString::fromLatin1(kRoutes[i]).left(1));
        refresh();
    });
    // editingFinished comes with Enter or with loss of focus. A refresh can hide or disable the
    // focused field and so raise it, and the guard keeps that from sending text back to the model
    // in mid-update.
    auto line = [this](const char *name, std::function<void(const QString &)> fn) {
        auto *e = static_cast<QLineEdit *>(control(QString::fromLatin1(name)));
        connect(e, &QLineEdit::editingFinished, this, [this, e, fn] {
            if (refreshing_)
                return;
            fn(e->text());
            refresh();
        });
    };
    line("ZIPCODE", [this](const QString &t) { model_.acceptZipCode(t); });
    line("ROUTENUMBER", [this](const QString &t) { model_.setRouteNumber(t); });
    line("DESTINATIONPRINT", [this](const QString &t) { model_.acceptDestination(t); });
    line("CONTENTPRINT", [this](const QString &t) { model_.acceptContent(t); });
    // The typed text is compared with CONTAINERID, clipped on both sides, and setContainerId() is
    // called only when they differ.
    line("DISPLAYCONTAINERID", [this](const QString &t) {
        if (text::clip(t) != text::clip(model_.mcl.CONTAINERID))
            model_.setContainerId(t);
    });
    // These three entries go straight into the record without a model call, so the cuts to 20, 5
    // and 40 characters are made here. Shorter text is kept whole.
    line("ZIPTAG", [this](const QString &t) { model_.mcl.ZIPTAG = t.left(20); });
    line("DESTZIP", [this](const QString &t) { model_.mcl.DESTZIP = t.left(5); });
    line("EXTRANEOUSPRINT", [this](const QString &t) { model_.mcl.EXTRANEOUSPRINT = t.left(40); });
    line("ORIGIN_ZIP", [this](const QString &t) { model_.setOriginZip(t); });
    line("ORIGINPRINT", [this](const QString &t) { model_.acceptOrigin(t); });
    line("MAILER", [this](const QString &t) { model_.setMailer(t); });
    // The package text lives in the shared context and not in the tag record. It is stored first,
    // and then acceptPieces() is called with the unchanged count, so the model sees the new text
    // while it works.
    line("PACKAGES", [this](const QString &t) {
        ctx_.tco.USER_FIELD4 = t;
        model_.acceptPieces(model_.pieces);
    });
    // The character pointer lives only until the end of this statement. That is enough, because
    // line() turns it into a QString at once and keeps only the widget.
    for (int i = 1; i <= 3; ++i)
        line(QStringLiteral("USER%1").arg(i).toLatin1().constData(), [this, i](const QString &t) {
            (i == 1 ? ctx_.tco.USER_FIELD1 : i == 2 ? ctx_.tco.USER_FIELD2 : ctx_.tco.USER_FIELD3) = t;
            model_.acceptPieces(model_.pieces);
        });
    // When the model refuses the code, the focus goes back to this field before the refresh that
    // follows in line().
    line("LABELBARCODECHAR10", [this](const QString &t) {
        if (!model_.acceptBarcode10(t))
            control("LABELBARCODECHAR10")->setFocus();
    });
    for (int i = 0; i < 4; ++i) {
        auto *e = static_cast<QLineEdit *>(control(QStringLiteral("TRAYPART%1").arg(i + 1)));
        // textEdited is raised by typing and not by setText(), so the padded text refresh() writes
        // into the parts does not come back as input.
        connect(e, &QLineEdit::textEdited, this, [this, e, i](const QString &t) {
            model_.setTrayPart(i, t.toLongLong());
            // Keeps refresh() from rewriting this field between keystrokes. Without it, typing 12
            // into the third part would turn at once into 00012 with the caret moved to the end.
            // The pointer is cleared right after, so later refreshes pad the part normally.
            typing_ = e;
            refresh();
            typing_ = nullptr;
            // at the end of a part the caret moves on to the next
            if (i < 3 && e->cursorPosition() >= e->maxLength())
                control(QStringLiteral("TRAYPART%1").arg(i + 2))->setFocus();
        });
        // Widget context ties the shortcut to this one field, so each part restores its own index.
        // The handler leaves typing_ null, which lets refresh() write the restored digits even
        // though the field has the focus.
        auto *undo = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_Z), e, nullptr, nullptr, Qt::WidgetShortcut);
        connect(undo, &QShortcut::activated, this, [this, i] {
            model_.restoreTrayPart(i);
            refresh();
        });
        // The first part has no predecessor to step back to, so it needs no filter.
        if (i > 0)
            e->installEventFilter(this);
    }
    control("PALLETSERIAL")->installEventFilter(this);
    // Works like a tray part: the value is passed on as typed, the field is shielded from
    // reformatting, and with the caret behind the ninth digit the focus moves on to the serial.
    connect(static_cast<QLineEdit *>(control("PALLETMID")), &QLineEdit::textEdited, this, [this](const QString &t) {
        model_.setPalletMailerId(t.toLongLong());
        typing_ = control("PALLETMID");
        refresh();
        typing_ = nullptr;
        auto *e = static_cast<QLineEdit *>(control("PALLETMID"));
        if (e->cursorPosition() >= e->maxLength())
            control("PALLETSERIAL")->setFocus();
    });
    connect(static_cast<QLineEdit *>(control("PALLETSERIAL")), &QLineEdit::textEdited, this,
            [this](const QString &t) {
                model_.setPalletSerial(t);
                typing_ = control("PALLETSERIAL");
                refresh();
                typing_ = nullptr;
            });
    for (const char *name : {"PALLETMID", "PALLETSERIAL"}) {
        auto *undo = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_Z), control(QString::fromLatin1(name)), nullptr,
                                   nullptr, Qt::WidgetShortcut);
        // The model numbers the pallet parts 0 for the middle digits and 1 for the serial.
        const int part = QLatin1String(name) == QLatin1String("PALLETMID") ? 0 : 1;
        connect(undo, &QShortcut::activated, this, [this, part] {
            model_.restorePalletPart(part);
            refresh();
        });
    }
    // valueChanged is also raised by setValue(), so without the guard a refresh would send its own
    // values back to the model as new entries. The pallet counts below follow the same rule.
    connect(static_cast<QSpinBox *>(control("COPIES")), &QSpinBox::valueChanged, this, [this](int v) {
        if (!refreshing_)
            model_.setCopies(v);
    });
    // Waits for the finished entry, because valueChanged would report 1 and then 12 while 12 is
    // being typed, and the model would process both.
    connect(static_cast<QSpinBox *>(control("PIECES")), &QSpinBox::editingFinished, this, [this] {
        model_.acceptPieces(static_cast<QSpinBox *>(control("PIECES"))->value());
        refresh();
    });
    for (int i = 0; i < 9; ++i)
        connect(static_cast<QSpinBox *>(control(QString::fromLatin1(kPalletNames[i]))), &QSpinBox::valueChanged, this,
                [this, i](int v) {
                    if (!refreshing_)
                        model_.setPalletContents(i, v);
                });
    // buttonClicked reports clicks only, so the setChecked() calls in refresh() do not reach the
    // model.
    connect(typeGroup_, &QButtonGroup::buttonClicked, this, [this](QAbstractButton *b) {
        model_.setContainerType(b->property("code").toString());
        refresh();
    });
    connect(static_cast<QPushButton *>(control("ZIPLOOKUP")), &QPushButton::clicked, this, [this] {
        model_.zipLookupButton();
        refresh();
        control("DESTINATIONPRINT")->setFocus();
    });
    connect(static_cast<QPushButton *>(control("ORIGINLOOKUP")), &QPushButton::clicked, this, [this] {
        model_.originLookupButton();
        refresh();
        control("ORIGINPRINT")->setFocus();
    });
    connect(static_cast<QPushButton *>(control("OK")), &QPushButton::clicked, this, [this] { okPressed(false); });
    connect(static_cast<QPushButton *>(control("PRINT")), &QPushButton::clicked, this, [this] { okPressed(true); });
    connect(static_cast<QPushButton *>(control("CANCEL")), &QPushButton::clicked, this, &QDialog::reject);
    // The reference is brought to exactly eight characters: "ABC" gets five trailing blanks, and
    // longer text is cut. Without lists the topic is eight blanks.
    connect(actions_.value("ASSISTANCEDMM"), &QAction::triggered, this, [this] {
        const QString dmm = ctx_.lists ? DmmReference(*ctx_.lists, model_.mcl) : QString();
        ShowVandrelTopic(ctx_, dmm.leftJustified(8, QLatin1Char(' '), true), this);
        refresh();
    });
    connect(actions_.value("ASSISTANCERUNVANDREL"), &QAction::triggered, this, [this] {
        RunVandrel(ctx_);
        refresh();
    });
    connect(static_cast<QPushButton *>(control("HELP")), &QPushButton::clicked, this,
            [this] { OpenUserGuide(ctx_, QLatin1String(GuidePage::TagForm), this); });
    connect(actions_.value("FILESAVE"), &QAction::triggered, this, [this] { okPressed(false); });
    connect(actions_.value("FILEPRINTANDSAVE"), &QAction::triggered, this, [this] { okPressed(true); });
    connect(actions_.value("FILECANCEL"), &QAction::triggered, this, &QDialog::reject);
    connect(actions_.value("PRINTONDEMAND"), &QAction::toggled, this, [this](bool on) {
        model_.setPrintOnDemand(on);
        refresh();
    });
    connect(actions_.value("ACTONLABEL"), &QAction::toggled, this, [this](bool on) {
        model_.setActOnLabel(on);
        refresh();
    });
    // In one-tag mode showing the tag can change the record, so the whole form is refreshed, and
    // that redraws the preview as well. Otherwise redrawing the preview is enough.
    connect(tabs_, &QTabWidget::currentChanged, this, [this](int i) {
        highlightTab(i);
        if (i == 3 && model_.mode() == TagFormModel::Mode::OneTag) {
            model_.viewTagShown(); // may take a new serial: the parts show it
            refresh();
        } else if (i == 3) {
            refreshPreview();
        }
    });
}

// Loads the record and applies the settings that stay fixed while the form is up. When the model
// refuses the record, it returns false before touching a widget, and the caller must not run the
// dialog.
bool UpdateMcont_label::open(const mcont_label &given)
{
    if (!model_.open(given))
        return false;
    setWindowTitle(model_.title());
    // setChecked() raises toggled when the state changes, which calls the model setter and
    // refresh(). The record must therefore already be loaded at this point.
    actions_.value("PRINTONDEMAND")->setChecked(ctx_.glo.PRINT_ON_ENTER != 0);
    actions_.value("PRINTONDEMAND")->setEnabled(model_.printOnDemandEnabled());
    actions_.value("ACTONLABEL")->setChecked(ctx_.glo.ACT_ON_LABEL != 0);
    const bool view = model_.request() == TagFormModel::View;
    // Printing is offered only for requests other than viewing and deleting.
    for (const char *b : {"PRINT"})
        control(QString::fromLatin1(b))->setEnabled(!view && model_.request() != TagFormModel::Delete);
    // Disabling once is enough, because refresh() does not touch the enabled state of these six
    // fields.
    if (model_.overridesLocked())
        for (const char *n : {"DESTINATIONPRINT", "CONTENTPRINT", "LABELBARCODECHAR10", "ORIGINPRINT", "DESTZIP",
                              "EXTRANEOUSPRINT"})
            control(QString::fromLatin1(n))->setEnabled(false);
    if (model_.request() == TagFormModel::Delete) {
        static_cast<QPushButton *>(control("OK"))->setText(QStringLiteral("&Delete"));
    }
    if (model_.mode() == TagFormModel::Mode::OneTag) {
        // no container ID and no "&OK": "&Print" saves and prints, "C&lose" saves and ends
        QWidget *id = control("DISPLAYCONTAINERID");
        id->setVisible(false);
        // This prompt was created by the form layout from plain text and is not in controls_, so
        // it has to be found through its field.
        if (auto *rows = qobject_cast<QFormLayout *>(id->parentWidget()->layout()))
            if (QWidget *prompt = rows->labelForField(id))
                prompt->setVisible(false);
        control("OK")->setVisible(false);
        static_cast<QPushButton *>(control("CANCEL"))->setText(QStringLiteral("C&lose"));
    }
    RestoreWindowPlacement(ctx_, *this, kProcedure);
    refresh();
    // Tab 0 became current while the tabs were being built, before currentChanged was connected,
    // so its highlight has to be set by hand.
    highlightTab(0);
    // The first field: the class, or the destination line of a tag of an
    // imported job that is being changed.
    if (model_.imported() && model_.request() != TagFormModel::Insert) {
        // The tab change runs the currentChanged handler, which moves the highlight here from tab
        // 0 and draws the preview.
        tabs_->setCurrentIndex(3);
        control("LABELBARCODECHAR10")->setFocus();
    } else {
        control("CLS")->setFocus();
    }
    return true;
}

// The one path from model to widgets: lists first, then field texts, then what is visible, enabled
// or default, and last the barcode parts. It can be called after any change, since it derives
// everything from the current state and leaves equal lists and line edits alone.
void UpdateMcont_label::refresh()
{
    refreshing_ = true;
    TagFormModel &m = model_;
    auto fillCombo = [this](const char *name, const QStringList &items, int index) {
        auto *c = static_cast<QComboBox *>(control(QString::fromLatin1(name)));
        QStringList now;
        for (int i = 0; i < c->count(); ++i)
            now << c->itemText(i);
        // The items are rebuilt only when they differ, which avoids emptying and refilling the box
        // on every refresh.
        if (now != items) {
            c->clear();
            c->addItems(items);
        }
        // An index of -1 leaves the box without a selection.
        c->setCurrentIndex(index);
    };
    QStringList items;
    // List order is kept for this and the following boxes, so that a position in the box equals a
    // position in the model's list.
    for (const auto &r : m.classes)
        items << text::clip(r.CLS);
    fillCombo("CLS", items, m.classIndex);
    items.clear();
    for (const auto &r : m.types)
        items << text::clip(r.TYPE);
    fillCombo("TYPE", items, m.typeIndex);
    items.clear();
    for (const auto &r : m.sorts)
        items << text::clip(r.SORTATION);
    fillCombo("SORTATION", items, m.sortIndex);
    items.clear();
    for (const auto &r : m.subtypes)
        items << text::clip(r.SUBTYPE);
    fillCombo("SUBTYPE", items, m.subtypeIndex);
    items.clear();
    for (const auto &s : m.segments)
        items << s.id + QStringLiteral("  ") + s.description;
    // Stays at -1, meaning nothing selected, when no segment matches. If several match, the last
    // one wins.
    int seg = -1;
    for (size_t i = 0; i < m.segments.size(); ++i)
        if (text::compareKey(m.segments[i].id, text::clip(m.mcl.SEGMENTID)) == 0)
            seg = int(i);
    fillCombo("SEGMENTID", items, seg);
    items.clear();
    int mail = -1;
    for (size_t i = 0; i < m.enclosedMail.size(); ++i) {
        items << text::clip(m.enclosedMail[i].MAILCODEDESC);
        // Code 0 counts as no enclosed mail: it selects nothing, even if a list entry carries 0.
        if (m.enclosedMail[i].MAILCODE == m.mcl.ENCLOSEDMAILCODE && m.mcl.ENCLOSEDMAILCODE != 0)
            mail = int(i);
    }
    fillCombo("MAILCODEDESC", items, mail);

    // This label shows the content held in the record, while the CONTENTPRINT field below shows
    // the model's separate contentPrint text. The two may differ.
    setText(control("CONTENTDISPLAY"), text::clip(m.mcl.CONTENTPRINT));
    setText(control("ZIPCODE"), text::clip(m.mcl.ZIPCODE));
    setText(control("ZIPCODE:PROMPT"), m.destinationPrompt());
    setText(control("DESTINATIONPRINT"), text::clip(m.destinationPrint));
    setText(control("CONTENTPRINT"), text::clip(m.contentPrint));
    setText(control("DISPLAYCONTAINERID"), text::clip(m.mcl.DISPLAYCONTAINERID));
    setText(control("ROUTENUMBER"), text::clip(m.mcl.ROUTENUMBER));
    setText(control("ORIGIN_ZIP"), text::clip(m.mcl.ORIGIN_ZIP));
    setText(control("ORIGINPRINT"), text::clip(m.originPrint));
    setText(control("MAILER"), text::clip(m.mcl.MAILER));
    setText(control("LABELBARCODECHAR10"), text::clip(m.mcl.LABELBARCODECHAR10));
    setText(control("ZIPTAG"), text::clip(m.mcl.ZIPTAG));
    setText(control("DESTZIP"), text::clip(m.mcl.DESTZIP));
    setText(control("EXTRANEOUSPRINT"), text::clip(m.mcl.EXTRANEOUSPRINT));
    control("ZIPTAG")->setVisible(m.zipTagVisible());
    setText(control("ERRORLINE"), m.errorLine);
    // Packages and user texts are read from the shared context, where their handlers store them,
    // and not from the tag record.
    setText(control("PACKAGES"), ctx_.tco.USER_FIELD4);
    setText(control("USER1"), ctx_.tco.USER_FIELD1);
    setText(control("USER2"), ctx_.tco.USER_FIELD2);
    setText(control("USER3"), ctx_.tco.USER_FIELD3);
    static_cast<QSpinBox *>(control("COPIES"))->setValue(m.mcl.COPIES);
    static_cast<QSpinBox *>(control("PIECES"))->setValue(m.pieces);
    for (int i = 0; i < 9; ++i)
        static_cast<QSpinBox *>(control(QString::fromLatin1(kPalletNames[i])))->setValue(m.palletContents[size_t(i)]);
    // In an exclusive group setChecked(false) cannot clear the marked button; it is cleared when
    // the matching one is marked. If no code matches, the earlier mark stays.
    for (QAbstractButton *b : typeGroup_->buttons())
        b->setChecked(b->property("code").toString() == text::clip(m.containerType));

    auto show = [this](const char *name, bool on) { control(QString::fromLatin1(name))->setVisible(on); };
    show("ROUTETYPE", m.routeVisible());
    show("ROUTETYPE:PROMPT", m.routeVisible());
    if (m.routeVisible()) {
        auto *r = static_cast<QComboBox *>(control("ROUTETYPE"));
        for (int i = 0; i < r->count(); ++i)
            if (r->itemText(i).left(1) == text::clip(m.mcl.ROUTETYPE))
                r->setCurrentIndex(i);
    }
    show("ROUTENUMBER", m.routeNumberVisible());
    show("ROUTENUMBER:PROMPT", m.routeNumberVisible());
    show("MAILCODEDESC", m.enclosedMailVisible());
    show("MAILCODEDESC:PROMPT", m.enclosedMailVisible());
    show("SEGMENTID", m.segmentVisible());
    show("SEGMENTID:PROMPT", m.segmentVisible());
    show("PIECES", m.piecesVisible());
    show("PIECES:PROMPT", m.piecesVisible());
    show("PACKAGES", m.packagesVisible());
    show("PACKAGES:PROMPT", m.packagesVisible());
    // Hiding a tab does not renumber the others, so the tag view keeps index 3 even with both of
    // these hidden.
    tabs_->setTabVisible(1, m.palletTabVisible());
    tabs_->setTabVisible(2, m.extraneousTabVisible());
    actions_.value("ACTONLABEL")->setText(m.actItemText);
    // The menu item and the tool take caption and state from one lookup, so they agree. Without
    // rows an empty reference is looked up; otherwise the first row decides.
    const DmmCommandLook dmm = dmmCommandLook(m.cins.empty() ? QString() : m.cins.front().DMM);
    actions_.value("ASSISTANCEDMM")->setText(dmm.itemText);
    actions_.value("ASSISTANCEDMM")->setEnabled(dmm.found);
    actions_.value("DMMBUTTON")->setText(dmm.buttonText);
    actions_.value("DMMBUTTON")->setEnabled(dmm.found);
    // Exactly one of the two buttons is the default, so Enter has a single meaning at a time.
    static_cast<QPushButton *>(control("PRINT"))->setDefault(m.printDefault());
    static_cast<QPushButton *>(control("OK"))->setDefault(!m.printDefault());

    // the barcode entries of the tag view
    const bool pallet = m.pallet();
    show("LABELBARCODECHAR10", !pallet);
    show("LABELBARCODECHAR10:PROMPT", !pallet);
    // Two conditions must hold for the tray parts to show: the tray mode and the barcode's own
    // flag for entries. Whether they can be edited is a separate flag, so they may be visible but
    // disabled.
    const bool trayParts = m.trayMode() && m.codes.trayEntries;
    for (int i = 0; i < 4; ++i) {
        auto *e = static_cast<QLineEdit *>(control(QStringLiteral("TRAYPART%1").arg(i + 1)));
        e->setVisible(trayParts);
        e->setEnabled(m.codes.trayEnabled);
        const int width = i < 2 ? 9 : i == 2 ? 5 : 1;
        // Leading zeros are part of the barcode, so 123 in a nine-digit part shows as 000000123. A
        // disabled part is left blank instead of showing zeros.
        const QString t = m.codes.trayEnabled ? QStringLiteral("%1").arg(m.codes.part[i], width, 10, QLatin1Char('0'))
                                              : QString();
        // The field being typed in is skipped; its edited colours are still brought up to date
        // below.
        if (e->text() != t && e != typing_)
            e->setText(t);
        markEdited(e, m.codes.edited[i]);
    }
    const bool palletParts = m.palletMode() && m.codes.palletEntries;
    show("PALLETPREFIX", palletParts);
    show("PALLETMID", palletParts);
    show("PALLETSERIAL", palletParts);
    // The pallet texts are updated only while they are shown, and become current again with the
    // first refresh that shows them. The middle part is padded to nine digits, while the serial is
    // shown as text.
    if (palletParts) {
        auto *mid = static_cast<QLineEdit *>(control("PALLETMID"));
        const QString t = QStringLiteral("%1").arg(m.codes.palletMid, 9, 10, QLatin1Char('0'));
        if (mid->text() != t && mid != typing_)
            mid->setText(t);
        markEdited(mid, m.codes.palletMidEdited);
        auto *serial = static_cast<QLineEdit *>(control("PALLETSERIAL"));
        if (serial->text() != text::clip(m.codes.palletSerial) && serial != typing_)
            serial->setText(text::clip(m.codes.palletSerial));
        markEdited(serial, m.codes.palletSerialEdited);
    }
    setText(control("HUMANREADABLE"), m.trayMode() ? m.codes.humanReadable24 : m.codes.humanReadable2);
    refreshing_ = false;
    // The tag is drawn only while its tab is in front; the currentChanged handler draws it when
    // the user goes there. The flag is already down, since every field has its value by now.
    if (tabs_->currentIndex() == 3)
        refreshPreview();
}

void UpdateMcont_label::refreshPreview()
{
    const TagPreview p = RenderTagPreview(model_, 150);
    // A null image clears the label, so the picture of an earlier tag does not stay on screen.
    preview_->setPixmap(p.image.isNull() ? QPixmap() : QPixmap::fromImage(p.image));
}

void UpdateMcont_label::highlightTab(int index)
{
    QTabBar *bar = tabs_->tabBar();
    for (int i = 0; i < bar->count(); ++i) {
        // The title is clipped before the three blanks are added to the selected tab. Otherwise
        // they would pile up with each change, and a tab left behind would keep them.
        QString t = text::clip(bar->tabText(i));
        bar->setTabTextColor(i, i == index ? QColor(Qt::blue) : QColor(Qt::black));
        if (i == index)
            t += QStringLiteral("   ");
        bar->setTabText(i, t);
    }
    currentTab_ = index;
}

// Saves, or saves and prints, and then ends the dialog or keeps it open, as the model decides.
void UpdateMcont_label::okPressed(bool print)
{
    // every field as shown
    if (auto *f = focusWidget())
        if (auto *e = qobject_cast<QLineEdit *>(f))
            emit e->editingFinished();
    // On refusal the form stays open, and the refresh brings the model's error line into view.
    if (!model_.ok(print)) {
        refresh();
        return;
    }
    if (model_.closed()) {
        // Set before closing, so that the destructor does not close the model a second time.
        finished_ = true;
        model_.close();
        QDialog::done(model_.response() == 1 ? QDialog::Accepted : QDialog::Rejected);
        return;
    }
    // The save succeeded but the model is still open, so the form shows its new state and entry
    // starts again at the class.
    refresh();
    control("CLS")->setFocus();
}

// Lets Left and Backspace step from the start of one barcode part to the end of the part before
// it, so the separate fields can be edited like one number.
bool UpdateMcont_label::eventFilter(QObject *o, QEvent *e)
{
    if (e->type() == QEvent::KeyPress) {
        auto *k = static_cast<QKeyEvent *>(e);
        auto *edit = qobject_cast<QLineEdit *>(o);
        // Only a plain key with the caret at position 0 counts. A selection is left to the field,
        // since Backspace must delete it and Left must collapse it.
        if (edit && (k->key() == Qt::Key_Left || k->key() == Qt::Key_Backspace) && k->modifiers() == Qt::NoModifier
            && edit->cursorPosition() == 0 && !edit->hasSelectedText()) {
            QString previous;
            const QString name = edit->objectName();
            // The number follows the eight letters of TRAYPART: for TRAYPART3, mid(8) gives 3 and
            // the target is TRAYPART2.
            if (name.startsWith(QLatin1String("TRAYPART")))
                previous = QStringLiteral("TRAYPART%1").arg(name.mid(8).toInt() - 1);
            else if (name == QLatin1String("PALLETSERIAL"))
                previous = QStringLiteral("PALLETMID");
            // If no previous field was found, the lookup yields null and the key takes its normal
            // course. When the step is made, true consumes the key, so it has no further effect in
            // the field it came from.
            if (auto *p = qobject_cast<QLineEdit *>(control(previous))) {
                p->setFocus();
                p->setCursorPosition(int(p->text().size()));
                return true;
            }
        }
    }
    return QDialog::eventFilter(o, e);
}

// Cancel, Escape and the window's close box all arrive here through reject(). The result passed in
// is replaced by the model's response, because in one-tag mode closing can count as a save.
void UpdateMcont_label::done(int r)
{
    // one-tag mode: closing saves the tag on the form once more
    if (!finished_ && model_.mode() == TagFormModel::Mode::OneTag && !model_.closed())
        model_.ok(false);
    // The return value of the save above is not tested, so the window closes even if that save was
    // refused. The response is read only after cancel() and close() have run.
    if (!finished_) {
        finished_ = true;
        model_.cancel();
        model_.close();
        r = model_.response() == 1 ? QDialog::Accepted : QDialog::Rejected;
    }
    SaveWindowPlacement(ctx_, *this, kProcedure);
    QDialog::done(r);
}

// "Label Record Added...": shown for a second beside the form.
void UpdateMcont_label::labelAdded()
{
    // Shown without blocking, so entry in the form can go on while the note is visible.
    auto *w = new QDialog(this);
    w->setObjectName(QStringLiteral("ShowLabelAdded"));
    w->setWindowTitle(QStringLiteral("Label Record Added..."));
    // The note deletes itself when closed. The timer is bound to it as context object, so closing
    // it early also drops the pending call.
    w->setAttribute(Qt::WA_DeleteOnClose);
    auto *l = new QVBoxLayout(w);
    l->addWidget(new QLabel(QStringLiteral("Label Record Added..."), w));
    QTimer::singleShot(1000, w, &QWidget::close);
    w->show();
}

// Serves the model's selectZip hook; passing this keeps the selection attached to the form.
QString UpdateMcont_label::selectZip(TYPQQNCININFO &row, const QString &mailingZip, bool writeBack)
{
    return SelectLLCSZip(ctx_, row, mailingZip, writeBack, this);
}

// Runs one request from start to end and returns 1 if the record was saved or deleted and 2 in all
// other cases, including a refused open and a cancelled form.
int RunUpdateMcont_label(AppContext &ctx, JobFile &job, const taglog &tlg, int request, mcont_label &mcl,
                         QWidget *parent, TagHistory *history)
{
    // Deleting needs no form. No is the default answer, and any answer but Yes returns before a
    // model is created, so nothing has to be closed.
    if (request == TagFormModel::Delete) {
        // the class library's delete: confirmed, then removed with its pallet contents
        if (ctx.messages->show(QStringLiteral("Are you sure you want to delete the highlighted record?"),
                               QStringLiteral("Confirm Delete"), Msg::Icon::Question, Msg::Yes | Msg::No, Msg::No)
            != Msg::Yes)
            return 2;
        // This model runs without hooks, because there is no dialog to serve them. Once opened, it
        // is closed whether or not the delete succeeded; the caller's record is not written back.
        TagFormModel m(ctx, job, tlg, request);
        if (!m.open(mcl))
            return 2;
        const bool done = m.ok();
        m.close();
        return done ? 1 : 2;
    }
    // The history has to be handed over before open(), so that it is in place when the record is
    // loaded. If open() fails, the destructor closes the model on return.
    UpdateMcont_label w(ctx, job, tlg, request, TagFormModel::Mode::Job, parent);
    if (history)
        w.model().setHistory(history);
    if (!w.open(mcl))
        return 2;
    w.exec();
    // The record is copied back after a cancel too, so the caller must go by the return value to
    // tell whether it was saved.
    mcl = w.model().mcl;
    return w.model().response() == 1 ? 1 : 2;
}
