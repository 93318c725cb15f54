#include "jobwindow/DmmLookup.h"

#include "core/containers/ContainerTypes.h"
#include "core/containers/LabelLines.h"
#include "core/dictionary/JobTables.h"
#include "platform/LabelingLists.h"
#include "platform/Text.h"
#include "printing/TagLines.h"

#include <vector>

QString DmmReference(LabelingLists &lists, const mcont_label &mcl)
{
    if (!lists.isLoaded())
        return {};
    const QString sortation = NDCtoBMC(mcl.SORTATION);
    const QString subtype = NDCtoBMC(mcl.SUBTYPE);
    const uint8_t pallet = IsPalletType(mcl.CONTAINERTYPE);
    std::vector<TYPQQNCININFO> rows;
    int32_t n = lists.listCin(mcl.CLS, mcl.TYPE, sortation, subtype, mcl.ORIGIN_ZIP, mcl.ZIPCODE, QString(), 1,
                              pallet, rows);
    if (n <= 0 || rows.empty()) {
        rows.clear();
        n = lists.listCin(mcl.CLS, mcl.TYPE, sortation, subtype, mcl.ORIGIN_ZIP, QString(), QString(), 1, pallet,
                          rows);
    }
    if (n <= 0 || rows.empty())
        return {};
    return text::clip(rows.front().DMM);
}

DmmCommandLook dmmCommandLook(const QString &reference)
{
    const QString dmm = text::clip(reference);
    if (dmm.isEmpty() || dmm == QLatin1String("RUMORS"))
        return {QStringLiteral("&DMM"), QString(), false};
    return {QStringLiteral("&DMM - ") + dmm, dmm, true};
}
