#pragma once
// Helpers of the stages for the job tables they fill.
//
// jobTableName: the name the progress shows ("<job file>\!mheader").
// buildTableKeys: builds a table's keys after its stage; a failure (a unique
// key that the input breaks) stops the import with a message naming the
// key and the values.
// tableWriteFailure: the message for an append that failed.
#include "import/ImportStage.h"
#include "platform/StorageTable.h"

QString jobTableName(const ImportState &state, storage::TableCore &table);
bool buildTableKeys(ImportState &state, storage::TableCore &table);
QString tableWriteFailure(const ImportState &state, storage::TableCore &table);
