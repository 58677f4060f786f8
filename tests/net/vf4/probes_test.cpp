/*
 * Feeds hand-packed round states to the round tracker, and small made-up ROM images to the column
 * lookup. fight packs one state and hold repeats it until the tracker accepts it, so a test reads
 * as the list of scores a match goes through. The tracker keeps its counts between calls, which
 * makes the order of the states part of each case.
 */
#include "net/vf4/probes.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

using namespace vf4net;

PackedRounds fight(int a, int b, int sides = 3, int scene = 9) {
    PackedRounds p;
    p.b[0] = static_cast<uint8_t>(a);
    p.b[1] = static_cast<uint8_t>(b);
    // The low two bits are the sides present, side 1 in bit 0, and the scene sits above them:
    // scene 9 with both sides is 9 * 4 + 3 = 39. Scene 63 is the largest that fits the byte.
    p.b[2] = static_cast<uint8_t>(scene << 2 | sides);
    return p;
}

// A new state counts after 30 unchanged calls. The first call only shows it, hence 31 by default;
// 30 calls stop one short.
void hold(RoundTracker& t, PackedRounds p, int calls = 31) {
    for (int i = 0; i < calls; ++i) note_round_state(t, p);
}

TEST(RoundTracker, FlickerNeverCounts) {
    RoundTracker t;
    hold(t, fight(0, 0));
    hold(t, fight(1, 0), 30);  // 30 calls: appeared, then 29 unchanged
    hold(t, fight(0, 0), 30);
    EXPECT_EQ(t.round_changes, 0u);
    EXPECT_EQ(t.rounds_counted_1, 0u);
}

TEST(RoundTracker, CountedMatch) {
    RoundTracker t;
    for (auto s : {fight(0, 0), fight(1, 0), fight(2, 0), fight(2, 1), fight(3, 1), fight(0, 0)}) hold(t, s);
    EXPECT_EQ(t.rounds_counted_1, 3u);
    EXPECT_EQ(t.rounds_counted_2, 1u);
    // The four steps up to 3-1 are changes; the fall back to 0-0 is not one, but closes the match
    // and gives the win to the higher score.
    EXPECT_EQ(t.round_changes, 4u);
    EXPECT_EQ(t.match_wins[0], 1u);
    EXPECT_EQ(t.match_wins[1], 0u);
    EXPECT_FALSE(t.counted);
}

TEST(RoundTracker, MatchSeenLateIsNotCounted) {
    RoundTracker t;
    // The first state seen is already 2-0. The two later steps are noted as changes, but without a
    // 0-0 start they add to no count.
    for (auto s : {fight(2, 0), fight(2, 1), fight(3, 1), fight(0, 0)}) hold(t, s);
    EXPECT_EQ(t.rounds_counted_1, 0u);
    EXPECT_EQ(t.rounds_counted_2, 0u);
    EXPECT_EQ(t.round_changes, 2u);
    EXPECT_EQ(t.match_wins[0], 0u);
}

TEST(RoundTracker, DrawnEndGivesNoWin) {
    RoundTracker t;
    for (auto s : {fight(0, 0), fight(1, 0), fight(1, 1), fight(2, 1), fight(2, 2), fight(0, 0)}) hold(t, s);
    EXPECT_EQ(t.match_wins[0] + t.match_wins[1], 0u);
    EXPECT_EQ(t.rounds_counted_1, 2u);
    EXPECT_EQ(t.rounds_counted_2, 2u);
}

TEST(RoundTracker, LateScenesKeepBothPresent) {
    RoundTracker t;
    hold(t, fight(0, 0, 3, 9));
    hold(t, fight(1, 0, 1, 13));  // side 2's flag drops at the match end
    EXPECT_EQ(t.rounds_counted_1, 1u);
    EXPECT_TRUE(t.counted);
    EXPECT_TRUE(t.both_latch);
    // Outside scenes 12-15 a dropped flag is one player alone.
    RoundTracker u;
    hold(u, fight(0, 0, 3, 9));
    hold(u, fight(1, 0, 1, 10));
    EXPECT_EQ(u.rounds_counted_1, 1u);  // the step before still had both
    // Now the state before was one-sided as well, so this round is a change only and the match
    // stops being counted.
    hold(u, fight(2, 0, 1, 10));
    EXPECT_FALSE(u.counted);
    EXPECT_EQ(u.rounds_counted_1, 1u);
    EXPECT_EQ(u.round_changes, 2u);
}

TEST(RoundTracker, BothPresentLatchesOnlyInScenes4To15) {
    const struct {
        int scene;
        bool latched;
    } cases[] = {{3, false}, {4, true}, {9, true}, {15, true}, {16, false}, {20, false}, {63, false}};
    for (const auto& c : cases) {
        RoundTracker t;
        note_round_state(t, fight(0, 0, 3, c.scene));
        EXPECT_EQ(t.both_latch, c.latched) << "scene " << c.scene;
    }
    // Both present only in scene 20, then one side alone at the match end:
    // that round is no round of a counted match.
    RoundTracker t;
    hold(t, fight(0, 0, 1, 13));
    // One call is enough to latch, as the table above shows, so only the scene keeps this one from
    // doing it.
    note_round_state(t, fight(0, 0, 3, 20));
    hold(t, fight(1, 0, 1, 13));
    EXPECT_EQ(t.round_changes, 1u);
    EXPECT_EQ(t.rounds_counted_1, 0u);
    EXPECT_FALSE(t.counted);
}

TEST(Probes, SelectColumns) {
    auto rom = [](const char* serial, size_t size = 0x400) {
        std::vector<uint8_t> r(size, 0);
        // The serial ends at 0x134 + 3 = 0x137, so a smaller image has no room for the copy.
        if (size >= 0x137) std::memcpy(&r[0x134], serial, 3);
        return r;
    };
    EXPECT_EQ(select_columns(rom("BFB")), 8);
    EXPECT_EQ(select_columns(rom("BHX")), 5);
    EXPECT_EQ(select_columns(rom("BDM")), 7);
    EXPECT_EQ(select_columns(rom("ZZZ")), 8);
    // 311 bytes just hold the serial, yet the lookup wants one more and falls back to the 8 that
    // an unknown serial gets.
    EXPECT_EQ(select_columns(rom("BHX", 311)), 8);
    EXPECT_EQ(select_columns(rom("BHX", 312)), 5);
}

}  // namespace
