/*
 * Turns samples of the game's state into steady round and match counts. track_rounds packs one
 * sample for note_round_state, which accepts a state only after it has repeated and then compares
 * it with the last accepted one. The history lives in the caller's RoundTracker, so a tracker must
 * see one board's samples in order.
 */
#include "net/vf4/probes.h"

#include <algorithm>
#include <cstring>

#include "board/board.h"
#include "game/vf4.h"

namespace vf4net {

bool at_fighter_select(const naomi2::Board& board) {
    naomi2::Vf4RoundState r;
    return naomi2::vf4_read_round_state(board, r) && r.phase == 1;
}

void track_rounds(RoundTracker& t, const naomi2::Board& board) {
    naomi2::Vf4MatchState m;
    if (!naomi2::vf4_read_match_state(board, m)) return;
    naomi2::Vf4RoundState r;
    const bool selecting = naomi2::vf4_read_round_state(board, r) && r.phase == 1;
    PackedRounds p;
    // At fighter select and outside scenes 4 to 15 the scores go in as 0-0, which closes a match
    // in note_round_state.
    if (m.scene >= 4 && m.scene <= 15 && !selecting) {
        p.b[0] = static_cast<uint8_t>(std::min<uint32_t>(m.p1_rounds, 9));
        p.b[1] = static_cast<uint8_t>(std::min<uint32_t>(m.p2_rounds, 9));
    }
    p.b[2] = static_cast<uint8_t>(std::min<uint32_t>(m.scene, 63) << 2 | (m.p2_present ? 2 : 0) | (m.p1_present ? 1 : 0));
    note_round_state(t, p);
}

void note_round_state(RoundTracker& t, PackedRounds state) {
    const uint8_t s = state.b[2] & 3, h = state.b[2] & 0xF0;
    if (s == 3)
        t.both_latch = state.b[2] >= 16 && state.b[2] <= 63;  // scenes 4 to 15
    else if (h != 0x30)
        t.both_latch = false;
    // 0x30 covers scenes 12 to 15. There both sides still count as present after one drops out, if
    // the latch was set.
    const uint8_t a = h == 0x30 && t.both_latch ? 3 : s;
    if (state.b[0] != t.candidate_scores[0] || state.b[1] != t.candidate_scores[1] || a != t.candidate_sides) {
        t.candidate_scores[0] = state.b[0];
        t.candidate_scores[1] = state.b[1];
        t.candidate_sides = a;
        t.stable_count = 0;
        return;
    }
    // Acts once, on the 30th repeat; any change restarts the count.
    if (++t.stable_count != 30) return;
    const uint8_t e = t.last_sides;
    t.last_sides = a;
    const bool both = a == 3 || e == 3;
    const int f = t.last_scores[0], g = t.last_scores[1];
    const int c = t.candidate_scores[0], d = t.candidate_scores[1];
    auto round_won = [&](uint32_t& counted_rounds) {
        ++t.round_changes;
        if (!both) {
            t.counted = false;
        } else if (f == 0 && g == 0) {
            // A first win from 0-0 means the match was seen from its start; one picked up midway
            // stays uncounted.
            t.counted = true;
            ++counted_rounds;
        } else if (t.counted) {
            ++counted_rounds;
        }
    };
    if (c == f + 1) round_won(t.rounds_counted_1);
    if (d == g + 1) round_won(t.rounds_counted_2);
    if (c == 0 && d == 0 && (f != 0 || g != 0)) {
        // A counted 3-1 falling to 0-0 gives side 1 the match; a tie gives it to neither.
        if (f != g && t.counted) ++t.match_wins[f > g ? 0 : 1];
        t.counted = false;
    }
    t.last_scores[0] = static_cast<uint8_t>(c);
    t.last_scores[1] = static_cast<uint8_t>(d);
}

int select_columns(const std::vector<uint8_t>& rom) {
    // 312 is 0x134 + 4, so the three bytes compared below are in range.
    if (rom.size() < 312) return 8;
    const char* serial = reinterpret_cast<const char*>(rom.data() + 0x134);
    if (std::memcmp(serial, "BHX", 3) == 0) return 5;
    if (std::memcmp(serial, "BDM", 3) == 0) return 7;
    return 8;
}

}  // namespace vf4net
