#pragma once
// The players' snapshot worker for late watchers: a recent state out of the
// session's ring copied, hashed and packed into a snapshot record on a
// thread of its own, then sent to the lobby in parts (snap_send.h). The
// main thread never waits for the packing, only for one copied piece.
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "net/packet.h"

namespace vfnet {
class Game;
class Session;
}  // namespace vfnet

namespace vfnet::watch {

struct Snapper {
    struct Job {
        std::atomic<bool> cancel{false};
        std::atomic<bool> copying{true};  // until the session's bytes are read
        std::atomic<bool> done{false};    // raised last
        Bytes record;                     // empty when none was made
        double copy_ms = 0, pack_ms = 0;
        uint64_t raw_size = 0;

        // Copies state (read in place: the session keeps that ring slot while
        // `copying` is set) in 1 MiB pieces, then hashes and packs the copy.
        static void run(const std::shared_ptr<Job>& job, const unsigned char* state, size_t length, size_t skip,
                        uint32_t version, uint32_t frame, uint64_t id, Bytes extra);
    };

    double min_gap_ms = 15000;
    double part_floor_ms = 50;
    double limit_ms = 120000;
    double rate = 375000;
    int32_t parallel = 2;
    uint64_t part_size = 32768;
    int32_t sent = 0;
    int32_t let_go = 0;
    int32_t let_go_pace = 0;
    uint32_t frame = 0;
    uint64_t raw_size = 0;
    uint64_t packed_size = 0;
    double copy_ms = 0, pack_ms = 0;
    double send_ms = 0;
    double wait_ms = 0;
    std::shared_ptr<Job> job;
    int32_t state = 0;  // 0 idle, 1 a job runs, 2 sending
    bool wanted = false;
    int32_t parts_in_flight = 0;
    double last_job_ms = -1e18;
    double job_start_ms = 0;
    double next_send_ms = 0;
    double send_start_ms = 0;
    double last_part_ms = 0;
    double extra_ms = -1;
    double best_rtt_ms = 0;
    double best_rtt_at_ms = -1e18;
    uint32_t snap_frame = 0;
    uint32_t ring_span = 0;
    uint32_t next_part = 0;
    uint32_t parts_acked = 0;
    uint32_t failures = 0;
    std::vector<uint32_t> resend;  // the last one goes first
    uint64_t snap_id = 0;
    Bytes data;

    // The per-field step while the match is published: collects a finished
    // job, starts the sending, or starts a job when one is wanted.
    static void start(Snapper& s, Session& session, Game& game, uint64_t id, double now_ms);
};

inline constexpr uint64_t max_snapshot_state = 0x4000000;   // 64 MiB
inline constexpr uint64_t max_snapshot_extra = 0x100000;    // 1 MiB
inline constexpr uint64_t max_snapshot_packed = 0x1000000;  // 16 MiB
inline constexpr size_t snapshot_fields_end = 42;

// Four quarter hashes of the bytes after skip, folded.
uint64_t snapshot_hash(const unsigned char* begin, const unsigned char* end, size_t skip);

// Gives the snapshot up: counted, idle, its bytes freed.
void let_go(Snapper& s);

// Stops a running job (waiting for its copy to end, never for its packing)
// and returns the snapper to idle.
void wait_done(Snapper& s);

// Before the session runs its next frame: a job still reading the ring slot
// that frame will reuse is stopped, and a new one wanted from a newer frame
// at once. True when it stopped one.
bool stop_job_before_reuse(Snapper& s, uint32_t session_frame);

}  // namespace vfnet::watch
