// The per-thread worker pool.
#include "render/worker_pool.h"

#include <algorithm>

namespace naomi2::rend {

WorkerPool& WorkerPool::current() {
    thread_local WorkerPool pool;
    return pool;
}

int32_t WorkerPool::default_pieces(int32_t participants, uint64_t total) {
    uint64_t p = uint64_t(std::max(participants, 1));
    return int32_t(std::min(std::max(total / 512, p), 4 * p));
}

std::pair<uint64_t, uint64_t> WorkerPool::piece(uint64_t total, int32_t b, int32_t p) {
    // 128-bit products: total * b must not wrap for any 64-bit total.
    using u128 = unsigned __int128;
    return {uint64_t(u128(total) * uint64_t(b) / uint64_t(p)), uint64_t(u128(total) * uint64_t(b + 1) / uint64_t(p))};
}

void WorkerPool::run(int32_t participants, uint64_t total, const Job& job, int32_t pieces) {
    participants = std::max(participants, 1);
    // The thread library's error ends the call; the threads started stay.
    while (threads_.size() + 1 < size_t(participants)) threads_.emplace_back(&WorkerPool::worker, this);
    std::unique_lock<std::mutex> lock(mutex_);
    job_ = &job;
    total_ = total;
    pieces_ = pieces > 0 ? pieces : default_pieces(participants, total);
    next_ = 0;
    left_ = pieces_;
    ++generation_;
    lock.unlock();
    work_.notify_all();
    lock.lock();
    // The caller always takes part, so the job ends even if no worker wakes.
    work(lock);
    done_.wait(lock, [this] { return left_ == 0; });
    job_ = nullptr;
}

void WorkerPool::work(std::unique_lock<std::mutex>& lock) {
    while (next_ < pieces_) {
        int32_t b = next_++;
        const Job* job = job_;
        uint64_t total = total_;
        int32_t pieces = pieces_;
        lock.unlock();
        auto [begin, end] = piece(total, b, pieces);
        (*job)(begin, end);
        lock.lock();
        if (--left_ == 0) done_.notify_all();
    }
}

// Linux has no per-thread quality-of-service class; raising a thread above
// the others needs privileges the program does not have, so the workers
// keep the scheduling of the thread that made them.
void WorkerPool::worker() {
    std::unique_lock<std::mutex> lock(mutex_);
    uint64_t seen = 0;
    for (;;) {
        work_.wait(lock, [&] { return stop_ || generation_ != seen; });
        if (stop_) return;
        work(lock);
        seen = generation_;
    }
}

WorkerPool::~WorkerPool() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stop_ = true;
    }
    work_.notify_all();
    for (std::thread& t : threads_) t.join();
}

}  // namespace naomi2::rend
