#pragma once
// Stage 2: the segment file into msegment, every record by
// segmentColumnMap() for the job's version (ImportState::versionIndex).
// For "00-1" the verification facility and its ZIP come from the mailing
// facility of the last header record.
#include "core/dictionary/JobTables.h"
#include "import/ColumnMap.h"
#include "import/ImportTables.h"

const ColumnMap<msegment> &segmentColumnMap();

// Fills rec (cleared first) from one segment record.
void readSegmentRecord(std::string_view record, MailDatVersion version, const QString &mailingFacility,
                       msegment &rec);

class ImportSegments : public JobTableStage {
public:
    int number() const override { return 2; }
    MailDatFile input(const ImportState &) const override { return MailDatFile::SEG; }
    bool step(ImportState &state, std::string_view record) override;

private:
    storage::TableCore &output(JobFile &job) const override;
    msegment mds_;
};
