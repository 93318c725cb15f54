/*
 * Lets the user list, pick and edit direct printers. BrowseDirectPrinters gives the shared record
 * list its rows, cells and starting record and, through runForm, opens UpdateDirectPrinter on one
 * record. The form edits its own copy: load() fills the controls from it, store() reads them back,
 * and accept() passes it to SaveDirectPrinter(). Callers learn how a window ended from response(),
 * not from the result of exec(). Both windows only refer to the caller's table, which must outlive
 * them.
 */
#include "gui/printers/DirectPrinterWindows.h"

#include "gui/help/HelpCommands.h"
#include "gui/support/RecordList.h"
#include "gui/support/WindowPlacement.h"

#include "core/AppContext.h"
#include "printing/direct/DirectPrinterRules.h"
#include "printing/direct/PortNames.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QFormLayout>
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

// Shared by the restore and all the saves of the form, so that a placement is read back in the
// form it was written.
constexpr PlacementForm kForm{PlacementForm::States::Digits, false};

QComboBox *makeList(QWidget *parent, const QStringList &items, const char *name)
{
    auto *c = new QComboBox(parent);
    c->addItems(items);
    c->setObjectName(QString::fromLatin1(name));
    return c;
}

// A stored value outside the list is shown as it is, for the field check.
void showValue(QComboBox *c, const QString &value)
{
    int i = c->findText(value);
    if (i < 0) {
        // A stored baud rate of 19200, for example, is not among the five offered, so it is added
        // at index 5 and selected. store() reads the current text, so the value survives an OK
        // that leaves it alone.
        c->addItem(value);
        i = c->count() - 1;
    }
    c->setCurrentIndex(i);
}

} // namespace

// The order matters: the controls are created first, then filled by load(), then disabled if the
// request only shows the record, and the placement comes last.
UpdateDirectPrinter::UpdateDirectPrinter(AppContext &ctx, storage::Table<tagprinters> &table, int request,
                                         const tagprinters &rec, QWidget *parent)
    : QDialog(parent), ctx_(ctx), table_(table), request_(request), rec_(rec)
{
    setObjectName(QStringLiteral("UpdateDirectPrinter"));
    setWindowTitle(QStringLiteral("Configure Direct Printers..."));
    auto *top = new QVBoxLayout(this);
    action_ = new QLabel(DirectPrinterActionText(request), this);
    action_->setObjectName(QStringLiteral("action"));
    top->addWidget(action_);

    auto *form = new QFormLayout;
    name_ = new QLineEdit(this);
    name_->setObjectName(QStringLiteral("printerName"));
    name_->setMaxLength(30);
    form->addRow(QStringLiteral("Printer Name:"), name_);
    port_ = makeList(this, DirectPortNames(), "port");
    form->addRow(QStringLiteral("Port:"), port_);
    prefix_ = new QLineEdit(this);
    prefix_->setObjectName(QStringLiteral("filePrefix"));
    prefix_->setMaxLength(80);
    prefix_->setToolTip(QStringLiteral("The start of the command files' names in the data folder: "
                                       "<prefix>tray.txt, <prefix>sack.txt, <prefix>act.txt"));
    form->addRow(QStringLiteral("Command File Prefix:"), prefix_);
    top->addLayout(form);

    auto *settings = new QGroupBox(QStringLiteral("Printer Settings"), this);
    auto *sform = new QFormLayout(settings);
    darkness_ = new QSpinBox(settings);
    darkness_->setObjectName(QStringLiteral("darkness"));
    // The full range of the 16-bit signed field, so the cast in store() loses nothing. It must be
    // set before load(), because a spin box clamps its value to the range; the default stops at
    // 99.
    darkness_->setRange(-32768, 32767);
    sform->addRow(QStringLiteral("Darkness"), darkness_);
    sensor_ = new QSpinBox(settings);
    sensor_->setObjectName(QStringLiteral("sensorType"));
    // Matches the 8-bit unsigned field that store() casts to.
    sensor_->setRange(0, 255);
    sform->addRow(QStringLiteral("Sensor Type:"), sensor_);
    top->addWidget(settings);

    serial_ = new QGroupBox(QStringLiteral("Serial Parameters"), this);
    serial_->setObjectName(QStringLiteral("serialParameters"));
    auto *grid = new QFormLayout(serial_);
    baud_ = makeList(serial_, {"300", "1200", "2400", "4800", "9600"}, "baud");
    grid->addRow(QStringLiteral("Baud Rate:"), baud_);
    dataBits_ = makeList(serial_, {"7", "8"}, "dataBits");
    grid->addRow(QStringLiteral("Data Bits:"), dataBits_);
    parity_ = makeList(serial_, {"None", "Odd", "Even"}, "parity");
    grid->addRow(QStringLiteral("Parity:"), parity_);
    stopBits_ = makeList(serial_, {"0", "1", "2"}, "stopBits");
    grid->addRow(QStringLiteral("Stop Bits:"), stopBits_);
    auto *flowRow = new QHBoxLayout;
    flow_ = new QButtonGroup(this);
    const char *flows[] = {"CTS/RTS", "XON/XOFF", "DSR/DTR"};
    for (int i = 0; i < 3; ++i) {
        auto *b = new QRadioButton(QString::fromLatin1(flows[i]), serial_);
        // The button's id, 0 to 2 in the order above, is the value kept in HANDSHAKE, so
        // reordering the captions would change the meaning of stored records.
        flow_->addButton(b, i);
        flowRow->addWidget(b);
    }
    grid->addRow(flowRow);
    top->addWidget(serial_);

    auto *buttons = new QHBoxLayout;
    auto *ok = new QPushButton(QStringLiteral("OK"), this);
    auto *cancel = new QPushButton(QStringLiteral("Cancel"), this);
    ok->setObjectName(QStringLiteral("ok"));
    cancel->setObjectName(QStringLiteral("cancel"));
    ok->setDefault(true);
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    top->addLayout(buttons);
    connect(ok, &QPushButton::clicked, this, &UpdateDirectPrinter::accept);
    connect(cancel, &QPushButton::clicked, this, &UpdateDirectPrinter::reject);
    // activated fires only for a choice by the user, not when load() sets the index, so load()
    // shows or hides the serial group itself.
    connect(port_, &QComboBox::activated, this, [this](int) { portChosen(); });

    load();
    const bool readOnly = request_ == DirectPrinterRequest::View || request_ == DirectPrinterRequest::Delete;
    // For viewing and deleting, the input controls are disabled while OK and Cancel stay usable.
    // The radio buttons are caught as QAbstractButton.
    for (QWidget *w : findChildren<QWidget *>())
        if (w != ok && w != cancel
            && (qobject_cast<QLineEdit *>(w) || qobject_cast<QSpinBox *>(w) || qobject_cast<QComboBox *>(w)
                || qobject_cast<QAbstractButton *>(w)))
            w->setEnabled(!readOnly);
    RestoreWindowPlacement(ctx_, *this, QStringLiteral("UpdateDirectPrinter"), kForm);
}

void UpdateDirectPrinter::load()
{
    name_->setText(rec_.PRINTERNAME);
    prefix_->setText(rec_.FILEPREFIX);
    // Trimmed because findText() looks for an exact match; a port padded with blanks would
    // otherwise be added as a second entry.
    showValue(port_, rec_.PORT.trimmed());
    darkness_->setValue(rec_.DARKNESS);
    sensor_->setValue(rec_.SENSORTYPE);
    showValue(baud_, QString::number(rec_.BAUD));
    showValue(dataBits_, QString::number(rec_.DATABITS));
    // The record holds parity as a code, so it is turned into the list's wording here and back
    // again in store().
    parity_->setCurrentIndex(parity_->findText(ParityText(rec_.PARITY)));
    showValue(stopBits_, QString::number(rec_.STOPBITS));
    // A value outside 0 to 2 has no button, so none is checked; store() then leaves the field as
    // it was.
    if (QAbstractButton *b = flow_->button(rec_.HANDSHAKE))
        b->setChecked(true);
    serial_->setVisible(SerialParametersShown(rec_.PORT));
}

// Copies the controls into rec_ only; nothing reaches the table until accept() saves. Fields
// without a control keep the values the form was given.
void UpdateDirectPrinter::store()
{
    rec_.PRINTERNAME = name_->text().left(30);
    rec_.FILEPREFIX = prefix_->text().left(80);
    // The field takes four characters, so any longer text is cut.
    rec_.PORT = port_->currentText().left(4);
    rec_.DARKNESS = static_cast<int16_t>(darkness_->value());
    rec_.SENSORTYPE = static_cast<uint8_t>(sensor_->value());
    rec_.BAUD = baud_->currentText().toInt();
    rec_.DATABITS = static_cast<uint16_t>(dataBits_->currentText().toUInt());
    rec_.PARITY = ParityFromText(parity_->currentText());
    rec_.STOPBITS = static_cast<uint16_t>(stopBits_->currentText().toUInt());
    // checkedId() is -1 when no button is checked, and casting that to the unsigned field would
    // store 65535.
    if (flow_->checkedId() >= 0)
        rec_.HANDSHAKE = static_cast<uint16_t>(flow_->checkedId());
}

void UpdateDirectPrinter::portChosen()
{
    serial_->setVisible(SerialParametersShown(port_->currentText()));
}

// Completes the request and closes the form. response_ turns to Completed only when the record was
// merely viewed or the save succeeded.
void UpdateDirectPrinter::accept()
{
    if (request_ == DirectPrinterRequest::View) {
        response_ = DirectPrinterResponse::Completed;
        SaveWindowPlacement(ctx_, *this, QStringLiteral("UpdateDirectPrinter"), kForm);
        QDialog::accept();
        return;
    }
    // A delete works on the record exactly as it was passed in, so the controls are not read back.
    if (request_ != DirectPrinterRequest::Delete)
        store();
    // After a refused save rec_ already holds the edits, but the controls still show them too, and
    // the next OK reads them afresh.
    if (!SaveDirectPrinter(table_, request_, rec_, ctx_.messages))
        return; // the form stays open
    response_ = DirectPrinterResponse::Completed;
    SaveWindowPlacement(ctx_, *this, QStringLiteral("UpdateDirectPrinter"), kForm);
    QDialog::accept();
}

// Also reached by the Escape key and the window's close button, so these count as Cancel and save
// the placement too.
void UpdateDirectPrinter::reject()
{
    response_ = DirectPrinterResponse::Cancelled;
    SaveWindowPlacement(ctx_, *this, QStringLiteral("UpdateDirectPrinter"), kForm);
    QDialog::reject();
}

BrowseDirectPrinters::BrowseDirectPrinters(AppContext &ctx, storage::Table<tagprinters> &table, int request,
                                           QWidget *parent)
    : RecordListWindow(ctx, request, parent), table_(table)
{
    setObjectName(QStringLiteral("BrowseDirectPrinters"));
    setWindowTitle(QStringLiteral("Direct Printer List"));
    // The headings must stay in the order in which cellsOf() returns its values. The search
    // function calls rows() when it is used, so it works on the rows listed at that time.
    const RecordListParts parts =
        build({QStringLiteral("Printer Name"), QStringLiteral("Port"), QStringLiteral("Baud"),
               QStringLiteral("Data Bits"), QStringLiteral("Stop Bits"), QStringLiteral("Parity")},
              [this](const QString &text) { return LocateDirectPrinter(rows(), text); });
    // the tag formats' page, which covers the printers
    ConnectHelpButton(ctx_, parts.help, GuidePage::TagFormats);
    // Runs the form modally on one record. The record is copied back whatever happened, so only
    // the returned response tells a completed form from a cancelled one.
    runForm = [this](int req, tagprinters &rec) {
        UpdateDirectPrinter form(ctx_, table_, req, rec, this);
        form.exec();
        rec = form.record();
        return form.response();
    };
    // Comes last, when table_ and runForm are set. Virtual calls made from here reach this class's
    // overrides, which calls from the base constructor would not.
    openList();
}

// Reads from the table on each call instead of keeping a list of its own.
std::vector<tagprinters> BrowseDirectPrinters::listRows() { return ListDirectPrinters(table_); }

// One text per column, in the order of the headings. Parity appears as its stored number, while
// the form shows it as a word.
QStringList BrowseDirectPrinters::cellsOf(const tagprinters &t) const
{
    return {t.PRINTERNAME,
            t.PORT,
            QString::number(t.BAUD),
            QString::number(t.DATABITS),
            QString::number(t.STOPBITS),
            QString::number(t.PARITY)};
}

tagprinters BrowseDirectPrinters::newRecord() const { return NewDirectPrinter(); }

int RunBrowseDirectPrinters(AppContext &ctx, storage::Table<tagprinters> &table, int request, tagprinters *chosen,
                            QWidget *parent)
{
    BrowseDirectPrinters browse(ctx, table, request, parent);
    browse.exec();
    // *chosen is written only for a completed selection. After a cancel, or in the other modes, it
    // keeps the caller's value, so the response must be checked before it is used.
    if (chosen && browse.response() == DirectPrinterResponse::Completed && request == DirectPrinterRequest::Select)
        *chosen = browse.selected();
    return browse.response();
}
