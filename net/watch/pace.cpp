/*
 * Decides in each step whether the viewer's run stands still, advances a frame or two, or makes a
 * catch-up burst. target_delay turns the spread of the arrivals into a delay; step eases buffer_ms
 * towards it, converts it to a lag in frames and compares that with how far the run is behind. The
 * match's own figures live in Viewer, while Pace keeps whether the edge was reached and the timing
 * of the first catch-up.
 */
#include "net/watch/pace.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

namespace vfnet::watch {

double Pace::target_delay(const Viewer& v) {
    double spread = 0;
    // Below four arrivals the spread stays 0. Otherwise lateness is measured from the smallest
    // offset: 5, 9, 7 and 30 give gaps of 0, 4, 2 and 25, so the spread is 25.
    if (v.arrivals.size() >= 4) {
        double m = v.arrivals.front().offset;
        for (const Arrival& a : v.arrivals)
            m = std::min(m, a.offset);
        std::vector<double> gaps;
        gaps.reserve(v.arrivals.size());
        for (const Arrival& a : v.arrivals)
            gaps.push_back(a.offset - m);
        std::sort(gaps.begin(), gaps.end());
        // One late burst in many doesn't set the delay.
        spread = gaps.size() < 50 ? gaps.back() : gaps[gaps.size() - 2];
    }
    return std::clamp(spread + v.frame_ms, v.buffer_min_ms, v.buffer_max_ms);
}

Pace::Outcome Pace::step(Viewer& v, double now) {
    Outcome out;
    v.step_ms = now;
    double budget;
    // Wall-clock milliseconds for the catch-up loop: 40 until the edge is first reached, then 10
    // in the step that begins a later catch-up and 40 in those that continue it.
    if (caught_up) {
        budget = v.state == Viewer::catching_up ? 40 : 10;
    } else {
        budget = 40;
        if (catchup_start_ms == 0) {
            catchup_start_ms = now;
            catchup_start_frame = v.done;
            catchup_held = 0;
        }
    }
    if (!v.started || v.state == Viewer::start_loaded || v.state == Viewer::over || v.state == Viewer::out_of_step ||
        v.state == Viewer::failed)
        return out;

    const double target = target_delay(v);
    // The delay grows at once but shrinks by 0.3 % of the excess per step, and only when the last
    // rebuffer is over 3 seconds old. At 100 ms with a target of 60, a step takes off 0.12 ms.
    if (v.buffer_ms < target)
        v.buffer_ms = target;
    else if (now - v.rebuffer_ms > 3000)
        v.buffer_ms -= 0.003 * (v.buffer_ms - target);

    const int64_t k = v.known();
    // lobby_frames can be ahead of the inputs held here, so the distance is measured against the
    // larger figure while running stays bounded by k.
    const int64_t have = std::max<int64_t>(k, v.lobby_frames);
    const int64_t lag = int64_t(std::ceil(v.buffer_ms / v.frame_ms));
    const int64_t slack = int64_t(std::ceil(v.behind_limit_ms / v.frame_ms));
    const int64_t behind = have - int64_t(v.done);
    int32_t s = v.state;

    bool catch_up = false;
    // Starting needs more than lag + slack, but a catch-up under way goes on down to lag, so it
    // doesn't flip on and off around one threshold. With lag 4 and slack 30 it begins at 35 behind
    // and ends at 4. Before the first play step, exceeding lag is enough.
    if (behind > lag + slack) {
        if (s != Viewer::fresh && s != Viewer::catching_up && v.play_steps > 0)
            v.catch_ups += 1;
        catch_up = true;
    } else if (s == Viewer::catching_up) {
        catch_up = behind > lag;
    } else {
        catch_up = behind > lag && v.play_steps == 0;
    }

    bool result = false;
    bool decided = false;
    if (catch_up) {
        v.state = Viewer::catching_up;
        if (v.on_catch_up)
            v.on_catch_up(true);
        const double began = clock_();
        // Stopping at done + 1 < k leaves the newest known input for the normal play below. A pass
        // counts even when check_state_hash turns the frame down, so the loop stays bounded.
        for (int32_t passes = 0; have - int64_t(v.done) > lag && int64_t(v.done) + 1 < k &&
                                 passes < v.catchup_max_frames && v.state == Viewer::catching_up;) {
            if (check_state_hash(v, v.done)) {
                v.game->advance(v.inputs.data() + 2 * size_t(v.done), true);
                v.done += 1;
                v.frames_run += 1;
                v.frames_unseen += 1;
            }
            ++passes;
            ++out.passes;
            if (clock_() - began > budget)
                break;
        }
        if (v.on_catch_up)
            v.on_catch_up(false);
        if (v.state != Viewer::catching_up) {
            decided = true;
        } else if (have - int64_t(v.done) <= lag || int64_t(v.done) + 1 >= k) {
            // Falls through to normal play in the same step. Since s is no longer playing, running
            // out of input below isn't counted as a rebuffer.
            s = Viewer::catching_up;
        } else {
            decided = true;  // the run goes on in the next step
        }
    }

    if (!decided) {
        const int64_t kk = v.known();
        if (int64_t(v.done) >= kk) {
            if (v.ended == 2 && v.done >= v.lobby_frames) {
                v.state = Viewer::over;
                v.why = "over";
            } else {
                v.state = Viewer::buffering;
                if (s == Viewer::playing) {
                    v.rebuffers += 1;
                    v.buffer_ms = std::min(v.buffer_ms + 2 * v.frame_ms, v.buffer_max_ms);
                    v.rebuffer_ms = v.step_ms;
                }
            }
        } else {
            const int64_t ahead = kk - int64_t(v.done);
            // Once ended is 2 this wait is dropped, so a last stretch shorter than lag is still
            // played.
            if (s != Viewer::playing && ahead < lag && v.ended != 2) {
                // The delay is built up before playing starts or resumes.
            } else {
                v.state = Viewer::playing;
                v.play_steps += 1;
                // With lag 12, low is 4 and high is 3: at 3 frames ahead every third play step
                // pauses, and from 16 ahead every fourth runs two frames.
                int64_t low = lag / 3;
                if (low < 3)
                    low = 2;
                int64_t high = lag / 4;
                if (high < 3)
                    high = 2;
                if (ahead < low && v.ended != 2 && v.play_steps % 3 == 0) {
                    // One step in three runs nothing.
                } else {
                    bool skip_failed = false;
                    if (ahead > lag + high && v.play_steps % 4 == 0 && int64_t(v.done) + 1 < kk) {
                        play_input(v, false);
                        v.frames_skipped += 1;
                        ++out.passes;
                        skip_failed = v.state != Viewer::playing;
                    }
                    if (!skip_failed) {
                        if (check_state_hash(v, v.done)) {
                            v.game->advance(v.inputs.data() + 2 * size_t(v.done), false);
                            v.done += 1;
                            v.frames_run += 1;
                        }
                        ++out.passes;
                        result = v.state == Viewer::playing;
                    }
                }
            }
        }
    }

    if (!result)
        return out;
    out.playing = true;
    if (caught_up)
        return out;
    caught_up = true;
    out.first_caught_up = true;
    if (catchup_start_ms != 0) {
        // The timing can start and finish in the same step, leaving t at 0; the floor of 1 ms
        // below keeps the rate finite.
        const double f = double(v.done - catchup_start_frame);
        const double t = now - catchup_start_ms;
        char line[160];
        std::snprintf(line, sizeof line,
                      "watching: caught up %u frames in %.1f s (%.0f a second), %d passes held for the sound",
                      unsigned(v.done - catchup_start_frame), t / 1000, f * 1000 / std::max(t, 1.0), catchup_held);
        out.caught_up_line = line;
        catchup_start_ms = 0;
    }
    return out;
}

}  // namespace vfnet::watch
