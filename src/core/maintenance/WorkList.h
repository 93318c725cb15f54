#pragma once
#include "core/dictionary/GlobalTables.h"
#include "core/maintenance/WorkPass.h"

#include <QString>
#include <cstdint>
#include <vector>

struct AppContext;

// The work list tagwork ("tagtwo.tps") of the purge and reindex windows:
// in the reindex list rows 1 and 2 are the job list and the tag stock file,
// chosen; then one row per job, in job ID order, not chosen.
namespace worklist {
constexpr int32_t kTaglogRow = 1;
constexpr int32_t kTagmediaRow = 2;
// A job row's description: the clipped job ID, "/" and the description, cut to 40.
QString JobRowDescription(const taglog &tlg);
// "Queue" for a job row, "System" for a system row.
QString QueueText(const tagwork &two);
// Every row, in CTLNO order.
std::vector<tagwork> Rows(AppContext &ctx);
} // namespace worklist

// Fills the work list afresh: the two system rows when systemRows is 1,
// then the jobs.
class BuildWorkFile : public WorkPass {
public:
    BuildWorkFile(AppContext &ctx, uint8_t systemRows);
    ~BuildWorkFile() override;   // a pass left unfinished leaves no rows
    QString description() const override { return percentText(); }

protected:
    bool begin() override;
    bool step() override;
    void end(Status s) override;

private:
    AppContext &ctx_;
    uint8_t systemRows_;
    std::vector<taglog> jobs_;
    size_t next_ = 0;
    bool inTransaction_ = false;
};

// Chooses (1) or unchooses (0) every row; rows already right are left.
bool SetAllTags(AppContext &ctx, uint8_t tag);
// Flips the choice of the row with that CTLNO; false when it is not there.
bool ToggleTag(AppContext &ctx, int32_t ctlno);

// The purge of the chosen job rows: each job's record and file go
// together or not at all. A file that cannot be removed keeps its record
// (the message names the file).
class DeleteQueueFiles : public WorkPass {
public:
    explicit DeleteQueueFiles(AppContext &ctx);
    QString description() const override { return percentText(); }
    int removed() const { return removed_; }

protected:
    bool begin() override;
    bool step() override;

private:
    AppContext &ctx_;
    std::vector<tagwork> rows_;
    size_t next_ = 0;
    int removed_ = 0;
};
