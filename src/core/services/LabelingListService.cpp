#include "core/services/LabelingListService.h"

#include "core/AppContext.h"
#include "core/containers/ContainerTypes.h"
#include "core/containers/LabelLines.h"
#include "core/dictionary/JobTables.h"
#include "core/support/Messages.h"
#include "core/support/WaitCursor.h"
#include "platform/DayNumbers.h"
#include "platform/Folders.h"
#include "platform/LabelingLists.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace {

bool blank(const QString &s) { return s.trimmed().isEmpty(); }

int32_t todayOr(int32_t today) { return today > 0 ? today : DayNumbers::today(); }

} // namespace

QString UserLabelingListFolder(const AppContext &ctx)
{
    return ctx.glo.DATAPATH + QStringLiteral("labeling-lists");
}

QString UserActCodeFile(const AppContext &ctx)
{
    return ctx.glo.DATAPATH + QStringLiteral("labelinglists-act.txt");
}

QString ShippedLabelingListFolder()
{
    return ShippedDataFolder() + QStringLiteral("/labeling-lists");
}

std::unique_ptr<LabelingLists> MakeLabelingLists(const AppContext &ctx)
{
    LabelingLists::Options options;
    options.listFolder = ShippedLabelingListFolder();
    if (!ctx.glo.DATAPATH.isEmpty()) {
        options.userFolder = UserLabelingListFolder(ctx);
        options.cacheFile = ctx.glo.DATAPATH + QStringLiteral("labelinglists.sqlite");
        options.userActFile = UserActCodeFile(ctx);
    }
    return std::make_unique<LabelingLists>(options);
}

uint8_t StartLabelingList(AppContext &ctx)
{
    if (!ctx.lists)
        return 0;
    TYPGQNLLINIT init;
    init.VERSIONNO = kLabelingListRowVersion;
    init.GROUPSIZE = TYPGQNLLINIT::kSize;
    if (ctx.lists->initialize(init, 1)) {
        ctx.trace.DebugTrace(QStringLiteral("Labeling lists loaded from %1").arg(ctx.lists->folderInUse()));
        if (!ctx.lists->updateProblem().isEmpty())
            ctx.trace.DebugTrace(QStringLiteral("Labeling lists not updated: %1").arg(ctx.lists->updateProblem()));
    } else {
        ctx.trace.DebugTrace(QStringLiteral("Labeling lists not loaded: %1").arg(ctx.lists->lastErrMsg()));
        ctx.lists->reset();
    }
    return 0;
}

QString DestinationUpdateAddress(const AppContext &ctx)
{
    QString site = ctx.glo.WEBSITE.trimmed();
    while (site.endsWith(QLatin1Char('/')))
        site.chop(1);
    if (!site.isEmpty() && !site.contains(QLatin1String("://")))
        site.prepend(QStringLiteral("https://"));
    return site + QStringLiteral("/softwareupdates/DestinationFileUpdateUtility.htm");
}

int32_t LabelFilesExpiration(LabelingLists *lists, int32_t size, QString *buffer)
{
    if (buffer)
        *buffer = QStringLiteral("Crateline Label File").left(qMax(0, size));
    if (!lists)
        return 0;
    // The list that expires first governs.
    int32_t earliest = 0;
    for (uint8_t list = 1; list <= 3; ++list) {
        const QDate date = LabelingLists::unpackDate(lists->getExpirationDate(0, list));
        const int32_t day = date.isValid() ? DayNumbers::fromDate(date) : 0;
        if (day > 0 && (earliest == 0 || day < earliest))
            earliest = day;
    }
    return earliest;
}

namespace {

// "L002 (l002.csv): effective 2025-01-01, grace date 2025-03-03" for each
// list whose expiration is within the warning window.
QString ExpiringListDates(LabelingLists &lists, int32_t today)
{
    QStringList lines;
    for (uint8_t list = 1; list <= 3; ++list) {
        const QDate expires = LabelingLists::unpackDate(lists.getExpirationDate(0, list));
        if (!expires.isValid() || DayNumbers::fromDate(expires) - today > 15)
            continue;
        const QDate effective = LabelingLists::unpackDate(lists.getEffectiveDate(0, list));
        QString name = lists.getListName(list).trimmed();
        if (name.isEmpty())
            name = QStringLiteral("List %1").arg(list);
        lines << QStringLiteral("%1: effective %2, grace date %3")
                     .arg(name, effective.isValid() ? effective.toString(Qt::ISODate) : QStringLiteral("-"),
                          expires.toString(Qt::ISODate));
    }
    return lines.join(QLatin1Char('|'));
}

} // namespace

void CheckDestinationFileExpiry(AppContext &ctx, uint8_t &restartNeeded,
                                const DestinationExpiryOptions &options)
{
    const QString address = options.updateAddress.isEmpty() ? DestinationUpdateAddress(ctx)
                                                            : options.updateAddress;
    restartNeeded = 0;
    const int32_t expiration = LabelFilesExpiration(ctx.lists);
    if (expiration <= 0) {
        // No lists at all: not an expiry. Say why and where lists go.
        const int32_t no = ctx.lists ? ctx.lists->lastErrNo() : LabelingLists::NotLoaded;
        const QString msg = ctx.lists ? ctx.lists->lastErrMsg()
                                      : QStringLiteral("The labeling lists are not loaded.");
        if (ctx.messages)
            ctx.messages->show(
                QStringLiteral("The labeling lists could not be loaded.||%1 %2||"
                               "Destination and content lines cannot be looked up until they are. "
                               "Put the labeling-list files (USPS list exports or the program's own list files) "
                               "into the folder|%3|"
                               "and start the program again.")
                    .arg(no).arg(msg, QDir::toNativeSeparators(UserLabelingListFolder(ctx))),
                QStringLiteral("Labeling Lists Not Loaded..."), Msg::Icon::Exclamation);
        return;
    }
    if (ctx.messages && !ctx.lists->updateProblem().isEmpty())
        ctx.messages->show(
            QStringLiteral("The labeling lists were not updated.||%1||"
                           "The lists read before stay in use until the file is mended.")
                .arg(ctx.lists->updateProblem()),
            QStringLiteral("Labeling Lists Not Updated..."), Msg::Icon::Exclamation);
    const int32_t daysLeft = expiration - todayOr(options.today);
    if (daysLeft > 15)
        return;
    QString text;
    if (daysLeft >= 1) {
        text = QString::number(daysLeft)
               + QStringLiteral(" day(s) remaining before mandatory expiration of the Destination Files.  "
                                "Update your files by going to ")
               + address + QStringLiteral(" or running Internet Update");
    } else {
        restartNeeded = 1;
        text = QStringLiteral("Mandatory expiration of one or more of the Destination Files has occurred.  "
                              "Update your files by going to ")
               + address + QStringLiteral(" or running Internet Update");
    }
    if (!ctx.messages)
        return;
    if (const QString dates = ExpiringListDates(*ctx.lists, todayOr(options.today)); !dates.isEmpty())
        text += QStringLiteral("||") + dates;
    // Esc is "Update &Later": it changes nothing.
    const int button = ctx.messages->choose(
        text, QStringLiteral("Expiration Warning..."), Msg::Icon::Exclamation,
        {QStringLiteral("Update &Now"), QStringLiteral("Update &Later"), QStringLiteral("&Request CD")},
        ExpiryButton::UpdateNow, ExpiryButton::UpdateLater);
    if (button == ExpiryButton::UpdateNow) {
        restartNeeded = 1;
        if (options.openUpdatePage)
            options.openUpdatePage();
    } else if (button == ExpiryButton::RequestCd) {
        if (options.requestCd)
            options.requestCd();
    }
}

bool DestinationFilesRequireRestart(AppContext &ctx)
{
    uint8_t restart = 0;
    CheckDestinationFileExpiry(ctx, restart);
    return restart != 0;
}

uint8_t LookupCityStateZip(LabelingLists *lists, const TYPQQNCININFO &row, const QString &zip,
                           const QString &originZip, int32_t today)
{
    if (blank(zip) || !lists)
        return 0;
    std::vector<TYPQQNLLCSZINFO> queue;
    const int32_t count = lists->listLlcsz(row.LLCSZRECORDTYPE, zip, {}, {}, {}, {}, row.CONDITION,
                                           row.CLS, originZip, queue, todayOr(today));
    return count != 0 ? 1 : 0;
}

void LookupContainerCIN(mcont_label &mcl, LabelingLists *lists, int32_t today)
{
    mcl.ZIPTAG.clear();
    if (blank(mcl.CLS) || blank(mcl.TYPE) || blank(mcl.SORTATION) || blank(mcl.SUBTYPE) || !lists)
        return;
    std::vector<TYPQQNCININFO> queue;
    if (lists->listCin(mcl.CLS, mcl.TYPE, NDCtoBMC(mcl.SORTATION), NDCtoBMC(mcl.SUBTYPE),
                       mcl.ORIGIN_ZIP, mcl.ZIPCODE, QString(), 1, IsPalletType(mcl.CONTAINERTYPE),
                       queue) == 0
        || queue.empty())
        return;
    const TYPQQNCININFO &row = queue.front();
    if (!LookupCityStateZip(lists, row, mcl.ZIPCODE, mcl.ORIGIN_ZIP, today))
        return;
    mcl.ZEBRA = row.ISZEBRA ? 1 : 0;
    const QString type = row.LLCSZRECORDTYPE.trimmed().toUpper();
    if (type.isEmpty() || type == QLatin1String("CITY") || type == QLatin1String("5DGS"))
        return;
    QString tag = row.ZIPTAG.left(20).trimmed();
    const qsizetype at = tag.toUpper().indexOf(QLatin1String("S SCHEME"));
    if (at >= 0)
        tag = tag.mid(at);
    mcl.ZIPTAG = tag;
}

QString LookupActCode(AppContext &ctx, const QString &zip3, ActLookupState *state)
{
    if (!ctx.lists)
        return {};
    std::vector<TYPQQNMAILACTINFO> queue;
    int32_t count = 0;
    {
        WaitCursor wait;
        count = ctx.lists->listMailAct(zip3.trimmed().left(3), QString(), queue);
    }
    if (count == 0 || queue.empty()) {
        const int32_t no = ctx.lists->lastErrNo();
        if (no == LabelingLists::NothingFound || no == LabelingLists::NoError)
            return {};
        if (ctx.messages && !(state && state->warned))
            ctx.messages->show(QString::number(no) + QLatin1Char(' ') + ctx.lists->lastErrMsg(),
                               QString(), Msg::Icon::None, Msg::Ok, Msg::Ok);
        if (state)
            state->warned = true;
        return {};
    }
    // The lists give the most specific entry first.
    const QString code = queue.front().CODE.trimmed();
    if (code.compare(QLatin1String("XXX"), Qt::CaseSensitive) == 0)
        return {};
    const QString excluded[] = {ctx.tco.NO_ACT_1, ctx.tco.NO_ACT_2, ctx.tco.NO_ACT_3,
                                ctx.tco.NO_ACT_4, ctx.tco.NO_ACT_5, ctx.tco.NO_ACT_6};
    for (const QString &x : excluded)
        if (!blank(x) && x.trimmed() == code)
            return {};
    return code.left(3);
}
