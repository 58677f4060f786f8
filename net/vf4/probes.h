#pragma once
// Match probes: whether the game stands at its fighter select, the round
// and match counts of a match as a tracker that does not flicker, and the
// width of the fighter-select grid.
#include <cstdint>
#include <vector>

namespace naomi2 {
class Board;
}

namespace vf4net {

struct RoundTracker {
    uint32_t match_wins[2] = {};
    uint32_t rounds_counted_1 = 0, rounds_counted_2 = 0;
    uint32_t round_changes = 0;
    uint8_t last_scores[2] = {};
    uint8_t candidate_scores[2] = {};
    uint8_t candidate_sides = 0;
    uint8_t last_sides = 0;
    bool both_latch = false;
    uint32_t stable_count = 0;
    bool counted = false;
};

// Packed round state: side 1's wins, side 2's wins, then the present bits
// (0 and 1) and the scene number (bits 2-7).
struct PackedRounds {
    uint8_t b[3] = {};
};

bool at_fighter_select(const naomi2::Board& board);
void track_rounds(RoundTracker& t, const naomi2::Board& board);
void note_round_state(RoundTracker& t, PackedRounds state);
int select_columns(const std::vector<uint8_t>& rom);

}  // namespace vf4net
