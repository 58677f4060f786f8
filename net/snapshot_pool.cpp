/*
 * Keeps large snapshot buffers in one process-wide pool, so that a later session can reuse their
 * memory. Buffers change hands by move, never by copying their bytes, and one mutex guards every
 * access to the pool.
 */
#include "net/snapshot_pool.h"

#include <algorithm>
#include <mutex>

namespace vfnet {
namespace {

// Two sessions of the deepest ring; more only when sessions overlap.
constexpr size_t kMaxKept = 64;

std::mutex pool_mutex;
SnapshotSlots& pool() {
    static SnapshotSlots kept;
    return kept;
}

}  // namespace

void lend_snapshot_buffers(SnapshotSlots& slots) {
    std::lock_guard<std::mutex> lock(pool_mutex);
    SnapshotSlots& kept = pool();
    for (auto& slot : slots) {
        if (kept.empty())
            return;
        if (slot.capacity() != 0)
            continue;
        auto largest = std::max_element(kept.begin(), kept.end(),
                                        [](const auto& a, const auto& b) { return a.capacity() < b.capacity(); });
        // A lent buffer still has its old size and contents. The moved-from entry is erased at
        // once, so every pool entry keeps real storage.
        slot = std::move(*largest);
        kept.erase(largest);
    }
}

void keep_snapshot_buffers(SnapshotSlots& slots) {
    std::lock_guard<std::mutex> lock(pool_mutex);
    SnapshotSlots& kept = pool();
    for (auto& slot : slots) {
        if (slot.capacity() != 0 && kept.size() < kMaxKept)
            kept.push_back(std::move(slot));
        std::vector<unsigned char>().swap(slot);  // frees what was not kept
    }
}

size_t kept_snapshot_buffers() {
    std::lock_guard<std::mutex> lock(pool_mutex);
    return pool().size();
}

size_t kept_snapshot_bytes() {
    std::lock_guard<std::mutex> lock(pool_mutex);
    size_t n = 0;
    for (const auto& b : pool())
        n += b.capacity();
    return n;
}

void release_snapshot_buffers() {
    // Declared outside the locked block, so the memory is freed after the mutex is released and
    // other callers don't wait for it.
    SnapshotSlots gone;
    {
        std::lock_guard<std::mutex> lock(pool_mutex);
        gone.swap(pool());
    }
}

}  // namespace vfnet
