#pragma once
#include "core/jobs/JobSession.h"

struct AppContext;

// "&Copy Job": the job picker, then the job form over a new record that
// keeps the source's job ID, number, description and flags, then a copy of
// the source's job file. A copy that fails is said and its record removed.
// True when a copy was made.
bool CopyPrintJob(AppContext &ctx, const JobCopyHooks &hooks = {});

// "&Delete Job": the job picker, a question, then the job's record and
// file together. True when a job was deleted.
bool DeletePrintJob(AppContext &ctx);
