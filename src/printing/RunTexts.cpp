/*
 * Maps a tag kind to the fixed wording of a print run and fills the settings of its progress
 * window. The functions share no state and need no order of calls.
 */
#include "printing/RunTexts.h"

#include "core/containers/ContainerTypes.h"

QString TagRunTitle(int32_t kind)
{
    switch (kind) {
    case TagKindTray: return QStringLiteral("Crateline Tray Labels");
    case TagKindSack: return QStringLiteral("Crateline Sack Labels");
    case TagKindPallet: return QStringLiteral("Crateline Pallet Labels");
    default: return QStringLiteral("Crateline Labels");
    }
}

QString MissingMediaText(int32_t kind)
{
    // Trays have no case of their own: they and an unknown kind both get the tray wording, whereas
    // TagRunTitle answers an unknown kind with a title that names none.
    switch (kind) {
    case TagKindSack: return QStringLiteral("A default sack tag must be selected in Program Setup before you can print tags");
    case TagKindPallet:
        return QStringLiteral("A default pallet tag must be selected in Program Setup before you can print tags");
    default: return QStringLiteral("A default tray tag must be selected in Program Setup before you can print tags");
    }
}

ProgressLook TagRunLook(const QString &title, const QString &objectName)
{
    ProgressLook look;
    look.title = title;
    look.objectName = objectName;
    look.percentBar = false;
    look.cancelQuestion = QStringLiteral("Are you sure you want to cancel printing?");
    look.cancelTitle = QStringLiteral("Canceling Report");
    look.waitCursor = true;
    return look;
}
