#pragma once
// The container summary records of one import as the label stage needs
// them, found by the keys of mcont_summary: MDC:SEGMENT_KEY (job, segment,
// type, container ID; unique) and MDC:CONTAINERID_KEY (job, container ID;
// the first in file order). Keys compare without case and trailing blanks,
// as the table's keys do. Kept compact: a million containers fit in well
// under 100 MB.
#include "import/ContainerTreeFields.h"

#include <QString>
#include <array>
#include <cstdint>
#include <string_view>
#include <vector>

struct mcont_summary;

struct ContainerSummaryEntry {
    std::array<char, 19> key;       // job(8) segment(4) type(1) container(6) as stored
    uint32_t order = 0;             // file order
    FixedText<6> DISPLAYCONTAINERID;
    FixedText<6> CONTAINER_DEST_ZIP;
    FixedText<2> CONTAINER_LEVEL;
    FixedText<6> ENTRY_POINT;
    FixedText<12> UNIQUE_CONTAINER_ID;
    FixedText<1> UPGRADEABLE_MAILPIECE;
    int32_t PIECES = 0;

    QString JOB_ID() const { return part(0, 8); }
    QString SEGMENT_ID() const { return part(8, 4); }
    QString CONTAINER_TYPE() const { return part(12, 1); }
    QString CONTAINER_ID() const { return part(13, 6); }

    // The fields above into a cleared record.
    void toRecord(mcont_summary &mdc) const;

private:
    QString part(int from, int width) const;
};

class ContainerSummaryIndex {
public:
    void clear();
    void reserve(size_t n) { entries_.reserve(n); }
    void add(const mcont_summary &mdc);
    // Sorts the keys; returns the first pair of records with equal
    // MDC:SEGMENT_KEY values (null when none).
    const ContainerSummaryEntry *seal(const ContainerSummaryEntry **first = nullptr);
    bool sealed() const { return sealed_; }
    size_t size() const { return entries_.size(); }
    size_t heldBytes() const
    {
        return entries_.capacity() * sizeof(ContainerSummaryEntry) + byContainer_.capacity() * sizeof(uint32_t);
    }

    // MDC:SEGMENT_KEY
    const ContainerSummaryEntry *find(const QString &job, const QString &segment, const QString &type,
                                      const QString &containerId) const;
    // MDC:CONTAINERID_KEY: the first record of the job and container ID.
    const ContainerSummaryEntry *findByContainer(const QString &job, const QString &containerId) const;

private:
    std::vector<ContainerSummaryEntry> entries_;  // sorted by key once sealed
    // indexes sorted by job, container, order; sorted when first read
    mutable std::vector<uint32_t> byContainer_;
    mutable bool byContainerSorted_ = false;
    bool sealed_ = false;
};
