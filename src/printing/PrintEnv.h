#pragma once
// What the print commands work with: the program context, the global files,
// the open job with its record buffers, and the services they call. The job
// window (or a test, or the benchmark) fills one and passes it down. Menus
// come from ctx.dialogs, printers from ctx.devices.
#include "core/dictionary/GlobalTables.h"
#include "core/dictionary/JobTables.h"
#include "core/support/OutputDevices.h"
#include "platform/KrdRecords.h"
#include "printing/TagBarcodes.h"
#include "printing/TagLayout.h"

#include <QString>
#include <functional>
#include <memory>
#include <vector>

struct AppContext;
class GlobalFiles;
class JobFile;

struct PrintEnv {
    AppContext *ctx = nullptr;
    GlobalFiles *files = nullptr;   // tagmedia
    JobFile *job = nullptr;         // the open job's tables
    taglog tlg;                     // the open job's record
    mcont_label *mcl = nullptr;     // the tag buffer of a single-tag print
    const mcont_summary *mdc = nullptr; // its container summary in memory (may be null)

    // AssignIMbSerials over the given rows; answers the rows it assigned.
    std::function<std::vector<ImbResponseItem>(const std::vector<ImbRequestItem> &)> assignSerials;
    // NextPalletNumber.
    std::function<QString()> nextPalletNumber;
    // Draws one barcode image (the folder is the request's image folder);
    // false when it could not.
    std::function<bool(const TagImageSpec &, const QString &folder, TagImage &)> drawImage;
    // The batch image request; blank: ctx.barcodes.
    std::function<bool(const BarcodeBatchRequest &, BarcodeBatchResponse &)> batchImages;
    // The four random characters of an ACT label code; blank: RandomLabelChars().
    std::function<QString()> labelChars;
    // A run of many tags takes serials and pallet numbers in blocks: begun
    // before its first tag, the unused numbers given back at its end. Either
    // may be blank.
    std::function<void()> beginNumberBlocks;
    std::function<void()> endNumberBlocks;

    // Tags printed without their barcode in the last run (container IDs).
    QStringList withoutBarcode;
    // The thread's global response after a run: 1 completed, 2 cancelled.
    int response = 0;
};

// Fills the service functions with the program's own: serials through
// AssignIMbSerials, images through ctx.barcodes, pallet numbers from
// ctx.counters. env.ctx must be set; a test may replace any of them after.
void UseProgramServices(PrintEnv &env);

// Draws an image through the program's barcode service (ctx.barcodes) and
// hands it over in memory (no file).
bool DrawTagImage(AppContext &ctx, const TagImageSpec &spec, const QString &folder, TagImage &out);
