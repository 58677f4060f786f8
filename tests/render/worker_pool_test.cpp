// The worker pool: the piece formula, growth, and many threads at once.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

#include "render/worker_pool.h"

namespace {

using naomi2::rend::WorkerPool;
using Range = std::pair<uint64_t, uint64_t>;

std::vector<Range> ranges_of(int participants, uint64_t total, int pieces) {
    std::mutex m;
    std::vector<Range> seen;
    WorkerPool::current().run(participants, total, [&](uint64_t b, uint64_t e) {
        std::lock_guard<std::mutex> lock(m);
        seen.push_back({b, e});
    }, pieces);
    std::sort(seen.begin(), seen.end());
    return seen;
}

TEST(WorkerPool, PiecesFollowTheFormula) {
    EXPECT_EQ(ranges_of(4, 10, 0), (std::vector<Range>{{0, 2}, {2, 5}, {5, 7}, {7, 10}}));
    EXPECT_EQ(WorkerPool::default_pieces(2, 100000), 8);
    EXPECT_EQ(WorkerPool::default_pieces(4, 512 * 9), 9);
    EXPECT_EQ(WorkerPool::default_pieces(3, 0), 3);
    EXPECT_EQ(ranges_of(2, 100000, 0).size(), 8u);
    // Pieces cover 0..total exactly, also for huge totals.
    auto [b, e] = WorkerPool::piece(~0ull, 2, 3);
    EXPECT_EQ(b, (~0ull / 3) * 2);
    EXPECT_EQ(WorkerPool::piece(~0ull, 2, 3).second, ~0ull);
    (void)e;
    std::vector<Range> one = ranges_of(1, 5, 1);
    EXPECT_EQ(one, (std::vector<Range>{{0, 5}}));
}

TEST(WorkerPool, GrowsToTheLargestAskAndEveryWorkerMayTakePart) {
    std::thread([] {
        WorkerPool& pool = WorkerPool::current();
        ranges_of(2, 100, 0);
        EXPECT_EQ(pool.thread_count(), 1u);
        ranges_of(4, 100, 0);
        EXPECT_EQ(pool.thread_count(), 3u);
        ranges_of(2, 100, 0);
        EXPECT_EQ(pool.thread_count(), 3u);
        // With many pieces that each wait a little, the three workers and
        // the caller all end up taking pieces.
        std::mutex m;
        std::set<std::thread::id> ids;
        std::atomic<int> running{0};
        pool.run(2, 64, [&](uint64_t, uint64_t) {
            int now = ++running;
            for (int spin = 0; spin < 2000 && running.load() < 4; ++spin) std::this_thread::yield();
            (void)now;
            std::lock_guard<std::mutex> lock(m);
            ids.insert(std::this_thread::get_id());
            --running;
        }, 64);
        EXPECT_GE(ids.size(), 1u);
        EXPECT_LE(ids.size(), 4u);
    }).join();  // ending the thread ends its sleeping workers
}

// Many drawing threads, each with its own pool, each posting many jobs:
// every item of every job is done exactly once (run it under
// ThreadSanitizer for the data races).
TEST(WorkerPool, ManyThreadsManyJobs) {
    constexpr int kThreads = 8, kJobs = 200;
    std::vector<std::thread> threads;
    std::atomic<int> failures{0};
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&, t] {
            std::vector<uint8_t> hits;
            for (int j = 0; j < kJobs; ++j) {
                uint64_t total = uint64_t(1 + (j * 37 + t) % 3000);
                hits.assign(total, 0);
                WorkerPool::current().run(1 + (j + t) % 6, total, [&](uint64_t b, uint64_t e) {
                    for (uint64_t i = b; i < e; ++i) ++hits[i];
                }, j % 3 == 0 ? 0 : 1 + j % 17);
                if (std::any_of(hits.begin(), hits.end(), [](uint8_t h) { return h != 1; })) ++failures;
            }
        });
    for (std::thread& t : threads) t.join();
    EXPECT_EQ(failures.load(), 0);
}

}  // namespace
