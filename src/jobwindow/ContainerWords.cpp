#include "jobwindow/ContainerWords.h"

#include "core/containers/ContainerTypes.h"
#include "core/dictionary/JobTables.h"

namespace ContainerWords {

uint8_t kindOf(const QString &containerType, bool fine)
{
    return LabelToPrint(containerType, fine ? QStringLiteral("1") : QStringLiteral("0"));
}

QString typeName(const QString &containerType)
{
    return ContainerTypeName(containerType);
}

bool isPallet(const QString &containerType)
{
    return IsPalletType(containerType) != 0;
}

QString ndcWording(const QString &text)
{
    // Shown wording of the lists' "BMC" (case matters, first one only).
    QString t = text.left(40);
    const int at = t.indexOf(QStringLiteral("BMC"));
    if (at >= 0)
        t.replace(at, 3, QStringLiteral("NDC"));
    return t;
}

void updateStatus(msegment &mds)
{
    UpdateSegmentTagStatus(mds);
}

} // namespace ContainerWords
