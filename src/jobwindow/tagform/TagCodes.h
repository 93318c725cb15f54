#pragma once
// The barcodes the tag form builds and lets the user overwrite: the
// 24-digit tray code in four parts and the "99M" pallet code with its
// Mailer ID and serial, with the serials the form obtained.
#include "platform/KrdRecords.h"

#include <QString>
#include <cstdint>
#include <functional>
#include <vector>

struct mcont_label;

// A serial the form obtained and has not yet seen used.
struct ImbReleaseRow {
    QString MID;
    QString IMBTYPE;      // "IMTL" or "IMCL"
    QString CLASSOFMAIL;
    QString IMBNUMBER;
    bool operator==(const ImbReleaseRow &) const = default;
};

// What the builders ask of the form around them.
struct TagCodeEnv {
    bool insert = false;
    bool oneTag = false;
    bool overwriteTraySacks = false;  // IMB:OVERWRITETRAYSACKSLABEL24
    bool overwritePallets = false;    // IMB:OVERWRITEPALLETSWITHUCID
    int32_t settingsMailerId = 0;     // TCO:MAILERID
    int32_t jobSysId = 0;             // TLG:SYSID
    int32_t today = 0;
    int32_t imtbSerial = 0;           // GLO:IMTBSERIAL, used when no service answers
    QString classDigit;               // MailClassDigit(MCL:CLS)
    // One serial request; the service's answer rows (empty: no answer).
    std::function<std::vector<ImbResponseItem>(const ImbRequestItem &)> assignSerial;
};

struct TagCodes {
    enum { Parts = 4 };
    // tray parts: 9, 9, 5 and 1 digits
    int64_t part[Parts] = {};
    int64_t calc[Parts] = {};
    bool edited[Parts] = {};
    bool trayEntries = false;   // the part entries exist
    bool trayEnabled = false;
    // pallet Mailer ID and serial
    int64_t palletMid = 0, palletMidCalc = 0;
    bool palletMidEdited = false;
    QString palletSerial, palletSerialCalc;
    bool palletSerialEdited = false;
    bool palletEntries = false;

    QString barcode10;          // LOC:BARCODE10
    QString barcode24;          // LOC:BARCODE24
    QString mailerIdText;       // LOC:MAILERID, 6 or 9 digits
    QString mailerValue;        // nine digits; blank until computed
    int serialLength = 12;
    bool serialRequested = false;
    int32_t traySerial = 0;     // the serial obtained for the tag
    QString humanReadable24;    // LOC:HUMANREADABLESTRL24
    QString humanReadable2;     // LOC:HUMANREADABLESTR:2
    std::vector<ImbReleaseRow> release;

    // Back to a new tag's state (continuous insert).
    void resetForNewTag();
    bool anyTrayEdit() const { return edited[0] || edited[1] || edited[2] || edited[3]; }
};

// The Mailer ID as nine digits: a 6-digit ID (five or fewer digits
// zero-filled) followed by "000", or the 9-digit ID (seven or eight digits
// zero-filled); serialLength 12 or 9.
QString MailerIdValue(int64_t mailerId, int *serialLength = nullptr);

// The 24-digit tray code from codes.barcode10 and the parts (the rebuild of
// a tray or sack in Intelligent Mail tray mode); asks for a tray serial
// when the code is new or the settings overwrite it.
void BuildTrayCode(TagCodes &codes, mcont_label &mcl, const TagCodeEnv &env);

// The serial text of a pallet code from its unique container ID: the
// digits after "P" of a provider's pallet number (only once the service
// answered), else its last 9 or 12 characters; a number without leading
// zeros; "-" on the left up to the serial length.
QString FormPalletSerialText(const QString &uniqueContainerId, int serialLength, bool answered);

// The "99M" pallet text (and code, as the service or the record give it).
void BuildPalletCode(TagCodes &codes, mcont_label &mcl, const TagCodeEnv &env);

// The Mailer ID rules at save: 'A' for a 6-digit Mailer ID that begins
// with 9, 'B' for a 9-digit one that does not, 0 when the code passes.
char MailerIdRule(const QString &code24, bool trayMode, bool trayMidEdited, bool palletMode, bool palletMidEdited);
QString MailerIdRuleText(char rule);
