#pragma once
// A synthetic challenge-text block that the real check accepts: strings of
// filler at every row offset, 224 pointers to them in the game's pointer
// tables, and four spare bytes chosen so that the block's digest comes out
// right (each FNV-1a step can be undone since its prime is odd, so the four
// bytes are found by meeting in the middle, two bytes from each side).
#include <cstdint>
#include <vector>

namespace game_test {

class Rig;

struct ChallengeLayout {
    std::vector<uint32_t> pointer_sites;  // in scan order
};

// Plants the block and the pointers into the rig's RAM.
ChallengeLayout plant_challenge_block(Rig& rig);

// Rewrites the four spare bytes so that the block's digest is `want`;
// false when no choice of them gives it.
bool fix_challenge_digest(uint8_t* block, uint32_t want);

}  // namespace game_test
