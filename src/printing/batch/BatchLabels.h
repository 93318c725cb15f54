#pragma once
// The batch path: every label of a run is prepared into the label queue
// first (PreparePrintlabel, with the barcode images asked for up to 1000
// labels at a time), then printed (PrintLabelBarcodes on a page printer,
// DirectTagPrint on a direct printer). A tag is marked printed, and its
// segment's counters move, only once its label is out: its page in the
// printer or file, or all its lines on the port.
#include "platform/BarcodeService.h"
#include "platform/StorageFile.h"
#include "printing/PrintEnv.h"
#include "printing/TagLines.h"
#include "printing/TagWalkRun.h"
#include "printing/direct/TagLabelQueue.h"

#include <QImage>
#include <QString>
#include <cstdint>
#include <map>
#include <memory>
#include <tuple>
#include <vector>

// A queued label's tag: the record as it is written once the label is out.
struct QueuedTag {
    int64_t row = 0;
    mcont_label mcl;
};

// One run's options, queue and tags (queue row i belongs to tags[i]).
struct LabelBatch {
    TagPrintOptions options;
    TagLabelQueue queue;
    std::vector<QueuedTag> tags;
    TagStyle style;
    // The images the service wrote, as the files hold them (row i's at i;
    // null where the file is read when printed).
    std::vector<QImage> images;
    int imageRequests = 0;     // batch image requests sent
    int marked = 0;            // tags marked printed
};

// The queue row of a tag's lines and codes (tag record and container
// summary as the lines were built from them).
TagLabelQueueRow QueueRowFrom(const TagLines &loc, const mcont_label &mcl, const mcont_summary *mdc);
// The lines a queue row prints, as the one-pass path would have them.
TagLines LinesFromRow(const TagLabelQueueRow &row, const TagPrintOptions &options);

class PrepareRun : public TagWalkRun {
public:
    PrepareRun(PrintEnv &env, uint8_t batch, LabelBatch &labels);
    ~PrepareRun() override;

    // Menus, printer and the view; false when the run is over already.
    bool start();
    bool step(int count) override;
    Status runSlice(std::chrono::milliseconds budget) override;
    // Sends the last image request. Safe to call more than once.
    void finish();

    bool multi() const { return batch_ != 0; }

private:
    // The rows of one coming image request: one set of drawing values.
    struct ImageGroup {
        using Drawing = std::tuple<QString, QString, bool, double, double, double>;
        Drawing drawing;
        BarcodeBatchRequest request;
        std::vector<size_t> rows;                  // queue rows, as request.REQUESTQ
        std::unique_ptr<BarcodeImageBatch> batch;  // drawing already (the program's service)
    };

    bool queueOne(int64_t row, const mcont_label &listed);
    BarcodeBatchRequest imageRequest(const TagImageSpec &spec) const;
    void addImageRow(size_t i);
    void requestImages();
    // Asks for the serials of the coming tags in one request.
    void prefetchSerials(const std::vector<std::pair<int64_t, mcont_label>> &tags);

    PrintEnv &env_;
    uint8_t batch_;
    LabelBatch &labels_;
    mheader mdh_;
    bool haveHeader_ = false;
    std::vector<std::pair<int64_t, mcont_label>> view_;
    size_t next_ = 0;
    size_t sent_ = 0;          // labels already in an image request
    std::vector<ImageGroup> groups_;   // of the labels not yet sent
    qsizetype heldBytes_ = 0;  // of the images kept in memory
    std::map<int32_t, ImbResponseItem> serials_;   // fetched ahead, by the tag's system id
    int32_t current_ = 0;      // system id of the tag being queued
    std::unique_ptr<storage::Transaction> runTx_;
    bool numberBlocks_ = false;   // serials and pallet numbers taken in blocks
};

// Fills the options and the queue. 1 once it has ended (always); env's
// response is 1 after a scan or a single tag, 2 when the menus or the
// set-up ended the run.
uint8_t PreparePrintlabel(PrintEnv &env, uint8_t batch, LabelBatch &labels);

// Prints the queue on the page printer of the options behind a progress
// object ("Label Barcode Printing"), then marks the tags of the labels
// that went out and names those printed without a barcode.
void PrintLabelBarcodes(PrintEnv &env, LabelBatch &labels);

// Prints the queue on the options' direct printer, marking each tag once
// all its lines went out.
void DirectTagPrint(PrintEnv &env, LabelBatch &labels);

// Removes the queue's barcode image files.
void RemoveLabelImages(const LabelBatch &labels);
