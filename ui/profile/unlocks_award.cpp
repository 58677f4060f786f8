/*
 * Applies a match result to a fighter's record, draws the items it earns, strips unearned parts
 * from a look and packs the title record to and from its 60 bytes. award_items compares the rank
 * before and after the points change to decide how many items to draw, and marks each one in the
 * record, where check_look_unlocks finds it later. The draws share one random generator that lives
 * for the whole run.
 */
#include <algorithm>
#include <limits>
#include <random>

#include "ui/profile/unlocks.h"

namespace unlocks {

namespace {

std::mt19937& generator() {
    static std::mt19937 g{std::random_device{}()};
    return g;
}

int32_t add_saturated(int32_t a, int32_t b) {
    // Widened to 64 bits so the sum can't overflow before the clamp.
    const int64_t v = int64_t{a} + b;
    return static_cast<int32_t>(std::clamp<int64_t>(v, 0, std::numeric_limits<int32_t>::max()));
}

}  // namespace

void seed_awards(uint32_t seed) { generator().seed(seed); }

Award award_items(Fighter& record, int32_t fighter, bool won, bool against_person,
                  const std::vector<uint8_t> (&lists)[4], bool counts) {
    Award award;
    award.fighter = fighter;
    award.rank_before = rank_from_points(record.points);
    if (won) {
        record.wins = add_saturated(record.wins, 1);
        if (counts)
            record.points = add_saturated(record.points, against_person ? 2 : 1);
    } else {
        record.losses = add_saturated(record.losses, 1);
        // From 1st dan up a loss costs a point but never the rank.
        if (counts && award.rank_before >= 10)
            record.points = std::max(record.points - 1, rank_points(award.rank_before));
    }
    award.rank_after = rank_from_points(record.points);
    // A win earns one draw, plus one for a rank gained: from 19 points (rank 9) a win worth 2
    // gives 21, which is rank 10, so two items are due.
    int32_t due = std::max(award.rank_after - award.rank_before, 0) + (won ? 1 : 0);

    // An item found in more than one list goes in once, so it has no better chance than the others
    // and can't be drawn twice.
    std::vector<uint8_t> candidates;
    for (const auto& list : lists)
        for (uint8_t item : list)
            if (!has_item(record, item) && std::find(candidates.begin(), candidates.end(), item) == candidates.end())
                candidates.push_back(item);
    while (due > 0 && !candidates.empty()) {
        uint32_t x = generator()();
        if (x >= candidates.size())
            x %= static_cast<uint32_t>(candidates.size());
        const uint8_t item = candidates[x];
        earn_item(record, item);
        award.items.push_back(item);
        // Keeps the list to items still unearned; when it runs out, the remaining draws lapse.
        candidates.erase(candidates.begin() + x);
        --due;
    }
    return award;
}

// Works on a copy. An unearned item becomes 0, and 0 itself passes without a check.
naomi2::Vf4Look check_look_unlocks(const naomi2::Vf4Look& look, const Fighter& record) {
    naomi2::Vf4Look out = look;
    for (uint8_t& item : out.items)
        if (item != 0 && !has_item(record, item))
            item = 0;
    for (uint8_t& item : out.b.items)
        if (item != 0 && !has_item(record, item))
            item = 0;
    // The VF1 model opens at 1st dan, the change moves' option 2 at 1st kyu.
    const int32_t r = rank_from_points(record.points);
    if (r <= 9)
        out.vf1_model = 0;
    if (r < 9)
        out.moves = 0;
    return out;
}

std::array<uint8_t, 60> titles_bytes(const Titles& t) {
    std::array<uint8_t, 60> b{};
    b[0] = t.versus;
    b[1] = t.shown ? 1 : 0;
    b[2] = t.ninth ? 1 : 0;
    std::copy(t.levels.begin(), t.levels.end(), b.begin() + 3);
    for (int i = 0; i < kCounts; ++i) {
        // Low byte first: 300 (0x012C) is stored as 0x2C, 0x01.
        b[12 + 2 * i] = static_cast<uint8_t>(t.counts[static_cast<size_t>(i)]);
        b[13 + 2 * i] = static_cast<uint8_t>(t.counts[static_cast<size_t>(i)] >> 8);
    }
    return b;
}

Titles titles_from_bytes(const std::array<uint8_t, 60>& b) {
    Titles t;
    t.versus = b[0];
    t.shown = b[1] != 0;
    t.ninth = b[2] != 0;
    std::copy(b.begin() + 3, b.begin() + 11, t.levels.begin());
    for (int i = 0; i < kCounts; ++i)
        t.counts[static_cast<size_t>(i)] = static_cast<uint16_t>(b[12 + 2 * i] | b[13 + 2 * i] << 8);
    return t;
}

}  // namespace unlocks
