#include "import/ImportWriter.h"

#include "import/ImportStage.h"

#include <algorithm>
#ifdef __GLIBC__
#include <malloc.h>
#endif

ImportWriter &ImportWriter::of(ImportState &state)
{
    if (!state.writer)
        state.writer = std::make_shared<ImportWriter>();
    return *state.writer;
}

ImportWriter::~ImportWriter()
{
    // what was never handed over is not written after the run
    pending_.used = 0;
    settle();
    if (thread_.joinable()) {
        {
            std::lock_guard lock(mutex_);
            stop_ = true;
        }
        wake_.notify_one();
        thread_.join();
    }
}

storage::StoredRow &ImportWriter::nextRow()
{
    if (pending_.used == pending_.items.size())
        pending_.items.emplace_back();
    return pending_.items[pending_.used].row;
}

bool ImportWriter::post(Task task)
{
    nextRow();   // an empty row when none was asked for
    pending_.items[pending_.used++].task = std::move(task);
    if (pending_.used >= kBatch)
        hand();
    std::lock_guard lock(mutex_);
    return !failed_;
}

void ImportWriter::hand()
{
    if (pending_.used == 0)
        return;
    if (!thread_.joinable())
        thread_ = std::thread([this] { run(); });
    pending_.bytes = 0;
    for (size_t i = 0; i < pending_.used; ++i)
        pending_.bytes += pending_.items[i].row.heldBytes() + sizeof(Item);
    std::vector<Batch> extra;   // freed here, on the thread that made them
    {
        std::unique_lock lock(mutex_);
        room_.wait(lock, [this] {
            return queue_.size() < kQueued || queuedBytes_ + pending_.bytes <= runAhead_ || failed_;
        });
        if (failed_) {
            pending_.used = 0;
            return;
        }
        queuedBytes_ += pending_.bytes;
        queue_.push_back(std::move(pending_));
        if (!spare_.empty()) {
            pending_ = std::move(spare_.back());
            spare_.pop_back();
        } else {
            pending_ = Batch();
        }
        while (spare_.size() > kQueued) {
            extra.push_back(std::move(spare_.back()));
            spare_.pop_back();
        }
    }
    pending_.used = 0;
    wake_.notify_one();
}

bool ImportWriter::settle()
{
    hand();
    std::unique_lock lock(mutex_);
    room_.wait(lock, [this] { return queue_.empty() && !busy_; });
    return !failed_;
}

void ImportWriter::setRunAhead(size_t bytes)
{
    std::lock_guard lock(mutex_);
    runAhead_ = std::min(bytes, kRunAheadBytes);
}

void ImportWriter::releaseRows()
{
    settle();
    {
        std::lock_guard lock(mutex_);
        std::vector<Batch>().swap(spare_);
    }
    pending_ = Batch();
#ifdef __GLIBC__
    malloc_trim(0);
#endif
}

void ImportWriter::reset()
{
    settle();
    std::lock_guard lock(mutex_);
    failed_ = false;
    failure_.clear();
}

void ImportWriter::run()
{
    for (;;) {
        Batch batch;
        {
            std::unique_lock lock(mutex_);
            wake_.wait(lock, [this] { return stop_ || !queue_.empty(); });
            if (queue_.empty())
                return;
            batch = std::move(queue_.front());
            queue_.pop_front();
            queuedBytes_ -= batch.bytes;
            busy_ = true;
        }
        QString failure;
        for (size_t i = 0; i < batch.used && failure.isEmpty(); ++i)
            failure = batch.items[i].task(batch.items[i].row);
        for (size_t i = 0; i < batch.used; ++i)
            batch.items[i].task = nullptr;
        batch.used = 0;
        {
            std::lock_guard lock(mutex_);
            busy_ = false;
            spare_.push_back(std::move(batch));
            if (!failure.isEmpty() && !failed_) {
                failure_ = failure;
                failed_ = true;
                for (Batch &b : queue_) {
                    b.used = 0;
                    spare_.push_back(std::move(b));
                }
                queue_.clear();
                queuedBytes_ = 0;
            }
        }
        room_.notify_all();
    }
}
