#pragma once
#include <QString>

// Container type groups as the import needs them (trailing blanks ignored,
// case matters).
namespace ContainerGroups {
inline QString clippedType(const QString &t)
{
    qsizetype n = t.size();
    while (n > 0 && t.at(n - 1) == QLatin1Char(' '))
        --n;
    return t.left(n);
}
inline bool isTray(const QString &t)
{
    const QString c = clippedType(t);
    return c.size() == 1 && QStringLiteral("OTEFL").contains(c);
}
inline bool isSack(const QString &t)
{
    const QString c = clippedType(t);
    return c.size() == 1 && QStringLiteral("S123V45").contains(c);
}
inline bool isPallet(const QString &t)
{
    const QString c = clippedType(t);
    return c.size() == 1 && QStringLiteral("PMZ").contains(c);
}
} // namespace ContainerGroups
