/*
 * Drives the setup window through its controls and checks what it leaves in the settings file and
 * in the context. Most tests store values first, open the window on them, act on named controls,
 * press OK or Cancel and read the file again. The order counts, because the window takes its
 * values from the file when it opens and some buttons change the context at once, before OK.
 * Choosers for printers, formats, folders and codes are passed in as functions, so that a test can
 * answer for the user.
 */
#include "common/JobFixture.h"

#include "core/services/LabelingListService.h"
#include "core/settings/Settings.h"
#include "gui/settings/crlnSetup.h"
#include "jobwindow/tagform/MailListFillers.h"
#include "platform/BarcodeService.h"
#include "platform/LabelingLists.h"
#include "platform/ProfileFile.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabBar>
#include <QTabWidget>
#include <QtTest>

namespace {

// Both the helpers that write a setting and those that read it back use this section, so a key in
// the tests is always a key within it.
const QString kSection = QStringLiteral("Crateline Setup");

// Builds each list from the choice above it, so a text shows the path that led to it: "Standard
// Mail" gives "S Letters", then "S Letters 5-Digit", then "S Letters 5-Digit Tray". A list that
// was not refilled is seen by its first letter.
class FakeLists : public TagDefaultLists {
public:
    QStringList classes() override { return {QStringLiteral("First-Class Mail"), QStringLiteral("Standard Mail")}; }
    QStringList pieceTypes(const QString &cls) override { return {cls.left(1) + QStringLiteral(" Letters")}; }
    // The class is left unnamed because the piece type already begins with its first letter.
    QStringList presortLevels(const QString &, const QString &type) override
    {
        return {type + QStringLiteral(" 3-Digit"), type + QStringLiteral(" 5-Digit")};
    }
    QStringList preparations(const QString &, const QString &, const QString &presort) override
    {
        return {presort + QStringLiteral(" Tray")};
    }
};

struct Rig {
    JobFixture fx;
    QString stored(const QString &key) const
    {
        return ProfileFile::read(fx.ctx.glo.SETTINGSFILE, kSection, key, QStringLiteral("<none>"));
    }
    // Call this before open(): a window that is already up does not show values stored later.
    void store(const QString &key, const QString &value)
    {
        QVERIFY(fx.ctx.settingsFile().put(kSection, key, value));
    }
    // Left out, windows and lists are empty, which is enough for tests that touch no chooser. Both
    // are moved into the window, so a test that wants to watch a chooser lets its lambda write to
    // a local variable.
    std::unique_ptr<crlnSetup> open(SetupWindows windows = {}, std::unique_ptr<TagDefaultLists> lists = {})
    {
        auto w = std::make_unique<crlnSetup>(fx.ctx, std::move(windows), std::move(lists));
        // Shown at once, since the tests take isVisible() as the sign of whether OK or Cancel
        // closed the window.
        w->show();
        return w;
    }
};

// A wrong name ends the whole run with the name printed, as the callers click the result without a
// check.
QPushButton *button(const crlnSetup &w, const QString &name)
{
    auto *b = w.control<QPushButton>(name);
    if (!b)
        qFatal("no button %s", qPrintable(name));
    return b;
}

// Lets one table of values serve different kinds of controls. A radio button ignores the value and
// is simply checked, because a single button of a group is switched off by checking another one.
void setValue(QWidget *c, const QVariant &v)
{
    if (auto *e = qobject_cast<QLineEdit *>(c))
        e->setText(v.toString());
    else if (auto *r = qobject_cast<QRadioButton *>(c))
        r->setChecked(true);
    else if (auto *b = qobject_cast<QCheckBox *>(c))
        b->setChecked(v.toBool());
    else if (auto *s = qobject_cast<QSpinBox *>(c))
        s->setValue(v.toInt());
    else if (auto *d = qobject_cast<QDoubleSpinBox *>(c))
        d->setValue(v.toDouble());
}

// Counterpart of setValue. The type it returns must match the table's: a spin box gives an int for
// QVariant(3), a radio button a bool. Another kind of control gives an invalid QVariant, which
// fails the comparison.
QVariant valueOf(QWidget *c)
{
    if (auto *e = qobject_cast<QLineEdit *>(c))
        return e->text();
    if (auto *r = qobject_cast<QRadioButton *>(c))
        return r->isChecked();
    if (auto *b = qobject_cast<QCheckBox *>(c))
        return b->isChecked();
    if (auto *s = qobject_cast<QSpinBox *>(c))
        return s->value();
    if (auto *d = qobject_cast<QDoubleSpinBox *>(c))
        return d->value();
    return {};
}

} // namespace

// Qt Test pairs each slot with the one of the same name plus _data and runs it once for each row
// made there.
class TestCrlnSetup : public QObject {
    Q_OBJECT
private slots:
    void eachTabRoundTrips_data();
    void eachTabRoundTrips();
    void cancelAndCloseReload_data();
    void cancelAndCloseReload();
    void intelligentMailRuleTurnsFiveOff();
    void resetButtonsWriteTheirRow_data();
    void resetButtonsWriteTheirRow();
    void badMailerIdRefused();
    void storedMailerIdShownAsIs();
    void licenseCodeChecked();
    void mailDatFolderKeptWhole();
    void printerKinds();
    void tagFormatChosen();
    void programWindowsAreOffered();
    void currentTabMarked();
    void tagDefaultsCascade();
    void originZipAndActCodes();
    void deleteTempFilesAsksFirst_data();
    void deleteTempFilesAsksFirst();
};

// One row for each setting: the control, the value to give it, the key in the file and the text
// expected there. The last is separate because the stored form can differ from the value: 3 copies
// are stored as "03", and the button DEFAULT_TAG:1 as "Sack".
void TestCrlnSetup::eachTabRoundTrips_data()
{
    QTest::addColumn<QString>("control");
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("stored");
    // "Program &Setup"
    QTest::newRow("mailer") << "MAILER" << QVariant("Acme Presort") << "Mailer" << "Acme Presort";
    QTest::newRow("origin city") << "ORIGIN_CITY" << QVariant("Dayton OH 45401") << "City Origin" << "Dayton OH 45401";
    QTest::newRow("origin zip") << "ORIGIN_ZIP" << QVariant("45401") << "Zip Origin" << "45401";
    QTest::newRow("mailer id") << "MAILERID" << QVariant("901234567") << "MailerID" << "901234567";
    QTest::newRow("license code") << "GCAPROVIDERCODE" << QVariant("AB12") << "GCA Provider Code" << "AB12";
    QTest::newRow("no over-rides") << "NO_OVER_RIDES" << QVariant(true) << "No OverRide" << "1";
    QTest::newRow("previous tag") << "DISPLAY_PREV_LABEL" << QVariant(true) << "Display Prev" << "1";
    QTest::newRow("print on demand") << "PRINT_ON_ENTER" << QVariant(true) << "Insert Enter" << "1";
    QTest::newRow("fast barcode") << "USEFASTBARCODE" << QVariant(true) << "Use FAST Barcode" << "1";
    QTest::newRow("startup") << "STARTUP:1" << QVariant(true) << "Startup" << "1";
    // The number after the colon picks one button of a group, and here it is also what gets
    // stored: button 2 gives "2".
    QTest::newRow("print order") << "PRINTCIDORDER:2" << QVariant(true) << "Print by CID" << "2";
    QTest::newRow("manual update") << "BFORCEMANUALQNLLDATAUPDATE" << QVariant(false) << "UpdateDestFilesManually"
                                   << "0";
    // "&Tag Defaults / IM"
    QTest::newRow("default tag") << "DEFAULT_TAG:1" << QVariant(true) << "Default Tag" << "Sack";
    QTest::newRow("overwrite pallets") << "OVERWRITEPALLETSWITHUCID" << QVariant(true) << "OvrwritePallets" << "1";
    QTest::newRow("overwrite trays") << "OVERWRITETRAYSACKSLABEL24" << QVariant(true) << "OvrwriteTraySacks" << "1";
    // "E&xtraneous Line"
    QTest::newRow("container id") << "CONTAINER_ID" << QVariant(true) << "Container ID" << "1";
    QTest::newRow("pieces") << "PIECES" << QVariant(true) << "Pieces" << "1";
    QTest::newRow("packages text") << "USER_FIELD4" << QVariant("PKGS") << "User 4" << "PKGS";
    QTest::newRow("user prompt") << "USER_PROMPT2" << QVariant("Route") << "User Prompt 2" << "Route";
    QTest::newRow("user default") << "USER_FIELD3" << QVariant("R12") << "User 3" << "R12";
    QTest::newRow("import user info") << "EXTRANEOUSOVERRIDE" << QVariant(true) << "Extraneous Override" << "1";
    // "Non ACT &Airport Codes"
    QTest::newRow("non act") << "NO_ACT_3" << QVariant("ABC") << "Not ACT3" << "ABC";
    // "&Printers"
    QTest::newRow("copies") << "COPIES" << QVariant(3) << "Def Copies" << "03";
    QTest::newRow("4x7 placards") << "BPP4X7" << QVariant(true) << "Pallet Placard 4x7" << "1";
    // "Advanced Setup"
    QTest::newRow("tray resolution") << "LTRAYPRINTERRESOLUTION" << QVariant(300) << "TrayPrinterResolution" << "300";
    // Stored with a point as decimal sign and without padding: 2.45 stays "2.45", and 20.5 below
    // stays "20.5".
    QTest::newRow("ratio") << "RCHAR10_RATIO" << QVariant(2.45) << "rChar10_Ratio" << "2.45";
    QTest::newRow("imcl") << "RIMCL_XDIM" << QVariant(20.5) << "rIMCL_Xdim" << "20.5";
    // "Maintenance"
    QTest::newRow("temp files") << "WRITEOUTKRDXMLFILES" << QVariant(false) << "WriteOutKRDXMLFiles" << "0";
    QTest::newRow("days") << "DELETEKRDXMLFILESOLDERTHANDAYS" << QVariant(7) << "DeleteKRDXMLFilesOlderThanDays"
                          << "7";
}

void TestCrlnSetup::eachTabRoundTrips()
{
    QFETCH(QString, control);
    QFETCH(QVariant, value);
    QFETCH(QString, key);
    QFETCH(QString, stored);
    Rig rig;
    // The overwrite and 4x7 boxes are enabled only while Intelligent Mail is on, and OK then asks
    // for a Mailer ID. Without these two values some rows would fail for reasons of their own.
    rig.store(QStringLiteral("ParticipateIMB"), QStringLiteral("1"));
    rig.store(QStringLiteral("MailerID"), QStringLiteral("123456"));
    {
        // The block ends the first window before the second is opened, so the value compared at
        // the end has been through the file.
        auto w = rig.open();
        QWidget *c = w->control<QWidget>(control);
        QVERIFY2(c, qPrintable(control));
        QVERIFY(c->isEnabled());
        setValue(c, value);
        button(*w, QStringLiteral("OK"))->click();
        QVERIFY(!w->isVisible());
        // Closing alone is not enough: Cancel hides the window too.
        QCOMPARE(w->result(), int(QDialog::Accepted));
    }
    QVERIFY(rig.fx.messages.shown().empty());
    QCOMPARE(rig.stored(key), stored);
    auto again = rig.open();
    // Compares the control and not only the file, so a value that is written well but read back
    // wrongly also fails.
    QCOMPARE(valueOf(again->control<QWidget>(control)), value);
    again->reject();
}

// The same test for both ways of leaving without OK, as each must undo the edits.
void TestCrlnSetup::cancelAndCloseReload_data()
{
    QTest::addColumn<bool>("closeBox");
    QTest::newRow("cancel") << false;
    QTest::newRow("close box") << true;
}

void TestCrlnSetup::cancelAndCloseReload()
{
    QFETCH(bool, closeBox);
    Rig rig;
    rig.store(QStringLiteral("Mailer"), QStringLiteral("Kept Mailer"));
    rig.store(QStringLiteral("Auto Container"), QStringLiteral("0"));
    rig.store(QStringLiteral("TrayPrinterResolution"), QStringLiteral("300"));
    // Brings the stored values into the context before the window opens, so the 0 for Auto
    // Container is known to be there when the window turns it into 1.
    LoadSettings(rig.fx.ctx);
    // The whole text is kept, not single keys, so even an added or reordered line would show at
    // the end.
    const QString fileBefore = [&] {
        QFile f(rig.fx.ctx.glo.SETTINGSFILE);
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }();
    auto w = rig.open();
    // the window forces autonumbering on
    QCOMPARE(int(rig.fx.ctx.tco.AUTO_CONTAINER_ID), 1);
    w->control<QLineEdit>(QStringLiteral("MAILER"))->setText(QStringLiteral("Half edited"));
    // This button writes to the context at once: 300 becomes 600 with no OK. Cancel therefore has
    // something to take back besides the edited fields.
    button(*w, QStringLiteral("TRAYLASERBUTTON"))->click();
    QCOMPARE(rig.fx.ctx.tco.LTRAYPRINTERRESOLUTION, 600);
    if (closeBox)
        w->close();
    else
        button(*w, QStringLiteral("CANCEL"))->click();
    QVERIFY(!w->isVisible());
    QCOMPARE(int(rig.fx.ctx.request.GlobalResponse), int(WindowRequest::RequestCancelled));
    // "Half edited" was only in the control, yet OK would have stored it. The context has to hold
    // the file's name again, with 0 and 300 next to it.
    QCOMPARE(rig.fx.ctx.tco.MAILER, QStringLiteral("Kept Mailer"));
    QCOMPARE(int(rig.fx.ctx.tco.AUTO_CONTAINER_ID), 0);
    QCOMPARE(rig.fx.ctx.tco.LTRAYPRINTERRESOLUTION, 300);
    QFile f(rig.fx.ctx.glo.SETTINGSFILE);
    QVERIFY(f.open(QIODevice::ReadOnly));
    QCOMPARE(QString::fromUtf8(f.readAll()), fileBefore);

    // A window destroyed while open leaves nothing half edited either.
    auto gone = rig.open();
    gone->control<QLineEdit>(QStringLiteral("MAILER"))->setText(QStringLiteral("Half edited"));
    gone->control<QCheckBox>(QStringLiteral("PARTICIPATEINIMB"))->click();
    // Destroys the window with neither Cancel nor close, so the context must be put right on the
    // way out of the object itself.
    gone.reset();
    QCOMPARE(rig.fx.ctx.tco.MAILER, QStringLiteral("Kept Mailer"));
    QCOMPARE(int(rig.fx.ctx.imb.PARTICIPATEINIMB), 0);
    QCOMPARE(int(rig.fx.ctx.tco.AUTO_CONTAINER_ID), 0);
}

// The five are the two print flags and the three boxes in dependent. The flags are checked through
// the file only, the boxes on the window as well.
void TestCrlnSetup::intelligentMailRuleTurnsFiveOff()
{
    Rig rig;
    // Starts with the six keys at 1, so each 0 found later was written by the rule and is no
    // default.
    for (const char *k : {"ParticipateIMB", "PrintIMTB", "PrintIMCB", "OvrwritePallets", "OvrwriteTraySacks",
                          "Pallet Placard 4x7"})
        rig.store(QString::fromLatin1(k), QStringLiteral("1"));
    rig.store(QStringLiteral("MailerID"), QStringLiteral("123456"));
    auto w = rig.open();
    QCheckBox *participate = w->control<QCheckBox>(QStringLiteral("PARTICIPATEINIMB"));
    const QStringList dependent{"OVERWRITEPALLETSWITHUCID", "OVERWRITETRAYSACKSLABEL24", "BPP4X7"};
    for (const QString &n : dependent)
        QVERIFY(w->control<QCheckBox>(n)->isEnabled());
    // Stored as 1, so this click turns Intelligent Mail off. The boxes have to lose their check
    // mark as well as being greyed, or their old 1 would be saved.
    participate->click();
    for (const QString &n : dependent) {
        QVERIFY2(!w->control<QCheckBox>(n)->isEnabled(), qPrintable(n));
        QVERIFY2(!w->control<QCheckBox>(n)->isChecked(), qPrintable(n));
    }
    button(*w, QStringLiteral("OK"))->click();
    QVERIFY(!w->isVisible());
    for (const char *k : {"ParticipateIMB", "PrintIMTB", "PrintIMCB", "OvrwritePallets", "OvrwriteTraySacks",
                          "Pallet Placard 4x7"})
        QCOMPARE(rig.stored(QString::fromLatin1(k)), QStringLiteral("0"));

    // On again: only the two print flags come back.
    auto again = rig.open();
    again->control<QCheckBox>(QStringLiteral("PARTICIPATEINIMB"))->click();
    // Enabled again but not checked: the user has to choose them anew, and so the two keys read at
    // the end are still 0.
    for (const QString &n : dependent)
        QVERIFY(again->control<QCheckBox>(n)->isEnabled());
    button(*again, QStringLiteral("OK"))->click();
    QVERIFY(!again->isVisible());
    QCOMPARE(rig.stored(QStringLiteral("PrintIMTB")), QStringLiteral("1"));
    QCOMPARE(rig.stored(QStringLiteral("PrintIMCB")), QStringLiteral("1"));
    QCOMPARE(rig.stored(QStringLiteral("OvrwritePallets")), QStringLiteral("0"));
    QCOMPARE(rig.stored(QStringLiteral("Pallet Placard 4x7")), QStringLiteral("0"));
}

// A row lists the values a button sets and, at its end, one or two that it must leave alone. These
// keep the 1 stored before: the laser button for trays leaves lPalPrinterResolution=1.
void TestCrlnSetup::resetButtonsWriteTheirRow_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<QStringList>("row");   // key=value
    QTest::newRow("trays laser") << "TRAYLASERBUTTON"
                                 << QStringList{"TrayPrinterResolution=600", "IMTL_Xdim=14", "Char10_Xdim=14.778",
                                                "rChar10_Ratio=2.5", "lPalPrinterResolution=1"};
    QTest::newRow("trays thermal") << "TRAYTHERMALBUTTON"
                                   << QStringList{"TrayPrinterResolution=203", "IMTL_Xdim=14.778",
                                                  "Char10_Xdim=14.778", "rChar10_Ratio=2.7", "rIMCL_Xdim=1"};
    QTest::newRow("pallets laser") << "PALLETLASERBUTTON"
                                   << QStringList{"lPalPrinterResolution=600", "rIMCL_Xdim=23", "rIMCL4x7_Xdim=21",
                                                  "TrayPrinterResolution=1", "rChar10_Ratio=1"};
}

void TestCrlnSetup::resetButtonsWriteTheirRow()
{
    // Declares a local variable named button, which hides the helper of that name. The calls below
    // therefore need the leading colons.
    QFETCH(QString, button);
    QFETCH(QStringList, row);
    Rig rig;
    // 1 is the value of none of the buttons' settings, so it marks the fields that were not
    // touched.
    for (const char *k : {"TrayPrinterResolution", "IMTL_Xdim", "Char10_Xdim", "rChar10_Ratio",
                          "lPalPrinterResolution", "rIMCL_Xdim", "rIMCL4x7_Xdim"})
        rig.store(QString::fromLatin1(k), QStringLiteral("1"));
    auto w = rig.open();
    ::button(*w, button)->click();
    ::button(*w, QStringLiteral("OK"))->click();
    for (const QString &kv : row) {
        // The first part is the key, the second the expected text, as in IMTL_Xdim and 14.
        const QStringList p = kv.split(QLatin1Char('='));
        QCOMPARE(rig.stored(p[0]), p[1]);
    }
}

// Goes through three OKs in one window: a wrong length, no ID at all, and no ID with Intelligent
// Mail off. A refused OK must leave the window open for the next attempt.
void TestCrlnSetup::badMailerIdRefused()
{
    Rig rig;
    rig.store(QStringLiteral("ParticipateIMB"), QStringLiteral("1"));
    rig.store(QStringLiteral("MailerID"), QStringLiteral("123456"));
    auto w = rig.open();
    // Moves away from the first tab, so that the jump back to the field's tab after the refusal
    // can be seen.
    w->tabs()->setCurrentIndex(4);
    QLineEdit *id = w->control<QLineEdit>(QStringLiteral("MAILERID"));
    // Seven digits. The IDs accepted in these tests have six, as 123456, or nine, as 901234567.
    id->setText(QStringLiteral("1234567"));
    button(*w, QStringLiteral("OK"))->click();
    QVERIFY(w->isVisible());
    QCOMPARE(rig.fx.messages.shown().size(), size_t(1));
    QCOMPARE(rig.fx.messages.shown()[0].title, QStringLiteral("Warning..."));
    QVERIFY(rig.fx.messages.shown()[0].text.startsWith(QStringLiteral("1234567 is not a Mailer ID.")));
    QCOMPARE(w->tabs()->currentIndex(), 0);
    // The refusal comes before the saving, so the old ID is still in the file.
    QCOMPARE(rig.stored(QStringLiteral("MailerID")), QStringLiteral("123456"));
    // No Mailer ID while Intelligent Mail is on: refused too.
    id->setText(QString());
    button(*w, QStringLiteral("OK"))->click();
    QVERIFY(w->isVisible());
    QVERIFY(rig.fx.messages.shown().back().text.startsWith(QStringLiteral("Please enter Mailer ID.")));
    // ... and allowed once it is off.
    w->control<QCheckBox>(QStringLiteral("PARTICIPATEINIMB"))->click();
    button(*w, QStringLiteral("OK"))->click();
    QVERIFY(!w->isVisible());
    // An empty field is saved as the number 0, not as a blank.
    QCOMPARE(rig.stored(QStringLiteral("MailerID")), QStringLiteral("0"));
}

// Stored values keep their form until the user saves again.
void TestCrlnSetup::storedMailerIdShownAsIs()
{
    Rig rig;
    // Seven digits would be refused on OK, but merely opening the window must neither hide nor
    // change them.
    rig.store(QStringLiteral("MailerID"), QStringLiteral("1234567"));
    auto w = rig.open();
    QCOMPARE(w->control<QLineEdit>(QStringLiteral("MAILERID"))->text(), QStringLiteral("1234567"));
    button(*w, QStringLiteral("CANCEL"))->click();
    QCOMPARE(rig.stored(QStringLiteral("MailerID")), QStringLiteral("1234567"));
    // The context holds the ID as a number, so leading zeros exist only in the field.
    QCOMPARE(rig.fx.ctx.tco.MAILERID, 1234567);
    rig.store(QStringLiteral("MailerID"), QStringLiteral("45"));
    auto six = rig.open();
    // Shorter numbers are filled up to six digits for display. 45 is shown as 000045, passes OK in
    // that form and is saved as 45 again.
    QCOMPARE(six->control<QLineEdit>(QStringLiteral("MAILERID"))->text(), QStringLiteral("000045"));
    button(*six, QStringLiteral("OK"))->click();
    QCOMPARE(rig.stored(QStringLiteral("MailerID")), QStringLiteral("45"));
}

// A code of the wrong length is refused, and so is a blank one once the override box is checked.
// The four characters at the end satisfy both.
void TestCrlnSetup::licenseCodeChecked()
{
    Rig rig;
    auto w = rig.open();
    w->control<QLineEdit>(QStringLiteral("GCAPROVIDERCODE"))->setText(QStringLiteral("AB"));
    button(*w, QStringLiteral("OK"))->click();
    QVERIFY(w->isVisible());
    QCOMPARE(rig.fx.messages.shown().back().text, QStringLiteral("User License Code must be 4 characters long."));
    w->control<QLineEdit>(QStringLiteral("GCAPROVIDERCODE"))->clear();
    w->control<QCheckBox>(QStringLiteral("BOPTIONTOOVERRIDEMDUCID"))->setChecked(true);
    button(*w, QStringLiteral("OK"))->click();
    QVERIFY(w->isVisible());
    QCOMPARE(rig.fx.messages.shown().back().text, QStringLiteral("Please enter User License Code."));
    // Two refused OKs have written nothing: even the checked box has no key yet.
    QCOMPARE(rig.stored(QStringLiteral("Override MDUCID")), QStringLiteral("<none>"));
    w->control<QLineEdit>(QStringLiteral("GCAPROVIDERCODE"))->setText(QStringLiteral("AB12"));
    button(*w, QStringLiteral("OK"))->click();
    QVERIFY(!w->isVisible());
    QCOMPARE(rig.stored(QStringLiteral("Override MDUCID")), QStringLiteral("1"));
}

void TestCrlnSetup::mailDatFolderKeptWhole()
{
    Rig rig;
    // 87 characters with a dot in a folder name, so a path cut to a fixed length or split at the
    // dot would be noticed.
    const QString folder = QStringLiteral("/srv/mail.dat/") + QString(70, QLatin1Char('x')) + QStringLiteral("/in");
    SetupWindows windows;
    QString startedAt = QStringLiteral("<not asked>");
    windows.chooseFolder = [&](const QString &title, const QString &start) {
        startedAt = start;
        // QCOMPARE leaves its function with a plain return when it fails, which a lambda returning
        // a QString does not allow. The inner lambda returns nothing and so can hold it.
        [&] { QCOMPARE(title, QStringLiteral("Select Directory")); }();
        return folder;
    };
    rig.store(QStringLiteral("Mail.Dat Dir"), QStringLiteral("/old"));
    auto w = rig.open(windows);
    button(*w, QStringLiteral("MAILDAT_DIRECTORYBUTTON"))->click();
    // The chooser starts at the folder stored before, not at a blank one.
    QCOMPARE(startedAt, QStringLiteral("/old"));
    QCOMPARE(w->control<QLineEdit>(QStringLiteral("MAILDAT_DIRECTORY"))->text(), folder);
    button(*w, QStringLiteral("OK"))->click();
    QCOMPARE(rig.stored(QStringLiteral("Mail.Dat Dir")), folder);
}

// Switches the sack printer from none to a direct printer and then to a Windows printer, and
// follows the controls that depend on the kind. Tray and pallet buttons are then tried for the
// pop-up alone.
void TestCrlnSetup::printerKinds()
{
    Rig rig;
    rig.store(QStringLiteral("Sack Format"), QStringLiteral("Sack 4x2"));
    SetupWindows windows;
    QStringList titles;
    windows.choosePrinter = [&](const QString &title, QString &name) {
        // Notes the name as it arrives, before it is replaced, so the test can see which printer
        // was offered as the current one.
        titles << title + QStringLiteral(" from ") + name;
        name = QStringLiteral("Office Laser");
        return true;
    };
    // Answers as a user who chooses no format, so the format field can show only what the printer
    // change did to it.
    windows.chooseFormat = [](uint8_t, tagmedia &) { return false; };
    windows.chooseDirectPrinter = [](tagprinters &tpr) {
        tpr.PRINTERNAME = QStringLiteral("Zebra 1");
        tpr.PRINTERNUMBER = 258;
        return true;
    };
    auto w = rig.open(windows);
    QCheckBox *twoInch = w->control<QCheckBox>(QStringLiteral("BDIRECTPRINTISTWOINCHSACK"));
    QPushButton *sackFormat = button(*w, QStringLiteral("SACKFORMATBUTTON"));
    // A control on a tab that is not in front counts as not visible. With this tab current,
    // isVisible() depends on the printer kind alone.
    w->tabs()->setCurrentIndex(4);
    QVERIFY(!twoInch->isVisible());

    // Answers count from 1 and skip the separator: 1 is the Windows printer, 2 the direct printer,
    // 3 Cancel. The answer must be set before the click that opens the pop-up.
    rig.fx.dialogs.answerPopup(2);
    button(*w, QStringLiteral("SACKPRINTERBUTTON"))->click();
    QCOMPARE(rig.fx.dialogs.popups().last(), QStringLiteral("Windows Printer|Direct Printer Support|-|Cancel"));
    QCOMPARE(w->control<QLineEdit>(QStringLiteral("SACK_PRINTER"))->text(), QStringLiteral("Zebra 1"));
    QCOMPARE(int(rig.fx.ctx.tco.SACK_PRINTER_TYPE), 2);
    // A direct printer takes no format from this field: the stored "Sack 4x2" is cleared and its
    // button greyed.
    QCOMPARE(w->control<QLineEdit>(QStringLiteral("SACK_FORMAT"))->text(), QString());
    QVERIFY(!sackFormat->isEnabled());
    QVERIFY(twoInch->isVisible() && twoInch->isEnabled());
    QVERIFY(w->control<QLabel>(QStringLiteral("SACKDPIMAGE"))->isVisible());

    rig.fx.dialogs.answerPopup(1);
    button(*w, QStringLiteral("SACKPRINTERBUTTON"))->click();
    // The Windows chooser gets the direct printer's name as the current one.
    QCOMPARE(titles, QStringList{QStringLiteral("Select Default Sack Tag Printer from Zebra 1")});
    QCOMPARE(int(rig.fx.ctx.tco.SACK_PRINTER_TYPE), 0);
    QVERIFY(!twoInch->isVisible());
    QVERIFY(sackFormat->isEnabled());
    // Going back to a Windows printer enables the button but does not bring the cleared format
    // back.
    QCOMPARE(w->control<QLineEdit>(QStringLiteral("SACK_FORMAT"))->text(), QString());

    // Cancel in the pop-up changes nothing; the pallet printer has no pop-up.
    rig.fx.dialogs.answerPopup(3);
    button(*w, QStringLiteral("TRAYPRINTERBUTTON"))->click();
    QCOMPARE(w->control<QLineEdit>(QStringLiteral("TRAY_PRINTER"))->text(), QString());
    // Counted before the click, so that the comparison after it shows a pop-up that should not be
    // there.
    const int popups = int(rig.fx.dialogs.popups().size());
    button(*w, QStringLiteral("PALLETPRINTERBUTTON"))->click();
    QCOMPARE(int(rig.fx.dialogs.popups().size()), popups);
    QCOMPARE(titles.last(), QStringLiteral("Select Default Pallet Tag Printer from "));
    button(*w, QStringLiteral("OK"))->click();
    QCOMPARE(rig.stored(QStringLiteral("Sack Printer")), QStringLiteral("Office Laser"));
    QCOMPARE(rig.stored(QStringLiteral("Sack Printer Type")), QStringLiteral("0"));
    QCOMPARE(rig.stored(QStringLiteral("Pallet Printer")), QStringLiteral("Office Laser"));
}

// The format has two parts: the description goes into the field, the name only into the file under
// its own key.
void TestCrlnSetup::tagFormatChosen()
{
    Rig rig;
    SetupWindows windows;
    QList<int> kinds;
    windows.chooseFormat = [&](uint8_t kind, tagmedia &tme) {
        kinds << kind;
        tme.DESC = QStringLiteral("ACT 4x1");
        tme.NAME = QStringLiteral("ACT41");
        return true;
    };
    auto w = rig.open(windows);
    button(*w, QStringLiteral("ACTFORMATBUTTON"))->click();
    // One call with kind 4: this number is how the chooser learns which button asked.
    QCOMPARE(kinds, QList<int>{4});
    QCOMPARE(w->control<QLineEdit>(QStringLiteral("ACT_FORMAT"))->text(), QStringLiteral("ACT 4x1"));
    button(*w, QStringLiteral("OK"))->click();
    QCOMPARE(rig.stored(QStringLiteral("ACT Format")), QStringLiteral("ACT 4x1"));
    QCOMPARE(rig.stored(QStringLiteral("ACT Name")), QStringLiteral("ACT41"));
}

// Uses the program's own choosers and lists in place of the test's, and checks that the buttons
// then have something behind them. No chooser is run to its end, since that would wait for a user.
void TestCrlnSetup::programWindowsAreOffered()
{
    Rig rig;
    // Declared before the window and so destroyed after it, as the window's defaults are built on
    // these lists.
    auto lists = startLabelingLists(rig.fx.ctx);
    auto w = rig.open(DefaultSetupWindows(rig.fx.ctx, nullptr), MakeMailListDefaults(*lists));
    QVERIFY(button(*w, QStringLiteral("HELP"))->isEnabled());
    QVERIFY(button(*w, QStringLiteral("HELP"))->toolTip().isEmpty());
    QStringList on{"ORIGIN_ZIPBUTTON", "MAILDAT_DIRECTORYBUTTON", "TRAYPRINTERBUTTON", "TRAYFORMATBUTTON",
                   "PALLETPRINTERBUTTON"};
    // Gives NO_ACT_1BUTTON to NO_ACT_6BUTTON.
    for (int i = 1; i <= 6; ++i)
        on << QStringLiteral("NO_ACT_%1BUTTON").arg(i);
    for (const QString &n : on)
        QVERIFY2(button(*w, n)->isEnabled(), qPrintable(n));
    // The tag defaults come from the labeling lists, each narrowing the next.
    QComboBox *cls = w->control<QComboBox>(QStringLiteral("DEF_CLASS"));
    QVERIFY(cls->isEnabled());
    QVERIFY(cls->count() > 1);
    for (const char *n : {"DEF_PIECE", "DEF_PRESORT", "DEF_PREPARATION"})
        QVERIFY2(w->control<QComboBox>(QString::fromLatin1(n))->count() > 0, n);
    // The direct-printer list is offered in the pop-up; closing it changes nothing.
    button(*w, QStringLiteral("ACTPRINTERBUTTON"))->click();
    QCOMPARE(rig.fx.dialogs.popups().last(), QStringLiteral("Windows Printer|Direct Printer Support|-|Cancel"));
    w->reject();
    // The context outlives the lists at the end of this function, so it must not keep a pointer to
    // them.
    rig.fx.ctx.lists = nullptr;
}

// The current tab is marked by three added blanks and red text. Both must be taken off again when
// another tab comes to the front.
void TestCrlnSetup::currentTabMarked()
{
    Rig rig;
    auto w = rig.open();
    QTabBar *bar = w->tabs()->tabBar();
    QCOMPARE(bar->tabText(0), QStringLiteral("Program &Setup   "));
    QCOMPARE(bar->tabTextColor(0), QColor(0xFF, 0, 0));
    w->tabs()->setCurrentIndex(2);
    QCOMPARE(bar->tabText(0), QStringLiteral("Program &Setup"));
    QVERIFY(bar->tabTextColor(0) != QColor(0xFF, 0, 0));
    QCOMPARE(bar->tabText(2), QStringLiteral("E&xtraneous Line   "));
    QCOMPARE(bar->tabTextColor(2), QColor(0xFF, 0, 0));
    QCOMPARE(w->windowTitle(), QStringLiteral("Crateline Setup"));
    w->reject();
}

void TestCrlnSetup::tagDefaultsCascade()
{
    Rig rig;
    // Class and presort are stored but no piece type. The window must still get from "Standard
    // Mail" to "S Letters", or the stored presort would not be in its list.
    rig.store(QStringLiteral("Def Class"), QStringLiteral("Standard Mail"));
    rig.store(QStringLiteral("Def Presort"), QStringLiteral("S Letters 5-Digit"));
    auto w = rig.open({}, std::make_unique<FakeLists>());
    QComboBox *cls = w->control<QComboBox>(QStringLiteral("DEF_CLASS"));
    QComboBox *presort = w->control<QComboBox>(QStringLiteral("DEF_PRESORT"));
    QComboBox *prep = w->control<QComboBox>(QStringLiteral("DEF_PREPARATION"));
    QCOMPARE(cls->currentText(), QStringLiteral("Standard Mail"));
    QCOMPARE(presort->currentText(), QStringLiteral("S Letters 5-Digit"));
    QCOMPARE(prep->currentText(), QStringLiteral("S Letters 5-Digit Tray"));
    // A new class refills the lists below it.
    cls->setCurrentIndex(0);
    // Qt sends activated only for a choice made by the user, not for setCurrentIndex, so the test
    // sends it itself.
    emit cls->activated(0);
    QCOMPARE(w->control<QComboBox>(QStringLiteral("DEF_PIECE"))->currentText(), QStringLiteral("F Letters"));
    // The old 5-Digit choice is not carried over: each refilled list starts at its first entry.
    QCOMPARE(presort->currentText(), QStringLiteral("F Letters 3-Digit"));
    presort->setCurrentIndex(1);
    emit presort->activated(1);
    // A change in the middle refills only what lies below it; class and piece type keep their
    // values, as the saved keys show.
    QCOMPARE(prep->currentText(), QStringLiteral("F Letters 5-Digit Tray"));
    button(*w, QStringLiteral("OK"))->click();
    QCOMPARE(rig.stored(QStringLiteral("Def Class")), QStringLiteral("First-Class Mail"));
    QCOMPARE(rig.stored(QStringLiteral("Def Piece")), QStringLiteral("F Letters"));
    QCOMPARE(rig.stored(QStringLiteral("Def Presort")), QStringLiteral("F Letters 5-Digit"));
    QCOMPARE(rig.stored(QStringLiteral("Def Preparation")), QStringLiteral("F Letters 5-Digit Tray"));
}

void TestCrlnSetup::originZipAndActCodes()
{
    Rig rig;
    SetupWindows windows;
    // Answers with nine digits and a city with blanks at its end, to show what the window makes of
    // them: the ZIP field keeps the first five digits, while the city line drops the blanks and
    // keeps the ZIP whole.
    windows.chooseOriginZip = [](QString &zip, QString &city, QString &state) {
        zip = QStringLiteral("454019999");
        city = QStringLiteral("DAYTON  ");
        state = QStringLiteral("OH");
        return true;
    };
    // One answer for each of the two clicks; the blank one stands for a window closed without a
    // choice.
    QStringList codes{QStringLiteral("XYZ"), QString()};
    windows.chooseActCode = [&] { return codes.takeFirst(); };
    auto w = rig.open(windows);
    button(*w, QStringLiteral("ORIGIN_ZIPBUTTON"))->click();
    QCOMPARE(w->control<QLineEdit>(QStringLiteral("ORIGIN_ZIP"))->text(), QStringLiteral("45401"));
    QCOMPARE(w->control<QLineEdit>(QStringLiteral("ORIGIN_CITY"))->text(), QStringLiteral("DAYTON OH 454019999"));
    // The chosen ZIP is also reported as a completed request.
    QCOMPARE(int(rig.fx.ctx.request.GlobalResponse), int(WindowRequest::RequestCompleted));
    button(*w, QStringLiteral("NO_ACT_2BUTTON"))->click();
    QCOMPARE(w->control<QLineEdit>(QStringLiteral("NO_ACT_2"))->text(), QStringLiteral("XYZ"));
    // nothing chosen: the field stays
    button(*w, QStringLiteral("NO_ACT_2BUTTON"))->click();
    QCOMPARE(w->control<QLineEdit>(QStringLiteral("NO_ACT_2"))->text(), QStringLiteral("XYZ"));
    button(*w, QStringLiteral("OK"))->click();
    QCOMPARE(rig.stored(QStringLiteral("Zip Origin")), QStringLiteral("45401"));
    QCOMPARE(rig.stored(QStringLiteral("Not ACT2")), QStringLiteral("XYZ"));
}

void TestCrlnSetup::deleteTempFilesAsksFirst_data()
{
    QTest::addColumn<int>("answer");
    QTest::newRow("yes") << int(Msg::Yes);
    QTest::newRow("no") << int(Msg::No);
}

void TestCrlnSetup::deleteTempFilesAsksFirst()
{
    QFETCH(int, answer);
    Rig rig;
    // The service gets the fixture's data folder, so the deletion stays within the test's own
    // files.
    BarcodeService::Options o;
    o.dataFolder = rig.fx.ctx.glo.DATAPATH;
    BarcodeService service(o);
    rig.fx.ctx.barcodes = &service;
    // The folder has to be there before a file can be created in it.
    QVERIFY(QDir().mkpath(service.requestFolder()));
    const QString kept = service.requestFolder() + QStringLiteral("/today.xml");
    QFile f(kept);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.close();
    auto w = rig.open();
    // Queued before the click, because the question is asked and answered while click() runs.
    rig.fx.messages.answer(answer);
    button(*w, QStringLiteral("DELETEJTSBUTTON"))->click();
    QCOMPARE(rig.fx.messages.shown().size(), size_t(1));
    const auto &asked = rig.fx.messages.shown()[0];
    QCOMPARE(asked.text, QStringLiteral("Are you sure you want to delete KRD temp files now?"));
    QCOMPARE(asked.title, QString());
    QCOMPARE(asked.buttons, Msg::Yes | Msg::No);
    // No is preselected, so pressing Enter without reading deletes nothing.
    QCOMPARE(asked.defaultChoice, int(Msg::No));
    // even files of today go
    QCOMPARE(QFile::exists(kept), answer != Msg::Yes);
    w->reject();
    // The service is destroyed before the fixture, so the context must let go of it first.
    rig.fx.ctx.barcodes = nullptr;
}

QTEST_MAIN(TestCrlnSetup)
#include "test_crlnsetup.moc"
