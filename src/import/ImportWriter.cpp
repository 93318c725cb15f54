#include "import/ImportWriter.h"

ImportWriter::~ImportWriter()
{
    // what was never handed over is not written after the run
    pending_.clear();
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

bool ImportWriter::post(Task task)
{
    pending_.push_back(std::move(task));
    if (pending_.size() >= kBatch)
        hand();
    std::lock_guard lock(mutex_);
    return !failed_;
}

void ImportWriter::hand()
{
    if (pending_.empty())
        return;
    if (!thread_.joinable())
        thread_ = std::thread([this] { run(); });
    std::vector<Task> batch;
    batch.reserve(kBatch);
    batch.swap(pending_);
    {
        std::unique_lock lock(mutex_);
        room_.wait(lock, [this] { return queue_.size() < kQueued || failed_; });
        if (failed_)
            return;
        queue_.push_back(std::move(batch));
    }
    wake_.notify_one();
}

bool ImportWriter::settle()
{
    hand();
    std::unique_lock lock(mutex_);
    room_.wait(lock, [this] { return queue_.empty() && !busy_; });
    return !failed_;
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
        std::vector<Task> batch;
        {
            std::unique_lock lock(mutex_);
            wake_.wait(lock, [this] { return stop_ || !queue_.empty(); });
            if (queue_.empty())
                return;
            batch = std::move(queue_.front());
            queue_.pop_front();
            busy_ = true;
        }
        QString failure;
        for (Task &t : batch) {
            failure = t();
            if (!failure.isEmpty())
                break;
        }
        batch.clear();   // the records go with the thread that wrote them
        {
            std::lock_guard lock(mutex_);
            busy_ = false;
            if (!failure.isEmpty() && !failed_) {
                failure_ = failure;
                failed_ = true;
                queue_.clear();
            }
        }
        room_.notify_all();
    }
}
