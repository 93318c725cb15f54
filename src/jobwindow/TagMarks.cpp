#include "jobwindow/TagMarks.h"

#include "jobwindow/ContainerWords.h"
#include "core/jobs/JobFile.h"
#include "jobwindow/MarkRules.h"

#include <vector>

namespace {

uint8_t kindOf(const mcont_label &mcl)
{
    return ContainerWords::kindOf(mcl.CONTAINERTYPE);
}

} // namespace

TagMarks::TagMarks(JobFile &job, bool imported) : job_(job), imported_(imported) {}

bool TagMarks::fail()
{
    error_ = job_.lastError();
    if (!error_) {
        error_.code = storage::ErrorCode::Other;
        error_.text = QStringLiteral("The job file could not be read or written");
    }
    return false;
}

bool TagMarks::markTag(int64_t row, mcont_label *after)
{
    error_ = {};
    storage::Transaction tx(*job_.dataFile());
    if (!tx.ok())
        return fail();
    mcont_label mcl;
    if (!job_.MCL().fetchRow(row, mcl))
        return fail();
    if (imported_) {
        msegment mds;
        mds.JOB_ID = mcl.JOBID;
        mds.SEGMENT_ID = mcl.SEGMENTID;
        if (job_.MDS().fetch(QStringLiteral("JOB_ID_KEY"), mds)) {
            const int64_t segRow = job_.MDS().rowId();
            if (MarkRules::toggle(mcl.TAG, mcl.FLAG, &mds.PCS_TAGGED)) {
                ContainerWords::updateStatus(mds);
                if (!job_.MDS().updateRow(segRow, mds))
                    return fail();
            }
        } else if (job_.lastError().code != storage::ErrorCode::RecordNotFound && job_.lastError()) {
            return fail();
        } else {
            MarkRules::toggle(mcl.TAG, mcl.FLAG, nullptr);
        }
    } else {
        MarkRules::toggle(mcl.TAG, mcl.FLAG, nullptr);
    }
    if (!job_.MCL().updateRow(row, mcl) || !tx.commit())
        return fail();
    if (after)
        *after = mcl;
    return true;
}

bool TagMarks::markSegment(int64_t segmentRow)
{
    error_ = {};
    storage::Transaction tx(*job_.dataFile());
    if (!tx.ok())
        return fail();
    msegment mds;
    if (!job_.MDS().fetchRow(segmentRow, mds))
        return fail();
    const uint8_t before = mds.TAG;
    MarkRules::Counts c;
    mcont_label from;
    from.JOBID = mds.JOB_ID;
    from.SEGMENTID = mds.SEGMENT_ID;
    auto cur = job_.MCL().inKeyOrder(QStringLiteral("SEGMENTID_KEY"), &from, 2, true);
    mcont_label mcl;
    while (cur.next(mcl)) {
        if (MarkRules::markSegmentStep(mcl.TAG, before, c) && !job_.MCL().updateRow(cur.rowId(), mcl))
            return fail();
    }
    if (cur.failed())
        return fail();
    mds.PCS_TAGGED = c.tagged;
    mds.PCS_MAILED = c.mailed;
    ContainerWords::updateStatus(mds);
    if (!job_.MDS().updateRow(segmentRow, mds) || !tx.commit())
        return fail();
    return true;
}

bool TagMarks::walkSegment(msegment &mds, Walk w, uint8_t kind)
{
    MarkRules::Counts c;
    mcont_label from;
    from.JOBID = mds.JOB_ID;
    from.SEGMENTID = mds.SEGMENT_ID;
    auto cur = job_.MCL().inKeyOrder(QStringLiteral("SEGMENTID_KEY"), &from, 2, true);
    mcont_label mcl;
    while (cur.next(mcl)) {
        const bool match = MarkRules::kindMatches(kind, kindOf(mcl));
        bool changed = false;
        switch (w) {
        case Walk::Mark: changed = MarkRules::markAllStep(mcl.TAG, mcl.FLAG, match, c); break;
        case Walk::Unmark: changed = MarkRules::unmarkAllStep(mcl.TAG, mcl.FLAG, match, c); break;
        case Walk::ResetPrinted: changed = MarkRules::resetPrintedStep(mcl.TAG, match, c); break;
        case Walk::FromFlags: changed = MarkRules::fromFlagsStep(mcl.TAG, mcl.FLAG, c); break;
        }
        if (changed && !job_.MCL().updateRow(cur.rowId(), mcl))
            return false;
    }
    if (cur.failed())
        return false;
    mds.PCS_TAGGED = c.tagged;
    mds.PCS_MAILED = c.mailed;
    ContainerWords::updateStatus(mds);
    return true;
}

bool TagMarks::walkUnsegmented(Walk w, uint8_t kind)
{
    // Only the tags the command can change are read; the rows are taken
    // first so the writes do not move the reading.
    std::vector<std::pair<int64_t, mcont_label>> rows;
    QString condition;
    switch (w) {
    case Walk::Mark: condition = QStringLiteral("TAG = 0"); break;
    case Walk::Unmark: condition = QStringLiteral("TAG = 1"); break;
    case Walk::ResetPrinted: condition = QStringLiteral("TAG = 2"); break;
    case Walk::FromFlags: break;
    }
    auto cur = condition.isEmpty() ? job_.MCL().inFileOrder() : job_.MCL().where(condition, {});
    mcont_label mcl;
    while (cur.next(mcl))
        rows.emplace_back(cur.rowId(), mcl);
    if (cur.failed())
        return false;
    MarkRules::Counts ignored;
    for (auto &[row, rec] : rows) {
        const bool match = MarkRules::kindMatches(kind, kindOf(rec));
        bool changed = false;
        switch (w) {
        case Walk::Mark: changed = MarkRules::markAllStep(rec.TAG, rec.FLAG, match, ignored); break;
        case Walk::Unmark: changed = MarkRules::unmarkAllStep(rec.TAG, rec.FLAG, match, ignored); break;
        case Walk::ResetPrinted: changed = MarkRules::resetPrintedStep(rec.TAG, match, ignored); break;
        case Walk::FromFlags: changed = MarkRules::fromFlagsStep(rec.TAG, rec.FLAG, ignored); break;
        }
        if (changed && !job_.MCL().updateRow(row, rec))
            return false;
    }
    return true;
}

bool TagMarks::walk(Walk w, uint8_t kind)
{
    error_ = {};
    storage::Transaction tx(*job_.dataFile());
    if (!tx.ok())
        return fail();
    if (imported_) {
        std::vector<std::pair<int64_t, msegment>> segments;
        auto cur = job_.MDS().inFileOrder();
        msegment mds;
        while (cur.next(mds))
            segments.emplace_back(cur.rowId(), mds);
        if (cur.failed())
            return fail();
        for (auto &[row, seg] : segments) {
            if (!walkSegment(seg, w, kind) || !job_.MDS().updateRow(row, seg))
                return fail();
        }
    } else if (!walkUnsegmented(w, kind)) {
        return fail();
    }
    if (!tx.commit())
        return fail();
    return true;
}

bool TagMarks::markAll(uint8_t kind) { return walk(Walk::Mark, kind); }
bool TagMarks::unmarkAll(uint8_t kind) { return walk(Walk::Unmark, kind); }
bool TagMarks::resetPrinted(uint8_t kind) { return walk(Walk::ResetPrinted, kind); }
bool TagMarks::marksFromFlags() { return walk(Walk::FromFlags, 0); }

bool TagMarks::afterTagDeleted(const QString &jobId, const QString &segmentId, const QString &containerType,
                               uint8_t tagState)
{
    error_ = {};
    if (!imported_)
        return true;
    storage::Transaction tx(*job_.dataFile());
    if (!tx.ok())
        return fail();
    auto down = [](int32_t &n) {
        if (n > 0)
            --n;
    };
    msegment mds;
    mds.JOB_ID = jobId;
    mds.SEGMENT_ID = segmentId;
    if (job_.MDS().fetch(QStringLiteral("JOB_ID_KEY"), mds)) {
        down(mds.TOTAL_PCS);
        if (tagState == MarkRules::Marked)
            down(mds.PCS_TAGGED);
        else if (tagState == MarkRules::Printed)
            down(mds.PCS_MAILED);
        ContainerWords::updateStatus(mds);
        if (!job_.MDS().update(mds))
            return fail();
    } else if (job_.lastError() && job_.lastError().code != storage::ErrorCode::RecordNotFound) {
        return fail();
    }
    tagsegment tse;
    tse.JOBID = jobId;
    tse.SEGMENTID = segmentId;
    tse.CONTAINERTYPE = containerType;
    if (job_.TSE().fetch(QStringLiteral("JOBID_KEY"), tse)) {
        down(tse.COUNT);
        if (tse.COUNT == 0 ? !job_.TSE().remove() : !job_.TSE().update(tse))
            return fail();
    } else if (job_.lastError() && job_.lastError().code != storage::ErrorCode::RecordNotFound) {
        return fail();
    }
    if (!tx.commit())
        return fail();
    return true;
}
