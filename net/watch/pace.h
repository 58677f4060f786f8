#pragma once
// The watching pace: each field, keeps the watcher's run of the players'
// match a little behind the newest frame, with a delay that follows the
// spread of the arrivals; catches up fast and unseen when far behind, and
// slows down or skips ahead to hold the delay. Time comes from the caller
// (now) and from a clock for the catch-up budget, so tests run it on a
// virtual clock.
#include <cstdint>
#include <functional>
#include <string>

#include "net/watch/viewer.h"

namespace vfnet::watch {

class Pace {
public:
    // Milliseconds now, for the catch-up run's budget.
    using Clock = std::function<double()>;

    bool caught_up = false;       // this watch has reached the players' edge
    double catchup_start_ms = 0;  // when the first catch-up was timed; 0 = not timed
    uint32_t catchup_start_frame = 0;
    int32_t catchup_held = 0;

    struct Outcome {
        bool playing = false;          // the viewer plays after the step
        int passes = 0;                // frames run in this step (rounds are tracked when any)
        bool first_caught_up = false;  // the watch reached the edge in this step
        std::string caught_up_line;    // the log text then, when a catch-up was timed
    };

    explicit Pace(Clock clock) : clock_(std::move(clock)) {}

    // A new watch: caught_up and the timing are reset.
    void reset() {
        caught_up = false;
        catchup_start_ms = 0;
        catchup_start_frame = 0;
        catchup_held = 0;
    }

    Outcome step(Viewer& v, double now_ms);

    // The delay the arrivals ask for: their spread plus a frame, within the
    // viewer's limits.
    static double target_delay(const Viewer& v);

private:
    Clock clock_;
};

}  // namespace vfnet::watch
