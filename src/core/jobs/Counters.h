#pragma once
#include <QString>
#include <cstdint>
#include <functional>
#include <memory>

class GlobalFiles;
struct AppContext;

// The tray-barcode serial (MDIMTBControl, 1..99999) and the pallet counter
// (MDUCFControl, 1..9999999). The stored record holds the last number taken;
// every number is taken inside one immediate transaction, so two programs
// sharing a data folder never get the same one. The number on offer is
// taken when it is offered; Close gives it back when nobody took a later one.
class Counters {
public:
    // Works on ctx.files (which must be set); pallet numbers begin with
    // ctx.tco.GCAPROVIDERCODE; ctx.glo.IMTBSERIAL and ctx.glo.PALLETNUMBER
    // follow the numbers handed out.
    explicit Counters(AppContext &ctx);
    ~Counters();

    int32_t OpenImtbCounter();     // the serial now available; 0 on failure
    int32_t NextImtbSerial();      // the available one is used: the next; 0 on failure
    void CloseImtbCounter();

    QString OpenPalletCounter();   // the pallet number now available; blank on failure
    QString NextPalletNumber();    // the available one is used: the next; blank on failure
    void ClosePalletCounter();

    // For a pass that uses many pallet numbers: while a block is held,
    // NextPalletNumber hands out numbers taken from the file in blocks (one
    // transaction per block, growing up to kMaxPalletBlock). Ending it gives
    // the numbers taken but not handed out back when nobody took a later
    // one; the number on offer stays taken as usual.
    void BeginPalletBlock();
    void EndPalletBlock();
    bool holdsPalletBlock() const { return blockHeld_; }
    static constexpr int32_t kMaxPalletBlock = 4096;

    // Takes n pallet counts in one immediate transaction and hands none of
    // them out: the first of them, 0 on failure (n < 1 fails).
    int32_t NextPalletNumbers(int32_t n);

    int32_t imtbSerial() const { return imtb_; }
    int32_t palletCount() const { return pallet_; }

    static int32_t stepImtb(int32_t n) { return n >= 99999 || n < 0 ? 1 : n + 1; }
    static int32_t stepPallet(int32_t n) { return n >= 9999999 || n < 0 ? 1 : n + 1; }
    static QString palletNumber(const QString &providerCode, int32_t count);

private:
    bool takeImtb();
    QString takePallet();
    QString offerPallet(int32_t n, int32_t prior);

    AppContext &ctx_;
    int32_t imtb_ = 0;     // on offer (already taken from the file)
    int32_t pallet_ = 0;
    int32_t imtbBefore_ = 0;
    int32_t palletBefore_ = 0;
    bool imtbOpen_ = false;
    bool palletOpen_ = false;

    // The held block: counts after pallet_ up to blockEnd_ (the stored
    // value) are taken but not handed out.
    bool blockHeld_ = false;
    int32_t blockLeft_ = 0;
    int32_t blockEnd_ = 0;
    int32_t blockSize_ = 0;
};
