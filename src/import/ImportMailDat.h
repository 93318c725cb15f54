#pragma once
// The Mail.Dat import command: choose the input, open the Mail.Dat files,
// make the new job record (confirmed in the job form) and its job file,
// run the stages, and remove the job record and its file again when the
// import does not complete.
//
// How to use: uint8_t ok = ImportMailDat(ctx);   // 1: a new job was imported
// Tests and the benchmark pass an ImportUi whose functions answer the file
// choice, the job form and the progress window headless, e.g.
//     ImportUi ui;
//     ui.selectFile = [&](AppContext &) { return hdrPath; };
//     ui.runStages = [](ImportRunner &r) { return r.runToEnd() == ImportRunner::Done; };
// A blank function asks ctx.dialogs: the file dialog, the job form, the
// "Mail.Dat Import" progress window.
// result() of an ImportMailDatRun tells the new job's record afterwards.
#include "core/dictionary/GlobalTables.h"
#include "import/ColumnMap.h"

#include <QString>
#include <cstdint>
#include <functional>

struct AppContext;
class ImportRunner;

struct ImportUi {
    // The input: the header file's path, blank when cancelled. Blank
    // function: SelectMailDatFile.
    std::function<QString(AppContext &)> selectFile;
    // The job form over the prepared record: true when it was inserted.
    std::function<bool(AppContext &, taglog &)> confirmJob;
    // Runs the stages: true when they completed.
    std::function<bool(ImportRunner &)> runStages;
};

// 1 when a new job was imported, 0 when cancelled or failed. The new job's
// record, when one was imported, in *job.
uint8_t ImportMailDat(AppContext &ctx, const ImportUi &ui = {}, taglog *job = nullptr);

// The job record's fields by the version of the first header record.
const ColumnMap<taglog> &taglogColumnMap();
void fillImportedJob(std::string_view firstHeaderRecord, taglog &tlg);
