// One field of an online match: schedule the word, roll back and replay
// when the peer's words proved a prediction wrong, keep in time, run the
// frame, then the round and match bookkeeping from confirmed frames.
#include <algorithm>
#include <cmath>

#include "board/board.h"
#include "net/clock.h"
#include "online/online.h"

namespace {

constexpr std::uint32_t none = 0xFFFFFFFF;

double mean(const std::deque<int>& d) {
    double sum = 0;
    for (int v : d)
        sum += v;
    return d.empty() ? 0.0 : sum / double(d.size());
}

// The session part of the step; false when no frame ran.
bool session_frame(vfnet::Session& s, std::uint16_t word) {
    using vfnet::steady_ms;
    const double t_step = steady_ms();
    const std::uint64_t n = s.snapshots.size();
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
    while (s.local_inputs.size() <= std::uint64_t(s.frame) + std::uint64_t(s.config.input_delay))
        s.local_inputs.push_back(word);
    s.send_inputs();
    if (s.rollback_from < s.frame) {
        const std::uint32_t from = s.rollback_from;
        s.rollback_from = none;
        const std::size_t slot = std::size_t(from % n);
        if (s.frame - from >= n || s.snapshot_frames[slot] != std::int64_t(from) ||
            !s.game->load_state(s.snapshots[slot])) {
            s.push_event(vfnet::Session::desync, "The game couldn't go back to a frame (rollback).");
            return false;
        }
        const double t0 = steady_ms();
        for (std::uint32_t f = from; f < s.frame; ++f) {
            if (f != from) {
                const std::size_t sl = std::size_t(f % n);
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
    s.report_desync(true);
    if (s.state != 1)
        return false;
    if (s.peer_inputs.size() + std::uint64_t(s.config.max_rollback) <= s.frame) {
        s.stalls += 1;
        if (s.stall_frame != std::int32_t(s.frame)) {
            s.stall_frame = std::int32_t(s.frame);
            s.stall_start = std::int64_t(t_step * 1e6);
        }
        return false;
    }
    if (s.have_peer_time) {
        double lead = double(s.frame) -
                      ((s.ping_ms * 0.5 + (s.now_ms - s.peer_frame_at)) / s.config.frame_ms + double(s.peer_frame));
        lead = std::clamp(lead, -120.0, 120.0);
        s.advantage_samples.push_back(int(std::lround(lead)));
        s.peer_advantage_samples.push_back(s.peer_advantage);
        while (s.advantage_samples.size() > 60)
            s.advantage_samples.pop_front();
        while (s.peer_advantage_samples.size() > 60)
            s.peer_advantage_samples.pop_front();
        s.ahead = (mean(s.advantage_samples) - mean(s.peer_advantage_samples)) * 0.5;
        s.ahead_frames = std::int32_t(std::lround(s.ahead));
        const double threshold = s.config.use_sync_threshold ? s.config.sync_threshold : 1.0;
        if (s.sync_countdown > 0) {
            s.sync_countdown -= 1;
        } else if (s.ahead >= threshold) {
            s.sync_countdown = 20;
            s.sync_waits += 1;
            return false;
        }
    }
    const double t0 = steady_ms();
    const std::size_t slot = std::size_t(s.frame % n);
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
    if (s.stall_frame == std::int32_t(s.frame)) {
        s.stall_ms += t_step - double(s.stall_start) / 1e6;
        s.stall_frame = -1;
    }
    s.frame += 1;
    return true;
}

}  // namespace

bool online_match::Runner::step(unsigned short word) {
    start_edge = (word & 256) && !(previous_word & 256);
    previous_word = word;
    // Watching keeps its own pace.
    if (o.mode == online_mode::watching)
        return calls.watch_step();
    if (!o.both_joined) {
        naomi2::GameSettings g;
        const bool read = o.probes.settings ? o.probes.settings(g)
                          : o.board ? naomi2::game_settings_read(o.board->media.rom.data(),
                                                               o.board->media.rom.data() + o.board->media.rom.size(),
                                                               o.board->sram, g)
                                  : false;
        o.rounds_to_win = read ? g[naomi2::Setting::rounds_player] : 0;
    }
    word = seat_rules(word);
    if (o.mode != online_mode::in_match || !o.session || o.session->state != 1)
        return false;
    // The frame about to run may reuse the ring slot a snapshot job still reads.
    vfnet::watch::stop_job_before_reuse(o.watch_snapper, o.session->frame);
    if (!session_frame(*o.session, word))
        return false;
    calls.publish_step();

    // The live rounds, predicted frames included.
    naomi2::Vf4MatchState m;
    const bool have_match = o.probes.match_state ? o.probes.match_state(m)
                            : o.board            ? naomi2::vf4_read_match_state(*o.board, m)
                                               : false;
    if (have_match) {
        naomi2::Vf4RoundState r;
        const bool have_round = o.probes.round_state ? o.probes.round_state(r)
                                : o.board            ? naomi2::vf4_read_round_state(*o.board, r)
                                                   : false;
        vf4net::PackedRounds p;
        if (m.scene >= 4 && m.scene <= 15 && !(have_round && r.phase == 1)) {
            p.b[0] = static_cast<std::uint8_t>(std::min<std::uint32_t>(m.p1_rounds, 9));
            p.b[1] = static_cast<std::uint8_t>(std::min<std::uint32_t>(m.p2_rounds, 9));
        }
        p.b[2] = static_cast<std::uint8_t>(std::min<std::uint32_t>(m.scene, 63) << 2 | (m.p2_present ? 2 : 0) |
                                           (m.p1_present ? 1 : 0));
        vf4net::note_round_state(o.live_rounds, p);
    }
    if (!o.adapter.on_frame)
        // The adapter reports the new frame count: the frame just run is one less.
        o.adapter.on_frame = [this](int f) { note_frame(static_cast<std::uint32_t>(f) - 1); };

    // Confirmation: frames whose words both sides hold.
    const std::uint64_t c = std::min<std::uint64_t>(o.session->frame, o.session->peer_inputs.size());
    const std::int32_t r = o.rounds_to_win;
    while (next_confirm < c) {
        const RoundEntry& e = round_log[next_confirm % round_log.size()];
        if (e.frame == next_confirm) {
            vf4net::note_round_state(o.confirmed_rounds, vf4net::PackedRounds{{e.p1_rounds, e.p2_rounds, e.flags}});
            if (r >= 1 && r <= 5) {
                const int a = e.p1_rounds, b = e.p2_rounds;
                if (o.match_armed && (a >= r || b >= r) && a != b) {
                    o.match_winner = a > b ? 1 : 2;
                    o.match_armed = match_draw = false;
                } else if (o.match_armed && a >= r && b >= r) {
                    match_draw = true;
                } else if (o.match_armed && match_draw && a == 0) {
                    if (b == 0) {
                        o.match_winner = 0;
                        o.match_armed = match_draw = false;
                    }
                } else if (a < r && b < r && a == 0 && b == 0 && (e.flags & 3) == 3 && !o.match_armed) {
                    o.match_armed = true;
                    match_draw = false;
                    o.match_winner = -1;
                }
            }
        }
        ++next_confirm;
    }
    if (o.confirmed_rounds.last_sides == 3)
        o.confirmed_both_joined = true;
    if (o.live_rounds.last_sides == 3)
        o.both_joined = true;
    if (o.room2 && o.room2->seated)
        seat_after_frame();

    // Who stayed in the game, and when each player left it.
    const std::uint8_t j = o.live_rounds.last_sides;
    if (j != 3 && last_joined == 3)
        o.remaining = j;
    last_joined = j;
    const std::uint8_t in = o.live_rounds.candidate_sides;
    for (int p = 0; p < 2; ++p)
        if ((last_in & (1 << p)) && !(in & (1 << p)))
            left_at[p] = o.session->local_inputs.size() - 1;
    last_in = in;
    return true;
}

void online_match::Runner::note_frame(std::uint32_t f) {
    naomi2::Vf4MatchState m;
    const bool have_match = o.probes.match_state ? o.probes.match_state(m)
                            : o.board            ? naomi2::vf4_read_match_state(*o.board, m)
                                               : false;
    if (!have_match)
        return;
    naomi2::Vf4RoundState r;
    const bool have_round = o.probes.round_state ? o.probes.round_state(r)
                            : o.board            ? naomi2::vf4_read_round_state(*o.board, r)
                                               : false;
    RoundEntry& e = round_log[f % round_log.size()];
    const bool zero = m.scene < 4 || m.scene > 15 || (have_round && r.phase == 1);
    e.p1_rounds = zero ? 0 : static_cast<std::uint8_t>(std::min<std::uint32_t>(m.p1_rounds, 9));
    e.p2_rounds = zero ? 0 : static_cast<std::uint8_t>(std::min<std::uint32_t>(m.p2_rounds, 9));
    e.flags = static_cast<std::uint8_t>((m.p1_present ? 1 : 0) | (m.p2_present ? 2 : 0) |
                                        std::min<std::uint32_t>(m.scene, 63) << 2);
    e.frame = f;
}
