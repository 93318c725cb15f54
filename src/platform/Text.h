#pragma once
// Text helpers of every layer. Fixed-width texts come blank-padded, so a
// text is compared and kept without its trailing blanks; keys compare
// without case as well.
#include <QString>
#include <QStringView>
#include <string_view>

namespace text {

// Without trailing blanks.
QString clip(const QString &s);
std::string_view clip(std::string_view s);
// Cut to width (when width > 0), then without trailing blanks: a text as
// a field of that width keeps it.
QStringView fit(QStringView s, int width);

// Empty or blanks only.
bool isBlank(QStringView s);
bool isBlank(std::string_view s);

// A non-empty text of ASCII digits only.
bool allDigits(QStringView s);

// Keys: no case, trailing blanks ignored; < 0, 0 or > 0.
int compareKey(QStringView a, QStringView b);
// The same over UTF-8 bytes (the stored key columns' collation).
int compareKey(const char *a, int na, const char *b, int nb);

} // namespace text
