#pragma once
// Maps a stage's input records on worker threads, in chunks, while the
// stage's own thread takes the mapped items back in input order and does
// what depends on the records before (counts, look-ups that may show a
// message, writes).
//
// How to use (a stage):
//     begin:   mapper_.start(map);          map(chunk, items) fills one item
//                                           per record, touching only data
//                                           that stays unchanged meanwhile
//     step:    mapper_.add(record);
//              return mapper_.take(take);   take(item) in order; false stops
//     finish:  mapper_.flush(take);         the last records, all taken
//     settle:  mapper_.discard();           the run stopped: nothing taken
//     release() once the stage is done hands its memory back.
// Without threads to spare (threads() == 0) add() maps each chunk itself.
#include <algorithm>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

struct RecordChunk {
    std::string bytes;
    std::vector<uint32_t> ends;   // each record's end in bytes
    size_t size() const { return ends.size(); }
    std::string_view record(size_t i) const
    {
        const uint32_t from = i ? ends[i - 1] : 0;
        return std::string_view(bytes).substr(from, ends[i] - from);
    }
    void clear()
    {
        bytes.clear();
        ends.clear();
    }
};

template <class Item>
class ChunkMapper {
public:
    using Map = std::function<void(const RecordChunk &, std::vector<Item> &)>;

    static constexpr size_t kChunk = 64;    // records a chunk

    explicit ChunkMapper(unsigned threads = defaultThreads()) : threads_(threads) {}
    ~ChunkMapper() { stop(); }
    ChunkMapper(const ChunkMapper &) = delete;
    ChunkMapper &operator=(const ChunkMapper &) = delete;

    // Up to three workers, leaving a core to the stage and one to its writer.
    static unsigned defaultThreads()
    {
        const unsigned n = std::thread::hardware_concurrency();
        return n > 3 ? std::min(3u, n - 2) : 0u;
    }
    unsigned threads() const { return threads_; }

    void start(Map map)
    {
        discard();
        map_ = std::move(map);
    }

    void add(std::string_view record)
    {
        if (!filling_)
            filling_ = spareChunk();
        filling_->in.bytes.append(record.data(), record.size());
        filling_->in.ends.push_back(uint32_t(filling_->in.bytes.size()));
        if (filling_->in.size() >= kChunk)
            hand();
    }

    // Takes the chunks mapped at the head; waits for the oldest while too
    // many are out. False as soon as take() returns false.
    template <class Take>
    bool take(Take &&takeItem)
    {
        for (;;) {
            if (order_.empty())
                return true;
            Slot *front = order_.front();
            {
                std::unique_lock lock(mutex_);
                if (order_.size() > 2 * size_t(std::max(threads_, 1u)))
                    done_.wait(lock, [front] { return front->mapped; });
                else if (!front->mapped)
                    return true;
            }
            if (!takeSlot(takeItem))
                return false;
        }
    }

    // Hands the partial chunk and takes every item.
    template <class Take>
    bool flush(Take &&takeItem)
    {
        hand();
        while (!order_.empty()) {
            Slot *front = order_.front();
            {
                std::unique_lock lock(mutex_);
                done_.wait(lock, [front] { return front->mapped; });
            }
            if (!takeSlot(takeItem))
                return false;
        }
        return true;
    }

    // Waits for the chunks out and drops them unread.
    void discard()
    {
        {
            std::unique_lock lock(mutex_);
            done_.wait(lock, [this] { return busy_ == 0; });
            queue_.clear();
        }
        for (Slot *s : order_)
            recycle(s);
        order_.clear();
        if (filling_)
            recycle(filling_);
        filling_ = nullptr;
    }

    // Discards, ends the threads (and what they keep) and frees the chunks;
    // the next start() begins anew.
    void release()
    {
        stop();
        slots_.clear();
        spare_.clear();
        std::lock_guard lock(mutex_);
        stop_ = false;
    }

private:
    struct Slot {
        RecordChunk in;
        std::vector<Item> out;
        bool mapped = false;   // under mutex_
    };

    Slot *spareChunk()
    {
        if (spare_.empty()) {
            slots_.push_back(std::make_unique<Slot>());
            return slots_.back().get();
        }
        Slot *s = spare_.back();
        spare_.pop_back();
        return s;
    }
    void recycle(Slot *s)
    {
        s->in.clear();
        s->mapped = false;
        spare_.push_back(s);
    }

    void hand()
    {
        Slot *s = filling_;
        filling_ = nullptr;
        if (!s || s->in.size() == 0) {
            if (s)
                recycle(s);
            return;
        }
        order_.push_back(s);
        if (threads_ == 0) {
            mapChunk(*s);
            s->mapped = true;
            return;
        }
        if (workers_.empty())
            for (unsigned i = 0; i < threads_; ++i)
                workers_.emplace_back([this] { work(); });
        {
            std::lock_guard lock(mutex_);
            queue_.push_back(s);
        }
        wake_.notify_one();
    }

    void mapChunk(Slot &s)
    {
        if (s.out.size() < s.in.size())
            s.out.resize(s.in.size());
        map_(s.in, s.out);
    }

    template <class Take>
    bool takeSlot(Take &takeItem)
    {
        Slot *s = order_.front();
        order_.pop_front();
        bool ok = true;
        for (size_t i = 0; ok && i < s->in.size(); ++i)
            ok = takeItem(s->out[i]);
        recycle(s);
        return ok;
    }

    void work()
    {
        for (;;) {
            Slot *s = nullptr;
            {
                std::unique_lock lock(mutex_);
                wake_.wait(lock, [this] { return stop_ || !queue_.empty(); });
                if (queue_.empty())
                    return;
                s = queue_.front();
                queue_.pop_front();
                ++busy_;
            }
            mapChunk(*s);
            {
                std::lock_guard lock(mutex_);
                s->mapped = true;
                --busy_;
            }
            done_.notify_all();
        }
    }

    void stop()
    {
        discard();
        {
            std::lock_guard lock(mutex_);
            stop_ = true;
        }
        wake_.notify_all();
        for (std::thread &t : workers_)
            t.join();
        workers_.clear();
    }

    const unsigned threads_;
    Map map_;
    // the stage's thread only
    std::vector<std::unique_ptr<Slot>> slots_;
    std::vector<Slot *> spare_;
    std::deque<Slot *> order_;   // handed, in input order
    Slot *filling_ = nullptr;
    // shared with the workers
    std::mutex mutex_;
    std::condition_variable wake_, done_;
    std::deque<Slot *> queue_;   // handed, not yet mapped
    int busy_ = 0;
    bool stop_ = false;
    std::vector<std::thread> workers_;
};
