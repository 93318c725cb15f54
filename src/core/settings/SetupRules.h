#pragma once
// The rules of the settings window ("crlnSetup") that need no window.
#include "core/settings/tagsetup.h"

#include <QString>
#include <QStringList>
#include <cstdint>
#include <memory>

struct AppContext;

// "Participate in Intelligent Mail Barcodes": on sets both print flags;
// off clears them, both overwrite flags and the 4x7 placard option.
void ApplyIntelligentMailRule(AppContext &ctx, bool participate);

// The reset buttons of "Advanced Setup".
enum class BarcodeDefaults { TraySackLaser, TraySackThermal, PalletLaser };
void ResetBarcodeDefaults(tagsetup &tco, BarcodeDefaults which);

// "Normal" for 0, "View Last Print Job" for 1.
QString StartupOptionText(uint8_t startup);

// The Mailer ID as the entry shows it: a 6-digit ID with its leading
// zeros, a 9-digit one as it is, 0 as "0", any other stored value as its
// number.
QString MailerIdEntryText(int32_t mailerId);

// A Mailer ID typed in the window: six digits not beginning with 9 (a value
// from 1 to 899999) or nine digits beginning with 9; 0 only while
// Intelligent Mail is off. ok false with the message otherwise.
struct MailerIdEntry {
    bool ok = false;
    int32_t value = 0;
    QString message;
};
MailerIdEntry CheckMailerIdEntry(const QString &typed, bool intelligentMail);

// What OK refuses, in the order it checks.
enum class SetupRefusal { None, LicenseCodeMissing, LicenseCodeLength, MailerId };
struct SetupCheck {
    SetupRefusal refusal = SetupRefusal::None;
    QString message;   // shown with the title "Warning..."
    int32_t mailerId = 0;
};
SetupCheck CheckSetupForOk(const AppContext &ctx, const QString &typedMailerId);

// OK once the checks passed: saves the settings and hands the run-time
// copies to glo. False when the file could not be written (glo keeps its
// values then).
bool AcceptSetup(AppContext &ctx);

// The folder chosen for the Mail.Dat import, kept whole: false with the
// message when it does not fit the setting at all.
bool TakeMailDatFolder(tagsetup &tco, const QString &folder, QString *message);

// Where the four tag-default lists come from: each narrows the next.
class TagDefaultLists {
public:
    virtual ~TagDefaultLists() = default;
    virtual QStringList classes() = 0;
    virtual QStringList pieceTypes(const QString &cls) = 0;
    virtual QStringList presortLevels(const QString &cls, const QString &type) = 0;
    virtual QStringList preparations(const QString &cls, const QString &type, const QString &presort) = 0;
};

// The four drop lists of "&Tag Defaults / IM": class, piece type, presort
// level, preparation. A list is positioned on the setting's value, or on
// its first entry when the value is not in it; a new selection refills the
// lists below it.
class TagDefaultCascade {
public:
    enum Level { Class = 0, PieceType = 1, PresortLevel = 2, Preparation = 3 };
    static constexpr int kLevels = 4;

    explicit TagDefaultCascade(TagDefaultLists &lists) : lists_(lists) {}

    // Fills all four from the settings' defaults.
    void fill(const tagsetup &tco);
    // The user chose entry index of a list.
    void select(int level, int index);

    const QStringList &entries(int level) const { return entries_[level]; }
    int selected(int level) const { return selected_[level]; }
    QString selectedText(int level) const;

    // OK: each list's selected entry into TCO:DEF_CLASS .. DEF_PREPARATION;
    // a list with nothing selected leaves its field as it was.
    void takeInto(tagsetup &tco) const;

private:
    void refill(int level, const QString &current);
    TagDefaultLists &lists_;
    QStringList entries_[kLevels];
    int selected_[kLevels] = {-1, -1, -1, -1};
};

