// The worker pool: every job of a batch runs once, on a worker index in range, and what jobs write per index
// does not depend on how many threads there are.

#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <numeric>
#include <vector>

#include "toolkit/WorkerPool.h"

namespace {

TEST(WorkerPool, EveryJobRunsOnceOnAWorkerOfThePool) {
    for (const int threads : {0, 1, 2, 5}) {
        toolkit::WorkerPool pool(threads);
        EXPECT_EQ(pool.threads(), std::max(1, threads));
        for (const int count : {0, 1, 3, 1000}) {
            std::vector<std::atomic<int>> runs(static_cast<std::size_t>(count));
            std::atomic<bool> workerInRange{true};
            pool.run(count, [&](int job, int worker) {
                runs[static_cast<std::size_t>(job)]++;
                if (worker < 0 || worker >= pool.threads()) workerInRange = false;
            });
            for (int i = 0; i < count; ++i) EXPECT_EQ(runs[static_cast<std::size_t>(i)].load(), 1) << threads << "/" << i;
            EXPECT_TRUE(workerInRange) << threads;
        }
    }
}

TEST(WorkerPool, ResultsWrittenPerJobAreTheSameForAnyNumberOfThreads) {
    const auto compute = [](int threads) {
        toolkit::WorkerPool pool(threads);
        std::vector<std::uint64_t> out(500);
        // Many small batches on the same threads, as the painter runs them.
        for (int batch = 0; batch < 50; ++batch)
            pool.run(static_cast<int>(out.size()), [&](int job, int) {
                std::uint64_t v = out[static_cast<std::size_t>(job)];
                for (int k = 0; k < job % 17; ++k) v = v * 31 + std::uint64_t(job + batch);
                out[static_cast<std::size_t>(job)] = v;
            });
        return out;
    };
    const std::vector<std::uint64_t> one = compute(1);
    EXPECT_EQ(compute(3), one);
    EXPECT_EQ(compute(8), one);
}

}  // namespace
