#pragma once
// Runs batches of independent jobs on a fixed set of threads (the calling thread is one of them). Jobs are taken
// in index order from a shared counter, so which thread runs a job never changes what the job computes; results
// that must not depend on the thread count are written per job index. `worker` (0 .. threads - 1) names the
// thread, for per-thread scratch space. run() returns when every job of the batch has run; the threads then wait
// for the next batch (a painter runs thousands of small batches per picture; the asset builder one batch of
// recipes per stage). One thread calls run(), never a job of the same pool.

#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace toolkit {

class WorkerPool {
public:
    explicit WorkerPool(int threads);
    ~WorkerPool();
    WorkerPool(const WorkerPool&) = delete;
    WorkerPool& operator=(const WorkerPool&) = delete;

    int threads() const { return static_cast<int>(helpers_.size()) + 1; }
    void run(int count, const std::function<void(int job, int worker)>& job);

private:
    void work(int worker);
    void helperLoop(int worker);

    std::vector<std::thread> helpers_;
    std::mutex mutex_;
    std::condition_variable wake_;
    std::condition_variable done_;
    const std::function<void(int, int)>* job_ = nullptr;
    int count_ = 0;
    int next_ = 0;
    int busy_ = 0;           // helpers still working on the current batch
    unsigned generation_ = 0;
    bool stopping_ = false;
};

}  // namespace toolkit
