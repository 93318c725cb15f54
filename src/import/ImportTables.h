#pragma once
// Helpers of the stages for the job tables they fill.
//
// jobTableName: the name the progress shows ("<job file>\!mheader").
// buildTableKeys: builds a table's keys after its stage; a failure (a unique
// key that the input breaks) stops the import with a message naming the
// key and the values.
// tableWriteFailure: the message for an append that failed.
// appendRecord / updateRecord: the write, or false after state.fail() with
// that message.
// JobTableStage: a stage whose keys are built on the one job table that
// output() names, e.g.
//     class ImportHeader : public JobTableStage {
//         storage::TableCore &output(JobFile &job) const override { return job.MDH(); }
//     };
#include "import/ImportStage.h"
#include "platform/StorageTable.h"

QString jobTableName(const ImportState &state, storage::TableCore &table);
bool buildTableKeys(ImportState &state, storage::TableCore &table);
QString tableWriteFailure(const ImportState &state, storage::TableCore &table);
// The keys built; blank, or the message buildTableKeys stops with. It does
// not touch the state: a writer's thread may run it.
QString buildKeysFailure(const ImportState &state, storage::TableCore &table);

template <class R>
bool appendRecord(ImportState &state, storage::Table<R> &table, R &rec)
{
    if (table.insert(rec))
        return true;
    state.fail(tableWriteFailure(state, table));
    return false;
}

template <class R>
bool updateRecord(ImportState &state, storage::Table<R> &table, int64_t row, const R &rec)
{
    if (table.updateRow(row, rec))
        return true;
    state.fail(tableWriteFailure(state, table));
    return false;
}

class JobTableStage : public ImportStage {
public:
    // Blank without a job: nothing to build.
    QString keyTable(const ImportState &state) const override;
    bool buildKeys(ImportState &state) override;

protected:
    virtual storage::TableCore &output(JobFile &job) const = 0;
};
