/*
 * Shows the program's settings in a tabbed window and writes them back on OK. The tables at the
 * top tie control names to settings fields; build() makes the controls, and toControls() and
 * fromControls() copy all the table fields one way or the other. Edits go into the shared settings
 * in the application context while the window is open, so closing it reloads the stored ones to
 * drop whatever was not saved. A handler that changes a setting first calls fromControls(), then
 * makes its change, then calls toControls(). The windows behind the buttons come in as functions,
 * and an empty one disables its button.
 */
#include "gui/settings/crlnSetup.h"

#include "gui/help/HelpCommands.h"

#include "core/AppContext.h"
#include "core/dictionary/GlobalFiles.h"
#include "core/settings/Settings.h"
#include "core/support/Dialogs.h"
#include "core/support/Messages.h"
#include "gui/labeling/ActCodeWindows.h"
#include "gui/printers/DirectPrinterWindows.h"
#include "gui/settings/TagmediaWindows.h"
#include "gui/tagform/SelectLLCSZip.h"
#include "jobwindow/tagform/MailListFillers.h"
#include "gui/support/WindowPlacement.h"
#include "platform/BarcodeService.h"
#include "platform/Text.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QDoubleSpinBox>
#include <QFileDialog>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QSpinBox>
#include <QTabBar>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

// Serves as the window's object name and as the key its placement is saved and restored under.
const QString kProcedure = QStringLiteral("crlnSetup");
const QString kNotYet = QStringLiteral("Not available in this version of the program.");

using Flag = uint8_t &(*)(AppContext &);
using Text = QString &(*)(AppContext &);

// Ties a check box to its flag. field returns a reference, so the same function serves for reading
// and for writing.
struct CheckDef {
    const char *name;
    const char *caption;
    Flag field;
};
// width is the most characters the line edit accepts; field gives the text setting it edits.
struct EditDef {
    const char *name;
    int width;
    Text field;
};
// Uses a get and set pair instead of a reference, because the settings behind the spin boxes have
// different integer types and one reference type could not cover them.
struct SpinDef {
    const char *name;
    int max;
    int (*get)(const AppContext &);
    void (*set)(AppContext &, int);
};
// places is the number of decimals shown. The spin box rounds to it, so with 4 places a stored
// 13.33333 is shown as 13.3333, and that is what fromControls() writes back.
struct RealDef {
    const char *name;
    double max;
    int places;
    double &(*field)(AppContext &);
};

// These macros expand to lambdas without captures, which convert to the plain function pointers of
// the table structs. A capture would stop them from compiling.
#define TCO_FLAG(f) [](AppContext &c) -> uint8_t & { return c.tco.f; }
#define IMB_FLAG(f) [](AppContext &c) -> uint8_t & { return c.imb.f; }
#define TCO_TEXT(f) [](AppContext &c) -> QString & { return c.tco.f; }
// Expands to two initializers, the getter and then the setter, filling the last two members of a
// SpinDef. T casts the int back to the field's own type; each max in kSpins fits that type, as 99
// fits int16_t.
#define TCO_INT(f, T)                                                                              \
    [](const AppContext &c) { return int(c.tco.f); }, [](AppContext &c, int v) { c.tco.f = T(v); }
#define TCO_REAL(f) [](AppContext &c) -> double & { return c.tco.f; }

// Each entry needs a check() call in build(): toControls() and fromControls() walk this whole
// table and use the control they find by name without testing it for null.
const CheckDef kChecks[] = {
    {"NO_OVER_RIDES", "Do Not Allow Over-Rides", TCO_FLAG(NO_OVER_RIDES)},
    {"DISPLAY_PREV_LABEL", "Default to Previously Added Tag", TCO_FLAG(DISPLAY_PREV_LABEL)},
    {"CONTINUOUS_INSERT", "Continuous Tag Inserts", TCO_FLAG(CONTINUOUS_INSERT)},
    {"TAG_TO_PRINT", "Mar&k Inserted Tag to Print", TCO_FLAG(TAG_TO_PRINT)},
    {"USEFASTBARCODE", "Print FAST barcode on pallet placards", TCO_FLAG(USEFASTBARCODE)},
    {"PRINT_ON_ENTER", "Print on De&mand", TCO_FLAG(PRINT_ON_ENTER)},
    {"PRINT_ACT", "Print ACT Tags", TCO_FLAG(PRINT_ACT)},
    {"ACT_ON_LABEL", "Print ACT on Tray Tags", TCO_FLAG(ACT_ON_LABEL)},
    {"BFORCEMANUALQNLLDATAUPDATE", "Update Destination Data Manually",
     [](AppContext &c) -> uint8_t & { return c.glo.BFORCEMANUALQNLLDATAUPDATE; }},
    {"BOPTIONTOOVERRIDEMDUCID", "Always generate Unique Container ID for pallets", TCO_FLAG(BOPTIONTOOVERRIDEMDUCID)},
    {"PARTICIPATEINIMB", "Participate in Intelligent Mail Barcodes", IMB_FLAG(PARTICIPATEINIMB)},
    {"OVERWRITEPALLETSWITHUCID", "Overwrite Pallet Label 24 Char barcodes", IMB_FLAG(OVERWRITEPALLETSWITHUCID)},
    {"OVERWRITETRAYSACKSLABEL24", "Overwrite Tray/Sack Label 24 Char barcodes", IMB_FLAG(OVERWRITETRAYSACKSLABEL24)},
    {"CONTAINER_ID", "&Use Container ID", TCO_FLAG(CONTAINER_ID)},
    {"AUTO_CONTAINER_ID", "Auton&umber Container ID", TCO_FLAG(AUTO_CONTAINER_ID)},
    {"PIECES", "&Number of Pieces", TCO_FLAG(PIECES)},
    {"PACKAGES", "Number of Pac&kages", TCO_FLAG(PACKAGES)},
    {"JOBNUMBER", "&Job Number", TCO_FLAG(JOBNUMBER)},
    {"DATE", "&Date", TCO_FLAG(DATE)},
    {"TIME", "&Time", TCO_FLAG(TIME)},
    {"EXTRANEOUSOVERRIDE", "Import USER Information instead of using information above.", TCO_FLAG(EXTRANEOUSOVERRIDE)},
    {"BPP4X7", "Print Pallet Placards using alternative IMB &4x7 option", TCO_FLAG(BPP4X7)},
    {"BDIRECTPRINTISTWOINCHSACK", "Print as 2\" Sack", TCO_FLAG(BDIRECTPRINTISTWOINCHSACK)},
    {"WRITEOUTKRDXMLFILES", "Write JTS temp files to disk", TCO_FLAG(WRITEOUTKRDXMLFILES)},
};

// As with the check boxes, each entry must have its line edit in build(). MAILERID is left out on
// purpose: it is checked as typed at OK, so the table loops must not copy it.
const EditDef kEdits[] = {
    {"MAILER", 40, TCO_TEXT(MAILER)},
    {"ORIGIN_ZIP", 5, TCO_TEXT(ORIGIN_ZIP)},
    {"ORIGIN_CITY", 40, TCO_TEXT(ORIGIN_CITY)},
    {"GCAPROVIDERCODE", 4, TCO_TEXT(GCAPROVIDERCODE)},
    {"MAILDAT_DIRECTORY", 260, TCO_TEXT(MAILDAT_DIRECTORY)},
    {"USER_FIELD4", 20, TCO_TEXT(USER_FIELD4)},
    {"USER_PROMPT1", 20, TCO_TEXT(USER_PROMPT1)},
    {"USER_PROMPT2", 20, TCO_TEXT(USER_PROMPT2)},
    {"USER_PROMPT3", 20, TCO_TEXT(USER_PROMPT3)},
    {"USER_FIELD1", 20, TCO_TEXT(USER_FIELD1)},
    {"USER_FIELD2", 20, TCO_TEXT(USER_FIELD2)},
    {"USER_FIELD3", 20, TCO_TEXT(USER_FIELD3)},
    {"NO_ACT_1", 3, TCO_TEXT(NO_ACT_1)},
    {"NO_ACT_2", 3, TCO_TEXT(NO_ACT_2)},
    {"NO_ACT_3", 3, TCO_TEXT(NO_ACT_3)},
    {"NO_ACT_4", 3, TCO_TEXT(NO_ACT_4)},
    {"NO_ACT_5", 3, TCO_TEXT(NO_ACT_5)},
    {"NO_ACT_6", 3, TCO_TEXT(NO_ACT_6)},
    {"TRAY_PRINTER", 64, TCO_TEXT(TRAY_PRINTER)},
    {"TRAY_FORMAT", 40, TCO_TEXT(TRAY_FORMAT)},
    {"SACK_PRINTER", 64, TCO_TEXT(SACK_PRINTER)},
    {"SACK_FORMAT", 40, TCO_TEXT(SACK_FORMAT)},
    {"PALLET_PRINTER", 64, TCO_TEXT(PALLET_PRINTER)},
    {"PALLET_FORMAT", 40, TCO_TEXT(PALLET_FORMAT)},
    {"ACT_PRINTER", 64, TCO_TEXT(ACT_PRINTER)},
    {"ACT_FORMAT", 40, TCO_TEXT(ACT_FORMAT)},
};

// The lower bound is 0 for all of these; max is the upper one.
const SpinDef kSpins[] = {
    {"COPIES", 99, TCO_INT(COPIES, int16_t)},
    {"LTRAYPRINTERRESOLUTION", 9999, TCO_INT(LTRAYPRINTERRESOLUTION, int32_t)},
    {"LPALPRINTERRESOLUTION", 9999, TCO_INT(LPALPRINTERRESOLUTION, int32_t)},
    {"DELETEKRDXMLFILESOLDERTHANDAYS", 999, TCO_INT(DELETEKRDXMLFILESOLDERTHANDAYS, int32_t)},
};

const RealDef kReals[] = {
    {"RIMTL_XDIM", 999.9999, 4, TCO_REAL(RIMTL_XDIM)},
    {"RCHAR10_XDIM", 999.9999, 4, TCO_REAL(RCHAR10_XDIM)},
    {"RCHAR10_RATIO", 99.99, 2, TCO_REAL(RCHAR10_RATIO)},
    {"RIMCL_XDIM", 999.9999, 4, TCO_REAL(RIMCL_XDIM)},
    {"RIMCL4X7_XDIM", 999.9999, 4, TCO_REAL(RIMCL4X7_XDIM)},
};

// The tag kinds of the "&Printers" tab.
struct Kind {
    const char *prefix;      // "TRAY": TRAYPRINTERBUTTON, TRAY_PRINTER, ...
    const char *printerCaption;
    const char *formatCaption;
    const char *dialogTitle;
    // Handed to chooseFormat() to list just this kind. The values match the media type buttons of
    // the tag format form: 1 tray, 2 sack, 3 pallet, 4 ACT.
    uint8_t mediaKind;
    bool direct;             // may be a direct printer
    QString tagsetup::*printer;
    // 0 means a system printer; for a kind that may be direct, any other value means a direct
    // printer.
    uint8_t tagsetup::*type;
    QString tagsetup::*format;
    // The code of the chosen format. It has no control, so the table loops do not copy it;
    // chooseFormat() sets it.
    QString tagsetup::*code;
};

// Handlers get a kind as its index here, and build() loops over exactly four entries. The prefix
// leads to the control names, so it must match the names in kEdits.
const Kind kKinds[] = {
    {"TRAY", "Select Tra&y Tag Printer", "Select &Tray Tag Format", "Select Default Tray Tag Printer", 1, true,
     &tagsetup::TRAY_PRINTER, &tagsetup::TRAY_PRINTER_TYPE, &tagsetup::TRAY_FORMAT, &tagsetup::TRAY_NAME},
    {"SACK", "Select Sac&k Tag Printer", "Select &Sack Tag Format", "Select Default Sack Tag Printer", 2, true,
     &tagsetup::SACK_PRINTER, &tagsetup::SACK_PRINTER_TYPE, &tagsetup::SACK_FORMAT, &tagsetup::SACK_NAME},
    {"PALLET", "Select P&allet Tag Printer", "Select Pall&et Tag Format", "Select Default Pallet Tag Printer", 3,
     false, &tagsetup::PALLET_PRINTER, &tagsetup::PALLET_PRINTER_TYPE, &tagsetup::PALLET_FORMAT,
     &tagsetup::PALLET_NAME},
    {"ACT", "Select A&CT Tag Printer", "Select AC&T Tag Format", "Select Default ACT Tag Printer", 4, true,
     &tagsetup::ACT_PRINTER, &tagsetup::ACT_PRINTER_TYPE, &tagsetup::ACT_FORMAT, &tagsetup::ACT_NAME},
};

// Indexed by cascade level, as are the captions below: the position is the level passed to
// tagDefaultChosen(), so both arrays must follow the cascade's order.
const char *const kDefaultNames[TagDefaultCascade::kLevels] = {"DEF_CLASS", "DEF_PIECE", "DEF_PRESORT",
                                                                 "DEF_PREPARATION"};
const char *const kDefaultCaptions[TagDefaultCascade::kLevels] = {"C&lass:", "Piece T&ype:", "Presort Le&vel:",
                                                                    "P&reparation:"};

// Puts together a control's object name: "TRAY" and "_PRINTER" give "TRAY_PRINTER", the same name
// kEdits uses.
QString name(const char *prefix, const char *rest)
{
    return QString::fromLatin1(prefix) + QString::fromLatin1(rest);
}

// Auto-default is switched off because a dialog would otherwise let such a button take the Enter
// key from OK.
QPushButton *makeButton(QWidget *parent, const QString &objectName, const QString &caption)
{
    auto *b = new QPushButton(caption, parent);
    b->setObjectName(objectName);
    b->setAutoDefault(false);
    return b;
}

// A button whose window is not in the program yet.
void notYet(QPushButton *b)
{
    b->setEnabled(false);
    b->setToolTip(kNotYet);
}

} // namespace

// The order counts: settings are loaded, controls built, then filled, and the intelligent mail
// rule is applied last because it reads its check box.
crlnSetup::crlnSetup(AppContext &ctx, SetupWindows windows, std::unique_ptr<TagDefaultLists> lists, QWidget *parent)
    : QDialog(parent), ctx_(ctx), windows_(std::move(windows)), lists_(std::move(lists))
{
    setObjectName(kProcedure);
    // Clears what an earlier window left behind; done() sets the response when this one closes.
    ctx_.request.GlobalRequest = WindowRequest::None;
    ctx_.request.GlobalResponse = WindowRequest::NoResponse;
    // Starts from the stored settings, so that leftovers in the context are not shown as if they
    // were saved.
    LoadSettings(ctx_);
    build();
    setWindowTitle(text::clip(ctx_.glo.PROGRAM) + QStringLiteral(" Setup"));
    // Set after the load, which could overwrite it, and before toControls(), which ticks the
    // hidden check box from it. fromControls() then keeps writing 1.
    ctx_.tco.AUTO_CONTAINER_ID = 1;
    // Without lists there is no cascade, and fillTagDefaults() disables the combo boxes instead.
    if (lists_)
        cascade_ = std::make_unique<TagDefaultCascade>(*lists_);
    toControls();
    // Checked as typed at OK, so never rewritten while the window is open.
    edits_.value(QStringLiteral("MAILERID"))->setText(MailerIdEntryText(ctx_.tco.MAILERID));
    fillTagDefaults();
    // The first tab became current before build() connected currentChanged, so it has to be marked
    // by hand.
    markTab(tabs_->currentIndex());
    RestoreWindowPlacement(ctx_, *this, kProcedure);
    intelligentMailAccepted();
}

// done() sets closed_ after reloading the settings. This covers a window destroyed without passing
// through done().
crlnSetup::~crlnSetup()
{
    // A window that goes without being closed leaves no edits behind either.
    if (!closed_)
        LoadSettings(ctx_);
}

// Creates each control once and enters it in the map for its type under its object name. All the
// other methods find controls through these maps, so build() has to run before any of them.
void crlnSetup::build()
{
    auto *top = new QVBoxLayout(this);
    tabs_ = new QTabWidget(this);
    tabs_->setObjectName(QStringLiteral("SHEET"));
    top->addWidget(tabs_);

    // Finds the caption in kChecks, so a name that is not there makes no control: it stops at the
    // assertion in a debug build and returns null otherwise.
    auto check = [this](QWidget *parent, const char *objectName) {
        for (const CheckDef &d : kChecks)
            if (qstrcmp(d.name, objectName) == 0) {
                auto *c = new QCheckBox(QString::fromLatin1(d.caption), parent);
                c->setObjectName(QString::fromLatin1(d.name));
                checks_.insert(c->objectName(), c);
                return c;
            }
        Q_ASSERT(false);
        return static_cast<QCheckBox *>(nullptr);
    };
    // A name missing from kEdits still gets a line edit, but with Qt's own length limit, and the
    // table loops will not load or store it.
    auto edit = [this](QWidget *parent, const char *objectName) {
        auto *e = new QLineEdit(parent);
        e->setObjectName(QString::fromLatin1(objectName));
        for (const EditDef &d : kEdits)
            if (qstrcmp(d.name, objectName) == 0)
                e->setMaxLength(d.width);
        edits_.insert(e->objectName(), e);
        return e;
    };
    auto spin = [this](QWidget *parent, const char *objectName) {
        auto *s = new QSpinBox(parent);
        s->setObjectName(QString::fromLatin1(objectName));
        for (const SpinDef &d : kSpins)
            if (qstrcmp(d.name, objectName) == 0)
                s->setRange(0, d.max);
        spins_.insert(s->objectName(), s);
        return s;
    };
    // A new double spin box has two decimals and ends at 99.99, so the limits from the table are
    // needed for a value such as 120.1234.
    auto real = [this](QWidget *parent, const char *objectName) {
        auto *s = new QDoubleSpinBox(parent);
        s->setObjectName(QString::fromLatin1(objectName));
        for (const RealDef &d : kReals)
            if (qstrcmp(d.name, objectName) == 0) {
                s->setDecimals(d.places);
                s->setRange(0, d.max);
            }
        reals_.insert(s->objectName(), s);
        return s;
    };
    // The button id is the caption's position, and for STARTUP and PRINTCIDORDER that id is the
    // stored value. The object name adds it to the prefix, as in "STARTUP:1".
    auto radios = [](QWidget *parent, QLayout *layout, const QString &prefix, const QStringList &captions) {
        auto *group = new QButtonGroup(parent);
        group->setObjectName(prefix);
        for (int i = 0; i < captions.size(); ++i) {
            auto *r = new QRadioButton(captions[i], parent);
            r->setObjectName(prefix + QLatin1Char(':') + QString::number(i));
            group->addButton(r, i);
            layout->addWidget(r);
        }
        return group;
    };

    // "Program &Setup"
    {
        auto *page = new QWidget(tabs_);
        auto *v = new QVBoxLayout(page);
        auto *form = new QFormLayout;
        form->addRow(QStringLiteral("Mailer &Name:"), edit(page, "MAILER"));
        auto *zipRow = new QHBoxLayout;
        zipRow->addWidget(edit(page, "ORIGIN_ZIP"));
        QPushButton *zip = makeButton(page, QStringLiteral("ORIGIN_ZIPBUTTON"), QStringLiteral("..."));
        zipRow->addWidget(zip);
        form->addRow(QStringLiteral("Post Office of Mailing &Zip:"), zipRow);
        form->addRow(QStringLiteral("City/&State of Mailing:"), edit(page, "ORIGIN_CITY"));
        // Made by hand instead of through edit(), because this field is not in kEdits; it still
        // goes into edits_ so that the constructor and accept() can find it.
        auto *mailerId = new QLineEdit(page);
        mailerId->setObjectName(QStringLiteral("MAILERID"));
        mailerId->setMaxLength(9);
        // Lets the user type nothing but digits, at most nine; an empty field is allowed here. A
        // validator does not hold back setText(), so text set by the program is shown as it is.
        mailerId->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("\\d{0,9}")), mailerId));
        edits_.insert(mailerId->objectName(), mailerId);
        form->addRow(QStringLiteral("Mailer ID:"), mailerId);
        form->addRow(QStringLiteral("&User License Code:"), edit(page, "GCAPROVIDERCODE"));
        auto *dirRow = new QHBoxLayout;
        dirRow->addWidget(edit(page, "MAILDAT_DIRECTORY"));
        QPushButton *dir = makeButton(page, QStringLiteral("MAILDAT_DIRECTORYBUTTON"), QStringLiteral("..."));
        dirRow->addWidget(dir);
        form->addRow(QStringLiteral("Mail.dat &Import Directory:"), dirRow);
        v->addLayout(form);
        for (const char *n : {"NO_OVER_RIDES", "DISPLAY_PREV_LABEL", "CONTINUOUS_INSERT", "TAG_TO_PRINT",
                              "USEFASTBARCODE", "PRINT_ON_ENTER", "PRINT_ACT", "ACT_ON_LABEL"})
            v->addWidget(check(page, n));
        auto *startupBox = new QGroupBox(QStringLiteral("&Program Startup Options"), page);
        auto *sl = new QHBoxLayout(startupBox);
        startup_ = radios(startupBox, sl, QStringLiteral("STARTUP"),
                          {StartupOptionText(0), StartupOptionText(1)});
        v->addWidget(startupBox);
        auto *orderBox = new QGroupBox(QStringLiteral("Tag Print Order"), page);
        auto *ol = new QHBoxLayout(orderBox);
        printOrder_ = radios(orderBox, ol, QStringLiteral("PRINTCIDORDER"),
                             {QStringLiteral("by Display Container ID"), QStringLiteral("by Record Order"),
                              QStringLiteral("by Pallet then Record Order")});
        v->addWidget(orderBox);
        v->addWidget(check(page, "BFORCEMANUALQNLLDATAUPDATE"));
        v->addStretch();
        tabs_->addTab(page, QStringLiteral("Program &Setup"));

        // The functions are tested once, while building. A button with no window behind it is
        // disabled and not connected, so its handler can call the function without a test.
        if (windows_.chooseOriginZip)
            connect(zip, &QPushButton::clicked, this, &crlnSetup::chooseOriginZip);
        else
            notYet(zip);
        if (windows_.chooseFolder)
            connect(dir, &QPushButton::clicked, this, &crlnSetup::chooseFolder);
        else
            notYet(dir);
    }

    // "&Tag Defaults / IM"
    {
        auto *page = new QWidget(tabs_);
        auto *v = new QVBoxLayout(page);
        auto *form = new QFormLayout;
        for (int level = 0; level < TagDefaultCascade::kLevels; ++level) {
            auto *c = new QComboBox(page);
            c->setObjectName(QString::fromLatin1(kDefaultNames[level]));
            c->setMinimumWidth(160);
            defaults_[level] = c;
            form->addRow(QString::fromLatin1(kDefaultCaptions[level]), c);
            // activated is sent when the user picks an entry, not when the program sets the index,
            // so refilling a lower level does not start another round.
            connect(c, &QComboBox::activated, this, [this, level](int index) { tagDefaultChosen(level, index); });
        }
        v->addLayout(form);
        auto *tagBox = new QGroupBox(QStringLiteral("Default Tag"), page);
        auto *tl = new QHBoxLayout(tagBox);
        // Unlike the other two radio groups, this setting stores the caption itself. Renaming a
        // caption would leave stored values without a matching button.
        defaultTag_ = radios(tagBox, tl, QStringLiteral("DEFAULT_TAG"), {QStringLiteral("Tray"), QStringLiteral("Sack")});
        v->addWidget(tagBox);
        v->addWidget(check(page, "BOPTIONTOOVERRIDEMDUCID"));
        auto *imBox = new QGroupBox(page);
        auto *il = new QVBoxLayout(imBox);
        for (const char *n : {"PARTICIPATEINIMB", "OVERWRITEPALLETSWITHUCID", "OVERWRITETRAYSACKSLABEL24"})
            il->addWidget(check(imBox, n));
        v->addWidget(imBox);
        v->addStretch();
        tabs_->addTab(page, QStringLiteral("&Tag Defaults / IM"));
        // fromControls() must go first: intelligentMailAccepted() ends by refilling the controls
        // from the settings, which would undo any edit not yet copied.
        connect(checks_.value(QStringLiteral("PARTICIPATEINIMB")), &QCheckBox::clicked, this, [this] {
            fromControls();
            intelligentMailAccepted();
        });
    }

    // "E&xtraneous Line"
    {
        auto *page = new QWidget(tabs_);
        auto *v = new QVBoxLayout(page);
        for (const char *n : {"CONTAINER_ID", "AUTO_CONTAINER_ID", "PIECES", "PACKAGES"})
            v->addWidget(check(page, n));
        auto *packages = new QFormLayout;
        packages->addRow(QStringLiteral("Packa&ges:"), edit(page, "USER_FIELD4"));
        v->addLayout(packages);
        for (const char *n : {"JOBNUMBER", "DATE", "TIME"})
            v->addWidget(check(page, n));
        auto *user = new QGroupBox(QStringLiteral("User Defined Information"), page);
        auto *g = new QGridLayout(user);
        g->addWidget(new QLabel(QStringLiteral("Prompt"), user), 0, 1);
        g->addWidget(new QLabel(QStringLiteral("Default Value"), user), 0, 2);
        const char *prompts[] = {"USER_PROMPT1", "USER_PROMPT2", "USER_PROMPT3"};
        const char *fields[] = {"USER_FIELD1", "USER_FIELD2", "USER_FIELD3"};
        for (int row = 0; row < 3; ++row) {
            // Row 0 gives the label "&1:", so Alt+1 jumps to the prompt that is set as its buddy.
            auto *label = new QLabel(QStringLiteral("&%1:").arg(row + 1), user);
            QLineEdit *prompt = edit(user, prompts[row]);
            label->setBuddy(prompt);
            g->addWidget(label, row + 1, 0);
            g->addWidget(prompt, row + 1, 1);
            g->addWidget(edit(user, fields[row]), row + 1, 2);
        }
        v->addWidget(user);
        v->addWidget(check(page, "EXTRANEOUSOVERRIDE"));
        v->addStretch();
        tabs_->addTab(page, QStringLiteral("E&xtraneous Line"));
        // The tag form numbers container IDs itself: the setting is forced on.
        checks_.value(QStringLiteral("AUTO_CONTAINER_ID"))->hide();
        // Clicking the container ID box does not switch automatic numbering off. The hidden box
        // has to stay ticked as well, because fromControls() reads the flag from it.
        connect(checks_.value(QStringLiteral("CONTAINER_ID")), &QCheckBox::clicked, this, [this] {
            ctx_.tco.AUTO_CONTAINER_ID = 1;
            checks_.value(QStringLiteral("AUTO_CONTAINER_ID"))->setChecked(true);
            checks_.value(QStringLiteral("AUTO_CONTAINER_ID"))->hide();
        });
    }

    // "Non ACT &Airport Codes"
    {
        auto *page = new QWidget(tabs_);
        auto *g = new QGridLayout(page);
        for (int row = 0; row < 6; ++row) {
            // Rows count from 0 and names from 1: row 0 is NO_ACT_1. The handler gets the row and
            // adds the 1 itself.
            const QByteArray n = "NO_ACT_" + QByteArray::number(row + 1);
            auto *label = new QLabel(QStringLiteral("Non ACT &%1:").arg(row + 1), page);
            QLineEdit *e = edit(page, n.constData());
            label->setBuddy(e);
            QPushButton *b = makeButton(page, QString::fromLatin1(n) + QStringLiteral("BUTTON"), QStringLiteral("..."));
            g->addWidget(label, row, 0);
            g->addWidget(e, row, 1);
            g->addWidget(b, row, 2);
            if (windows_.chooseActCode)
                connect(b, &QPushButton::clicked, this, [this, row] { chooseActCode(row); });
            else
                notYet(b);
        }
        g->setRowStretch(6, 1);
        tabs_->addTab(page, QStringLiteral("Non ACT &Airport Codes"));
    }

    // "&Printers"
    {
        auto *page = new QWidget(tabs_);
        auto *g = new QGridLayout(page);
        int row = 0;
        // Each kind takes two grid rows, printer above format: tray 0 and 1, sack 2 and 3. After
        // four kinds row is 8, where the copies line goes.
        for (int k = 0; k < 4; ++k) {
            const Kind &kind = kKinds[k];
            QPushButton *printer = makeButton(page, name(kind.prefix, "PRINTERBUTTON"),
                                              QString::fromLatin1(kind.printerCaption));
            g->addWidget(printer, row, 0);
            if (kind.direct) {
                auto *image = new QLabel(QStringLiteral("DP"), page);
                image->setObjectName(name(kind.prefix, "DPIMAGE"));
                image->setToolTip(QStringLiteral("Direct printer"));
                g->addWidget(image, row, 1);
            }
            QLineEdit *printerName = edit(page, name(kind.prefix, "_PRINTER").toLatin1().constData());
            // Read-only because the name goes with a printer type that has no field of its own;
            // choosePrinter() sets the two together.
            printerName->setReadOnly(true);
            g->addWidget(printerName, row, 2);
            QPushButton *format = makeButton(page, name(kind.prefix, "FORMATBUTTON"),
                                             QString::fromLatin1(kind.formatCaption));
            g->addWidget(format, row + 1, 0);
            QLineEdit *formatName = edit(page, name(kind.prefix, "_FORMAT").toLatin1().constData());
            formatName->setReadOnly(true);
            g->addWidget(formatName, row + 1, 2);
            row += 2;
            connect(printer, &QPushButton::clicked, this, [this, k] { choosePrinter(k); });
            connect(format, &QPushButton::clicked, this, [this, k] { chooseFormat(k); });
            // The button is of use while at least one way to choose is there. A direct printer
            // does not count for pallets, so they need the system printer window.
            if (!windows_.choosePrinter && !(kind.direct && windows_.chooseDirectPrinter))
                notYet(printer);
        }
        auto *copies = new QFormLayout;
        copies->addRow(QStringLiteral("&Default Copies:"), spin(page, "COPIES"));
        // row++ steps down one line at a time: copies on 8, the two check boxes on 9 and 10, and
        // the stretch on 11.
        g->addLayout(copies, row++, 0, 1, 3);
        g->addWidget(check(page, "BPP4X7"), row++, 0, 1, 3);
        g->addWidget(check(page, "BDIRECTPRINTISTWOINCHSACK"), row++, 0, 1, 3);
        g->setRowStretch(row, 1);
        tabs_->addTab(page, QStringLiteral("&Printers"));
    }

    // "Advanced Setup"
    {
        auto *page = new QWidget(tabs_);
        auto *v = new QVBoxLayout(page);
        auto *trays = new QGroupBox(QStringLiteral("Trays/Sacks"), page);
        auto *tf = new QFormLayout(trays);
        tf->addRow(QStringLiteral("Printer Resolution (&DPI):"), spin(trays, "LTRAYPRINTERRESOLUTION"));
        tf->addRow(QStringLiteral("&IMTL 24 Char Barcode X-Dim (mils):"), real(trays, "RIMTL_XDIM"));
        tf->addRow(QStringLiteral("10 &Char Barcode X-Dim (mils):"), real(trays, "RCHAR10_XDIM"));
        tf->addRow(QStringLiteral("10 char Interleaved 2 of 5 &ratio:"), real(trays, "RCHAR10_RATIO"));
        auto *trayButtons = new QHBoxLayout;
        QPushButton *laser = makeButton(trays, QStringLiteral("TRAYLASERBUTTON"), QStringLiteral("Reset Defaults - &Laser"));
        QPushButton *thermal =
            makeButton(trays, QStringLiteral("TRAYTHERMALBUTTON"), QStringLiteral("Reset Defaults - Th&ermal"));
        trayButtons->addWidget(laser);
        trayButtons->addWidget(thermal);
        tf->addRow(trayButtons);
        v->addWidget(trays);
        auto *pallets = new QGroupBox(QStringLiteral("Pallets"), page);
        auto *pf = new QFormLayout(pallets);
        pf->addRow(QStringLiteral("Printer Resolution (DPI):"), spin(pallets, "LPALPRINTERRESOLUTION"));
        pf->addRow(QStringLiteral("8.5x11 IMCL Barcode X-Dim (mils):"), real(pallets, "RIMCL_XDIM"));
        pf->addRow(QStringLiteral("4x7 IMCL Barcode X-Dim (mils):"), real(pallets, "RIMCL4X7_XDIM"));
        QPushButton *palletLaser =
            makeButton(pallets, QStringLiteral("PALLETLASERBUTTON"), QStringLiteral("Reset Defaults - &Laser"));
        pf->addRow(palletLaser);
        v->addWidget(pallets);
        v->addStretch();
        tabs_->addTab(page, QStringLiteral("Advanced Setup"));
        connect(laser, &QPushButton::clicked, this, [this] { reset(BarcodeDefaults::TraySackLaser); });
        connect(thermal, &QPushButton::clicked, this, [this] { reset(BarcodeDefaults::TraySackThermal); });
        connect(palletLaser, &QPushButton::clicked, this, [this] { reset(BarcodeDefaults::PalletLaser); });
    }

    // "Maintenance"
    {
        auto *page = new QWidget(tabs_);
        auto *v = new QVBoxLayout(page);
        auto *jts = new QGroupBox(QStringLiteral("JTS options"), page);
        auto *jl = new QFormLayout(jts);
        jl->addRow(check(jts, "WRITEOUTKRDXMLFILES"));
        jl->addRow(QStringLiteral("Auto-delete JTS Temp files older than XXXX days:"),
                   spin(jts, "DELETEKRDXMLFILESOLDERTHANDAYS"));
        QPushButton *del = makeButton(jts, QStringLiteral("DELETEJTSBUTTON"), QStringLiteral("Delete older JTS temp files"));
        jl->addRow(del);
        v->addWidget(jts);
        v->addStretch();
        tabs_->addTab(page, QStringLiteral("Maintenance"));
        // Works at once when confirmed; Cancel does not bring the files back.
        connect(del, &QPushButton::clicked, this, &crlnSetup::deleteTempFiles);
    }

    auto *box = new QDialogButtonBox(this);
    QPushButton *ok = box->addButton(QStringLiteral("&OK"), QDialogButtonBox::AcceptRole);
    ok->setObjectName(QStringLiteral("OK"));
    ok->setDefault(true);
    QPushButton *cancel = box->addButton(QStringLiteral("&Cancel"), QDialogButtonBox::RejectRole);
    cancel->setObjectName(QStringLiteral("CANCEL"));
    QPushButton *help = box->addButton(QStringLiteral("&Help"), QDialogButtonBox::HelpRole);
    help->setObjectName(QStringLiteral("HELP"));
    ConnectHelpButton(ctx_, help, GuidePage::Settings);
    connect(box, &QDialogButtonBox::accepted, this, &crlnSetup::accept);
    connect(box, &QDialogButtonBox::rejected, this, &crlnSetup::reject);
    top->addWidget(box);

    connect(tabs_, &QTabWidget::currentChanged, this, &crlnSetup::markTab);
}

// Overwrites each table control with the setting, so edits not yet taken by fromControls() are
// lost. It leaves the mailer ID and the tag default combo boxes alone.
void crlnSetup::toControls()
{
    for (const CheckDef &d : kChecks)
        checks_.value(QString::fromLatin1(d.name))->setChecked(d.field(ctx_) != 0);
    for (const EditDef &d : kEdits)
        edits_.value(QString::fromLatin1(d.name))->setText(d.field(ctx_));
    for (const SpinDef &d : kSpins)
        spins_.value(QString::fromLatin1(d.name))->setValue(d.get(ctx_));
    for (const RealDef &d : kReals)
        reals_.value(QString::fromLatin1(d.name))->setValue(d.field(ctx_));
    // A stored value with no button checks none, and fromControls() then leaves that value as it
    // is. The print order below works the same way.
    if (QAbstractButton *b = startup_->button(ctx_.tco.STARTUP))
        b->setChecked(true);
    if (QAbstractButton *b = printOrder_->button(ctx_.tco.PRINTCIDORDER))
        b->setChecked(true);
    // Compared by caption, as that is what is stored. If neither matches, the group stays as it
    // was, since Qt does not uncheck the checked button of an exclusive group.
    const QString tag = text::clip(ctx_.tco.DEFAULT_TAG);
    for (QAbstractButton *b : defaultTag_->buttons())
        b->setChecked(b->text() == tag);
    // Printer types have no control of their own, so what depends on them is brought up to date
    // here.
    showPrinterKinds();
}

// Copies the controls into the shared settings in memory, not to disk. Mailer ID, printer types,
// format codes and tag defaults are not included; they reach the settings by their own routes.
void crlnSetup::fromControls()
{
    for (const CheckDef &d : kChecks)
        d.field(ctx_) = checks_.value(QString::fromLatin1(d.name))->isChecked() ? 1 : 0;
    for (const EditDef &d : kEdits)
        d.field(ctx_) = edits_.value(QString::fromLatin1(d.name))->text();
    for (const SpinDef &d : kSpins)
        d.set(ctx_, spins_.value(QString::fromLatin1(d.name))->value());
    for (const RealDef &d : kReals)
        d.field(ctx_) = reals_.value(QString::fromLatin1(d.name))->value();
    // checkedId() is -1 with no button checked; casting that to a byte would store 255.
    if (startup_->checkedId() >= 0)
        ctx_.tco.STARTUP = uint8_t(startup_->checkedId());
    if (printOrder_->checkedId() >= 0)
        ctx_.tco.PRINTCIDORDER = uint8_t(printOrder_->checkedId());
    if (QAbstractButton *b = defaultTag_->checkedButton())
        ctx_.tco.DEFAULT_TAG = b->text();
}

// Adapts the printers tab to each kind's printer type. It reads the types from the settings, so
// they must be up to date before the call.
void crlnSetup::showPrinterKinds()
{
    for (const Kind &kind : kKinds) {
        const bool direct = kind.direct && ctx_.tco.*kind.type != 0;
        // A direct printer takes its stock from its own command files, so there is no format to
        // choose.
        findChild<QPushButton *>(name(kind.prefix, "FORMATBUTTON"))->setEnabled(!direct && windows_.chooseFormat);
        // Pallets have no such label, so the search gives null for them.
        if (auto *image = findChild<QLabel *>(name(kind.prefix, "DPIMAGE")))
            image->setVisible(direct);
    }
    // The two-inch option belongs to direct sack printing, so it disappears with a system sack
    // printer. Its ticked state is kept and still copied.
    const bool directSack = ctx_.tco.SACK_PRINTER_TYPE != 0;
    QCheckBox *twoInch = checks_.value(QStringLiteral("BDIRECTPRINTISTWOINCHSACK"));
    twoInch->setVisible(directSack);
    twoInch->setEnabled(directSack);
}

// Lets the rule adjust the settings for the box's state, enables the three options that depend on
// it, and shows the result. One of the three, BPP4X7, sits on the printers tab. Edits must be in
// the settings beforehand, because the refill at the end replaces them.
void crlnSetup::intelligentMailAccepted()
{
    const bool on = checks_.value(QStringLiteral("PARTICIPATEINIMB"))->isChecked();
    ApplyIntelligentMailRule(ctx_, on);
    for (const char *n : {"OVERWRITEPALLETSWITHUCID", "OVERWRITETRAYSACKSLABEL24", "BPP4X7"})
        checks_.value(QString::fromLatin1(n))->setEnabled(on);
    toControls();
}

// Offers a system or a direct printer where the kind allows both, then stores name and type
// together. Cancelling in any of the windows leaves both as they were.
void crlnSetup::choosePrinter(int k)
{
    const Kind &kind = kKinds[k];
    fromControls();
    // 1 stands for the first menu entry and 2 for the second; any other answer ends in the last
    // branch and changes nothing.
    int choice = 1;   // the pallet printer is always a system printer
    if (kind.direct) {
        QString items = QStringLiteral("Windows Printer|Direct Printer Support|-|Cancel");
        // An entry with no window behind it gets a ~ in front. The branches below test the
        // functions again, so choosing it anyway has no effect.
        if (!windows_.choosePrinter)
            items.replace(QStringLiteral("Windows Printer"), QStringLiteral("~Windows Printer"));
        if (!windows_.chooseDirectPrinter)
            items.replace(QStringLiteral("Direct Printer Support"), QStringLiteral("~Direct Printer Support"));
        // Without a dialog service the answer is 0, the same as choosing nothing.
        choice = ctx_.dialogs ? ctx_.dialogs->popup(items) : 0;
    }
    if (choice == 1 && windows_.choosePrinter) {
        // The window works on a copy, so the setting is not touched until the choice is confirmed.
        QString printer = ctx_.tco.*kind.printer;
        if (!windows_.choosePrinter(QString::fromLatin1(kind.dialogTitle), printer))
            return;
        // Cut to 64 characters, the width the printer fields have in kEdits.
        ctx_.tco.*kind.printer = printer.left(64);
        // Back to a system printer: a type left over from a direct printer would keep the format
        // button disabled.
        if (kind.direct)
            ctx_.tco.*kind.type = 0;
    } else if (choice == 2 && kind.direct && windows_.chooseDirectPrinter) {
        // Tells the window that it is opened to pick a record; set right before the call, as in
        // chooseFormat().
        ctx_.request.GlobalRequest = WindowRequest::SelectRecord;
        tagprinters tpr;
        if (!windows_.chooseDirectPrinter(tpr))
            return;
        ctx_.tco.*kind.printer = tpr.PRINTERNAME.left(64);
        // The type holds the printer's number, so printer 7 is stored as 7. showPrinterKinds()
        // takes a value other than 0 as direct.
        ctx_.tco.*kind.type = uint8_t(tpr.PRINTERNUMBER & 0xFF);
        // the direct printer's command files define the stock
        (ctx_.tco.*kind.format).clear();
    } else {
        return;
    }
    // Shows the new name and, through showPrinterKinds(), the direct printer mark and the state of
    // the format button.
    toControls();
}

// Stores the picked format twice: its description, which the tab shows, and its code, which has no
// control. Both change together or, on cancel, not at all.
void crlnSetup::chooseFormat(int k)
{
    const Kind &kind = kKinds[k];
    if (!windows_.chooseFormat)
        return;
    fromControls();
    tagmedia tme;
    // The record goes in with the current description, so the window can know what was chosen
    // before.
    tme.DESC = ctx_.tco.*kind.format;
    ctx_.request.GlobalRequest = WindowRequest::SelectRecord;
    if (!windows_.chooseFormat(kind.mediaKind, tme))
        return;
    // The description is cut to 40 characters, the width of the format fields in kEdits.
    ctx_.tco.*kind.format = tme.DESC.left(40);
    ctx_.tco.*kind.code = tme.NAME;
    toControls();
}

// Starts at the folder now in the field, even one that was typed and not yet saved.
void crlnSetup::chooseFolder()
{
    QLineEdit *e = edits_.value(QStringLiteral("MAILDAT_DIRECTORY"));
    const QString folder = windows_.chooseFolder(QStringLiteral("Select Directory"), e->text());
    // An empty answer means the user cancelled.
    if (folder.isEmpty())
        return;
    // Must come before the folder is taken: afterwards it would write the old text of the field
    // over the new folder.
    fromControls();
    QString message;
    if (!TakeMailDatFolder(ctx_.tco, folder, &message)) {
        ctx_.messages->show(message, QStringLiteral("Warning..."), Msg::Icon::Exclamation);
        return;
    }
    // Shows what was stored, which need not be letter for letter what the folder window returned.
    e->setText(ctx_.tco.MAILDAT_DIRECTORY);
}

void crlnSetup::chooseOriginZip()
{
    QString zip, city, state;
    // The response is cleared first and set to completed at the end, so a cancelled choice leaves
    // NoResponse.
    ctx_.request.GlobalResponse = WindowRequest::NoResponse;
    if (!windows_.chooseOriginZip(zip, city, state) || text::isBlank(zip))
        return;
    fromControls();
    ctx_.tco.ORIGIN_ZIP = zip.left(5);
    // City, state and ZIP go into one field: "Denver", "CO" and "80202" become "Denver CO 80202".
    // The whole is cut to 40 characters, so a very long city name can cost the end of it.
    ctx_.tco.ORIGIN_CITY = (text::clip(city) + QLatin1Char(' ') + text::clip(state) + QLatin1Char(' ') + zip).left(40);
    ctx_.request.GlobalResponse = WindowRequest::RequestCompleted;
    toControls();
}

// Writes straight into the line edit, so no copying to and fro is needed; the next fromControls()
// takes it into the settings. Row 0 fills NO_ACT_1.
void crlnSetup::chooseActCode(int row)
{
    const QString code = windows_.chooseActCode();
    if (text::isBlank(code))
        return;
    edits_.value(QStringLiteral("NO_ACT_%1").arg(row + 1))->setText(code.left(3));
}

// Copies the controls first, so the refill afterwards changes just the values that were reset and
// keeps other edits.
void crlnSetup::reset(BarcodeDefaults which)
{
    fromControls();
    ResetBarcodeDefaults(ctx_.tco, which);
    toControls();
}

// Asks first, with No as the default answer, so pressing Enter deletes nothing. Without a barcode
// service, a Yes has no effect.
void crlnSetup::deleteTempFiles()
{
    if (ctx_.messages->show(QStringLiteral("Are you sure you want to delete KRD temp files now?"), QString(),
                            Msg::Icon::Question, Msg::Yes | Msg::No, Msg::No)
        != Msg::Yes)
        return;
    if (ctx_.barcodes)
        ctx_.barcodes->DELETEXMLFILES(0);
}

// Loads the cascade from the settings and shows the entries and selection of each level. filling_
// is set meanwhile, so tagDefaultChosen() ignores anything the refill sets off.
void crlnSetup::fillTagDefaults()
{
    filling_ = true;
    // Must run before entries() and selected() are read, since those depend on the settings it
    // takes in.
    if (cascade_)
        cascade_->fill(ctx_.tco);
    for (int level = 0; level < TagDefaultCascade::kLevels; ++level) {
        QComboBox *c = defaults_[level];
        c->clear();
        if (!cascade_) {
            c->setEnabled(false);
            c->setToolTip(kNotYet);
            continue;
        }
        c->addItems(cascade_->entries(level));
        c->setCurrentIndex(cascade_->selected(level));
    }
    filling_ = false;
}

// A choice narrows what the levels below offer, so those are refilled while the chosen one and
// those above stay. Picking a piece type, level 1, refills levels 2 and 3. The choice stays in the
// cascade until accept() moves it into the settings.
void crlnSetup::tagDefaultChosen(int level, int index)
{
    if (filling_ || !cascade_)
        return;
    cascade_->select(level, index);
    filling_ = true;
    for (int below = level + 1; below < TagDefaultCascade::kLevels; ++below) {
        QComboBox *c = defaults_[below];
        c->clear();
        c->addItems(cascade_->entries(below));
        c->setCurrentIndex(cascade_->selected(below));
    }
    filling_ = false;
}

// Shows the current tab in red with a wider caption. The tab marked before is restored first,
// while markedTab_ and markedCaption_ still describe it.
void crlnSetup::markTab(int index)
{
    QTabBar *bar = tabs_->tabBar();
    if (markedTab_ >= 0 && markedTab_ < bar->count()) {
        // An invalid colour gives the tab its normal text colour back.
        bar->setTabTextColor(markedTab_, QColor());
        bar->setTabText(markedTab_, markedCaption_);
    }
    markedTab_ = index;
    // The tab bar reports -1 when no tab is current; there is nothing to mark then.
    if (index < 0)
        return;
    // Kept without the added spaces and put back when the tab is left, so they do not pile up from
    // visit to visit.
    markedCaption_ = text::clip(bar->tabText(index));
    bar->setTabTextColor(index, QColor(0xFF, 0, 0));
    bar->setTabText(index, markedCaption_ + QStringLiteral("   "));
}

// Gathers controls and tag defaults into the settings, checks them, and writes them. A refusal or
// a failed write returns early and leaves the window open with the edits in place.
void crlnSetup::accept()
{
    fromControls();
    // The combo choices live in the cascade until now, and must be in the settings before these
    // are checked and written.
    if (cascade_)
        cascade_->takeInto(ctx_.tco);
    // The mailer ID is passed as typed, because fromControls() does not copy it; its checked form
    // comes back in check.mailerId.
    const SetupCheck check = CheckSetupForOk(ctx_, edits_.value(QStringLiteral("MAILERID"))->text());
    if (check.refusal != SetupRefusal::None) {
        ctx_.messages->show(check.message, QStringLiteral("Warning..."), Msg::Icon::Exclamation);
        QLineEdit *focus = edits_.value(check.refusal == SetupRefusal::MailerId ? QStringLiteral("MAILERID")
                                                                                 : QStringLiteral("GCAPROVIDERCODE"));
        // Both fields that can be refused are on the first tab. It has to be in front before the
        // field can take the focus.
        tabs_->setCurrentIndex(0);
        focus->setFocus();
        focus->selectAll();
        return;
    }
    ctx_.tco.MAILERID = check.mailerId;
    if (!AcceptSetup(ctx_)) {
        ctx_.messages->show(QStringLiteral("The settings could not be written to %1.").arg(ctx_.glo.SETTINGSFILE),
                            QStringLiteral("Process Error..."), Msg::Icon::Exclamation);
        return;
    }
    // Leads to done() below, which reloads what was just written.
    QDialog::accept();
}

// OK and Cancel both end here. After OK the reload brings back the values just saved; after Cancel
// it replaces the edits with the stored ones. closed_ then keeps the destructor from loading
// again.
void crlnSetup::done(int r)
{
    SaveWindowPlacement(ctx_, *this, kProcedure);
    // What was not saved does not stay.
    LoadSettings(ctx_);
    closed_ = true;
    ctx_.request.GlobalResponse = r == QDialog::Accepted ? WindowRequest::RequestCompleted
                                                         : WindowRequest::RequestCancelled;
    QDialog::done(r);
}

// Supplies the real windows behind the buttons. The functions keep a reference to ctx and the bare
// parent pointer, so both must outlive them. Where the context has no files or lists, the function
// stays empty and the button is disabled.
SetupWindows DefaultSetupWindows(AppContext &ctx, QWidget *parent)
{
    SetupWindows w;
    w.choosePrinter = [parent](const QString &title, QString &name) {
        QPrinter printer;
        // A blank name leaves the printer that QPrinter picks by default.
        if (!text::isBlank(name))
            printer.setPrinterName(text::clip(name));
        QPrintDialog dialog(&printer, parent);
        dialog.setWindowTitle(title);
        // No printing to a file here: the setting stores a printer name and has no place for a
        // file.
        dialog.setOption(QAbstractPrintDialog::PrintToFile, false);
        dialog.setOption(QAbstractPrintDialog::PrintPageRange, false);
        // An accepted dialog without a printer name counts as cancelled, and name keeps its value.
        if (dialog.exec() != QDialog::Accepted || printer.printerName().isEmpty())
            return false;
        name = printer.printerName();
        return true;
    };
    w.chooseFolder = [parent](const QString &title, const QString &start) {
        // A folder window may change the process's current directory, which relative paths
        // elsewhere depend on, so it is put back afterwards.
        const QString saved = QDir::currentPath();
        const QString folder = QFileDialog::getExistingDirectory(parent, title, start, QFileDialog::ShowDirsOnly);
        QDir::setCurrent(saved);
        return QDir::toNativeSeparators(folder);
    };
    if (ctx.files)
        w.chooseFormat = [&ctx, parent](uint8_t kind, tagmedia &chosen) {
            return RunBrowseTagmedia(ctx, ctx.files->TME(), kind, TagmediaRequest::Select, &chosen, parent)
                   == TagmediaResponse::Completed;
        };
    if (ctx.files)
        w.chooseDirectPrinter = [&ctx, parent](tagprinters &chosen) {
            return RunBrowseDirectPrinters(ctx, ctx.files->TPR(), DirectPrinterRequest::Select, &chosen, parent)
                   == DirectPrinterResponse::Completed;
        };
    w.chooseOriginZip = [&ctx, parent](QString &zip, QString &city, QString &state) {
        TYPQQNCININFO row;
        row.LLCSZRECORDTYPE = QStringLiteral("CITY");
        // The return value is the ZIP, while city and state are read from row after the call. zip
        // is assigned even when blank; the result below tells the caller whether to use it.
        zip = SelectLLCSZip(ctx, row, ctx.tco.ORIGIN_ZIP, true, parent);
        city = row.CITY;
        state = row.STATEID;
        return !text::isBlank(zip);
    };
    if (ctx.lists)
        w.chooseActCode = [&ctx, parent] { return LL_SelectActCode(ctx, parent); };
    return w;
}

// Runs the window modally. By the time exec() returns, done() has reloaded the settings and set
// the global response, so a caller can read either. Without lists the window gets a null cascade
// source and shows the tag defaults disabled.
int RunCrlnSetup(AppContext &ctx, QWidget *parent)
{
    crlnSetup window(ctx, DefaultSetupWindows(ctx, parent), ctx.lists ? MakeMailListDefaults(*ctx.lists) : nullptr, parent);
    const int r = window.exec();
    return r;
}
