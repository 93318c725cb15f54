#pragma once
#include <QString>

struct AppContext;

// Fills ctx.tco, ctx.imb and glo.BFORCEMANUALQNLLDATAUPDATE from section
// "Crateline Setup" of glo.SETTINGSFILE; missing keys give their defaults.
// Also removes the retired keys "UseKRDBarcodes" and "UseKRDBarcodesForPal".
void LoadSettings(AppContext &ctx);

// Writes them back (a TCO.COPIES of 0 becomes 1 first). False when the file
// could not be written; the entries then stay as they were.
bool SaveSettings(AppContext &ctx);

namespace SettingsText {
// The value forms of the settings file.
QString digit(int value);            // one digit
QString twoDigits(int value);        // two digits with a leading zero
QString number(long long value);     // decimal text
QString real(double value, int places);  // "14.778", "23"
// A number read from the file: its numeric value, 0 for text that is no number.
long long toInteger(const QString &text);
double toDecimal(const QString &text, int places);
} // namespace SettingsText
