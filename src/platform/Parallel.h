#pragma once
#include <cstddef>
#include <functional>

// Calls work(0) .. work(count - 1) on up to `threads` threads, the caller's
// among them, the indices taken in rising order; returns once every call
// has returned. threads 0: as many as the machine offers, at most
// kParallelThreads. work must touch nothing another call touches.
constexpr int kParallelThreads = 6;
void ParallelFor(size_t count, const std::function<void(size_t)> &work, int threads = 0);
