#include "platform/Text.h"

#include <algorithm>
#include <cstring>

namespace text {

namespace {

inline unsigned char upperAscii(unsigned char c)
{
    return (c >= 'a' && c <= 'z') ? c - ('a' - 'A') : c;
}

int compareRest(const char *a, int na, const char *b, int nb)
{
    const QString sa = QString::fromUtf8(a, na);
    const QString sb = QString::fromUtf8(b, nb);
    const int n = std::min(sa.size(), sb.size());
    for (int i = 0; i < n; ++i) {
        const char16_t ca = sa[i].toUpper().unicode();
        const char16_t cb = sb[i].toUpper().unicode();
        if (ca != cb)
            return ca < cb ? -1 : 1;
    }
    return sa.size() == sb.size() ? 0 : (sa.size() < sb.size() ? -1 : 1);
}

} // namespace

QString clip(const QString &s)
{
    qsizetype n = s.size();
    while (n > 0 && s[n - 1] == QLatin1Char(' '))
        --n;
    return n == s.size() ? s : s.left(n);
}

std::string_view clip(std::string_view s)
{
    size_t n = s.size();
    while (n > 0 && s[n - 1] == ' ')
        --n;
    return s.substr(0, n);
}

QStringView fit(QStringView s, int width)
{
    if (width > 0 && s.size() > width)
        s = s.left(width);
    qsizetype n = s.size();
    while (n > 0 && s[n - 1] == QLatin1Char(' '))
        --n;
    return s.left(n);
}

bool isBlank(QStringView s)
{
    for (QChar c : s)
        if (c != QLatin1Char(' '))
            return false;
    return true;
}

bool isBlank(std::string_view s)
{
    for (char c : s)
        if (c != ' ')
            return false;
    return true;
}

bool allDigits(QStringView s)
{
    if (s.isEmpty())
        return false;
    for (QChar c : s)
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    return true;
}

int compareKey(QStringView a, QStringView b)
{
    const QByteArray ua = fit(a, 0).toUtf8();
    const QByteArray ub = fit(b, 0).toUtf8();
    return compareKey(ua.constData(), int(ua.size()), ub.constData(), int(ub.size()));
}

int compareKey(const char *a, int na, const char *b, int nb)
{
    while (na > 0 && a[na - 1] == ' ')
        --na;
    while (nb > 0 && b[nb - 1] == ' ')
        --nb;
    const int n = std::min(na, nb);
    int i = 0;
    // the common prefix, eight bytes at a time, then byte by byte
    while (i + 8 <= n && std::memcmp(a + i, b + i, 8) == 0)
        i += 8;
    for (; i < n; ++i) {
        const auto ca = static_cast<unsigned char>(a[i]);
        const auto cb = static_cast<unsigned char>(b[i]);
        if (ca == cb)
            continue;
        if ((ca | cb) & 0x80) {
            // compare as text from the start of the character that differs
            while (i > 0 && ((static_cast<unsigned char>(a[i]) & 0xc0) == 0x80
                             || (static_cast<unsigned char>(b[i]) & 0xc0) == 0x80))
                --i;
            return compareRest(a + i, na - i, b + i, nb - i);
        }
        const unsigned char ua = upperAscii(ca), ub = upperAscii(cb);
        if (ua != ub)
            return ua < ub ? -1 : 1;
    }
    return na == nb ? 0 : (na < nb ? -1 : 1);
}

} // namespace text
