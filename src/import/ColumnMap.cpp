/*
 * Turns slices of a record into text, day numbers, times and whole numbers. Input that doesn't
 * convert gives an empty string or 0, not an error, so a caller can't tell a bad value from a
 * blank one. The column maps and the import stages call these helpers directly.
 */
#include "import/ColumnMap.h"

#include "platform/DayNumbers.h"
#include "platform/Text.h"

namespace mdcol {

std::string_view leftAligned(std::string_view s)
{
    size_t i = 0;
    while (i < s.size() && s[i] == ' ')
        ++i;
    return s.substr(i);
}

QString text(std::string_view s)
{
    s = text::clip(s);
    return QString::fromLatin1(s.data(), static_cast<qsizetype>(s.size()));
}

void assignText(QString &out, std::string_view s)
{
    s = text::clip(s);
    out.resize(static_cast<qsizetype>(s.size()));
    // Each byte passes through unsigned char, so 0xE9 becomes U+00E9 and isn't sign-extended.
    char16_t *to = reinterpret_cast<char16_t *>(out.data());
    for (size_t i = 0; i < s.size(); ++i)
        to[i] = static_cast<unsigned char>(s[i]);
}

QString firstChar(std::string_view s)
{
    s = leftAligned(s);
    return s.empty() ? QString() : QString(QChar::fromLatin1(s.front()));
}

QString digits(std::string_view s)
{
    QString out;
    for (char c : s)
        if (c >= '0' && c <= '9')
            out += QLatin1Char(c);
    return out;
}

namespace {
bool allDigits(std::string_view s)
{
    if (s.empty())
        return false;
    for (char c : s)
        if (c < '0' || c > '9')
            return false;
    return true;
}
int toInt(std::string_view s)
{
    int v = 0;
    for (char c : s)
        v = v * 10 + (c - '0');
    return v;
}
} // namespace

int32_t date(std::string_view s)
{
    s = text::clip(leftAligned(s));
    // toInt checks nothing itself, so the digit test has to come first; "20230230" passes it and
    // is then refused by QDate.
    if (s.size() != 8 || !allDigits(s))
        return 0;
    const QDate d(toInt(s.substr(0, 4)), toInt(s.substr(4, 2)), toInt(s.substr(6, 2)));
    return d.isValid() ? DayNumbers::fromDate(d) : 0;
}

int32_t time(std::string_view s)
{
    s = text::clip(leftAligned(s));
    const size_t colon = s.find(':');
    // One or two hour digits are accepted: "9:05" and "09:05" give the same time.
    if (colon == std::string_view::npos || colon == 0 || colon > 2)
        return 0;
    const std::string_view h = s.substr(0, colon);
    const std::string_view m = s.substr(colon + 1);
    if (!allDigits(h) || m.size() != 2 || !allDigits(m))
        return 0;
    const QTime t(toInt(h), toInt(m));
    return t.isValid() ? DayNumbers::fromTime(t) : 0;
}

int64_t number(std::string_view s)
{
    s = text::clip(leftAligned(s));
    bool negative = false;
    if (!s.empty() && (s.front() == '-' || s.front() == '+')) {
        negative = s.front() == '-';
        s.remove_prefix(1);
    }
    // Eighteen digits stay below 10^18, so the sum below can't overflow int64_t.
    if (!allDigits(s) || s.size() > 18)
        return 0;
    int64_t v = 0;
    for (char c : s)
        v = v * 10 + (c - '0');
    return negative ? -v : v;
}

bool convertsToText(Conv c)
{
    return c == Conv::Text || c == Conv::FirstChar || c == Conv::Digits;
}

} // namespace mdcol
