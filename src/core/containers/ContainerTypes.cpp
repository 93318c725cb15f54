#include "core/containers/ContainerTypes.h"

#include "core/dictionary/JobTables.h"
#include "platform/StorageFile.h"
#include "platform/Text.h"

#include <initializer_list>

namespace {

bool isOneOf(const QString &type, std::initializer_list<const char *> codes)
{
    const QString t = text::clip(type);
    for (const char *c : codes)
        if (t == QLatin1String(c))
            return true;
    return false;
}

QString firstChar(const QString &s) { return s.left(1); }

} // namespace

QString ContainerTypeName(const QString &type)
{
    struct Name {
        const char *code;
        const char *name;
    };
    static const Name kNames[] = {
        {"P", "Pallet"},      {"S", "Sack"},         {"O", "1' Tray"},
        {"C", "Misc."},       {"T", "2' Tray"},      {"E", "EMM Tray"},
        {"F", "Flat Tub"},    {"B", "Bedload"},      {"L", "Logical Tray"},
        {"W", "Walled Unit"}, {"U", "Unit Load Device"}, {"M", "Mother Pallet"},
    };
    const QString t = firstChar(type);
    for (const Name &n : kNames)
        if (t == QLatin1String(n.code))
            return QString::fromLatin1(n.name);
    return {};
}

uint8_t IsTrayType(const QString &type) { return isOneOf(type, {"O", "T", "E", "F", "L"}); }
uint8_t IsSackType(const QString &type)
{
    return isOneOf(type, {"S", "1", "2", "3", "V", "4", "5"});
}
uint8_t IsPalletType(const QString &type) { return isOneOf(type, {"P", "M", "Z"}); }
uint8_t IsContainerTypeM(const QString &type) { return isOneOf(type, {"M"}); }
uint8_t IsContainerTypeO(const QString &type) { return isOneOf(type, {"O"}); }

uint8_t LabelToPrint(const QString &containerType, const QString &option)
{
    const QString t = firstChar(containerType);
    bool ok = false;
    const double n = option.trimmed().toDouble(&ok);
    const bool finer = ok && n == 1.0;
    if (t == QLatin1String("O"))
        return finer ? TagKindOneFootTray : TagKindTray;
    if (IsTrayType(t))
        return TagKindTray;
    if (IsSackType(t))
        return TagKindSack;
    if (t == QLatin1String("M"))
        return finer ? TagKindMotherPallet : TagKindPallet;
    if (IsPalletType(t))
        return TagKindPallet;
    return TagKindNone;
}

uint8_t SortationFromUpgradeable(mcont_label &mcl, const mcont_summary &mdc)
{
    const QString flag = firstChar(mdc.UPGRADEABLE_MAILPIECE);
    if (flag == QLatin1String("Y"))
        mcl.SORTATION = QStringLiteral("Machinable");
    else if (flag == QLatin1String("N") || flag == QLatin1String("A") || flag.isEmpty()
             || flag == QLatin1String(" "))
        mcl.SORTATION = QStringLiteral("Manual");
    else if (flag == QLatin1String("U"))
        mcl.SORTATION = QStringLiteral("Automated");
    return 0;
}

void UpdateSegmentTagStatus(msegment &mds)
{
    const int64_t t = mds.PCS_TAGGED;
    const int64_t m = mds.PCS_MAILED;
    const int64_t n = mds.TOTAL_PCS;
    if (t != 0 && m != 0)
        mds.TAG = (t + m == n) ? 3 : 1;
    else if (t != 0)
        mds.TAG = (t == n) ? 3 : 1;
    else if (m != 0)
        mds.TAG = (m == n) ? 4 : 2;
    else
        mds.TAG = 0;
}
