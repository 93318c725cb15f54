#include "core/jobs/Counters.h"

#include "core/AppContext.h"
#include "core/dictionary/GlobalFiles.h"
#include "platform/Text.h"

#include <algorithm>

Counters::Counters(AppContext &ctx) : ctx_(ctx) {}

Counters::~Counters() = default;

QString Counters::palletNumber(const QString &providerCode, int32_t count)
{
    const QString code = text::fit(providerCode, 0).toString();
    return (code + QStringLiteral("P") + QStringLiteral("%1").arg(count, 7, 10, QLatin1Char('0'))).left(12);
}

namespace {

int32_t stepTimes(int32_t n, int32_t times, int32_t (*stepFn)(int32_t))
{
    for (int32_t i = 0; i < times; ++i)
        n = stepFn(n);
    return n;
}

// Takes the next `count` numbers of a one-record counter file inside one
// immediate transaction: reads the stored last number, steps it count
// times, stores it back. Returns the last number taken; prior receives the
// stored value before the steps.
template <class R>
int32_t takeNext(storage::Table<R> &table, int32_t R::*counter, int32_t (*stepFn)(int32_t), int32_t count,
                 int32_t *prior, bool *ok)
{
    *ok = false;
    if (count < 1 || !table.open())
        return 0;
    storage::Transaction tr(table.file());
    if (!tr.ok())
        return 0;
    R rec{};
    rec.SYSID = 1;
    int32_t stored = 0;
    if (table.fetch(R::SYSIDKEY, rec)) {
        stored = rec.*counter;
    } else {
        if (table.lastError().code != storage::ErrorCode::RecordNotFound || table.count() != 0)
            return 0;   // a file with records but none with SYSID 1
        rec = R{};
        rec.SYSID = 1;
        if (!table.insert(rec))
            return 0;
    }
    const int32_t last = stepTimes(stored, count, stepFn);
    rec.*counter = last;
    if (!table.update(rec) || !tr.commit())
        return 0;
    *prior = stored;
    *ok = true;
    return last;
}

// Stores `back` in place of `taken` when the stored number is still `taken`
// (nobody took a later one).
template <class R>
void giveBack(storage::Table<R> &table, int32_t R::*counter, int32_t taken, int32_t back)
{
    if (!table.open())
        return;
    storage::Transaction tr(table.file());
    if (!tr.ok())
        return;
    R rec{};
    rec.SYSID = 1;
    if (table.fetch(R::SYSIDKEY, rec) && rec.*counter == taken) {
        rec.*counter = back;
        if (table.update(rec))
            tr.commit();
    }
}

} // namespace

bool Counters::takeImtb()
{
    if (!ctx_.files)
        return false;
    bool ok = false;
    int32_t prior = 0;
    const int32_t n = takeNext(ctx_.files->MDI(), &MDIMTBControl::IMTBCOUNT, &Counters::stepImtb, 1, &prior, &ok);
    if (!ok)
        return false;
    imtb_ = n;
    imtbBefore_ = prior;
    imtbOpen_ = true;
    ctx_.glo.IMTBSERIAL = n;
    return true;
}

int32_t Counters::OpenImtbCounter()
{
    return takeImtb() ? imtb_ : 0;
}

int32_t Counters::NextImtbSerial()
{
    return takeImtb() ? imtb_ : 0;
}

void Counters::CloseImtbCounter()
{
    if (imtbOpen_ && ctx_.files)
        giveBack(ctx_.files->MDI(), &MDIMTBControl::IMTBCOUNT, imtb_, imtbBefore_);
    imtbOpen_ = false;
}

QString Counters::offerPallet(int32_t n, int32_t prior)
{
    pallet_ = n;
    palletBefore_ = prior;
    palletOpen_ = true;
    ctx_.glo.PALLETNUMBER = palletNumber(ctx_.tco.GCAPROVIDERCODE, n);
    return ctx_.glo.PALLETNUMBER;
}

QString Counters::takePallet()
{
    if (!ctx_.files)
        return QString();
    if (blockHeld_) {
        if (blockLeft_ == 0) {
            bool ok = false;
            int32_t prior = 0;
            const int32_t size = blockSize_;
            const int32_t last =
                takeNext(ctx_.files->UCF(), &MDUCFControl::PALLETCOUNT, &Counters::stepPallet, size, &prior, &ok);
            if (!ok)
                return QString();
            blockEnd_ = last;
            blockLeft_ = size - 1;
            blockSize_ = std::min(size * 2, kMaxPalletBlock);
            return offerPallet(stepPallet(prior), prior);
        }
        --blockLeft_;
        return offerPallet(stepPallet(pallet_), pallet_);
    }
    bool ok = false;
    int32_t prior = 0;
    const int32_t n =
        takeNext(ctx_.files->UCF(), &MDUCFControl::PALLETCOUNT, &Counters::stepPallet, 1, &prior, &ok);
    if (!ok)
        return QString();
    return offerPallet(n, prior);
}

QString Counters::OpenPalletCounter()
{
    return takePallet();
}

QString Counters::NextPalletNumber()
{
    return takePallet();
}

int32_t Counters::NextPalletNumbers(int32_t n)
{
    if (!ctx_.files || n > 9999999)   // more would wrap onto numbers of the same block
        return 0;
    bool ok = false;
    int32_t prior = 0;
    takeNext(ctx_.files->UCF(), &MDUCFControl::PALLETCOUNT, &Counters::stepPallet, n, &prior, &ok);
    return ok ? stepPallet(prior) : 0;
}

void Counters::BeginPalletBlock()
{
    EndPalletBlock();
    blockHeld_ = true;
    blockLeft_ = 0;
    blockSize_ = 8;
}

void Counters::EndPalletBlock()
{
    if (blockHeld_ && blockLeft_ > 0 && ctx_.files)
        giveBack(ctx_.files->UCF(), &MDUCFControl::PALLETCOUNT, blockEnd_, pallet_);
    blockHeld_ = false;
    blockLeft_ = 0;
}

void Counters::ClosePalletCounter()
{
    EndPalletBlock();
    if (palletOpen_ && ctx_.files)
        giveBack(ctx_.files->UCF(), &MDUCFControl::PALLETCOUNT, pallet_, palletBefore_);
    palletOpen_ = false;
}
