/*
 * Fills the work list table with system and job rows, changes which rows are chosen, and purges
 * the jobs behind the chosen ones. BuildWorkFile reads the whole job list in begin and inserts one
 * job row per step, all in a single transaction that end commits or rolls back. DeleteQueueFiles
 * likewise reads its rows first, but uses a separate transaction for each job, so one failure does
 * not undo the jobs already purged. The TAG field links the two: the tag functions set it and the
 * purge acts on it.
 */
#include "core/maintenance/WorkList.h"

#include "core/AppContext.h"
#include "core/dictionary/GlobalFiles.h"
#include "core/jobs/JobFile.h"
#include "core/jobs/JobSession.h"
#include "core/support/Messages.h"
#include "platform/StorageFile.h"
#include "platform/Text.h"

namespace worklist {

QString JobRowDescription(const taglog &tlg)
{
    return (text::clip(tlg.JOB_ID) + QLatin1Char('/') + text::clip(tlg.DESCRIPTION)).left(40);
}

QString QueueText(const tagwork &two)
{
    return two.QUEUE ? QStringLiteral("Queue") : QStringLiteral("System");
}

std::vector<tagwork> Rows(AppContext &ctx)
{
    std::vector<tagwork> out;
    auto cursor = ctx.files->TWO().inKeyOrder(tagwork::CTLNO_KEY);
    tagwork two;
    while (cursor.next(two))
        out.push_back(two);
    return out;
}

} // namespace worklist

BuildWorkFile::BuildWorkFile(AppContext &ctx, uint8_t systemRows) : ctx_(ctx), systemRows_(systemRows) {}

BuildWorkFile::~BuildWorkFile()
{
    // inTransaction_ is still set only when end has not run, so the open transaction is undone
    // here.
    if (inTransaction_)
        ctx_.files->TWO().file().rollback();
}

bool BuildWorkFile::begin()
{
    auto &two = ctx_.files->TWO();
    if (!two.open() || !two.file().begin()) {
        fail(two.lastError().summary());
        return false;
    }
    inTransaction_ = true;
    if (systemRows_) {
        total_ = 2;
        const QString names[] = {QStringLiteral("Print Queue Log File"), QStringLiteral("Print Media File")};
        const QString paths[] = {ctx_.files->TLG().file().path(), ctx_.files->TME().file().path()};
        for (int i = 0; i < 2; ++i) {
            tagwork row;
            row.CTLNO = i + 1;
            row.DESC = names[i];
            row.FILENAME = paths[i];
            row.TAG = 1;
            if (!two.insert(row)) {
                fail(two.lastError().summary());
                return false;
            }
            // Counts the system rows as done, which also moves the job rows' CTLNO past them, as
            // step numbers rows from counter_.
            ++counter_;
        }
    }
    auto cursor = ctx_.files->TLG().inKeyOrder(taglog::JOB_ID_KEY);
    taglog tlg;
    while (cursor.next(tlg))
        jobs_.push_back(tlg);
    // A cursor that failed also ends the loop, so without this test a partly read job list would
    // pass for the whole one.
    if (cursor.failed()) {
        fail(ctx_.files->TLG().lastError().summary());
        return false;
    }
    total_ += int64_t(jobs_.size());
    return true;
}

bool BuildWorkFile::step()
{
    if (next_ >= jobs_.size())
        return false;
    const taglog &tlg = jobs_[next_++];
    ++counter_;
    tagwork row;
    row.CTLNO = int32_t(counter_);
    row.DESC = worklist::JobRowDescription(tlg);
    row.QUEUE = 1;
    row.DATE = tlg.CREATION_DATE;
    row.TIME = tlg.CREATION_TIME;
    row.FILENAME = tlg.FILENAME;
    // The purge and the reindex find the job again by this SYSID.
    row.SYSID = tlg.SYSID;
    row.TAG = 0;
    if (!ctx_.files->TWO().insert(row))
        fail(ctx_.files->TWO().lastError().summary());
    return true;
}

void BuildWorkFile::end(Status s)
{
    if (!inTransaction_)
        return;
    // Cleared before the commit or rollback so that the destructor does not roll back a second
    // time.
    inTransaction_ = false;
    storage::DataFile &f = ctx_.files->TWO().file();
    if (s == Done) {
        if (!f.commit())
            fail(f.lastError().summary());
    } else {
        f.rollback();
    }
}

bool SetAllTags(AppContext &ctx, uint8_t tag)
{
    auto &two = ctx.files->TWO();
    storage::Transaction t(two.file());
    if (!t.ok())
        return false;
    std::vector<int64_t> rows;
    // Selects just the rows that need changing: tag 1 gives "TAG = 0" and tag 0 gives "TAG <> 0".
    // The row ids are collected first, so the updates do not disturb a running read.
    if (!two.rowIds(rows, {}, false, QStringLiteral("TAG %1 ?").arg(tag ? QStringLiteral("=") : QStringLiteral("<>")),
                    {0}))
        return false;
    for (int64_t row : rows)
        if (!two.updateFields(row, {QStringLiteral("TAG")}, {int(tag)}))
            return false;
    return t.commit();
}

bool ToggleTag(AppContext &ctx, int32_t ctlno)
{
    auto &two = ctx.files->TWO();
    tagwork row;
    row.CTLNO = ctlno;
    if (!two.fetch(tagwork::CTLNO_KEY, row))
        return false;
    // Any value other than 0 counts as chosen and becomes 0.
    row.TAG = row.TAG == 0 ? 1 : 0;
    return two.update(row);
}

DeleteQueueFiles::DeleteQueueFiles(AppContext &ctx) : ctx_(ctx) {}

bool DeleteQueueFiles::begin()
{
    auto cursor = ctx_.files->TWO().inFileOrder();
    tagwork row;
    while (cursor.next(row))
        rows_.push_back(row);
    // Counts every row, chosen or not, so step must also raise counter_ for the rows it passes
    // over.
    total_ = int64_t(rows_.size());
    return true;
}

bool DeleteQueueFiles::step()
{
    if (next_ >= rows_.size())
        return false;
    const tagwork &row = rows_[next_++];
    ++counter_;
    // System rows are chosen by default in the reindex list, so TAG alone is not enough to pick a
    // job for removal.
    if (!row.TAG || !row.QUEUE)
        return true;
    auto &tlgTable = ctx_.files->TLG();
    taglog tlg;
    tlg.SYSID = row.SYSID;
    if (!tlgTable.fetch(taglog::SYSID_KEY, tlg)) {
        // The job left the list since the work list was made: only its file is left to go.
        tlg = taglog();
        // RemoveJob and the file deletion below both work from tlg, so the work row supplies the
        // two fields they can still use.
        tlg.SYSID = row.SYSID;
        tlg.FILENAME = row.FILENAME;
    }
    // The record goes in a transaction that is kept only once the file is gone.
    storage::Transaction t(tlgTable.file());
    if (!t.ok()) {
        ShowJobFileFailure(*ctx_.messages, tlgTable.lastError().summary());
        return true;
    }
    if (!RemoveJob(ctx_, tlg, JobRemoval::RecordOnly))
        return true;
    // A job with a blank file name has no file to delete, and its record still goes. When the
    // deletion fails, the return skips the commit and the record stays; true lets the pass go on
    // to the next row.
    if (!text::clip(tlg.FILENAME).isEmpty() && !JobFile::DeleteQueueFile(ctx_.glo.DATAPATH, tlg.FILENAME, *ctx_.messages))
        return true;
    if (!t.commit()) {
        ShowJobFileFailure(*ctx_.messages, tlgTable.lastError().summary());
        return true;
    }
    // Reached only after the commit, so removed() leaves out jobs that were skipped or failed.
    ++removed_;
    return true;
}
