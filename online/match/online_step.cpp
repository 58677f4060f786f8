// One field of an online match: the session's frame (vfnet::session_frame:
// the word scheduled, rollback, time sync, the frame run), then the round
// and match bookkeeping from confirmed frames.
#include <algorithm>
#include <cmath>

#include "board/board.h"
#include "net/clock.h"
#include "online/online.h"

// Returns true when a match frame ran, or when watch_step() ran one. If the session doesn't run a
// frame this time, the step ends there and the round and departure bookkeeping below waits for the
// next one that does.
bool online_match::Runner::step(unsigned short word) {
    // The edge comes from the raw word, before seat_rules() can change it.
    start_edge = (word & 256) && !(previous_word & 256);
    previous_word = word;
    // Watching keeps its own pace.
    if (o.mode == online_mode::watching)
        return calls.watch_step();
    // The setting is read again on each step until both players have joined, then stays as it was.
    // If it can't be read it is 0, which switches off the winner logic below.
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
    if (!vfnet::session_frame(*o.session, word))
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
        // Round counts are taken only in scenes 4 to 15 and outside round phase 1. note_frame()
        // uses the same test, so the live and the confirmed figures agree on when a score counts.
        if (m.scene >= 4 && m.scene <= 15 && !(have_round && r.phase == 1)) {
            p.b[0] = static_cast<std::uint8_t>(std::min<std::uint32_t>(m.p1_rounds, 9));
            p.b[1] = static_cast<std::uint8_t>(std::min<std::uint32_t>(m.p2_rounds, 9));
        }
        // The two low bits say who is present and the scene sits above them: scene 5 with both
        // players gives 23. The cap of 63 keeps the largest value at 255, within a byte.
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
    // The log is a ring, so an entry counts only if it still carries the wanted frame number. A
    // frame without one is passed over, and next_confirm moves on regardless so the loop can't
    // stall.
    while (next_confirm < c) {
        const RoundEntry& e = round_log[next_confirm % round_log.size()];
        if (e.frame == next_confirm) {
            vf4net::note_round_state(o.confirmed_rounds, vf4net::PackedRounds{{e.p1_rounds, e.p2_rounds, e.flags}});
            if (r >= 1 && r <= 5) {
                const int a = e.p1_rounds, b = e.p2_rounds;
                // With 3 rounds to win, 3-1 gives the match to player 1 and disarms, so the same
                // score can't decide twice. At 3-3 match_draw is set and nothing is decided yet: a
                // later 4-3 still names a winner, while 0-0 makes it a draw, winner 0.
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
                    // A match is armed only at 0-0 with both players present. Until then a score
                    // left from the last match has no effect, and -1 stands for undecided.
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
    // Both flags latch: a player leaving later doesn't clear them, only begin_match() does.
    if (o.live_rounds.last_sides == 3)
        o.both_joined = true;
    if (o.room2 && o.room2->seated)
        seat_after_frame();

    // Who stayed in the game, and when each player left it.
    const std::uint8_t j = o.live_rounds.last_sides;
    // The sides that stayed are noted just on the change away from both: 3 to 1 stores 1, and a
    // later 1 to 0 leaves it alone. rematch_ready() depends on that.
    if (j != 3 && last_joined == 3)
        o.remaining = j;
    last_joined = j;
    const std::uint8_t in = o.live_rounds.candidate_sides;
    // The departure is dated by the local history for either player: with 501 words held it is
    // frame 500. start_pressed() cuts the value to the length of the history it searches.
    for (int p = 0; p < 2; ++p)
        if ((last_in & (1 << p)) && !(in & (1 << p)))
            left_at[p] = o.session->local_inputs.size() - 1;
    last_in = in;
    return true;
}

// Fills the ring that step() reads once the frame is confirmed. If the match state can't be read,
// the slot keeps its old frame number and step() skips it.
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
