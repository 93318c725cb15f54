#pragma once
#include <QColor>
#include <QString>
#include <cstdint>
#include <set>
#include <utility>
#include <vector>

class JobFile;
struct mheader;
struct msegment;
struct mcont_label;
struct tagsegment;

// One line of the Mail.Dat tree. Level 1 header, 2 segment, 3 tag; a
// negative level is a contracted node with children.
struct TreeRow {
    QString text;
    QColor fg, bg, selectedFg, selectedBg;   // invalid: the default colour
    int icon = 1;
    int level = 1;
    bool loaded = false;
    int64_t position = 0;                    // row of the record in its table

    int depth() const { return level < 0 ? -level : level; }
};

// Line texts of the tree.
QString headerLine(const mheader &mdh);
QString segmentLine(const msegment &mds, const std::vector<tagsegment> &counts);
QString tagLine(const mcont_label &mcl);

// The tree of an imported job as a flat list of lines, loaded level by
// level as nodes are expanded; the expanded nodes are kept across reloads.
class MailDatTree {
public:
    explicit MailDatTree(JobFile &job);

    // Empties the tree and loads it; expandAll expands and records every node.
    bool load(bool expandAll = false);
    bool reload() { return load(false); }
    bool expandAll();
    bool contractAll();
    // Expand or contract the node at index; false on a read error.
    bool expand(int index);
    bool contract(int index);
    // Rebuilds the line of the node at index from its record.
    bool refreshLine(int index);

    // The first row of that level (as a positive number) and position; -1 when none.
    int find(int level, int64_t position) const;
    // The segment row of a row: itself, or the segment above a tag.
    int segmentRowOf(int index) const;

    const std::vector<TreeRow> &rows() const { return rows_; }
    bool isExpanded(int level, int64_t position) const { return expanded_.count({level, position}) != 0; }

private:
    bool loadSegments(int64_t headerPosition, const QString &jobId, size_t &at);
    bool loadTags(const msegment &mds, size_t &at);
    bool segmentRow(const msegment &mds, int64_t position, TreeRow &row);
    static TreeRow segmentRowWith(const msegment &mds, int64_t position, const std::vector<tagsegment> &counts);
    // For many segments at once: the tag counts of a job's segments by
    // segment, and the rows of its segments that have tags.
    bool countsOfJob(const QString &jobId, std::vector<std::pair<msegment, std::vector<tagsegment>>> &out);
    bool segmentsWithTags(const QString &jobId, std::set<int64_t> &rows);
    static TreeRow tagRow(const mcont_label &mcl, int64_t position);
    bool hasTags(const msegment &mds, bool &has);

    JobFile &job_;
    std::vector<TreeRow> rows_;
    std::set<std::pair<int, int64_t>> expanded_;
    bool expandAll_ = false;
};
