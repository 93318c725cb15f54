#pragma once
// Direct tag printers for a tag run: choosing the printer of the run's
// kind, its command file and port (DirectPrinter, shared by the one-pass
// and the batch path), and the batch direct run DirectTagPrint.
#include "core/dictionary/GlobalTables.h"
#include "core/dictionary/JobTables.h"
#include "printing/direct/CommandFile.h"
#include "printing/direct/DirectPort.h"
#include "printing/direct/TagLabelQueue.h"

#include <QString>
#include <functional>

struct AppContext;
class GlobalFiles;
struct TagLines;

// The printer, command file and port of one run. Every failure is shown
// through ctx.messages; after a failed send the printer is closed and
// sends nothing more.
class DirectPrinter {
public:
    explicit DirectPrinter(AppContext &ctx);
    ~DirectPrinter();

    // The command file "<prefix>tray.txt" or "<prefix>sack.txt" in the data
    // folder, then the port. False when the run must stop (shown).
    bool open(const tagprinters &tpr, const QString &commandFileName, const TagRun &run);
    bool openCommandFile(const tagprinters &tpr, const QString &commandFileName);
    bool openPort();

    // Plays the command file for one tag or ACT label, once per copy. True
    // when every line of every copy went out.
    bool sendTag(const TagValues &values, int copies);
    bool sendAct(const ActValues &values, int copies);
    void close();

    bool commandFileOpen() const { return fileOpen_; }
    const DirectPort &port() const { return port_; }
    const tagprinters &printer() const { return tpr_; }
    const TagRun &run() const { return run_; }
    bool stopped() const { return stopped_; }

private:
    bool send(const std::vector<QByteArray> &elements, int copies, bool zebraLines, bool act);
    AppContext &ctx_;
    tagprinters tpr_;
    TagRun run_;
    CommandFile file_;
    DirectPort port_;
    bool fileOpen_ = false;
    bool stopped_ = false;
};

// The command-file prefix names a file in the data folder: no folder
// separator and no "..".
bool CommandFilePrefixAllowed(const QString &prefix);
// The message for a prefix that is not allowed.
QString CommandFilePrefixRefusal(const tagprinters &tpr);

// "<prefix>tray.txt" or "<prefix>sack.txt".
QString TagCommandFileName(const tagprinters &tpr, int kind);

// The direct printer of a tray (1) or sack (2) run: the settings' printer
// type as TPR:PRINTERNUMBER. False (shown) when there is none.
bool FetchRunPrinter(AppContext &ctx, GlobalFiles &files, int kind, tagprinters &tpr);

// The batch form: fills the options' printer fields. True when the run
// must stop (shown).
bool SetupDirectPrinter(AppContext &ctx, GlobalFiles &files, TagPrintOptions &options);
// The one-pass form: the printer of the run's kind with its command file
// and port opened in printer. True when the run must stop (shown).
bool SetupDirectPrinter(AppContext &ctx, GlobalFiles &files, int kind, DirectPrinter &printer);

// The tag values of the one-pass path (its lines and the tag record) and
// of a queue row.
TagValues OnePassTagValues(const TagLines &loc, const mcont_label &mcl);
TagValues QueueTagValues(const TagLabelQueueRow &row);

struct DirectRunResult {
    int sent = 0;          // labels whose every line went out
    bool failed = false;   // stopped by a failure (shown)
    bool cancelled = false;
};

// Prints the queued labels on the options' direct printer behind a
// progress object ("Direct Tag Printing", "Processing Records"). sent is
// told of each label once all its lines went out.
DirectRunResult DirectTagPrint(AppContext &ctx, const TagPrintOptions &options, const TagLabelQueue &labels,
                               const std::function<void(size_t index)> &sent = {});
