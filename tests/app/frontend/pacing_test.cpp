// The field budget read on the passes' steady line.
#include <gtest/gtest.h>

#include <cstdint>
#include <map>

#include "app/frontend/frontend_pacing.h"

namespace {

using frontend::fields_by_clock;
using frontend::PassClock;

constexpr int64_t kPresent = 16666667;  // 60 Hz
constexpr double kFieldHz = 59.94;

// Budget steps over `passes` passes one present apart, each late by a
// jitter of up to `jitter_ns` (a fixed pseudo-random walk), the first field
// tick falling `phase_ns` after the first pass. The board keeps up.
std::map<int64_t, int> steps(int passes, int64_t jitter_ns, int64_t phase_ns, int64_t stall_at = -1) {
    PassClock clock;
    const int64_t base_ns = 1000000000 + phase_ns - int64_t(1e9 / kFieldHz);
    uint64_t last = 0, state = 12345;
    int64_t stall = 0;
    std::map<int64_t, int> out;
    for (int k = 0; k < passes; ++k) {
        state = state * 6364136223846793005u + 1442695040888963407u;
        const int64_t jitter = jitter_ns ? int64_t((state >> 33) % uint64_t(jitter_ns)) : 0;
        if (k == stall_at) stall = 5 * kPresent;
        const int64_t now = 1000000000 + k * kPresent + stall + jitter;
        const uint64_t allowed = fields_by_clock(0, base_ns, clock.at(now, kPresent), kFieldHz, last);
        if (k > 0) ++out[int64_t(allowed) - int64_t(last)];
        last = allowed;
    }
    return out;
}

// Presents at 60 Hz, fields at 59.94: one field a pass, one pass in a
// thousand with none, never two, however the passes jitter and wherever
// the field ticks fall against them.
TEST(Pacing, OneFieldAPassWhateverTheJitter) {
    struct Case {
        int64_t jitter_ns, phase_ns;
    };
    for (const Case c : {Case{0, 0}, Case{3000000, 0}, Case{3000000, 1500000}, Case{6000000, 100000},
                         Case{8000000, 16000000}}) {
        const std::map<int64_t, int> s = steps(600, c.jitter_ns, c.phase_ns);
        EXPECT_EQ(s.count(2), 0u) << c.jitter_ns << " " << c.phase_ns;
        EXPECT_LE(s.count(0) ? s.at(0) : 0, 1) << c.jitter_ns << " " << c.phase_ns;
    }
}

// A main loop stalled for five presents: the line follows it, and the
// board catches the five fields up, one extra a pass.
TEST(Pacing, TheLineFollowsAStall) {
    const std::map<int64_t, int> s = steps(300, 2000000, 0, 100);
    EXPECT_EQ(s.size(), 3u);  // steps 0, 1 and 2 only
    EXPECT_EQ(s.count(2) ? s.at(2) : 0, 5);  // the five fields the stall missed
    EXPECT_LE(s.count(0) ? s.at(0) : 0, 1);
}

// Passes faster than the presents (V-Sync that does not wait, a menu
// page) read the clock at their own time: the line is never ahead of a pass.
TEST(Pacing, PassesFasterThanThePresentsReadTheClockItself) {
    PassClock clock;
    for (int64_t k = 0; k < 50; ++k) {
        const int64_t now = 1000000000 + k * 8000000 + (k % 3) * 900000;
        EXPECT_EQ(clock.at(now, kPresent), now) << k;
    }
}

TEST(Pacing, TheBudgetStaysTwoPastTheCount) {
    EXPECT_EQ(fields_by_clock(100, 0, 1000000000, kFieldHz, 10), 12u);
    EXPECT_EQ(fields_by_clock(100, 0, 1000000000, kFieldHz, 200), 160u);
    EXPECT_EQ(fields_by_clock(100, 2000000000, 1000000000, kFieldHz, 100), 101u);  // the line before the base
}

}  // namespace
