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

// Inserts the seed rows when the table holds no record; false when the table
// cannot be read or a row cannot be written.
bool SeedTagmediaIfEmpty(storage::Table<tagmedia> &table);
