#include "platform/Parallel.h"

#include <QThread>

#include <algorithm>
#include <atomic>
#include <thread>
#include <vector>

void ParallelFor(size_t count, const std::function<void(size_t)> &work, int threads)
{
    if (count == 0)
        return;
    if (threads <= 0)
        threads = std::min(QThread::idealThreadCount(), kParallelThreads);
    // a few indices a thread at the least: a thread costs more than a small call
    const size_t helpers = std::min<size_t>(size_t(std::max(threads, 1)) - 1, (count - 1) / 4);
    std::atomic<size_t> next{0};
    auto drain = [&] {
        for (size_t i = next.fetch_add(1); i < count; i = next.fetch_add(1))
            work(i);
    };
    std::vector<std::thread> pool;
    pool.reserve(helpers);
    for (size_t t = 0; t < helpers; ++t)
        pool.emplace_back(drain);
    drain();
    for (std::thread &t : pool)
        t.join();
}
