#pragma once
// Runs one data-parallel job at a time: 0..total is cut into pieces, and
// the calling thread and the pool's threads take pieces until none is
// left. Each thread that draws has its own pool, made on first use and
// ended when that thread ends.
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

namespace naomi2::rend {

class WorkerPool {
public:
    using Job = std::function<void(uint64_t begin, uint64_t end)>;

    // The calling thread's pool.
    static WorkerPool& current();

    // Runs job on every piece of 0..total and returns when all are done.
    // participants counts the calling thread; pieces 0 asks for the default.
    // A job must not post to the pool of its own thread.
    void run(int32_t participants, uint64_t total, const Job& job, int32_t pieces);

    // min(max(total / 512, participants), 4 * participants).
    static int32_t default_pieces(int32_t participants, uint64_t total);
    // Piece b of p: [total * b / p, total * (b + 1) / p).
    static std::pair<uint64_t, uint64_t> piece(uint64_t total, int32_t b, int32_t p);

    size_t thread_count() const { return threads_.size(); }

    WorkerPool() = default;
    ~WorkerPool();
    WorkerPool(const WorkerPool&) = delete;
    WorkerPool& operator=(const WorkerPool&) = delete;

private:
    void worker();
    void work(std::unique_lock<std::mutex>& lock);

    std::vector<std::thread> threads_;
    std::mutex mutex_;
    std::condition_variable work_;
    std::condition_variable done_;
    const Job* job_ = nullptr;
    uint64_t total_ = 0;
    int32_t pieces_ = 0;
    int32_t next_ = 0;
    int32_t left_ = 0;
    uint64_t generation_ = 0;
    bool stop_ = false;
};

}  // namespace naomi2::rend
