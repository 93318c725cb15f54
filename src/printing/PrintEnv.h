#pragma once
// What the print commands work with: the program context, the global files,
// the open job with its record buffers, and the services they call. The job
// window (or a test, or the benchmark) fills one and passes it down.
#include "core/dictionary/GlobalTables.h"
#include "core/dictionary/JobTables.h"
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
class PopupMenus;
class QPagedPaintDevice;

// Where a run's pages go: a printer or a PDF file.
class TagPrintTarget {
public:
    virtual ~TagPrintTarget() = default;
    virtual QPagedPaintDevice *device() = 0;
    virtual void setTitle(const QString &title) = 0;
    // Pushes out what the device has written so far; false with the reason
    // when it could not be written (a full disk, say).
    virtual bool flush(QString *error)
    {
        (void)error;
        return true;
    }
};

// A PDF file.
std::unique_ptr<TagPrintTarget> PdfTagTarget(const QString &path);
// A printer by name (blank: the default printer), one copy.
std::unique_ptr<TagPrintTarget> PrinterTagTarget(const QString &printerName);

struct PrintEnv {
    AppContext *ctx = nullptr;
    GlobalFiles *files = nullptr;   // tagmedia
    JobFile *job = nullptr;         // the open job's tables
    taglog tlg;                     // the open job's record
    mcont_label *mcl = nullptr;     // the tag buffer of a single-tag print
    const mcont_summary *mdc = nullptr; // its container summary in memory (may be null)
    PopupMenus *menus = nullptr;

    // AssignIMbSerials over the given rows; answers the rows it assigned.
    std::function<std::vector<ImbResponseItem>(const std::vector<ImbRequestItem> &)> assignSerials;
    // NextPalletNumber.
    std::function<QString()> nextPalletNumber;
    // Draws one barcode image into a folder; false when it could not.
    std::function<bool(const TagImageSpec &, const QString &folder, TagImage &)> drawImage;
    // Opens the output of a run for a printer setting (blank: default printer).
    std::function<std::unique_ptr<TagPrintTarget>(const QString &printerName)> openTarget;
    // ACT labels of all marked tags (1) or of the current tag (0).
    std::function<void(uint8_t all)> printActLabels;
    // The batch path: PreparePrintlabel and its output; unset until it exists.
    std::function<void(uint8_t batch)> printBatch;
    // Direct tag printing of one run; unset until it exists.
    std::function<bool(int32_t kind)> directPrint;

    // Tags printed without their barcode in the last run (container IDs).
    QStringList withoutBarcode;
    // The thread's global response after a run: 1 completed, 2 cancelled.
    int response = 0;
};

// Fills what is still unset with the program's own services: serials through
// AssignIMbSerials, images through ctx.barcodes, pop-up menus on screen,
// pages on the printers the settings name. env.ctx must be set.
void UseProgramServices(PrintEnv &env);

// Draws images through the program's barcode service (ctx.barcodes).
bool DrawTagImage(AppContext &ctx, const TagImageSpec &spec, const QString &folder, TagImage &out);
