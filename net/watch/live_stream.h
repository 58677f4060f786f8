#pragma once
// A watcher's live stream: the lobby's frames records, each after its u32
// length, read by a thread of its own into a bounded queue that the main
// thread empties once per frame. The main thread never waits on the
// transfer: it raises stop and lets go, and the thread ends at its next piece.
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "net/packet.h"

namespace vfnet::watch {

struct LiveStream {
    static constexpr uint32_t max_chunk = 8388608;           // one record
    static constexpr size_t max_chunks = 4096;               // waiting
    static constexpr uint64_t max_waiting_bytes = 16777216;  // waiting, as the socket's incoming queue

    std::atomic<bool> stop{false};   // raised by the main thread
    std::atomic<bool> ended{false};  // raised by the thread once the transfer is over
    std::atomic<int> status{0};      // the answer's HTTP status, stored before ended

    // The reader thread's handler for each piece of the answer. False ends the
    // stream: stop raised, a chunk over 8 MiB, or the waiting chunks would pass
    // 4096 or 16 MiB (a main thread that doesn't keep up is cut off).
    bool append(const char* data, size_t n);
    // Main thread: moves the waiting chunks out.
    void take(std::vector<Bytes>& out);
    uint64_t waiting_bytes() const;

private:
    mutable std::mutex mutex_;
    std::deque<Bytes> chunks_;
    uint64_t waiting_ = 0;
    Bytes pending_;  // reader thread only
    size_t pending_at_ = 0;
};

// The reader thread's whole work: one streaming GET of url into stream,
// then its status, then ended. Holds its own reference, so the owner may let
// go at any time.
void run_live_stream(std::shared_ptr<LiveStream> stream, std::string url);

}  // namespace vfnet::watch
