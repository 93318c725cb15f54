#include "jobwindow/ContainerWords.h"

#include "core/containers/ContainerTypes.h"
#include "core/containers/LabelLines.h"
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
    return BMCtoNDC(text);
}

void updateStatus(msegment &mds)
{
    UpdateSegmentTagStatus(mds);
}

} // namespace ContainerWords
