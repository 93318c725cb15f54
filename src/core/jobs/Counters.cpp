#include "core/jobs/Counters.h"

#include "core/AppContext.h"
#include "core/dictionary/GlobalFiles.h"

Counters::Counters(AppContext &ctx) : ctx_(ctx) {}

Counters::~Counters() = default;

QString Counters::palletNumber(const QString &providerCode, int32_t count)
{
    const QString code = storage::clipForStore(providerCode, 0).toString();
    return (code + QStringLiteral("P") + QStringLiteral("%1").arg(count, 7, 10, QLatin1Char('0'))).left(12);
}

namespace {

// Takes the next number of a one-record counter file inside one immediate
// transaction: reads the stored last number, steps it, stores it back.
// prior receives the stored value before the step.
template <class R>
int32_t takeNext(storage::Table<R> &table, int32_t R::*counter, int32_t (*stepFn)(int32_t), int32_t *prior,
                 bool *ok)
{
    *ok = false;
    if (!table.open())
        return 0;
    storage::Transaction tr(table.file());
    if (!tr.ok())
        return 0;
    R rec{};
    rec.SYSID = 1;
    int32_t stored = 0;
    if (table.fetch(QStringLiteral("SYSIDKEY"), rec)) {
        stored = rec.*counter;
    } else {
        if (table.lastError().code != storage::ErrorCode::RecordNotFound || table.count() != 0)
            return 0;   // a file with records but none with SYSID 1
        rec = R{};
        rec.SYSID = 1;
        if (!table.insert(rec))
            return 0;
    }
    const int32_t next = stepFn(stored);
    rec.*counter = next;
    if (!table.update(rec) || !tr.commit())
        return 0;
    *prior = stored;
    *ok = true;
    return next;
}

// Gives a number on offer back when nobody took a later one.
template <class R>
void giveBack(storage::Table<R> &table, int32_t R::*counter, int32_t offered, int32_t prior)
{
    if (!table.open())
        return;
    storage::Transaction tr(table.file());
    if (!tr.ok())
        return;
    R rec{};
    rec.SYSID = 1;
    if (table.fetch(QStringLiteral("SYSIDKEY"), rec) && rec.*counter == offered) {
        rec.*counter = prior;
        if (table.update(rec))
            tr.commit();
    }
}

} // namespace

int32_t Counters::OpenImtbCounter()
{
    if (!ctx_.files)
        return 0;
    bool ok = false;
    int32_t prior = 0;
    const int32_t n = takeNext(ctx_.files->MDI(), &MDIMTBControl::IMTBCOUNT, &Counters::stepImtb, &prior, &ok);
    if (!ok)
        return 0;
    imtb_ = n;
    imtbBefore_ = prior;
    imtbOpen_ = true;
    ctx_.glo.IMTBSERIAL = n;
    return n;
}

int32_t Counters::NextImtbSerial()
{
    if (!ctx_.files)
        return 0;
    bool ok = false;
    int32_t prior = 0;
    const int32_t n = takeNext(ctx_.files->MDI(), &MDIMTBControl::IMTBCOUNT, &Counters::stepImtb, &prior, &ok);
    if (!ok)
        return 0;
    imtb_ = n;
    imtbBefore_ = prior;
    imtbOpen_ = true;
    ctx_.glo.IMTBSERIAL = n;
    return n;
}

void Counters::CloseImtbCounter()
{
    if (imtbOpen_ && ctx_.files)
        giveBack(ctx_.files->MDI(), &MDIMTBControl::IMTBCOUNT, imtb_, imtbBefore_);
    imtbOpen_ = false;
}

QString Counters::OpenPalletCounter()
{
    if (!ctx_.files)
        return QString();
    bool ok = false;
    int32_t prior = 0;
    const int32_t n = takeNext(ctx_.files->UCF(), &MDUCFControl::PALLETCOUNT, &Counters::stepPallet, &prior, &ok);
    if (!ok)
        return QString();
    pallet_ = n;
    palletBefore_ = prior;
    palletOpen_ = true;
    ctx_.glo.PALLETNUMBER = palletNumber(ctx_.tco.GCAPROVIDERCODE, n);
    return ctx_.glo.PALLETNUMBER;
}

QString Counters::NextPalletNumber()
{
    if (!ctx_.files)
        return QString();
    bool ok = false;
    int32_t prior = 0;
    const int32_t n = takeNext(ctx_.files->UCF(), &MDUCFControl::PALLETCOUNT, &Counters::stepPallet, &prior, &ok);
    if (!ok)
        return QString();
    pallet_ = n;
    palletBefore_ = prior;
    palletOpen_ = true;
    ctx_.glo.PALLETNUMBER = palletNumber(ctx_.tco.GCAPROVIDERCODE, n);
    return ctx_.glo.PALLETNUMBER;
}

void Counters::ClosePalletCounter()
{
    if (palletOpen_ && ctx_.files)
        giveBack(ctx_.files->UCF(), &MDUCFControl::PALLETCOUNT, pallet_, palletBefore_);
    palletOpen_ = false;
}
