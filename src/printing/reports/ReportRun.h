#pragma once
// The run that the job report and the tags report share: the printer
// dialog, the preview question, the tags read one by one in a sliced run
// behind the progress window (with cancel), the pages collected and then
// previewed or printed, and "Nothing to Preview." / "Nothing to Print.".
#include "core/dictionary/JobTables.h"
#include "core/dictionary/ReportDisplayStrings.h"
#include "core/support/SlicedRun.h"
#include "printing/reports/ReportPages.h"

#include <QString>
#include <cstdint>
#include <functional>
#include <memory>

struct AppContext;
class JobFile;
struct taglog;

// Where a report's tags come from: a read cursor, one tag at a time.
class ReportRows {
public:
    enum Read { Row, End, Error };
    virtual ~ReportRows() = default;
    virtual Read next(mcont_label &mcl) = 0;
    // The error text of the last Error ("Disk I/O error (10)").
    virtual QString errorText() const = 0;
    // How many tags there are to read in all; -1 when unknown.
    virtual int64_t total() { return -1; }
};

// The job's tags whose mark lies in tagLow..tagHigh, in container ID order,
// read page by page along the key.
std::unique_ptr<ReportRows> TableReportRows(JobFile &job, int tagLow, int tagHigh);

using ReportRowsSource = std::function<std::unique_ptr<ReportRows>(JobFile &job, int tagLow, int tagHigh)>;

// How a report lays out its pages (thousandths of an inch).
class ReportLayout {
public:
    virtual ~ReportLayout() = default;
    // Registers the fonts; called once, before the first page.
    virtual void begin(ReportPages &pages) = 0;
    virtual int headerHeight() const = 0;
    virtual int detailHeight() const = 0;
    virtual int footerHeight() const { return 0; }
    virtual void header(ReportPages &pages) = 0;
    virtual void footer(ReportPages &pages, int top)
    {
        (void)pages;
        (void)top;
    }
    // One tag; the record is the run's buffer (changes are not written back).
    virtual void detail(ReportPages &pages, int top, mcont_label &mcl) = 0;
    // The font of the note on rows that are missing.
    virtual int noteFont() const = 0;
};

// What a run produced.
struct ReportFigures {
    int64_t rows = 0;
    int pages = 0;
    bool rowsMissing = false;
};

struct ReportSpec {
    QString name;               // the print job's name ("rptPrintJob", "TagsReport")
    QString title;              // the document's title
    bool printerDialog = false; // the printer dialog comes first
    bool percentText = false;   // the progress window shows the percentage done
    int tagLow = 0;             // the marks of the tags listed
    int tagHigh = 255;
    ReportDisplayStrings strings;
    ReportRowsSource rows;      // empty: TableReportRows
    ReportFigures *figures = nullptr;
};

// Reads the rows onto the pages, a slice at a time. A read error shows
// its warning and ends the reading; the last page then says that rows are
// missing.
class ReportPass : public SlicedRun {
public:
    ReportPass(AppContext &ctx, ReportRows &rows, ReportLayout &layout, ReportPages &pages,
               const ReportSpec &spec);

    // Reads the first tag; false when there is none (or it could not be read).
    bool start();
    Status runSlice(std::chrono::milliseconds budget) override;
    void cancel() override { cancelled_ = true; }
    // The user chose to go on after all.
    void resume() { cancelled_ = false; }
    Status status() const override;
    QString description() const override;
    int percent() const override;
    QString failure() const override { return failure_; }
    // Ends the last page (with the note on missing rows); false when the
    // pages could not be written.
    bool finish();

    int64_t rowsRead() const { return read_; }
    bool rowsMissing() const { return missing_; }

private:
    bool place(mcont_label &mcl);
    bool newPage();
    bool readNext();

    AppContext &ctx_;
    ReportRows &rows_;
    ReportLayout &layout_;
    ReportPages &pages_;
    const ReportSpec &spec_;
    mcont_label current_;
    int64_t total_ = -1;
    int64_t read_ = 0;
    int y_ = 0;
    bool haveNext_ = false;
    bool done_ = false;
    bool missing_ = false;
    bool cancelled_ = false;
    bool failed_ = false;
    bool finished_ = false;
    QString failure_;
};

// The whole run; 1 when the report was produced, 2 when not.
uint8_t RunReport(AppContext &ctx, JobFile &job, ReportSpec &spec, ReportLayout &layout);

// The job picker of the reports (job mode 69): false when no job was picked
// or its tables cannot be named.
bool PickReportJob(AppContext &ctx, taglog &tlg, JobFile &job);

// Button captions of a display string ("&Yes|&No|&Cancel").
QStringList ReportButtons(const QString &buttons);
