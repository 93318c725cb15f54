#pragma once
#include "gui/jobs/JobList.h"

class QWidget;
struct AppContext;

// "&Purge Jobs": the check list of jobs to delete with their files.
void SelectPurge(AppContext &ctx, QWidget *parent = nullptr, const DialogDriver &drive = {});
// "&Reindex Files": the check list of files whose keys to rebuild, the job
// list and the tag stock file first.
void SelectReindex(AppContext &ctx, QWidget *parent = nullptr, const DialogDriver &drive = {});
