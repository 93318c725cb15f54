/*
 * Runs a report from the printer choice to the finished preview or print. RunReport() asks its
 * questions, opens the job's table if needed, and lets a ReportPass turn rows into stored pages in
 * slices behind the progress window. The pass keeps one row read ahead, so its status tells
 * whether work is left; start() must succeed before the slices, and finish() closes the last page
 * after them. Only then are the pages previewed or sent to the printer, the latter in slices too,
 * through PageOutput.
 */
#include "printing/reports/ReportRun.h"

#include "core/AppContext.h"
#include "core/dictionary/StandardWarning.h"
#include "core/jobs/JobFile.h"
#include "core/support/Dialogs.h"
#include "core/support/Messages.h"
#include "core/support/OutputDevices.h"

#include <algorithm>

namespace {

// Walks the table in container key order and hands out the rows whose mark lies within the two
// bounds, both included. Rows passed over also go through the caller's record, so its content
// counts only after Row.
class TableRows : public ReportRows {
public:
    TableRows(JobFile &job, int tagLow, int tagHigh)
        : job_(job), low_(tagLow), high_(tagHigh), cursor_(job.MCL().inKeyOrder(mcont_label::CONTAINER_KEY))
    {
    }
    // The key's order with the marks tested here: a condition in the
    // cursor's query would make every page of it search the table.
    Read next(mcont_label &mcl) override
    {
        while (cursor_.next(mcl)) {
            if (mcl.TAG >= low_ && mcl.TAG <= high_)
                return Row;
        }
        // The cursor stops in the same way at the end and on an error; only failed() tells them
        // apart.
        if (!cursor_.failed())
            return End;
        error_ = storageErrorText(job_.MCL().lastError());
        return Error;
    }
    QString errorText() const override { return error_; }
    int64_t total() override
    {
        // Bounds that take in 0 to 255 are counted without a condition. Otherwise the condition
        // matches the test in next(), so that the percentage fits the rows handed out.
        if (low_ <= 0 && high_ >= 255)
            return job_.MCL().count();
        return job_.MCL().countWhere(QStringLiteral("TAG >= ? AND TAG <= ?"), {low_, high_});
    }

private:
    JobFile &job_;
    int low_;
    int high_;
    storage::Cursor<mcont_label> cursor_;
    QString error_;
};

// The collected pages on their way to the printer, a slice at a time.
class PageOutput : public SlicedRun {
public:
    PageOutput(ReportPages::Drawer &drawer, const QString &percentText) : drawer_(drawer), text_(percentText) {}
    // Draws at least one page in each slice, however small the budget, because the clock is read
    // after the page.
    Status runSlice(std::chrono::milliseconds budget) override
    {
        const auto deadline = std::chrono::steady_clock::now() + budget;
        while (status() == Running) {
            if (!drawer_.next(&failure_)) {
                // A false answer with all pages drawn is the normal end, not a failure.
                failed_ = drawer_.drawn() < drawer_.total();
                break;
            }
            if (std::chrono::steady_clock::now() >= deadline)
                break;
        }
        return status();
    }
    void cancel() override { cancelled_ = true; }
    Status status() const override
    {
        if (failed_)
            return Failed;
        if (cancelled_)
            return Cancelled;
        return drawer_.drawn() < drawer_.total() ? Running : Done;
    }
    QString description() const override { return QStringLiteral("%1").arg(percent(), 3) + text_; }
    int percent() const override
    {
        // Widened before multiplying, so that a large page count times 100 cannot overflow an int.
        return drawer_.total() > 0 ? int(int64_t(drawer_.drawn()) * 100 / drawer_.total()) : 100;
    }
    QString failure() const override { return failure_; }

private:
    ReportPages::Drawer &drawer_;
    QString text_;
    QString failure_;
    bool failed_ = false;
    bool cancelled_ = false;
};

} // namespace

std::unique_ptr<ReportRows> TableReportRows(JobFile &job, int tagLow, int tagHigh)
{
    return std::make_unique<TableRows>(job, tagLow, tagHigh);
}

// The order of the captions matters: the answers of choose() are compared with their positions,
// counted from 1.
QStringList ReportButtons(const QString &buttons)
{
    return buttons.split(QLatin1Char('|'));
}

// Keeps references only, so the rows, layout, pages and spec must outlive the pass.
ReportPass::ReportPass(AppContext &ctx, ReportRows &rows, ReportLayout &layout, ReportPages &pages,
                       const ReportSpec &spec)
    : ctx_(ctx), rows_(rows), layout_(layout), pages_(pages), spec_(spec)
{
}

// Fills current_ with the row to be placed next. A read error warns, sets missing_ and then ends
// the reading like a normal end, so the pages made so far are kept and the status becomes Done,
// not Failed.
bool ReportPass::readNext()
{
    switch (rows_.next(current_)) {
    case ReportRows::Row: haveNext_ = true; return true;
    case ReportRows::End: break;
    case ReportRows::Error:
        missing_ = true;
        StandardWarning(*ctx_.messages, 35, QStringLiteral("mcont_label"), QString(), rows_.errorText());
        break;
    }
    haveNext_ = false;
    done_ = true;
    return false;
}

// When this answers false, status() tells why: Failed if the page file could not be made, Done if
// there was no first row to place. Fonts are registered only once a row is there.
bool ReportPass::start()
{
    if (!pages_.isOpen()) {
        failed_ = true;
        failure_ = pages_.error();
        return false;
    }
    // Counted only for a percentage, since the count may have to search the table.
    total_ = spec_.percentText ? rows_.total() : -1;
    if (!readNext())
        return false;
    layout_.begin(pages_);
    done_ = false;
    return true;
}

// Finishes the open page, if there is one, before starting the next. The footer has to come before
// endPage(), while steps still go to the old page.
bool ReportPass::newPage()
{
    if (pages_.pageOpen()) {
        layout_.footer(pages_, ReportPages::Height - layout_.footerHeight());
        if (!pages_.endPage()) {
            failed_ = true;
            failure_ = pages_.error();
            return false;
        }
    }
    pages_.beginPage();
    layout_.header(pages_);
    y_ = layout_.headerHeight();
    return true;
}

bool ReportPass::place(mcont_label &mcl)
{
    // The first row opens the first page, so no page exists without a row. A row may end exactly
    // at the footer: with a footer of 300 and rows of 150, one at 10050 still fits and one at
    // 10051 starts a new page.
    if (!pages_.pageOpen() || y_ + layout_.detailHeight() > ReportPages::Height - layout_.footerHeight()) {
        if (!newPage())
            return false;
    }
    layout_.detail(pages_, y_, mcl);
    y_ += layout_.detailHeight();
    ++read_;
    return true;
}

SlicedRun::Status ReportPass::runSlice(std::chrono::milliseconds budget)
{
    const auto deadline = std::chrono::steady_clock::now() + budget;
    int n = 0;
    // Each turn places the row read earlier and then reads the next. A cancel between slices
    // therefore loses nothing: after resume() the waiting row is placed first.
    while (status() == Running) {
        if (!place(current_))
            break;
        readNext();
        // the clock is read every few rows only
        if (++n % 16 == 0 && std::chrono::steady_clock::now() >= deadline)
            break;
    }
    return status();
}

SlicedRun::Status ReportPass::status() const
{
    // A failure outranks a cancel, as resume() can take back only the cancel.
    if (failed_)
        return Failed;
    if (cancelled_)
        return Cancelled;
    return haveNext_ && !done_ ? Running : Done;
}

QString ReportPass::description() const
{
    if (spec_.percentText)
        return QStringLiteral("%1").arg(percent(), 3) + spec_.strings.ProgWinPctText;
    return QStringLiteral("%1  %2").arg(read_).arg(spec_.strings.ProgWinRecText);
}

int ReportPass::percent() const
{
    if (!spec_.percentText)
        return -1;
    if (total_ <= 0)
        return status() == Done ? 100 : 0;
    // Held at 100 in case more rows are read than were counted at the start; 50 of 120 gives 41.
    return int(std::min<int64_t>(100, read_ * 100 / total_));
}

// Does its work once; later calls only repeat the outcome. It does not look at cancelled_, so a
// cancelled preview can be closed and shown with the rows placed so far.
bool ReportPass::finish()
{
    if (finished_)
        return !failed_;
    finished_ = true;
    if (failed_ || !pages_.pageOpen())
        return !failed_;
    if (missing_) {
        const int noteHeight = 300;
        // The note needs 300 units above the footer; without that room it goes on a page of its
        // own, with header and footer.
        if (y_ + noteHeight > ReportPages::Height - layout_.footerHeight() && !newPage())
            return false;
        pages_.text(10, y_ + 60, ReportPages::Width - 20, layout_.noteFont(),
                    QStringLiteral("Rows are missing from this report: the tags could not all be read "
                                   "(%1 printed).")
                        .arg(read_));
    }
    layout_.footer(pages_, ReportPages::Height - layout_.footerHeight());
    if (!pages_.endPage()) {
        failed_ = true;
        failure_ = pages_.error();
        return false;
    }
    return true;
}

uint8_t RunReport(AppContext &ctx, JobFile &job, ReportSpec &spec, ReportLayout &layout)
{
    if (!ctx.devices || !ctx.messages || !ctx.dialogs)
        return 2;
    const ReportDisplayStrings &ds = spec.strings;
    Messages &messages = *ctx.messages;
    PrinterSetup setup = ctx.devices->setupFor(QString());
    setup.copies = 1;
    if (spec.printerDialog && !ctx.devices->chooseReportPrinter(ds.PrinterDlgTitle, setup))
        return 2;
    const int copies = std::max(1, setup.copies);
    // The Drawer repeats the pages itself. Leaving the number in the setup as well could multiply
    // it, 3 copies becoming 9.
    setup.copies = 1;

    const int answer = messages.choose(ds.AskPrvwDialogText, ds.AskPrvwDialogTitle, Msg::Icon::Question,
                                       ReportButtons(ds.ButtonYesNoCancel), 1, 3);
    if (answer != 1 && answer != 2)
        return 2;
    const bool preview = answer == 1;

    // A table that was already open stays open for the caller; only one opened here is closed
    // again.
    const bool opened = !job.MCL().isOpen();
    if (opened) {
        QString halt;
        if (!CheckOpen(messages, job.MCL(), true, false, &halt))
            return 2;
    }
    // Declared before the rows, so it is destroyed after them and the cursor is gone before the
    // table closes.
    struct CloseAfter {
        JobFile &job;
        bool opened;
        ~CloseAfter()
        {
            if (opened)
                job.MCL().close();
        }
    } closeAfter{job, opened};

    std::unique_ptr<ReportRows> rows =
        spec.rows ? spec.rows(job, spec.tagLow, spec.tagHigh) : TableReportRows(job, spec.tagLow, spec.tagHigh);
    ReportPages pages;
    ReportPass pass(ctx, *rows, layout, pages, spec);
    auto nothing = [&] {
        if (preview)
            messages.show(ds.NothingToPrvwText, ds.NothingToPrvwTitle, Msg::Icon::Information, Msg::Ok, Msg::Ok);
        else
            messages.show(ds.NothingToPrntText, ds.NothingToPrntTitle, Msg::Icon::Information, Msg::Ok, Msg::Ok);
        return uint8_t(2);
    };
    if (!pass.start()) {
        if (pass.status() == SlicedRun::Failed) {
            messages.show(pass.failure(), QStringLiteral("Process Error"), Msg::Icon::Exclamation, Msg::Ok, Msg::Ok);
            return 2;
        }
        return nothing();
    }

    ProgressLook look;
    look.title = preview ? ds.ProgWinTitlePrvw : ds.ProgWinTitlePrnt;
    look.objectName = spec.name;
    look.percentBar = spec.percentText;
    look.cancelQuestion = ds.CancelAreYouSureText;
    look.cancelTitle = ds.CancelAreYouSureTitle;
    for (;;) {
        const SlicedRun::Status s = ctx.dialogs->runProgress(pass, look);
        if (s == SlicedRun::Done)
            break;
        if (s == SlicedRun::Failed) {
            messages.show(pass.failure(), QStringLiteral("Process Error"), Msg::Icon::Exclamation, Msg::Ok, Msg::Ok);
            return 2;
        }
        // Still running: the same pass goes back behind the window and continues where it stopped.
        if (s == SlicedRun::Running)
            continue;
        // Cancelled: a preview may show the pages made so far.
        if (!preview || pass.rowsRead() == 0)
            return 2;
        const int partial = messages.choose(ds.CancelPrvwPartialText, ds.CancelPrvwPartialTitle, Msg::Icon::Question,
                                            ReportButtons(ds.ButtonYesNoIgnore), 2, 2);
        // Answer 1 shows the partial pages, 3 goes on reading, and anything else gives up.
        if (partial == 1)
            break;
        if (partial != 3)
            return 2;
        pass.resume();
    }
    if (!pass.finish()) {
        messages.show(pass.failure(), QStringLiteral("Process Error"), Msg::Icon::Exclamation, Msg::Ok, Msg::Ok);
        return 2;
    }

    // Set before any output, so the figures are filled in even if the preview or printer then
    // fails. The pages are those of one copy.
    if (spec.figures)
        *spec.figures = ReportFigures{pass.rowsRead(), pages.pages(), pass.rowsMissing()};
    QString why;
    const QString title = spec.title.isEmpty() ? spec.name : spec.title;
    if (preview) {
        // Refers to the local pages, so it may be called only while this function runs.
        const auto paint = [&pages](QPagedPaintDevice &device, int times, QString *error) {
            return pages.draw(device, times, error);
        };
        if (!ctx.devices->preview(setup, title, paint, &why)) {
            messages.show(why, QStringLiteral("Process Error"), Msg::Icon::Exclamation, Msg::Ok, Msg::Ok);
            return 2;
        }
        return 1;
    }
    std::unique_ptr<PrintTarget> target = ctx.devices->open(setup);
    if (!target || !target->device()) {
        messages.show(QStringLiteral("The printer %1 could not be opened.").arg(ctx.devices->describe(setup)),
                      QStringLiteral("Process Error"), Msg::Icon::Exclamation, Msg::Ok, Msg::Ok);
        return 2;
    }
    target->setTitle(title);
    // The pages go out behind the same window; a cancel here ends the
    // document with the pages sent so far.
    ReportPages::Drawer drawer(pages, *target->device(), copies);
    bool ok = drawer.begin(&why);
    SlicedRun::Status s = SlicedRun::Failed;
    if (ok) {
        PageOutput output(drawer, ds.ProgWinPctText);
        look.percentBar = true;
        s = ctx.dialogs->runProgress(output, look);
        if (s == SlicedRun::Failed)
            why = output.failure();
        // The painter has to end before the document does. A failed run skips both, which keeps
        // the reason taken from the output; a cancelled one still closes the document.
        ok = s != SlicedRun::Failed && drawer.end(&why) && target->endDocument(&why);
    }
    if (!ok) {
        messages.show(why, QStringLiteral("Process Error"), Msg::Icon::Exclamation, Msg::Ok, Msg::Ok);
        return 2;
    }
    return s == SlicedRun::Done ? 1 : 2;
}

// The job mode applies only while the picker is open and goes back to 0 even when nothing was
// picked. The tables are named only for a picked job.
bool PickReportJob(AppContext &ctx, taglog &tlg, JobFile &job)
{
    ctx.glo.JOBMODE = 69;
    const bool picked = ctx.dialogs->pickJob(ctx, tlg);
    ctx.glo.JOBMODE = 0;
    return picked && job.SetJobTableNames(tlg);
}
