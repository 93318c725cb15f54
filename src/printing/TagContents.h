#pragma once
// What a tag prints, as both printing paths build it: the lines of
// TagLines with the codes of TagBarcodes, from the tag, its container
// summary, segment, pallet contents and the job header.
#include "printing/PrintEnv.h"
#include "printing/TagLines.h"

#include <cstdint>

class JobFile;

// The job's header record (the first one); false when the job has none.
bool FetchJobHeader(JobFile &job, mheader &mdh);

// Builds the lines and codes of the tag at `row` (0: not stored). mdc is
// the container summary to use (null: none). Serials and pallet numbers
// given to the tag are written into its stored record at once; the tag's
// other changes (presort wording, content line, copies) are left in mcl.
TagLines FillTagContents(PrintEnv &env, int64_t row, mcont_label &mcl, const TagStyle &style,
                         const mheader *mdh, const mcont_summary *mdc);

// Puts the codes a tag was given (serial, unique container ID) into another
// copy of its record: they go into the tag at once, its other changes
// (copies, presort wording, content line) only with the printed mark.
void CopyTagCodes(const mcont_label &from, mcont_label &to);
