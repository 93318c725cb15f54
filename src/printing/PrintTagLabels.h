#pragma once
// One-pass tag printing: each tag is built, drawn and sent to the printer
// before the next one; the tags of a document are marked printed once the
// document is complete (a PDF file on disk, a print job handed over); on a
// direct tag printer each tag once all its lines went out. OnePassRun is the headless engine, a
// sliced run; PrintTagLabels runs it behind the "Printing Labels" progress
// window of ctx.dialogs.
#include "platform/StorageFile.h"
#include "printing/PrintEnv.h"
#include "printing/TagRenderer.h"
#include "printing/TagWalkRun.h"

#include <QString>
#include <cstdint>
#include <memory>
#include <vector>

// The kind of a multi-tag run from the menus (1 tray, 2 sack, 3 pallet);
// 0 when the run ends here (Cancel, or the ACT labels were printed).
int32_t ChooseRunKind(PrintEnv &env);

// The container summary record of a tag (by job, segment, type and ID).
bool FetchTagSummary(JobFile &job, const mcont_label &mcl, mcont_summary &mdc);

// The marked tags of one kind, in the order of the "Print by CID" setting:
// (row, tag) pairs.
std::vector<std::pair<int64_t, mcont_label>> MarkedTagsOfKind(JobFile &job, int32_t kind, uint8_t printOrder);

// A tag of a multi-tag run went out: for an imported job its segment has
// one tag less marked (unless none is) and one more mailed.
void MoveSegmentCounters(PrintEnv &env, const mcont_label &mcl);

// The "Warning..." that names the tags printed without their barcode (none: nothing).
void ShowTagsWithoutBarcode(AppContext &ctx, const QStringList &ids);

class DirectPrinter;
struct TagLines;

class OnePassRun : public TagWalkRun {
public:
    OnePassRun(PrintEnv &env, uint8_t batch);
    ~OnePassRun();

    // Menus, printer, tag media and the view. False when the run is over
    // already (nothing to print, or a failure that was shown).
    bool start();
    // Handles up to `count` tags; false once the view is at its end or the
    // run failed.
    bool step(int count) override;
    // Tags until the budget is spent ("N Records Read").
    Status runSlice(std::chrono::milliseconds budget) override;
    // Ends the run (ends the document, marks what it held, reports tags
    // without barcode). Safe to call more than once.
    void finish();

    int tagsPrinted() const { return printed_; }
    bool multi() const { return batch_ != 0; }
    bool failed() const { return failed_; }
    int32_t kind() const { return kind_; }

private:
    struct Pending {
        int64_t row = 0;
        mcont_label mcl;
        bool withoutBarcode = false;
    };
    bool startSingle();
    bool sendDirect(int64_t row, mcont_label &mcl, const TagLines &loc);
    bool openOutput();
    bool outputWritten();
    bool stepInside(int count);
    bool commitSlice(storage::Transaction &tx);
    void holdRun();
    bool endSlice(storage::Transaction &tx);
    bool handle(int64_t row, mcont_label &mcl);
    bool sheetOut();
    bool closeDocument();
    bool nextDocument();
    bool markSent();
    bool markOne(Pending &p);

    PrintEnv &env_;
    uint8_t batch_;
    int32_t kind_ = 0;
    TagStyle style_;
    tagmedia tme_;
    TagSheet sheet_;
    mheader mdh_;
    bool haveHeader_ = false;
    std::vector<std::pair<int64_t, mcont_label>> view_;
    size_t next_ = 0;
    PrinterSetup setup_;
    QString title_;
    std::unique_ptr<PrintTarget> target_;
    std::unique_ptr<TagPageWriter> writer_;
    std::unique_ptr<DirectPrinter> direct_;   // a direct tag printer's run
    bool writerBegun_ = false;
    std::vector<Pending> pending_;   // on the sheet being filled
    std::vector<Pending> sent_;      // on the sheets of the document handed over
    int printed_ = 0;
    bool handledAny_ = false;
    bool numberBlocks_ = false;
    // A run to a page printer keeps its code writes in one transaction until
    // its document ended; nothing is on paper before that.
    std::unique_ptr<storage::Transaction> runTx_;
    bool documentDone_ = false;
    QString imageFolder_;
};

// The one-pass path: batch 1 prints the marked tags of a kind chosen in the
// menus, behind the progress window; batch 0 the tag in env.mcl.
void PrintTagLabels(PrintEnv &env, uint8_t batch);
