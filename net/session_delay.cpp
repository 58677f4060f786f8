// Automatic input delay: this side's rollback capacity, and the delay
// decision from the round trip, the jitter and the frames held back.
#include "net/session.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace vfnet {

// Works out how many frames, 0 to 3, this side can replay on top of a normal step within one
// frame's time. With frame_ms 16.7, a step of 8 ms and 3 ms per replayed frame, (16.7 - 1.5 - 8) /
// 3 = 2.4 gives 2.
int Session::lead_estimate(AutoDelay& d, const Session& s) {
    if (s.frames_stepped < 120 || s.step_ms_avg <= 0)
        return d.slow ? 2 : 3;
    // Until a rollback has been timed, a replayed frame is taken to cost 80% of a normal step.
    double r = s.rerun_ms_per_frame > 0 ? s.rerun_ms_per_frame : 0.8 * s.step_ms_avg;
    if (r <= 0.05)
        return 3;
    double n = std::floor((d.frame_ms - 1.5 - s.step_ms_avg) / r);
    return int(std::clamp(n, 0.0, 3.0));
}

namespace {

// Delay needed for round trip p: the one-way trip plus jitter in frames, less what the peer's
// rollback absorbs (at most 3, or 2 while unknown). With p 100, jitter 5 and 16.7 ms frames, 55 /
// 16.7 rounds up to 4, less 2 gives 2. Once p reaches a whole frame the result is at least 1.
int need(const Session::AutoDelay& d, const Session& s, double p) {
    int c = s.peer_rollback < 0 ? 2 : std::min(s.peer_rollback, 3);
    int one = d.frame_ms <= p ? 1 : 0;
    int frames = int(std::ceil((0.5 * p + s.jitter_ms) / d.frame_ms));
    return std::max(frames - c, one);
}

int target(const Session::AutoDelay& d, const Session& s, double p) { return std::min(need(d, s, p), 15); }

std::string ping_text(const Session& s, const char* suffix) {
    char buf[128];
    std::snprintf(buf, sizeof buf, "ping %.0f ms, jitter %.0f ms%s", s.ping_ms, s.jitter_ms, suffix);
    return buf;
}

}  // namespace

// Returns the input delay to use from now on, or -1 to leave it alone. The first decision is
// returned at once; later ones climb or fall gradually.
int Session::stats_text(AutoDelay& d, const Session& s, bool between_rounds, double now) {
    if (s.frame <= 120 || s.ping_ms <= 0)
        return -1;
    int delay = s.config.input_delay;
    int n = need(d, s, s.ping_ms);
    int t = std::min(n, 15);
    if (t <= d.raise_target - 2)
        d.floor_until = 0;
    int fl = d.floor_until > now ? d.delay_floor : 0;
    int want = std::max(t, fl);
    if (!d.started) {
        d.started = true;
        d.window_start = d.started_at = now;
        d.held_mark = s.stalls;
        d.reason = ping_text(s, d.slow ? ", a slow frame here" : "");
        return want;
    }
    if (want > delay) {
        if (d.raise_since < 0) {
            d.raise_since = now;
            d.raise_min = want;
        } else {
            d.raise_min = std::min(d.raise_min, want);
        }
        // raise_min is the lowest delay wanted during the 2 s, so a short spike can't set the new
        // target.
        if (now - d.raise_since >= 2000 && d.raise_min > d.raised_to && d.raise_min > delay) {
            d.raised_to = d.raise_min;
            d.reason = ping_text(s, ", for 2 s");
            d.raise_since = now;
            d.raise_min = want;
        }
    } else {
        d.raise_since = -1;
    }
    if (now - d.window_start >= 3000) {
        uint64_t held = s.stalls - d.held_mark;
        d.held_mark = s.stalls;
        d.window_start = now;
        bool many = held >= 10;
        bool m = many;
        // A raise made for held frames is judged over two windows. If they total at least 1.4
        // times the count that triggered it (28 for 20), the floor is withdrawn: the first time
        // for 120 s, after that for good.
        if (d.probation) {
            d.probation_held += held;
            if (d.probation_windows++ == 0) {
                m = false;
            } else {
                d.probation = false;
                if (d.probation_held * 10 >= d.trigger_held * 14) {
                    d.floor_until = 0;
                    d.no_raise_until = d.withdrawals == 0 ? now + 120000 : 1e300;
                    d.withdrawals += 1;
                }
            }
        }
        if (now - d.started_at >= 15000 && now >= d.no_raise_until && m && d.prev_many && delay < std::min(n, 13) + 2 &&
            d.raised_to <= delay) {
            d.raised_to = d.delay_floor = delay + 1;
            d.floor_until = now + 15000;
            d.raise_target = t;
            d.probation = true;
            d.probation_windows = 0;
            d.probation_held = 0;
            d.trigger_held = held;
            char buf[64];
            std::snprintf(buf, sizeof buf, "%llu frames held back in 3 s", (unsigned long long)held);
            d.reason = buf;
        }
        d.prev_many = many;
    }
    if (d.raised_to > delay) {
        d.lower_since = -1;
        // The delay climbs to raised_to one frame at a time, at least 6 frames apart.
        if (uint32_t(s.frame - uint32_t(d.step_frame)) < 6)
            return -1;
        d.step_frame = int32_t(s.frame);
        return delay + 1;
    }
    d.raised_to = -1;
    // Lowering is tested against a 10% longer round trip, so a value near the boundary doesn't
    // swing back and forth.
    int t2 = std::max(target(d, s, 1.1 * s.ping_ms), fl);
    if (t2 >= delay) {
        d.lower_since = -1;
        return -1;
    }
    if (d.lower_since < 0)
        d.lower_since = now;
    if (now - d.lower_since < 3000)
        return -1;
    if (!between_rounds && now - d.last_lower < 1000)
        return -1;
    d.last_lower = now;
    d.reason = ping_text(s, between_rounds ? ", between rounds" : "");
    return between_rounds ? t2 : delay - 1;
}

}  // namespace vfnet
