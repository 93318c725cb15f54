#pragma once
// The Mail.Dat import command: choose the input, open the Mail.Dat files,
// make the new job record (confirmed in the job form) and its job file,
// run the stages, and remove the job record and its file again when the
// import does not complete.
//
// How to use: uint8_t ok = ImportMailDat(ctx, &tlg);   // 1: a new job was imported
// The file dialog, the job form and the "Mail.Dat Import" progress window
// are asked of ctx.dialogs; tests answer them with ScriptedDialogs.
#include "core/dictionary/GlobalTables.h"
#include "import/ColumnMap.h"

#include <QString>
#include <cstdint>

struct AppContext;


// 1 when a new job was imported, 0 when cancelled or failed. The new job's
// record, when one was imported, in *job.
uint8_t ImportMailDat(AppContext &ctx, taglog *job = nullptr);

// The job record's fields by the version of the first header record.
const ColumnMap<taglog> &taglogColumnMap();
void fillImportedJob(std::string_view firstHeaderRecord, taglog &tlg);
