#include "jobwindow/TagMarks.h"

#include "core/jobs/JobFile.h"
#include "jobwindow/ContainerWords.h"
#include "jobwindow/MarkRules.h"

#include <QHash>
#include <sqlite3.h>
#include <vector>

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
        if (job_.MDS().fetch(msegment::JOB_ID_KEY, mds)) {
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
    auto cur = job_.MCL().inKeyOrder(mcont_label::SEGMENTID_KEY, &from, 2, true);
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

struct MarkCounts : MarkRules::Counts {};

namespace {

QString keyText(const QString &s)
{
    int n = int(s.size());
    while (n > 0 && s.at(n - 1) == u' ')
        --n;
    return s.left(n).toUpper();
}

QString segmentKey(const QString &job, const QString &segment)
{
    return keyText(job) + QChar(0) + keyText(segment);
}

} // namespace

bool TagMarks::step(Walk w, MarkRow &t, bool match, MarkCounts &c)
{
    switch (w) {
    case Walk::Mark: return MarkRules::markAllStep(t.tag, t.flag, match, c);
    case Walk::Unmark: return MarkRules::unmarkAllStep(t.tag, t.flag, match, c);
    case Walk::ResetPrinted: return MarkRules::resetPrintedStep(t.tag, match, c);
    case Walk::FromFlags: return MarkRules::fromFlagsStep(t.tag, t.flag, c);
    }
    return false;
}

bool TagMarks::readMarks(const QString &condition, std::vector<MarkRow> &out)
{
    const storage::TableDecl &d = job_.MCL().decl();
    for (const char *f : {"JOBID", "SEGMENTID", "CONTAINERTYPE", "TAG", "FLAG"})
        if (d.fieldIndex(QString::fromLatin1(f)) < 0)
            return false;
    const QString sql = QStringLiteral("SELECT rowid, JOBID, SEGMENTID, CONTAINERTYPE, TAG, FLAG FROM \"%1\"%2")
                            .arg(job_.MCL().name(), condition.isEmpty() ? QString() : QStringLiteral(" WHERE ") + condition);
    sqlite3_stmt *s = job_.dataFile()->statement(sql);
    if (!s)
        return false;
    int rc;
    while ((rc = sqlite3_step(s)) == SQLITE_ROW) {
        MarkRow t;
        t.row = sqlite3_column_int64(s, 0);
        t.segmentKey = segmentKey(storage::columnText(s, 1), storage::columnText(s, 2));
        t.type = storage::columnText(s, 3);
        t.tag = uint8_t(sqlite3_column_int(s, 4));
        t.flag = uint8_t(sqlite3_column_int(s, 5));
        out.push_back(std::move(t));
    }
    sqlite3_reset(s);
    if (rc != SQLITE_DONE) {
        job_.dataFile()->takeError(rc, QString::fromUtf8(sqlite3_errstr(rc)), job_.MCL().name());
        return false;
    }
    return true;
}

bool TagMarks::writeMarks(const std::vector<MarkRow> &tags, const std::vector<bool> &changed)
{
    // Rows of the same new mark and flag go out together, many per statement.
    constexpr size_t kBatch = 500;
    for (int tag = 0; tag <= 2; ++tag) {
        for (int flag = 0; flag <= 1; ++flag) {
            std::vector<int64_t> rows;
            for (size_t i = 0; i < tags.size(); ++i)
                if (changed[i] && tags[i].tag == tag && (tags[i].flag != 0) == (flag != 0))
                    rows.push_back(tags[i].row);
            for (size_t at = 0; at < rows.size(); at += kBatch) {
                const size_t n = std::min(kBatch, rows.size() - at);
                QString sql = QStringLiteral("UPDATE \"%1\" SET TAG = ?, FLAG = ? WHERE rowid IN (?").arg(job_.MCL().name());
                sql += QStringLiteral(",?").repeated(int(n) - 1) + u')';
                sqlite3_stmt *st = job_.dataFile()->statement(sql);
                if (!st)
                    return false;
                sqlite3_bind_int(st, 1, tag);
                sqlite3_bind_int(st, 2, flag);
                for (size_t k = 0; k < n; ++k)
                    sqlite3_bind_int64(st, int(k) + 3, rows[at + k]);
                const int rc = sqlite3_step(st);
                sqlite3_reset(st);
                if (rc != SQLITE_DONE) {
                    job_.dataFile()->takeError(rc, QString::fromUtf8(sqlite3_errstr(rc)), job_.MCL().name());
                    return false;
                }
            }
        }
    }
    return true;
}

bool TagMarks::walk(Walk w, uint8_t kind)
{
    error_ = {};
    storage::Transaction tx(*job_.dataFile());
    if (!tx.ok())
        return fail();
    std::vector<MarkRow> tags;
    if (imported_) {
        // Each segment's tags, counted afresh; tags of no segment are left alone.
        std::vector<std::pair<int64_t, msegment>> segments;
        QHash<QString, size_t> bySegment;
        auto cur = job_.MDS().inFileOrder();
        msegment mds;
        while (cur.next(mds)) {
            bySegment.insert(segmentKey(mds.JOB_ID, mds.SEGMENT_ID), segments.size());
            segments.emplace_back(cur.rowId(), mds);
        }
        if (cur.failed() || !readMarks(QString(), tags))
            return fail();
        std::vector<MarkCounts> counts(segments.size());
        std::vector<bool> changed(tags.size(), false);
        for (size_t i = 0; i < tags.size(); ++i) {
            MarkRow &t = tags[i];
            const auto it = bySegment.constFind(t.segmentKey);
            if (it == bySegment.constEnd())
                continue;
            const bool match = MarkRules::kindMatches(kind, ContainerWords::kindOf(t.type));
            changed[i] = step(w, t, match, counts[*it]);
        }
        if (!writeMarks(tags, changed))
            return fail();
        for (size_t i = 0; i < segments.size(); ++i) {
            msegment &seg = segments[i].second;
            seg.PCS_TAGGED = counts[i].tagged;
            seg.PCS_MAILED = counts[i].mailed;
            ContainerWords::updateStatus(seg);
            if (!job_.MDS().updateRow(segments[i].first, seg))
                return fail();
        }
    } else {
        QString condition;
        switch (w) {
        case Walk::Mark: condition = QStringLiteral("TAG = 0"); break;
        case Walk::Unmark: condition = QStringLiteral("TAG = 1"); break;
        case Walk::ResetPrinted: condition = QStringLiteral("TAG = 2"); break;
        case Walk::FromFlags: break;
        }
        if (!readMarks(condition, tags))
            return fail();
        MarkCounts ignored;
        std::vector<bool> changed(tags.size(), false);
        for (size_t i = 0; i < tags.size(); ++i) {
            const bool match = MarkRules::kindMatches(kind, ContainerWords::kindOf(tags[i].type));
            changed[i] = step(w, tags[i], match, ignored);
        }
        if (!writeMarks(tags, changed))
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

bool TagMarks::anyMarked() const
{
    auto cur = job_.MCL().where(QStringLiteral("TAG = 1"), {});
    mcont_label any;
    return cur.next(any);
}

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
    if (job_.MDS().fetch(msegment::JOB_ID_KEY, mds)) {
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
    if (job_.TSE().fetch(tagsegment::JOBID_KEY, tse)) {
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
