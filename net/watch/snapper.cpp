/*
 * Takes one snapshot at a time from idle through packing to sending. When one is wanted,
 * Snapper::start picks the newest usable ring slot and launches a detached thread on it; a later
 * call collects the record once done is up and opens the sending. The main thread and the worker
 * share the Job, kept alive by a shared_ptr on both sides, and the ring slot, which the worker
 * reads while copying is set. stop_job_before_reuse therefore has to run before the session
 * overwrites that slot.
 */
#include "net/watch/snapper.h"

#include <sched.h>

#include <algorithm>
#include <cstring>
#include <new>
#include <thread>

#include "net/clock.h"
#include "net/game.h"
#include "net/session.h"
#include "net/watch/snapshot.h"

namespace vfnet::watch {

namespace {

constexpr size_t piece = 0x100000;
constexpr uint32_t none = 0xFFFFFFFF;

}  // namespace

uint64_t snapshot_hash(const unsigned char* begin, const unsigned char* end, size_t skip) {
    const size_t length = size_t(end - begin);
    skip = std::min(skip, length);
    const size_t m = length - skip;
    uint64_t h = 0x9e3779b97f4a7c15ull;
    // The bounds are computed from the whole length each time, so the last quarter ends at the
    // very end: 10 bytes split at 0, 2, 5, 7 and 10.
    for (size_t q = 0; q < 4; ++q) {
        const size_t from = skip + q * m / 4, to = skip + (q + 1) * m / 4;
        h = (h ^ state_hash(begin + from, to - from)) * 0x100000001b3ull;
    }
    return h;
}

void Snapper::Job::run(const std::shared_ptr<Job>& job, const unsigned char* state, size_t length, size_t skip,
                       uint32_t version, uint32_t frame, uint64_t id, Bytes extra) {
    const double t0 = steady_ms();
    // Not zero-filled: filling 64 MiB first would hold a stop up for as long
    // as the copy itself.
    std::unique_ptr<unsigned char[]> copy(length ? new (std::nothrow) unsigned char[length] : nullptr);
    bool cancelled = length && !copy;
    for (size_t at = 0; at < length && !cancelled; at += piece) {
        if (job->cancel.load()) {
            cancelled = true;
            break;
        }
        std::memcpy(copy.get() + at, state + at, std::min(piece, length - at));
    }
    // From here on the session's slot is the session's again.
    job->copying.exchange(false);
    Bytes record;
    if (!cancelled) {
        const double t1 = steady_ms();
        job->copy_ms = t1 - t0;
        const uint64_t hash = snapshot_hash(copy.get(), copy.get() + length, skip);
        job->raw_size = uint64_t(length) + extra.size();
        if (!job->cancel.load() && length <= max_snapshot_state && extra.size() <= max_snapshot_extra && id != 0)
            pack_snapshot(id, frame, version, hash, copy.get(), length, extra, record);
        job->pack_ms = steady_ms() - t1;
    }
    // The Job's plain fields are written before done is raised, and start reads them only after it
    // has seen done; that order is what lets them go without a lock.
    job->record = std::move(record);
    job->done.exchange(true);
}

// parts_in_flight stays as it is: parts already posted are still to be answered, and
// take_part_answer gives back a slot for each.
void let_go(Snapper& s) {
    s.let_go += 1;
    s.state = 0;
    s.resend.clear();
    s.data.clear();
    s.data.shrink_to_fit();
}

void Snapper::start(Snapper& s, Session& session, Game& game, uint64_t id, double now_ms) {
    if (s.state == 2) {
        if (now_ms - s.job_start_ms > s.limit_ms)
            watch::let_go(s);
        return;
    }
    if (s.state == 1) {
        if (!s.job || !s.job->done.load())
            return;
        s.copy_ms = s.job->copy_ms;
        s.pack_ms = s.job->pack_ms;
        s.raw_size = s.job->raw_size;
        s.data = std::move(s.job->record);
        s.job.reset();
        if (s.data.empty()) {
            s.let_go += 1;
            s.state = 0;
            return;
        }
        s.state = 2;
        s.next_part = s.parts_acked = s.failures = 0;
        s.resend.clear();
        s.extra_ms = -1;
        s.send_start_ms = s.next_send_ms = now_ms;
        s.packed_size = s.data.size();
        s.frame = s.snap_frame;
        return;
    }
    if (!s.wanted || now_ms - s.last_job_ms < s.min_gap_ms)
        return;
    if (id == 0 || game.state_version() == 0)
        return;
    const uint64_t n = session.snapshots.size();
    if (n == 0 || session.snapshot_frames.size() < n)
        return;
    const uint64_t current = session.frame;
    int64_t best = -1;
    size_t slot = 0;
    for (size_t i = 0; i < n; ++i) {
        const int64_t f = session.snapshot_frames[i];
        if (f < 0 || uint64_t(f) > current || uint64_t(f) > session.peer_inputs.size())
            continue;
        // With a rollback pending from frame 50, the state of 50 may still be taken, but none
        // after it.
        if (session.rollback_from != none && uint64_t(f) > session.rollback_from)
            continue;
        if (int64_t(f) <= int64_t(current) - int64_t(n))
            continue;
        if (f > best) {
            best = f;
            slot = i;
        }
    }
    if (best < 0)
        return;
    const std::vector<unsigned char>& bytes = session.snapshots[slot];
    // The copy needs some time before its slot comes round again: with n 8 and current 100, frame
    // 94 is accepted and 93 refused. wanted is still set on this return, so the next call tries
    // again.
    if (bytes.empty() || bytes.size() > max_snapshot_state || current + 2 > uint64_t(best) + n)
        return;
    s.wanted = false;
    s.last_job_ms = s.job_start_ms = now_ms;
    s.snap_frame = uint32_t(best);
    s.ring_span = uint32_t(n);
    s.snap_id = id;
    Bytes extra;
    game.snapshot_extras(bytes, extra);
    if (extra.size() > max_snapshot_extra)
        extra.clear();
    auto job = std::make_shared<Job>();
    s.job = job;
    s.state = 1;
    const size_t skip = game.hash_skip();
    const uint32_t version = uint32_t(game.state_version());
    try {
        std::thread([job, data = bytes.data(), length = bytes.size(), skip, version, frame = s.snap_frame, id,
                     extra = std::move(extra)]() mutable {
            Job::run(job, data, length, skip, version, frame, id, std::move(extra));
        }).detach();
    } catch (...) {
        // No thread: the job ends at once without a record.
        job->copying.exchange(false);
        // With done up and the record empty, the next start counts a give-up and goes idle instead
        // of waiting for ever.
        job->done.exchange(true);
    }
}

// The packing may go on after this returns: the thread works on its own copy and holds its own
// reference to the Job.
void wait_done(Snapper& s) {
    if (s.job) {
        s.job->cancel.exchange(true);
        while (s.job->copying.load())
            sched_yield();
        s.job.reset();
    }
    s.state = 0;
    s.parts_in_flight = 0;
    s.wanted = false;
    s.resend.clear();
    s.data.clear();
    s.data.shrink_to_fit();
}

bool stop_job_before_reuse(Snapper& s, uint32_t session_frame) {
    // With snap_frame 94 and ring_span 8 this acts from session frame 102 on. Once copying is down
    // the slot may be overwritten, and the job is left to finish.
    if (s.state != 1 || !s.job || !s.job->copying.load() ||
        uint64_t(session_frame) < uint64_t(s.snap_frame) + s.ring_span)
        return false;
    const double t0 = steady_ms();
    s.job->cancel.exchange(true);
    while (s.job->copying.load())
        sched_yield();
    s.job.reset();
    s.state = 0;
    s.wait_ms += steady_ms() - t0;
    s.wanted = true;
    // Set far back, so that min_gap_ms doesn't hold up the replacement job.
    s.last_job_ms = -1e18;
    return true;
}

}  // namespace vfnet::watch
