#include "core/settings/Settings.h"

#include "core/AppContext.h"
#include "core/settings/TagmediaSeed.h"

#include <cmath>

namespace {

const QString kSection = QStringLiteral("Crateline Setup");

// One settings key: how it is read into the context and written from it.
struct Key {
    const char *name;
    const char *def;
    QString (*write)(const AppContext &);
    void (*read)(AppContext &, const QString &);
};

#define TEXT(key, rec, field, width)                                                     \
    Key{key, "", [](const AppContext &c) { return c.rec.field.left(width); },            \
        [](AppContext &c, const QString &v) { c.rec.field = v.left(width); }}
// A tag-stock code whose default is one of the stocks shipped as seed rows.
#define STOCK(key, field, width, def)                                                    \
    Key{key, def, [](const AppContext &c) { return c.tco.field.left(width); },           \
        [](AppContext &c, const QString &v) { c.tco.field = v.left(width); }}
#define DIGIT(key, rec, field, T)                                                        \
    Key{key, "", [](const AppContext &c) { return SettingsText::digit(c.rec.field); },        \
        [](AppContext &c, const QString &v) { c.rec.field = T(SettingsText::toInteger(v)); }}
#define NUMBER(key, def, rec, field, T)                                                  \
    Key{key, def, [](const AppContext &c) { return SettingsText::number(c.rec.field); }, \
        [](AppContext &c, const QString &v) { c.rec.field = T(SettingsText::toInteger(v)); }}
#define REAL(key, def, field, places)                                                    \
    Key{key, def, [](const AppContext &c) { return SettingsText::real(c.tco.field, places); }, \
        [](AppContext &c, const QString &v) { c.tco.field = SettingsText::toDecimal(v, places); }}

const Key kCopies{"Def Copies", "",
                  [](const AppContext &c) { return SettingsText::twoDigits(c.tco.COPIES); },
                  [](AppContext &c, const QString &v) { c.tco.COPIES = int16_t(SettingsText::toInteger(v)); }};
const Key kWriteOut = NUMBER("WriteOutKRDXMLFiles", "1", tco, WRITEOUTKRDXMLFILES, uint8_t);
const Key kDeleteOlder = NUMBER("DeleteKRDXMLFilesOlderThanDays", "30", tco, DELETEKRDXMLFILESOLDERTHANDAYS, int32_t);
const Key kManualUpdate = NUMBER("UpdateDestFilesManually", "1", glo, BFORCEMANUALQNLLDATAUPDATE, uint8_t);

// From "Mailer" to "Def Preparation".
const Key kHead[] = {
    TEXT("Mailer", tco, MAILER, 40),
    TEXT("Zip Origin", tco, ORIGIN_ZIP, 5),
    TEXT("City Origin", tco, ORIGIN_CITY, 40),
    TEXT("Tray Printer", tco, TRAY_PRINTER, 64),
    NUMBER("Tray Printer Type", "", tco, TRAY_PRINTER_TYPE, uint8_t),
    TEXT("Sack Printer", tco, SACK_PRINTER, 64),
    NUMBER("Sack Printer Type", "", tco, SACK_PRINTER_TYPE, uint8_t),
    TEXT("Pallet Printer", tco, PALLET_PRINTER, 64),
    NUMBER("Pallet Printer Type", "", tco, PALLET_PRINTER_TYPE, uint8_t),
    TEXT("ACT Printer", tco, ACT_PRINTER, 64),
    NUMBER("ACT Printer Type", "", tco, ACT_PRINTER_TYPE, uint8_t),
    TEXT("Tray Format", tco, TRAY_FORMAT, 40),
    STOCK("Tray Name", TRAY_NAME, 10, TagmediaSeedNames::Tray),
    TEXT("Sack Format", tco, SACK_FORMAT, 40),
    STOCK("Sack Name", SACK_NAME, 20, TagmediaSeedNames::Sack),
    TEXT("Pallet Format", tco, PALLET_FORMAT, 40),
    STOCK("Pallet Name", PALLET_NAME, 20, TagmediaSeedNames::Pallet),
    TEXT("ACT Format", tco, ACT_FORMAT, 40),
    STOCK("ACT Name", ACT_NAME, 20, TagmediaSeedNames::Act),
    TEXT("Default Tag", tco, DEFAULT_TAG, 5),
    TEXT("Mail.Dat Dir", tco, MAILDAT_DIRECTORY, 260),
    DIGIT("Continuous Insert", tco, CONTINUOUS_INSERT, uint8_t),
    DIGIT("Display Prev", tco, DISPLAY_PREV_LABEL, uint8_t),
    DIGIT("Container ID", tco, CONTAINER_ID, uint8_t),
    DIGIT("Auto Container", tco, AUTO_CONTAINER_ID, uint8_t),
    DIGIT("Mark Container", tco, TAG_TO_PRINT, uint8_t),
    DIGIT("Pieces", tco, PIECES, uint8_t),
    DIGIT("Packages", tco, PACKAGES, uint8_t),
    DIGIT("Job", tco, JOBNUMBER, uint8_t),
    DIGIT("Date", tco, DATE, uint8_t),
    DIGIT("Time", tco, TIME, uint8_t),
    TEXT("User Prompt 1", tco, USER_PROMPT1, 20),
    TEXT("User Prompt 2", tco, USER_PROMPT2, 20),
    TEXT("User Prompt 3", tco, USER_PROMPT3, 20),
    TEXT("User 1", tco, USER_FIELD1, 20),
    TEXT("User 2", tco, USER_FIELD2, 20),
    TEXT("User 3", tco, USER_FIELD3, 20),
    TEXT("User Prompt 4", tco, USER_PROMPT4, 20),
    TEXT("User 4", tco, USER_FIELD4, 20),
    DIGIT("Startup", tco, STARTUP, uint8_t),
    DIGIT("Insert Enter", tco, PRINT_ON_ENTER, uint8_t),
    DIGIT("Print ACT", tco, PRINT_ACT, uint8_t),
    DIGIT("ACT on Labels", tco, ACT_ON_LABEL, uint8_t),
    DIGIT("No OverRide", tco, NO_OVER_RIDES, uint8_t),
    TEXT("Not ACT1", tco, NO_ACT_1, 3),
    TEXT("Not ACT2", tco, NO_ACT_2, 3),
    TEXT("Not ACT3", tco, NO_ACT_3, 3),
    TEXT("Not ACT4", tco, NO_ACT_4, 3),
    TEXT("Not ACT5", tco, NO_ACT_5, 3),
    TEXT("Not ACT6", tco, NO_ACT_6, 3),
    TEXT("Def Class", tco, DEF_CLASS, 40),
    TEXT("Def Piece", tco, DEF_PIECE, 40),
    TEXT("Def Presort", tco, DEF_PRESORT, 40),
    TEXT("Def Preparation", tco, DEF_PREPARATION, 40),
};

// From "Extraneous Override" to the Intelligent Mail flags.
const Key kMiddle[] = {
    NUMBER("Extraneous Override", "", tco, EXTRANEOUSOVERRIDE, uint8_t),
    NUMBER("Print by CID", "", tco, PRINTCIDORDER, uint8_t),
    NUMBER("Use FAST Barcode", "", tco, USEFASTBARCODE, uint8_t),
    NUMBER("Override MDUCID", "", tco, BOPTIONTOOVERRIDEMDUCID, uint8_t),
    NUMBER("DPIsTwoSack", "", tco, BDIRECTPRINTISTWOINCHSACK, uint8_t),
    NUMBER("MailerID", "", tco, MAILERID, int32_t),
    TEXT("GCA Provider Code", tco, GCAPROVIDERCODE, 4),
    NUMBER("ParticipateIMB", "", imb, PARTICIPATEINIMB, uint8_t),
    NUMBER("OvrwritePallets", "", imb, OVERWRITEPALLETSWITHUCID, uint8_t),
    NUMBER("OvrwriteTraySacks", "", imb, OVERWRITETRAYSACKSLABEL24, uint8_t),
    NUMBER("PrintIMTB", "", imb, PRINTIMTB, uint8_t),
    NUMBER("PrintIMCB", "", imb, PRINTIMCB, uint8_t),
};

// From "TrayPrinterResolution" to "Pallet Placard 4x7".
const Key kTray[] = {
    NUMBER("TrayPrinterResolution", "203", tco, LTRAYPRINTERRESOLUTION, int32_t),
    REAL("IMTL_Xdim", "14.778", RIMTL_XDIM, 4),
    REAL("Char10_Xdim", "14.778", RCHAR10_XDIM, 4),
    REAL("rChar10_Ratio", "2.3", RCHAR10_RATIO, 2),
    NUMBER("Pallet Placard 4x7", "", tco, BPP4X7, uint8_t),
};

const Key kPallet[] = {
    NUMBER("lPalPrinterResolution", "600", tco, LPALPRINTERRESOLUTION, int32_t),
    REAL("rIMCL_Xdim", "23", RIMCL_XDIM, 4),
    REAL("rIMCL4x7_Xdim", "21", RIMCL4X7_XDIM, 4),
};

void load(AppContext &ctx, const ProfileFile &f, const Key &k)
{
    k.read(ctx, f.get(kSection, QLatin1String(k.name), QLatin1String(k.def)));
}

void store(ProfileFile &f, const AppContext &ctx, const Key &k)
{
    f.put(kSection, QLatin1String(k.name), k.write(ctx));
}

} // namespace

void LoadSettings(AppContext &ctx)
{
    ProfileFile f(ctx.glo.SETTINGSFILE.trimmed());
    for (const Key &k : kHead)
        load(ctx, f, k);
    load(ctx, f, kCopies);
    for (const Key &k : kMiddle)
        load(ctx, f, k);
    f.holdWrites();
    f.put(kSection, QStringLiteral("UseKRDBarcodes"));
    for (const Key &k : kTray)
        load(ctx, f, k);
    load(ctx, f, kWriteOut);
    load(ctx, f, kDeleteOlder);
    f.put(kSection, QStringLiteral("UseKRDBarcodesForPal"));
    for (const Key &k : kPallet)
        load(ctx, f, k);
    load(ctx, f, kManualUpdate);
    f.flush();
}

bool SaveSettings(AppContext &ctx)
{
    ProfileFile f(ctx.glo.SETTINGSFILE.trimmed());
    f.holdWrites();
    for (const Key &k : kHead)
        store(f, ctx, k);
    for (const Key &k : kMiddle)
        store(f, ctx, k);
    for (const Key &k : kTray)
        store(f, ctx, k);
    for (const Key &k : kPallet)
        store(f, ctx, k);
    store(f, ctx, kManualUpdate);
    if (ctx.tco.COPIES == 0)
        ctx.tco.COPIES = 1;
    store(f, ctx, kCopies);
    f.put(kSection, QStringLiteral("RevertToNonKRDSerialNo"), QStringLiteral("0"));
    store(f, ctx, kWriteOut);
    store(f, ctx, kDeleteOlder);
    return f.flush();
}

namespace SettingsText {

QString digit(int value) { return QString::number(value); }

QString twoDigits(int value) { return QStringLiteral("%1").arg(value, 2, 10, QLatin1Char('0')); }

QString number(long long value) { return QString::number(value); }

QString real(double value, int places)
{
    const double scale = std::pow(10.0, places);
    QString s = QString::number(std::round(value * scale) / scale, 'f', places);
    if (s.contains(QLatin1Char('.'))) {
        while (s.endsWith(QLatin1Char('0')))
            s.chop(1);
        if (s.endsWith(QLatin1Char('.')))
            s.chop(1);
    }
    if (s == QLatin1String("-0"))
        s = QStringLiteral("0");
    return s;
}

long long toInteger(const QString &text)
{
    bool ok = false;
    const double v = text.trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(v) || std::fabs(v) > 9.2e18)
        return 0;
    return static_cast<long long>(v);
}

double toDecimal(const QString &text, int places)
{
    bool ok = false;
    const double v = text.trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(v))
        return 0;
    const double scale = std::pow(10.0, places);
    return std::round(v * scale) / scale;
}

} // namespace SettingsText
