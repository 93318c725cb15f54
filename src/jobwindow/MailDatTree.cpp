#include "jobwindow/MailDatTree.h"

#include "core/jobs/JobFile.h"
#include "jobwindow/ContainerWords.h"
#include "jobwindow/MarkRules.h"
#include "platform/Text.h"
#include "printing/TagLines.h"

#include <sqlite3.h>

namespace {

const QColor kBlue(0, 0, 255);
const QColor kRed(255, 0, 0);

// A line is built in 255 characters and shown in 200.
QString shown(const QString &s)
{
    return s.left(255).left(200);
}

// The records whose first equalFields fields of key equal the start
// record's, in key order.
storage::CursorSpec sameKeyStart(int key, int equalFields, int pageSize)
{
    storage::CursorSpec spec;
    spec.key = key;
    spec.equalFields = equalFields;
    spec.fromPosition = true;
    spec.pageSize = pageSize;
    return spec;
}

} // namespace

QString headerLine(const mheader &mdh)
{
    return shown(text::clip(mdh.ORIG_JOB_NO) + u' ' + mdh.JOB_NAME);
}

QString segmentLine(const msegment &mds, const std::vector<tagsegment> &counts)
{
    QString t = text::clip(mds.SEGMENT_ID) + u' ' + mds.SEGMENT_DESC;
    for (const tagsegment &tse : counts)
        t = text::clip(t) + QStringLiteral(" (") + text::clip(ContainerWords::typeName(tse.CONTAINERTYPE)) + u'-'
            + QString::number(tse.COUNT) + u')';
    return shown(t);
}

QString tagLine(const mcont_label &mcl)
{
    // The container ID keeps its six places before the type name.
    QString t = text::clip(mcl.CONTAINERID.leftJustified(6, u' ') + u' ' + ContainerWords::typeName(mcl.CONTAINERTYPE));
    t += u'/' + text::clip(mcl.DESTINATIONPRINT) + u'/' + text::clip(ContainerWords::ndcWording(mcl.CONTENTPRINT)) + u'/'
         + text::clip(mcl.EXTRANEOUSPRINT);
    return shown(t);
}

MailDatTree::MailDatTree(JobFile &job) : job_(job) {}

bool MailDatTree::hasTags(const msegment &mds, bool &has)
{
    mcont_label from;
    from.JOBID = mds.JOB_ID;
    from.SEGMENTID = mds.SEGMENT_ID;
    // One is enough to know.
    auto cur = job_.MCL().read(sameKeyStart(job_.MCL().keyIndex(mcont_label::CONTAINERID_KEY), 2, 1), &from);
    mcont_label mcl;
    has = cur.next(mcl);
    return !cur.failed();
}

bool MailDatTree::segmentRow(const msegment &mds, int64_t position, TreeRow &row)
{
    std::vector<tagsegment> counts;
    tagsegment from;
    from.JOBID = mds.JOB_ID;
    from.SEGMENTID = mds.SEGMENT_ID;
    auto cur = job_.TSE().read(sameKeyStart(job_.TSE().keyIndex(tagsegment::JOBID_KEY), 2, 32), &from);
    tagsegment tse;
    while (cur.next(tse))
        counts.push_back(tse);
    if (cur.failed())
        return false;
    row = segmentRowWith(mds, position, counts);
    return true;
}

TreeRow MailDatTree::segmentRowWith(const msegment &mds, int64_t position, const std::vector<tagsegment> &counts)
{
    TreeRow row;
    row.text = segmentLine(mds, counts);
    row.fg = kRed;
    row.selectedBg = kRed;
    row.icon = MarkRules::segmentIcon(mds.TAG);
    row.level = 2;
    row.position = position;
    return row;
}

bool MailDatTree::countsOfJob(const QString &jobId, std::vector<std::pair<msegment, std::vector<tagsegment>>> &out)
{
    out.clear();
    tagsegment from;
    from.JOBID = jobId;
    auto cur = job_.TSE().read(sameKeyStart(job_.TSE().keyIndex(tagsegment::JOBID_KEY), 1, 256), &from);
    tagsegment tse;
    while (cur.next(tse)) {
        // in key order: a segment's counts come together
        if (out.empty() || text::compareKey(out.back().first.JOB_ID, tse.JOBID) != 0
            || text::compareKey(out.back().first.SEGMENT_ID, tse.SEGMENTID) != 0) {
            msegment key;
            key.JOB_ID = tse.JOBID;
            key.SEGMENT_ID = tse.SEGMENTID;
            out.emplace_back(key, std::vector<tagsegment>());
        }
        out.back().second.push_back(tse);
    }
    return !cur.failed();
}

bool MailDatTree::segmentsWithTags(const QString &jobId, std::set<int64_t> &rows)
{
    rows.clear();
    // The columns compare as their keys do.
    const QString sql = QStringLiteral("SELECT s.rowid FROM \"%1\" s WHERE s.\"JOB_ID\" = ?1 AND EXISTS (SELECT 1 FROM "
                                       "\"%2\" m WHERE m.\"JOBID\" = s.\"JOB_ID\" AND m.\"SEGMENTID\" = s.\"SEGMENT_ID\")")
                            .arg(job_.MDS().name(), job_.MCL().name());
    sqlite3_stmt *st = job_.dataFile()->statement(sql);
    if (!st)
        return false;
    const QByteArray job = jobId.toUtf8();
    sqlite3_bind_text(st, 1, job.constData(), int(job.size()), SQLITE_TRANSIENT);
    int rc;
    while ((rc = sqlite3_step(st)) == SQLITE_ROW)
        rows.insert(sqlite3_column_int64(st, 0));
    sqlite3_reset(st);
    if (rc != SQLITE_DONE) {
        job_.dataFile()->takeError(rc, QString::fromUtf8(sqlite3_errstr(rc)), job_.MDS().name());
        return false;
    }
    return true;
}

TreeRow MailDatTree::tagRow(const mcont_label &mcl, int64_t position)
{
    TreeRow row;
    row.text = tagLine(mcl);
    row.icon = MarkRules::tagIcon(mcl.TAG);
    row.level = 3;
    row.position = position;
    return row;
}

bool MailDatTree::loadTags(const msegment &mds, size_t &at)
{
    mcont_label from;
    from.JOBID = mds.JOB_ID;
    from.SEGMENTID = mds.SEGMENT_ID;
    auto cur = job_.MCL().inKeyOrder(mcont_label::CONTAINERID_KEY, &from, 2, true);
    mcont_label mcl;
    std::vector<TreeRow> tags;
    while (cur.next(mcl))
        tags.push_back(tagRow(mcl, cur.rowId()));
    if (cur.failed())
        return false;
    rows_.insert(rows_.begin() + long(at), tags.begin(), tags.end());
    at += tags.size();
    return true;
}

bool MailDatTree::loadSegments(int64_t /*headerPosition*/, const QString &jobId, size_t &at)
{
    msegment from;
    from.JOB_ID = jobId;
    auto cur = job_.MDS().inKeyOrder(msegment::JOB_ID_KEY, &from, 1, true);
    msegment mds;
    std::vector<std::pair<int64_t, msegment>> segments;
    while (cur.next(mds))
        segments.emplace_back(cur.rowId(), mds);
    if (cur.failed())
        return false;
    // Many segments: their counts in one pass, which have tags in one statement.
    const bool bulk = segments.size() > 16;
    std::vector<std::pair<msegment, std::vector<tagsegment>>> counts;
    std::set<int64_t> withTags;
    if (bulk && (!countsOfJob(jobId, counts) || !segmentsWithTags(jobId, withTags)))
        return false;
    size_t next = 0;
    const std::vector<tagsegment> none;
    for (auto &[position, seg] : segments) {
        TreeRow row;
        if (bulk) {
            // both in key order
            while (next < counts.size()
                   && (text::compareKey(counts[next].first.JOB_ID, seg.JOB_ID) < 0
                       || (text::compareKey(counts[next].first.JOB_ID, seg.JOB_ID) == 0
                           && text::compareKey(counts[next].first.SEGMENT_ID, seg.SEGMENT_ID) < 0)))
                ++next;
            const bool match = next < counts.size() && text::compareKey(counts[next].first.JOB_ID, seg.JOB_ID) == 0
                               && text::compareKey(counts[next].first.SEGMENT_ID, seg.SEGMENT_ID) == 0;
            row = segmentRowWith(seg, position, match ? counts[next].second : none);
        } else if (!segmentRow(seg, position, row)) {
            return false;
        }
        const bool open = expandAll_ || isExpanded(2, position);
        if (expandAll_)
            expanded_.insert({2, position});
        if (open) {
            row.loaded = true;
            rows_.insert(rows_.begin() + long(at++), row);
            if (!loadTags(seg, at))
                return false;
        } else {
            bool has = withTags.count(position) != 0;
            if (!bulk && !hasTags(seg, has))
                return false;
            row.level = has ? -2 : 2;
            rows_.insert(rows_.begin() + long(at++), row);
        }
    }
    return true;
}

bool MailDatTree::load(bool expandAll)
{
    rows_.clear();
    expandAll_ = expandAll;
    auto cur = job_.MDH().inKeyOrder(mheader::JOB_ID_KEY);
    mheader mdh;
    std::vector<std::pair<int64_t, mheader>> headers;
    while (cur.next(mdh))
        headers.emplace_back(cur.rowId(), mdh);
    bool ok = !cur.failed();
    for (size_t i = 0; ok && i < headers.size(); ++i) {
        const auto &[position, h] = headers[i];
        TreeRow row;
        row.text = headerLine(h);
        row.fg = kBlue;
        row.selectedBg = kBlue;
        row.icon = 1;
        row.level = 1;
        row.position = position;
        const bool open = expandAll_ || isExpanded(1, position);
        if (expandAll_)
            expanded_.insert({1, position});
        size_t at = rows_.size();
        if (open) {
            row.loaded = true;
            rows_.insert(rows_.begin() + long(at++), row);
            ok = loadSegments(position, h.JOB_ID, at);
        } else {
            msegment from;
            from.JOB_ID = h.JOB_ID;
            auto seg = job_.MDS().read(sameKeyStart(job_.MDS().keyIndex(msegment::JOB_ID_KEY), 1, 1), &from);
            msegment mds;
            const bool has = seg.next(mds);
            ok = !seg.failed();
            row.level = has ? -1 : 1;
            rows_.insert(rows_.begin() + long(at), row);
        }
    }
    expandAll_ = false;
    return ok;
}

bool MailDatTree::expandAll()
{
    expanded_.clear();
    return load(true);
}

bool MailDatTree::contractAll()
{
    expanded_.clear();
    return load(false);
}

bool MailDatTree::refreshLine(int index)
{
    if (index < 0 || index >= int(rows_.size()))
        return false;
    TreeRow &row = rows_[size_t(index)];
    const int sign = row.level < 0 ? -1 : 1;
    switch (row.depth()) {
    case 1: {
        mheader mdh;
        if (!job_.MDH().fetchRow(row.position, mdh))
            return false;
        row.text = headerLine(mdh);
        return true;
    }
    case 2: {
        msegment mds;
        if (!job_.MDS().fetchRow(row.position, mds))
            return false;
        TreeRow fresh;
        if (!segmentRow(mds, row.position, fresh))
            return false;
        fresh.level = sign * 2;
        fresh.loaded = row.loaded;
        row = fresh;
        return true;
    }
    default: {
        mcont_label mcl;
        if (!job_.MCL().fetchRow(row.position, mcl))
            return false;
        row = tagRow(mcl, row.position);
        return true;
    }
    }
}

bool MailDatTree::expand(int index)
{
    if (index < 0 || index >= int(rows_.size()))
        return true;
    TreeRow &row = rows_[size_t(index)];
    if (row.loaded)
        return true;
    const int depth = row.depth();
    if (depth >= 3)
        return true;
    row.level = depth;
    row.loaded = true;
    expanded_.insert({depth, row.position});
    if (!refreshLine(index))
        return false;
    size_t at = size_t(index) + 1;
    if (depth == 1) {
        mheader mdh;
        if (!job_.MDH().fetchRow(rows_[size_t(index)].position, mdh))
            return false;
        return loadSegments(rows_[size_t(index)].position, mdh.JOB_ID, at);
    }
    msegment mds;
    if (!job_.MDS().fetchRow(rows_[size_t(index)].position, mds))
        return false;
    return loadTags(mds, at);
}

bool MailDatTree::contract(int index)
{
    if (index < 0 || index >= int(rows_.size()))
        return true;
    TreeRow &row = rows_[size_t(index)];
    if (!row.loaded)
        return true;
    const int depth = row.depth();
    row.level = -depth;
    row.loaded = false;
    expanded_.erase({depth, row.position});
    if (!refreshLine(index))
        return false;
    size_t end = size_t(index) + 1;
    while (end < rows_.size() && rows_[end].depth() > depth)
        ++end;
    rows_.erase(rows_.begin() + index + 1, rows_.begin() + long(end));
    return true;
}

int MailDatTree::find(int level, int64_t position) const
{
    for (size_t i = 0; i < rows_.size(); ++i)
        if (rows_[i].depth() == level && rows_[i].position == position)
            return int(i);
    return -1;
}

int MailDatTree::segmentRowOf(int index) const
{
    for (int i = index; i >= 0 && i < int(rows_.size()); --i) {
        if (rows_[size_t(i)].depth() == 2)
            return i;
        if (rows_[size_t(i)].depth() < 2)
            return -1;
    }
    return -1;
}
