#pragma once
#include "core/dictionary/GlobalTables.h"

#include <functional>

struct AppContext;

// Reopens the job saved under "Last File" at start-up: with glo.JOBMODE 69,
// openWindow runs the print job window on it. A number whose job is gone is
// reset to "00000000".
void OpenLastJob(AppContext &ctx, const std::function<void(const taglog &)> &openWindow);
