// One frame of a running match's session: schedule this side's word and
// send, roll back and replay when the peer's words proved a prediction
// wrong, keep in time with the peer, then save and run the frame.
#include <algorithm>
#include <cmath>

#include "net/clock.h"
#include "net/session.h"

namespace vfnet {

namespace {

// Means no rollback is pending. Being the largest value, it fails the test against s.frame and
// loses to any real frame in a min().
constexpr std::uint32_t none = 0xFFFFFFFF;

double mean(const std::deque<int>& d) {
    double sum = 0;
    for (int v : d)
        sum += v;
    return d.empty() ? 0.0 : sum / double(d.size());
}

}  // namespace

// Returns true only when a new frame ran. On false, whether from a stall, a wait for the peer or a
// failure, s.frame hasn't moved, so a later call tries the same frame.
bool session_frame(Session& s, std::uint16_t word) {
    const double t_step = steady_ms();
    const std::uint64_t n = s.snapshots.size();
    // Builds the two words for frame f, host's first. Where the peer's word hasn't arrived, its
    // last known one is repeated as the prediction. The word used is recorded so that on_inputs
    // can tell whether the real one differs.
    auto pair_for = [&](std::uint32_t f, std::uint16_t* pair) {
        const std::uint16_t peer = f < s.peer_inputs.size() ? s.peer_inputs[f]
                                   : !s.peer_inputs.empty() ? s.peer_inputs.back()
                                                            : 0;
        if (s.used_peer_inputs.size() <= f)
            s.used_peer_inputs.resize(std::size_t(f) + 1);
        s.used_peer_inputs[f] = peer;
        pair[s.host ? 0 : 1] = s.local_inputs[f];
        pair[s.host ? 1 : 0] = peer;
    };
    // The word takes effect input_delay frames later: at frame 100 with delay 3 it lands at index
    // 103. If the delay has grown, the word fills the gap too; if it has shrunk, or this frame is
    // being retried, nothing is added.
    while (s.local_inputs.size() <= std::uint64_t(s.frame) + std::uint64_t(s.config.input_delay))
        s.local_inputs.push_back(word);
    // Sending comes before every early return, so a stalled side still delivers its words and
    // acknowledgements.
    s.send_inputs();
    if (s.rollback_from < s.frame) {
        const std::uint32_t from = s.rollback_from;
        s.rollback_from = none;
        const std::size_t slot = std::size_t(from % n);
        // Slots are reused every n frames, so the recorded frame number has to confirm that the
        // slot still holds this frame.
        if (s.frame - from >= n || s.snapshot_frames[slot] != std::int64_t(from) ||
            !s.game->load_state(s.snapshots[slot])) {
            s.push_event(Session::desync, "The game couldn't go back to a frame (rollback).");
            return false;
        }
        const double t0 = steady_ms();
        for (std::uint32_t f = from; f < s.frame; ++f) {
            if (f != from) {
                const std::size_t sl = std::size_t(f % n);
                // The replay saves only states that may be needed again: those whose peer word is
                // still predicted, and those to be hashed. Other slots still hold the state from
                // before the correction, so they are marked invalid.
                if (f >= s.peer_inputs.size() || f == s.next_hash_frame || (s.hashing && f == s.hash_frame)) {
                    s.game->save_state(s.snapshots[sl]);
                    s.snapshot_frames[sl] = std::int32_t(f);
                } else {
                    s.snapshot_frames[sl] = -1;
                }
            }
            std::uint16_t pair[2];
            pair_for(f, pair);
            s.game->advance(pair, true);
        }
        const double took = steady_ms() - t0;
        const std::int32_t length = std::int32_t(s.frame - from);
        s.rerun_ms += took;
        if (length > 0)
            s.rerun_ms_per_frame =
                s.rerun_ms_per_frame <= 0 ? took / length : 0.9 * s.rerun_ms_per_frame + 0.1 * took / length;
        s.rerun_last = length;
        s.rollbacks += 1;
        s.frames_rerun += std::uint64_t(length);
        s.rerun_history.push_back({s.now_ms, length});
    }
    while (!s.rerun_history.empty() && s.rerun_history.front().time_ms < s.now_ms - 1000)
        s.rerun_history.pop_front();
    s.rerun_max_1s = 0;
    for (const auto& r : s.rerun_history)
        s.rerun_max_1s = std::max(s.rerun_max_1s, r.frames);
    // Runs after the replay, so that hashing sees corrected states, and before the save below
    // overwrites the oldest slot.
    s.report_desync(true);
    if (s.state != 1)
        return false;
    // With 100 peer words and max_rollback 8, frame 107 is the last that may run; frame 108 waits
    // for another word.
    if (s.peer_inputs.size() + std::uint64_t(s.config.max_rollback) <= s.frame) {
        s.stalls += 1;
        if (s.stall_frame != std::int32_t(s.frame)) {
            s.stall_frame = std::int32_t(s.frame);
            s.stall_start = std::int64_t(t_step * 1e6);
        }
        return false;
    }
    if (s.have_peer_time) {
        // The peer's present frame is estimated from its last report plus half the round trip and
        // the report's age. At 10 ms a frame, a report of 110 with ping 80 and age 10 puts it at
        // 115, so our frame 120 leads by 5.
        double lead = double(s.frame) -
                      ((s.ping_ms * 0.5 + (s.now_ms - s.peer_frame_at)) / s.config.frame_ms + double(s.peer_frame));
        lead = std::clamp(lead, -120.0, 120.0);
        s.advantage_samples.push_back(int(std::lround(lead)));
        s.peer_advantage_samples.push_back(s.peer_advantage);
        while (s.advantage_samples.size() > 60)
            s.advantage_samples.pop_front();
        while (s.peer_advantage_samples.size() > 60)
            s.peer_advantage_samples.pop_front();
        // Each side measures its own lead, and half the difference is the real offset: 3 here and
        // -1 there gives 2. An error common to both measurements cancels out.
        s.ahead = (mean(s.advantage_samples) - mean(s.peer_advantage_samples)) * 0.5;
        s.ahead_frames = std::int32_t(std::lround(s.ahead));
        const double threshold = s.config.use_sync_threshold ? s.config.sync_threshold : 1.0;
        if (s.sync_countdown > 0) {
            s.sync_countdown -= 1;
        } else if (s.ahead >= threshold) {
            // Gives up one call to let the peer catch up, then lets 20 calls pass before another
            // wait is possible.
            s.sync_countdown = 20;
            s.sync_waits += 1;
            return false;
        }
    }
    const double t0 = steady_ms();
    const std::size_t slot = std::size_t(s.frame % n);
    // Saved before the advance, so a slot holds the state its frame starts from, and a replay can
    // run that same frame again with other words.
    s.game->save_state(s.snapshots[slot]);
    s.snapshot_frames[slot] = std::int32_t(s.frame);
    const double t1 = steady_ms();
    s.save_ms += t1 - t0;
    std::uint16_t pair[2];
    pair_for(s.frame, pair);
    s.game->advance(pair, false);
    const double t2 = steady_ms();
    s.advance_ms += t2 - t1;
    s.step_ms_avg = s.step_ms_avg <= 0 ? t2 - t0 : 0.98 * s.step_ms_avg + 0.02 * (t2 - t0);
    s.frames_stepped += 1;
    s.worst_step_ms = std::max(s.worst_step_ms, t2 - t_step);
    // The frame that had stalled has now run, so the whole wait since its first refused call is
    // added once.
    if (s.stall_frame == std::int32_t(s.frame)) {
        s.stall_ms += t_step - double(s.stall_start) / 1e6;
        s.stall_frame = -1;
    }
    s.frame += 1;
    return true;
}


}  // namespace vfnet
