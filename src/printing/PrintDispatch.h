#pragma once
// The two entry points of tag printing. The job window and the tag form
// call them with a filled PrintEnv (the tag buffer in env.mcl).
#include "printing/PrintEnv.h"

#include <cstdint>

// Prints the tag in env.mcl (with the tray/ACT menu when it applies) and
// moves its segment's counters once when it became printed. 1 when the tag
// carries the printed mark afterwards.
uint8_t PrintCurrentTag(PrintEnv &env);

// batch 1: the marked tags of a kind chosen in the menus; batch 0: the tag
// in env.mcl. Chooses the printing path by "NewTagPrint".
void PrintContainerTags(PrintEnv &env, uint8_t batch);

// "NewTagPrint" of the settings file: "1" or "0"; any other value (or none)
// becomes "1" and is written back.
QString NewTagPrintSetting(const QString &settingsFile);
