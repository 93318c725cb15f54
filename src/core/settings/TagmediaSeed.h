#pragma once
// Common tag stocks shipped with the program, so that a new installation
// can print at once. The settings' tag-stock defaults name these codes.
#include "core/dictionary/GlobalTables.h"
#include "platform/StorageTable.h"

#include <vector>

namespace TagmediaSeedNames {
inline const char *const Tray = "TRAY";
inline const char *const Sack = "SACK";
inline const char *const Pallet = "PALLET";
inline const char *const Act = "ACT";
} // namespace TagmediaSeedNames

const std::vector<tagmedia> &TagmediaSeedRows();

// Opens the table and, when this open creates it, writes the seed rows, so
// that rows the user deletes stay deleted. False when the table cannot be
// opened or the rows cannot be written.
bool SeedTagmediaIfNew(storage::Table<tagmedia> &table);
