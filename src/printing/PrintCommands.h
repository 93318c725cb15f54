#pragma once
// The print commands as the job window and the tag form call them, with
// the program's own services: the job's record is looked up from its file.
//
//   hooks.printCurrentTag = PrintCurrentTagOfJob;
//   hooks.printContainerTags = PrintMarkedTagsOfJob;
#include <cstdint>

struct AppContext;
class JobFile;
struct mcont_label;
struct taglog;

// PrintCurrentTag on the tag buffer; 1 when it carries the printed mark.
uint8_t PrintCurrentTagOfJob(AppContext &ctx, JobFile &job, mcont_label &mcl);
// PrintContainerTags(1): the marked tags of a kind chosen in the menus.
void PrintMarkedTagsOfJob(AppContext &ctx, JobFile &job);

// The job record of an open job file ("NNNNNNNN.tps"); a blank record, not
// imported, for a file of no job (one-tag mode).
taglog JobRecordOf(AppContext &ctx, const JobFile &job);
