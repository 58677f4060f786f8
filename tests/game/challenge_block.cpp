/*
 * Builds a challenge-text block in a rig's RAM that passes the digest check, then plants the
 * pointers to its rows. The filler strings go in first and the digest is fixed afterwards, since
 * any later change inside the block would spoil it. The fix changes a salt byte and four spare
 * bytes near the end, behind the last string. The sites of the pointers are returned so that tests
 * can follow or damage them.
 */
#include "tests/game/challenge_block.h"

#include <algorithm>
#include <set>
#include <unordered_map>

#include "game/challenge_texts.h"
#include "tests/game/game_rig.h"

namespace game_test {
namespace {

// Must be the prime fnv1a32 multiplies by, because the search undoes its steps; it has to be odd
// to have an inverse modulo 2^32.
constexpr uint32_t kPrime = 0x01000193;
constexpr uint32_t kBasis = 0x811C9DC5;
// Offsets inside the block: the last row's string ends before them.
constexpr uint32_t kLastString = 120;
constexpr uint32_t kSalt = naomi2::kChallengeBlockBytes - 10;
constexpr uint32_t kSpare = naomi2::kChallengeBlockBytes - 8;

// Newton's method modulo 2^32, for odd p only. p * p is 1 modulo 8, so p is its own inverse in the
// low 3 bits; the rounds then give 6, 12, 24 and 48 bits.
uint32_t inverse(uint32_t p) {
    uint32_t x = p;  // correct to 3 bits; each round doubles them
    for (int i = 0; i < 5; ++i) x *= 2 - p * x;
    return x;
}

}  // namespace

bool fix_challenge_digest(uint8_t* block, uint32_t want) {
    const uint32_t inv = inverse(kPrime);
    // Four bytes give 2^32 choices for a 32-bit digest, about one hit on average but possibly
    // none. Each new salt changes the front state and so gives another try.
    for (uint32_t salt = 1; salt < 256; ++salt) {
        block[kSalt] = uint8_t(salt);
        const uint32_t front = naomi2::fnv1a32(block, kSpare, kBasis);
        uint32_t back = want;
        // A step is h = (h ^ byte) * prime, so going back is h * inv ^ byte, from the last byte
        // down to the one after the spare four.
        for (uint32_t i = naomi2::kChallengeBlockBytes; i-- > kSpare + 4;) back = (back * inv) ^ block[i];
        std::unordered_map<uint32_t, uint16_t> middle;
        middle.reserve(65536);
        // Stores the state after the first two spare bytes, with the first in the low half of ab.
        for (uint32_t ab = 0; ab < 65536; ++ab)
            middle.emplace(((((front ^ (ab & 0xFF)) * kPrime) ^ (ab >> 8)) * kPrime), uint16_t(ab));
        for (uint32_t cd = 0; cd < 65536; ++cd) {
            // The last spare byte is the high half of cd and has to be undone first.
            const uint32_t before_d = (back * inv) ^ (cd >> 8);
            const uint32_t before_c = (before_d * inv) ^ (cd & 0xFF);
            auto it = middle.find(before_c);
            if (it == middle.end()) continue;
            block[kSpare] = uint8_t(it->second);
            block[kSpare + 1] = uint8_t(it->second >> 8);
            block[kSpare + 2] = uint8_t(cd);
            block[kSpare + 3] = uint8_t(cd >> 8);
            return naomi2::fnv1a32(block, naomi2::kChallengeBlockBytes) == want;
        }
    }
    return false;
}

ChallengeLayout plant_challenge_block(Rig& rig) {
    using naomi2::kChallengeBlock;
    std::vector<uint32_t> rows;
    for (const auto& r : naomi2::challenge_rows()) rows.push_back(uint32_t(r.offset));
    std::vector<uint32_t> sorted = rows;
    std::sort(sorted.begin(), sorted.end());
    // Two rows lie inside the string before them, as tails do in the game.
    const std::set<uint32_t> inside = {0x2380A4, 0x238D04};
    uint8_t* block = rig.ram() + kChallengeBlock;
    std::fill(block, block + naomi2::kChallengeBlockBytes, 0);
    rig.put8(kChallengeBlock - 1, 0x41);  // the string start never goes below the block
    for (size_t i = 0; i < sorted.size(); ++i) {
        const uint32_t begin = sorted[i] - kChallengeBlock;
        const uint32_t end = i + 1 < sorted.size() ? sorted[i + 1] - kChallengeBlock - 1 : begin + kLastString;
        // The filler runs from 0x81 to 0xBD and is never zero, so a string ends only at the zero
        // left before the next row.
        for (uint32_t o = begin; o < end; ++o) block[o] = uint8_t(0x81 + (o % 61));
        if (i + 1 < sorted.size() && inside.count(sorted[i + 1])) block[end] = 0x82;
    }
    EXPECT_TRUE(fix_challenge_digest(block, naomi2::kChallengeDigest));

    ChallengeLayout layout;
    uint32_t site = naomi2::kChallengeRanges[2].begin;
    for (uint32_t r : rows) {
        rig.put32(site, 0x0C000000 | r);
        layout.pointer_sites.push_back(site);
        site += 4;
    }
    site = naomi2::kChallengeRanges[0].begin;
    // The first range got one pointer for each row; the rest of the count goes here, and the step
    // of 7 spreads them over the rows.
    for (uint32_t i = 0; i < naomi2::kChallengePointers - rows.size(); ++i) {
        rig.put32(site, 0x0C000000 | rows[(i * 7) % rows.size()]);
        layout.pointer_sites.push_back(site);
        site += 4;
    }
    // Words that look like pointers but aim elsewhere are no strays.
    rig.put32(naomi2::kChallengeRanges[1].begin, 0x0C100000);
    rig.put32(naomi2::kChallengeRanges[1].begin + 4, 0x8C238048);
    return layout;
}

}  // namespace game_test
