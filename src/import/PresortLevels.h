#pragma once
#include <QString>

// Turns a Mail.Dat container level into the program's two-character level
// code: a class letter (T tray, S sack, P pallet, M mother pallet) and a
// level letter or digit. Where no code exists the level comes back as it
// was, blank-padded to two characters.

// Versions "02-1" and later.
QString MailDatLevelToPresort2(const QString &containerType, const QString &level);
// Version "00-1".
QString MailDatLevelToPresort(const QString &containerType, const QString &level);
