#pragma once
// Writes the rows of a stage on a thread of its own while the stage maps
// the next records. Tasks run in the order posted, on the job's one
// connection and inside its one transaction; the stage's own thread leaves
// the job file alone until settle() has returned, so the connection is
// never used from two threads at once.
//
// How to use (a stage):
//     step:    table.encode(rec, writer_.nextRow());
//              if (!writer_.post([&](const storage::StoredRow &row) { ...; return QString(); }))
//                  return state.fail(writer_.failure()), false;
//     settle:  writer_.settle() when the run stops and before any other
//              use of the job file (finish, key builds).
// A task gets the row filled through nextRow() before it was posted (an
// empty one when none was); it returns a blank text when it wrote, else
// the failure; the tasks after a failure are dropped. kQueued batches of
// kBatch tasks may always wait, more while their rows hold under the
// run-ahead limit (so the mapping goes on while a long task, a key build,
// runs). Rows are used again, so no row is freed on the other thread.
#include "platform/StorageTable.h"

#include <QString>

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

class ImportWriter {
public:
    using Task = std::function<QString(const storage::StoredRow &)>;

    ImportWriter() = default;
    ~ImportWriter();
    ImportWriter(const ImportWriter &) = delete;
    ImportWriter &operator=(const ImportWriter &) = delete;

    // The row of the next task posted.
    storage::StoredRow &nextRow();
    // False when a task has failed (failure() says why).
    bool post(Task task);
    // Waits until every task posted has run; false when one failed.
    bool settle();
    // Settles, then forgets a failure: for the next stage.
    void reset();
    const QString &failure() const { return failure_; }
    // Bytes of rows that may wait beyond the kQueued batches (0 at first,
    // at most kRunAheadBytes).
    void setRunAhead(size_t bytes);
    // Settles and frees the rows kept for reuse, handing the memory back.
    void releaseRows();

    // The state's writer, made when missing.
    static ImportWriter &of(struct ImportState &state);

    static constexpr size_t kBatch = 64;
    static constexpr size_t kQueued = 8;
    static constexpr size_t kRunAheadBytes = size_t(24) << 20;

private:

    struct Item {
        storage::StoredRow row;
        Task task;
    };
    struct Batch {
        std::vector<Item> items;
        size_t used = 0;
        size_t bytes = 0;   // held by the rows used
    };

    void hand();   // the pending batch to the thread
    void run();

    Batch pending_;               // the stage's thread only
    std::mutex mutex_;
    std::condition_variable wake_, room_;
    std::deque<Batch> queue_;
    size_t queuedBytes_ = 0;      // of the batches in queue_
    size_t runAhead_ = 0;
    std::vector<Batch> spare_;    // run batches, their rows kept for reuse
    bool busy_ = false;           // the thread runs a batch
    bool stop_ = false;
    bool failed_ = false;         // under mutex_
    QString failure_;             // written by the thread before failed_ is set
    std::thread thread_;
};
