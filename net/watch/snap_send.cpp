/*
 * Hands out the parts of a packed snapshot one at a time and moves the Snapper on with each
 * answer. next_part works only in state 2, prefers a part queued for resending, and books a slot
 * and the earliest time of the next departure. take_part_answer gives the slot back, then counts
 * the part, queues it again or abandons the snapshot. They share the Snapper's counters without a
 * lock, so they must not run at the same time as each other or Snapper::start.
 */
#include "net/watch/snap_send.h"

#include <algorithm>
#include <cstdio>

namespace vfnet::watch {

namespace {

double upload_ms(const Snapper& s, uint64_t length) { return s.rate > 0 ? double(length) * 1000.0 / s.rate : 0.0; }

// Weighs an answer's delay beyond the best round trip. A worse delay counts at once, a better one
// only by a quarter: with best 100, elapsed 300 and extra_ms 400, extra is 200 and extra_ms
// becomes 350, so nothing leaves until 700 ms after the last part.
void pace_check(Snapper& s, double elapsed, uint64_t length, uint32_t count, double now_ms) {
    const double extra = elapsed - std::min(elapsed, s.best_rtt_ms);
    s.extra_ms = s.extra_ms < 0 ? extra : std::max(0.75 * s.extra_ms + 0.25 * extra, extra);
    s.next_send_ms = std::max(s.next_send_ms, s.last_part_ms + 2 * s.extra_ms);
    const double per =
        std::max({elapsed / std::max(s.parallel, 1), upload_ms(s, length), s.part_floor_ms, 2 * s.extra_ms});
    const double remaining = std::max(double(count) - double(s.parts_acked) - double(s.parts_in_flight) - 1.0, 0.0);
    if (std::max(now_ms, s.next_send_ms) + remaining * per + elapsed - s.job_start_ms > s.limit_ms) {
        s.let_go_pace += 1;
        let_go(s);
    }
}

}  // namespace

uint32_t part_count(const Snapper& s, uint64_t length) {
    return s.part_size ? uint32_t((length + s.part_size - 1) / s.part_size) : 0;
}

bool take_part_answer(Snapper& s, const PartSent& part, int status, double now_ms) {
    if (s.parts_in_flight > 0)
        s.parts_in_flight -= 1;
    // An answer for an abandoned snapshot still frees its slot above, but must not count towards
    // the one now being sent.
    if (s.state != 2 || part.frame != s.snap_frame || part.id != s.snap_id)
        return status != 200;
    if (status == 200) {
        const double elapsed = now_ms - part.sent_ms;
        s.failures = 0;
        s.parts_acked += 1;
        if (s.parts_acked < part.count) {
            pace_check(s, elapsed, part.length, part.count, now_ms);
        } else {
            s.sent += 1;
            s.send_ms = now_ms - s.send_start_ms;
            s.state = 0;
            s.data.clear();
            s.data.shrink_to_fit();
        }
        return false;
    }
    s.failures += 1;
    // failures counts refusals since the last 200, whichever part they hit: the first three hold
    // sending back by 1, 2 and 3 seconds, the fourth gives the snapshot up.
    if (s.failures < 4) {
        s.resend.push_back(part.index);
        s.next_send_ms = std::max(s.next_send_ms, now_ms + s.failures * 1000.0);
    } else {
        let_go(s);
    }
    return true;
}

bool next_part(Snapper& s, double now_ms, PartSent& out) {
    if (s.state != 2)
        return false;
    // Until a first answer has set extra_ms, at most one part is in flight.
    const int32_t allowed = s.extra_ms < 0 ? 1 : std::max(s.parallel, 1);
    if (s.parts_in_flight >= allowed || now_ms < s.next_send_ms)
        return false;
    if (now_ms - s.job_start_ms > s.limit_ms) {
        let_go(s);
        return false;
    }
    const uint32_t parts = part_count(s, s.data.size());
    uint32_t index;
    if (!s.resend.empty()) {
        index = s.resend.back();
        s.resend.pop_back();
    } else if (s.next_part < parts) {
        index = s.next_part++;
    } else {
        return false;
    }
    const uint64_t from = uint64_t(index) * s.part_size;
    out.index = index;
    out.count = parts;
    out.frame = s.snap_frame;
    out.id = s.snap_id;
    out.length = from < s.data.size() ? std::min<uint64_t>(s.part_size, s.data.size() - from) : 0;
    out.sent_ms = now_ms;
    s.parts_in_flight += 1;
    s.last_part_ms = now_ms;
    // At 375000 bytes a second a full part of 32768 takes about 87 ms, above the 50 ms floor; an
    // extra_ms of 100 stretches the gap to 200 ms.
    const double t = std::max(upload_ms(s, out.length), s.part_floor_ms);
    s.next_send_ms = now_ms + std::max(t, 2 * std::max(s.extra_ms, 0.0));
    return true;
}

std::string refusal_line(int status) {
    return "watching: a part of the snapshot wasn't taken (" + std::to_string(status) + ")";
}

std::string let_go_line(const Snapper& s, int32_t& logged_let_go, int32_t& logged_let_go_pace) {
    if (s.let_go == logged_let_go)
        return {};
    logged_let_go = s.let_go;
    std::string line = "watching: the snapshot let go";
    // The reason is added only if let_go_pace moved since the last line; several give-ups between
    // two calls share one line.
    if (s.let_go_pace != logged_let_go_pace)
        line += ": at its pace it wouldn't be sent in time";
    line += " (a watcher come late catches up from the match's start)";
    logged_let_go_pace = s.let_go_pace;
    return line;
}

std::string sent_line(const Snapper& s, int32_t& logged_sent) {
    if (s.sent == logged_sent)
        return {};
    logged_sent = s.sent;
    char b[220];
    std::snprintf(b, sizeof b,
                  "watching: a snapshot for a watcher come late, frame %u: %.1f MB, %.2f MB packed; copied in %.0f ms, "
                  "packed in %.0f ms (on its own thread), sent in %.1f s",
                  s.frame, double(s.raw_size) / 1000000.0, double(s.packed_size) / 1000000.0, s.copy_ms, s.pack_ms,
                  s.send_ms / 1000.0);
    return b;
}

}  // namespace vfnet::watch
