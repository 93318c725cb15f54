#pragma once
#include "platform/StorageFile.h"

#include <QHash>
#include <QString>
#include <cstdint>
#include <functional>
#include <vector>

class JobFile;
namespace storage {
class TableCore;
}
struct mcont_label;
struct msegment;

// The mark commands of the print job window over the open job's tables.
// Every command is one transaction: it lands whole or not at all. An
// imported job keeps MDS:PCS_TAGGED, MDS:PCS_MAILED and MDS:TAG of its
// segments right; a job that was not imported changes only mcont_label.
class TagMarks {
public:
    TagMarks(JobFile &job, bool imported);

    // Mark or unmark one tag (by its row); a printed tag stays as it is.
    // The tag's segment follows when it exists. The tag after the command
    // is in *after when given.
    bool markTag(int64_t row, mcont_label *after = nullptr);
    // Mark Segment on a tree segment node: by the segment's status the
    // unprinted tags become marked (0 to 2) or unmarked (3).
    bool markSegment(int64_t segmentRow);
    // kind: 0 every kind, 1 trays, 2 sacks, 3 pallets.
    bool markAll(uint8_t kind = 0);
    bool unmarkAll(uint8_t kind = 0);
    bool resetPrinted(uint8_t kind = 0);
    // The search response: the marks follow MCL:FLAG.
    bool marksFromFlags();

    // After a tag was deleted (its job, segment, type and mark as they were):
    // the segment loses the tag from MDS:TOTAL_PCS and, when it was marked or
    // printed, from the matching count, and its status is recomputed; the
    // tagsegment count of that type goes down, removing the record at 0.
    bool afterTagDeleted(const QString &jobId, const QString &segmentId, const QString &containerType,
                         uint8_t tagState);

    // Whether any tag is marked (a tag that cannot be read counts as none).
    bool anyMarked() const;

    const storage::Error &lastError() const { return error_; }

private:
    enum class Walk { Mark, Unmark, ResetPrinted, FromFlags };
    struct MarkRow {
        int64_t row = 0;
        int32_t segment = -1; // index into the walk's segments, -1: none
        uint8_t kind = 0;     // of CONTAINERTYPE, as kindOf gives it
        uint8_t tag = 0;
        uint8_t flag = 0;
    };
    bool walk(Walk w, uint8_t kind);
    static bool step(Walk w, MarkRow &t, bool kindMatches, struct MarkCounts &c);
    // The walks read and write only the mark fields of the tags. With
    // bySegment, each tag's segment is looked up in it (job and segment as
    // keys compare them).
    bool readMarks(const QString &condition, const QHash<QString, int32_t> *bySegment, std::vector<MarkRow> &out);
    bool writeMarks(const std::vector<MarkRow> &tags, const std::vector<bool> &changed);
    // The segments' counts and status, in file order; bySegment gives the
    // index of each job and segment (the last one where they repeat).
    struct SegmentCounts {
        int64_t row = 0;
        int32_t tagged = 0, mailed = 0, total = 0;
        uint8_t status = 0;
    };
    bool readSegmentCounts(std::vector<SegmentCounts> &out, QHash<QString, int32_t> &bySegment);
    bool writeSegmentCounts(const SegmentCounts &s);
    // Resets a statement that stepped to rc; false, with the error taken
    // for table, unless it ran to its end.
    bool ended(sqlite3_stmt *s, int rc, storage::TableCore &table);
    bool fail();

    JobFile &job_;
    bool imported_;
    storage::Error error_;
};
