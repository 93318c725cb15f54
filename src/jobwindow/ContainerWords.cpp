#include "jobwindow/ContainerWords.h"

#include "core/dictionary/JobTables.h"

namespace ContainerWords {

namespace {
QChar first(const QString &t)
{
    return t.isEmpty() ? QChar(u' ') : t.at(0);
}
} // namespace

uint8_t kindOf(const QString &containerType, bool fine)
{
    const QChar c = first(containerType);
    if (QStringLiteral("OTEFL").contains(c))
        return c == u'O' && fine ? 5 : 1;
    if (QStringLiteral("S123V45").contains(c))
        return 2;
    if (QStringLiteral("PMZ").contains(c))
        return c == u'M' && fine ? 4 : 3;
    return 0;
}

QString typeName(const QString &containerType)
{
    switch (first(containerType).unicode()) {
    case u'P': return QStringLiteral("Pallet");
    case u'S': return QStringLiteral("Sack");
    case u'O': return QStringLiteral("1' Tray");
    case u'C': return QStringLiteral("Misc.");
    case u'T': return QStringLiteral("2' Tray");
    case u'E': return QStringLiteral("EMM Tray");
    case u'F': return QStringLiteral("Flat Tub");
    case u'B': return QStringLiteral("Bedload");
    case u'L': return QStringLiteral("Logical Tray");
    case u'W': return QStringLiteral("Walled Unit");
    case u'U': return QStringLiteral("Unit Load Device");
    case u'M': return QStringLiteral("Mother Pallet");
    default: return QString();
    }
}

bool isPallet(const QString &containerType)
{
    const QString t = QString(containerType).remove(QRegularExpression(QStringLiteral(" +$")));
    return t == u"P" || t == u"M" || t == u"Z";
}

QString ndcWording(const QString &text)
{
    QString t = text.left(40);
    const int at = t.indexOf(QStringLiteral("BMC"));
    if (at >= 0)
        t.replace(at, 3, QStringLiteral("NDC"));
    return t;
}

void updateStatus(msegment &mds)
{
    const int32_t t = mds.PCS_TAGGED, m = mds.PCS_MAILED, n = mds.TOTAL_PCS;
    if (t != 0 && m != 0)
        mds.TAG = t + m == n ? 3 : 1;
    else if (t != 0)
        mds.TAG = t == n ? 3 : 1;
    else if (m != 0)
        mds.TAG = m == n ? 4 : 2;
    else
        mds.TAG = 0;
}

} // namespace ContainerWords
