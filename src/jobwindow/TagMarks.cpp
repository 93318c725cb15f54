#include "jobwindow/TagMarks.h"

#include "core/jobs/JobFile.h"
#include "jobwindow/ContainerWords.h"
#include "jobwindow/MarkRules.h"

#include <QHash>
#include <algorithm>
#include <sqlite3.h>
#include <string>
#include <string_view>
#include <unordered_map>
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

bool hasFields(const storage::TableDecl &d, std::initializer_list<const char *> fields)
{
    for (const char *f : fields)
        if (d.fieldIndex(QString::fromLatin1(f)) < 0)
            return false;
    return true;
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

bool TagMarks::ended(sqlite3_stmt *s, int rc, storage::TableCore &table)
{
    sqlite3_reset(s);
    if (rc == SQLITE_DONE)
        return true;
    job_.dataFile()->takeError(rc, QString::fromUtf8(sqlite3_errstr(rc)), table.name());
    return false;
}

bool TagMarks::readMarks(const QString &condition, const QHash<QString, int32_t> *bySegment,
                         std::vector<MarkRow> &out)
{
    if (!hasFields(job_.MCL().decl(), {"JOBID", "SEGMENTID", "CONTAINERTYPE", "TAG", "FLAG"}))
        return false;
    const QString sql = QStringLiteral("SELECT rowid, JOBID, SEGMENTID, CONTAINERTYPE, TAG, FLAG FROM \"%1\"%2")
                            .arg(job_.MCL().name(), condition.isEmpty() ? QString() : QStringLiteral(" WHERE ") + condition);
    sqlite3_stmt *s = job_.dataFile()->statement(sql);
    if (!s)
        return false;
    // Tags share a few segments and types: each stored spelling is worked
    // out once.
    std::unordered_map<std::string, int32_t> segments;
    std::unordered_map<std::string, uint8_t> kinds;
    std::string raw;
    auto text = [s](int col) {
        const auto *p = reinterpret_cast<const char *>(sqlite3_column_text(s, col));
        return p ? std::string_view(p, size_t(sqlite3_column_bytes(s, col))) : std::string_view();
    };
    int rc;
    while ((rc = sqlite3_step(s)) == SQLITE_ROW) {
        MarkRow t;
        t.row = sqlite3_column_int64(s, 0);
        if (bySegment) {
            const std::string_view job = text(1), segment = text(2);
            raw.assign(job);
            raw.push_back('\0');
            raw.append(segment);
            auto it = segments.find(raw);
            if (it == segments.end()) {
                const QString key = segmentKey(QString::fromUtf8(job.data(), qsizetype(job.size())),
                                               QString::fromUtf8(segment.data(), qsizetype(segment.size())));
                it = segments.emplace(raw, bySegment->value(key, -1)).first;
            }
            t.segment = it->second;
        }
        const std::string_view type = text(3);
        raw.assign(type);
        auto k = kinds.find(raw);
        if (k == kinds.end())
            k = kinds.emplace(raw, ContainerWords::kindOf(QString::fromUtf8(type.data(), qsizetype(type.size())))).first;
        t.kind = k->second;
        t.tag = uint8_t(sqlite3_column_int(s, 4));
        t.flag = uint8_t(sqlite3_column_int(s, 5));
        out.push_back(t);
    }
    return ended(s, rc, job_.MCL());
}

bool TagMarks::readSegmentCounts(std::vector<SegmentCounts> &out, QHash<QString, int32_t> &bySegment)
{
    if (!hasFields(job_.MDS().decl(), {"JOB_ID", "SEGMENT_ID", "PCS_TAGGED", "PCS_MAILED", "TOTAL_PCS", "TAG"}))
        return false;
    sqlite3_stmt *s = job_.dataFile()->statement(
        QStringLiteral("SELECT rowid, JOB_ID, SEGMENT_ID, PCS_TAGGED, PCS_MAILED, TOTAL_PCS, TAG FROM \"%1\" ORDER BY rowid")
            .arg(job_.MDS().name()));
    if (!s)
        return false;
    int rc;
    while ((rc = sqlite3_step(s)) == SQLITE_ROW) {
        SegmentCounts c;
        c.row = sqlite3_column_int64(s, 0);
        c.tagged = sqlite3_column_int(s, 3);
        c.mailed = sqlite3_column_int(s, 4);
        c.total = sqlite3_column_int(s, 5);
        c.status = uint8_t(sqlite3_column_int(s, 6));
        bySegment.insert(segmentKey(storage::columnText(s, 1), storage::columnText(s, 2)), int32_t(out.size()));
        out.push_back(c);
    }
    return ended(s, rc, job_.MDS());
}

bool TagMarks::writeSegmentCounts(const SegmentCounts &c)
{
    sqlite3_stmt *s = job_.dataFile()->statement(
        QStringLiteral("UPDATE \"%1\" SET PCS_TAGGED = ?, PCS_MAILED = ?, TAG = ? WHERE rowid = ?").arg(job_.MDS().name()));
    if (!s)
        return false;
    sqlite3_bind_int(s, 1, c.tagged);
    sqlite3_bind_int(s, 2, c.mailed);
    sqlite3_bind_int(s, 3, c.status);
    sqlite3_bind_int64(s, 4, c.row);
    return ended(s, sqlite3_step(s), job_.MDS());
}

bool TagMarks::writeMarks(const std::vector<MarkRow> &tags, const std::vector<bool> &changed)
{
    // Rows of the same new mark and flag go out together, many per statement.
    std::vector<int64_t> rows[3][2];
    size_t count = 0;
    for (size_t i = 0; i < tags.size(); ++i) {
        if (!changed[i] || tags[i].tag > 2)
            continue;
        rows[tags[i].tag][tags[i].flag != 0 ? 1 : 0].push_back(tags[i].row);
        ++count;
    }
    if (count == 0)
        return true;
    // Keeping the mark key up row by row costs more than building it again
    // after a walk that changes many tags. The walk is one transaction, so
    // the key is back whatever happens.
    const int tagKey = job_.MCL().decl().keyIndex(mcont_label::TAG_KEY);
    const bool rebuild = tagKey >= 0 && count >= 4096;
    if (rebuild) {
        const QString name = job_.MCL().indexName(job_.MCL().decl().keys[size_t(tagKey)]);
        if (!job_.dataFile()->exec(QStringLiteral("DROP INDEX IF EXISTS \"%1\"").arg(name)))
            return false;
    }
    const QString table = job_.MCL().name();
    auto run = [&](const QString &sql, int tag, int flag, const int64_t *ids, size_t n) {
        sqlite3_stmt *st = job_.dataFile()->statement(sql);
        if (!st)
            return false;
        sqlite3_bind_int(st, 1, tag);
        sqlite3_bind_int(st, 2, flag);
        for (size_t k = 0; k < n; ++k)
            sqlite3_bind_int64(st, int(k) + 3, ids[k]);
        return ended(st, sqlite3_step(st), job_.MCL());
    };
    const QString rangeSql = QStringLiteral("UPDATE \"%1\" SET TAG = ?, FLAG = ? WHERE rowid BETWEEN ? AND ?").arg(table);
    constexpr size_t kBatch = 500;
    constexpr size_t kRange = 16;   // a run of rows this long goes as one range
    for (int tag = 0; tag <= 2; ++tag) {
        for (int flag = 0; flag <= 1; ++flag) {
            std::vector<int64_t> &list = rows[tag][flag];
            std::sort(list.begin(), list.end());
            std::vector<int64_t> single;
            for (size_t i = 0; i < list.size();) {
                size_t j = i + 1;
                while (j < list.size() && list[j] == list[j - 1] + 1)
                    ++j;
                if (j - i >= kRange) {
                    const int64_t ends[2] = {list[i], list[j - 1]};
                    if (!run(rangeSql, tag, flag, ends, 2))
                        return false;
                } else {
                    single.insert(single.end(), list.begin() + qsizetype(i), list.begin() + qsizetype(j));
                }
                i = j;
            }
            for (size_t at = 0; at < single.size(); at += kBatch) {
                const size_t n = std::min(kBatch, single.size() - at);
                QString sql = QStringLiteral("UPDATE \"%1\" SET TAG = ?, FLAG = ? WHERE rowid IN (?").arg(table);
                sql += QStringLiteral(",?").repeated(int(n) - 1) + u')';
                if (!run(sql, tag, flag, single.data() + at, n))
                    return false;
            }
        }
    }
    if (rebuild && !job_.dataFile()->exec(job_.MCL().indexSql(tagKey)))
        return false;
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
        std::vector<SegmentCounts> segments;
        QHash<QString, int32_t> bySegment;
        if (!readSegmentCounts(segments, bySegment))
            return fail();
        if (!readMarks(QString(), &bySegment, tags))
            return fail();
        std::vector<MarkCounts> counts(segments.size());
        std::vector<bool> changed(tags.size(), false);
        for (size_t i = 0; i < tags.size(); ++i) {
            MarkRow &t = tags[i];
            if (t.segment < 0)
                continue;
            const bool match = MarkRules::kindMatches(kind, t.kind);
            changed[i] = step(w, t, match, counts[size_t(t.segment)]);
        }
        if (!writeMarks(tags, changed))
            return fail();
        for (size_t i = 0; i < segments.size(); ++i) {
            // the status from the new counts, as for a whole segment record
            msegment seg;
            seg.PCS_TAGGED = counts[i].tagged;
            seg.PCS_MAILED = counts[i].mailed;
            seg.TOTAL_PCS = segments[i].total;
            ContainerWords::updateStatus(seg);
            SegmentCounts &s = segments[i];
            if (seg.PCS_TAGGED == s.tagged && seg.PCS_MAILED == s.mailed && seg.TAG == s.status)
                continue;
            s.tagged = seg.PCS_TAGGED;
            s.mailed = seg.PCS_MAILED;
            s.status = seg.TAG;
            if (!writeSegmentCounts(s))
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
        if (!readMarks(condition, nullptr, tags))
            return fail();
        MarkCounts ignored;
        std::vector<bool> changed(tags.size(), false);
        for (size_t i = 0; i < tags.size(); ++i) {
            const bool match = MarkRules::kindMatches(kind, tags[i].kind);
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
