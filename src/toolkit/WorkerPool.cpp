/*
 * run() publishes a batch under the mutex, wakes the helpers and then works on it as worker 0. The
 * threads draw job indices from next_ until it reaches count_. run() returns once busy_ has
 * dropped to zero.
 */
#include "toolkit/WorkerPool.h"

#include <algorithm>

namespace toolkit {

WorkerPool::WorkerPool(int threads) {
    // The caller counts as a thread: 4 gives 3 helpers, and 1 or less gives none.
    const int helpers = std::max(1, threads) - 1;
    helpers_.reserve(static_cast<std::size_t>(helpers));
    for (int i = 1; i <= helpers; ++i) helpers_.emplace_back(&WorkerPool::helperLoop, this, i);
}

WorkerPool::~WorkerPool() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_all();
    for (std::thread& t : helpers_) t.join();
}

void WorkerPool::work(int worker) {
    for (;;) {
        int job = 0;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            if (next_ >= count_) return;
            job = next_++;
        }
        (*job_)(job, worker);
    }
}

void WorkerPool::helperLoop(int worker) {
    unsigned seen = 0;
    for (;;) {
        {
            std::unique_lock<std::mutex> lock(mutex_);
            // Comparing generations lets a helper that was not yet waiting at the notify still
            // find the new batch, and keeps it from joining the same batch twice.
            wake_.wait(lock, [&] { return stopping_ || generation_ != seen; });
            if (stopping_) return;
            seen = generation_;
        }
        work(worker);
        {
            std::lock_guard<std::mutex> lock(mutex_);
            --busy_;
        }
        done_.notify_one();
    }
}

void WorkerPool::run(int count, const std::function<void(int job, int worker)>& job) {
    if (count <= 0) return;
    if (helpers_.empty() || count == 1) {
        for (int i = 0; i < count; ++i) job(i, 0);
        return;
    }
    {
        std::lock_guard<std::mutex> lock(mutex_);
        job_ = &job;
        count_ = count;
        next_ = 0;
        // Counts helpers, not jobs: even one that finds no job left must report back before job_
        // may go.
        busy_ = static_cast<int>(helpers_.size());
        ++generation_;
    }
    wake_.notify_all();
    work(0);
    std::unique_lock<std::mutex> lock(mutex_);
    done_.wait(lock, [&] { return busy_ == 0; });
    job_ = nullptr;
}

}  // namespace toolkit
