#pragma once
// Stage 4 of the import: the container summary into mcont_summary, with
// the level code, the mother pallet fields from the container tree, pallet
// numbers, and one tagcontainer record per mother pallet.
#include "import/ImportStage.h"

#include <string_view>

struct mcont_summary;
struct tagcontainer;
struct ContainerTreeEntry;
struct ContainerTreeQueue;

// The column map of the container summary record (ContainerSummaryMap.cpp).
template <class Rec>
class ColumnMap;
const ColumnMap<mcont_summary> &containerSummaryMap();

// Fills mdc (cleared first) from one record: the map, the sack and level
// rules and the mother pallet fields of the tree. No pallet number, no
// "M" conversion.
void ReadContainerSummary(const ImportState &state, std::string_view record, mcont_summary &mdc);

// The contents record of a mother pallet.
void FillPalletContents(const ContainerTreeEntry &entry, const QString &segmentId, tagcontainer &tcn);

// The reader of stage 4 (one record). Returns false after state.fail().
// With a writer the rows are written through it (a failure then shows at
// a later record or its settle()).
class ImportWriter;
bool ImportContainerSummary(ImportState &state, std::string_view record, ImportWriter *writer = nullptr);
// Its second half, for a record that ReadContainerSummary filled into mdc:
// the checks, pallet numbers and contents, the index and the write. The
// record is only named in a failure.
bool StoreContainerSummary(ImportState &state, std::string_view record, mcont_summary &mdc, ImportWriter *writer);
// The warning of the first tagcontainer record that could not be written,
// once per import.
void showTagContainerFailure(ImportState &state);

// Sorts the index of summaries the label stage looks up. A container that
// stands twice in the summary would break MDC:SEGMENT_KEY: false after
// state.fail() with its segment and container ID.
bool sealSummaryIndex(ImportState &state);

// The stage itself, for the stage list.
std::unique_ptr<ImportStage> makeContainerSummaryStage();
// Stage 3, for the stage list: the container tree, unless the record count
// before the import has built it on its read of the CSM.
std::unique_ptr<ImportStage> makeContainerTreeStage();
