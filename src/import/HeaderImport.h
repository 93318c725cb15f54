#pragma once
// Stage 1: the header file into mheader.
//
// Every header record is read by headerColumnMap() for its own version; a
// record is stored when it passes its version's status test ("C" in column
// 17 for "02-1" to "26-1", in column 382 for "00-1"; no test otherwise).
// The last record read, stored or not, leaves its version and mailing
// facility in the ImportState for the later stages.
#include "core/dictionary/JobTables.h"
#include "import/ColumnMap.h"
#include "import/ImportTables.h"

const ColumnMap<mheader> &headerColumnMap();

// Fills rec from one header record (rec is cleared first); true when the
// record passes its status test and is to be stored.
bool readHeaderRecord(std::string_view record, mheader &rec);

// Record counts a header record gives for the files the import reads; -1
// where its version has no such count or the count is blank.
struct HeaderRecordCounts {
    int64_t segment = -1;
    int64_t containerSummary = -1;
    int64_t containerLabel = -1;
};
HeaderRecordCounts headerRecordCounts(std::string_view record);

class ImportHeader : public JobTableStage {
public:
    int number() const override { return 1; }
    MailDatFile input(const ImportState &) const override { return MailDatFile::HDR; }
    bool step(ImportState &state, std::string_view record) override;

private:
    storage::TableCore &output(JobFile &job) const override;
    mheader mdh_;
};
