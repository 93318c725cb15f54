#pragma once
#include "import/ContainerSummaryIndex.h"
#include "import/ContainerTreeFields.h"
#include "import/MailDatVersions.h"

#include <QString>

#include <array>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

// One container without a parent pallet, or one named as a parent.
struct ContainerTreeEntry {
    FixedText<8> JOBID;
    FixedText<6> CONTAINERID;
    FixedText<1> CONTAINERTYPE;     // sack codes stored as "S"
    FixedText<6> CONTAINERDESTZIP;
    FixedText<2> CONTAINERLEVEL;    // level code as for a mother pallet
    FixedText<6> DISPLAYID;
    uint8_t ISMOTHERPALLET = 0;
    int32_t SACKS1 = 0;
    int32_t SACKS2 = 0;
    int32_t SACKS3 = 0;
    int32_t HALFTRAYS = 0;
    int32_t TRAYS = 0;
    int32_t EMMTRAYS = 0;
    int32_t FLATTRAYS = 0;
    int32_t OTHER = 0;
};

// The container tree of one import, keyed by job ID and container ID.
struct ContainerTreeQueue {
    using Key = std::array<char, 14>;

    static Key makeKey(std::string_view jobId, std::string_view containerId);

    const ContainerTreeEntry *find(std::string_view jobId, std::string_view containerId) const;
    const ContainerTreeEntry *find(const QString &jobId, const QString &containerId) const;
    // The entry, added with only its key fields when absent.
    ContainerTreeEntry &entry(std::string_view jobId, std::string_view containerId, bool *added);

    size_t size() const { return entries_.size(); }
    bool empty() const { return entries_.empty(); }
    void clear()
    {
        entries_.clear();
        summaries.clear();
        recordsRead = 0;
        builtFrom = MailDatVersion::Other;
        complete = false;
        tagContainerFailures = 0;
        tagContainerFailure.clear();
        tagContainerFailureShown = false;
    }
    void reserve(size_t n) { entries_.reserve(n); }
    // Room for about one entry a record of a CSM file of that size: no
    // rehashing on the way.
    void reserveForCsm(int64_t csmBytes);
    // A mother pallet's level code for the two level columns as read.
    const FixedText<2> &motherLevel(std::string_view level, bool mapping1);

    // Drops the entries that carry nothing (containers without children):
    // the later stages only ever look up mother pallets.
    void keepMotherPallets();

    // Records the tree was built from (0 when it was not).
    size_t recordsRead = 0;
    // Built from every CSM record before the import, for a job of that
    // version: the tree stage is then left out.
    MailDatVersion builtFrom = MailDatVersion::Other;
    bool complete = false;

    // The summary records as stage 4 stored them, for the label stage.
    ContainerSummaryIndex summaries;
    int tagContainerFailures = 0;    // counted by the thread that writes
    QString tagContainerFailure;     // the first one's message
    bool tagContainerFailureShown = false;

private:
    struct KeyHash {
        size_t operator()(const Key &k) const noexcept;
    };
    std::unordered_map<Key, ContainerTreeEntry, KeyHash> entries_;
    std::vector<std::pair<uint32_t, FixedText<2>>> levels_;   // motherLevel's answers
};

// Adds 1 to the count of the entry that belongs to the child's type (the
// type as read, before sack codes are reduced to "S").
void CountChildContainer(char childType, ContainerTreeEntry &entry);

// The tree built while another pass reads the CSM through (the record
// count before the import), so that the tree stage need not read it again:
//     ContainerTreeFeed feed(lastHeaderRecord, csmBytes);
//     if (feed.wanted()) for each record: feed.add(record);
//     state.containerTree = feed.finish(readThrough);   // null unless whole
class ContainerTreeFeed {
public:
    // lastHeaderRecord: the header record read last, whose version the
    // tree stage would go by.
    ContainerTreeFeed(std::string_view lastHeaderRecord, int64_t csmBytes);
    bool wanted() const { return tree_ != nullptr; }
    void add(std::string_view record);
    std::shared_ptr<ContainerTreeQueue> finish(bool readThrough);

private:
    std::shared_ptr<ContainerTreeQueue> tree_;
    MailDatVersion version_ = MailDatVersion::Other;
};

// Columns where a container summary record's level and parent pallet ID
// start, for the versions of the level list (0 for the others).
int containerLevelColumn(MailDatVersion version);
int containerParentColumn(MailDatVersion version);

// Reads one container summary record into the tree. Versions outside the
// level list leave the tree unchanged. Always returns 0.
uint8_t BuildContainerTree(ContainerTreeQueue &tree, MailDatVersion version, std::string_view record);
