// Match results from the scene and round counts.
#include <gtest/gtest.h>

#include "game/offline_hook.h"

namespace {

using naomi2::Vf4MatchResult;
using naomi2::Vf4MatchState;

Vf4MatchState state(uint32_t scene, uint8_t p1, uint8_t p2, uint32_t f1, uint32_t f2, uint32_t r1, uint32_t r2) {
    return {.scene = scene, .p1_present = p1, .p2_present = p2, .p1_fighter = f1, .p2_fighter = f2,
            .p1_rounds = r1, .p2_rounds = r2};
}

// Runs a match start, a few fight fields and `end_fields` fields of scene 15.
std::vector<std::vector<Vf4MatchResult>> play(naomi2::Vf4ResultDetector& d, Vf4MatchState start,
                                              uint32_t r1, uint32_t r2, int end_fields) {
    std::vector<std::vector<Vf4MatchResult>> out;
    std::vector<Vf4MatchResult> r;
    // The detector sees the match start with its opening round counts first, then the same scene
    // with the final counts, and then scene 15. It compares states between calls, so this order
    // matters.
    naomi2::vf4_detect_results(d, start, r);
    Vf4MatchState s = start;
    s.p1_rounds = r1;
    s.p2_rounds = r2;
    naomi2::vf4_detect_results(d, s, r);
    s.scene = 15;
    for (int i = 0; i < end_fields; ++i) {
        // Collects a copy of the results for each field that reports any, so the outer size counts
        // reports and the inner size counts players.
        if (naomi2::vf4_detect_results(d, s, r)) out.push_back(r);
    }
    return out;
}

TEST(Vf4Results, AMatchAgainstTheComputer) {
    naomi2::Vf4ResultDetector d;
    // Player 1 wins 2 rounds to 1 with fighter 4. The computer's side is not present and gets no
    // result of its own.
    auto out = play(d, state(9, 1, 0, 4, 7, 0, 0), 2, 1, 1);
    ASSERT_EQ(out.size(), 1u);
    ASSERT_EQ(out[0].size(), 1u);
    EXPECT_EQ(out[0][0], (Vf4MatchResult{.side = 0, .fighter = 4, .won = 1, .opponent_present = 0}));
}

TEST(Vf4Results, TwoPlayersGetOneResultEach) {
    naomi2::Vf4ResultDetector d;
    auto out = play(d, state(9, 1, 1, 4, 7, 0, 0), 1, 3, 1);
    ASSERT_EQ(out.size(), 1u);
    ASSERT_EQ(out[0].size(), 2u);
    EXPECT_EQ(out[0][0], (Vf4MatchResult{.side = 0, .fighter = 4, .won = 0, .opponent_present = 1}));
    EXPECT_EQ(out[0][1], (Vf4MatchResult{.side = 1, .fighter = 7, .won = 1, .opponent_present = 1}));
}

TEST(Vf4Results, SceneFifteenTwiceInARowGivesOneResult) {
    naomi2::Vf4ResultDetector d;
    // Five fields of scene 15 give one report, because reporting uses up the match start.
    EXPECT_EQ(play(d, state(9, 1, 0, 4, 7, 0, 0), 2, 0, 5).size(), 1u);
    // Without a new match start nothing more comes.
    EXPECT_TRUE(play(d, state(3, 1, 0, 4, 7, 0, 0), 2, 0, 2).empty());
}

TEST(Vf4Results, DrawsDuralAndUnknownFightersAreNotReported) {
    struct Case {
        const char* what;
        Vf4MatchState start;
        uint32_t r1, r2;
    } cases[] = {
        {"draw", state(9, 1, 1, 4, 7, 0, 0), 2, 2},
        {"dural", state(9, 1, 0, 13, 7, 0, 0), 2, 0},
        {"fighter 16", state(9, 1, 0, 16, 7, 0, 0), 2, 0},
        {"nobody present", state(9, 0, 0, 4, 7, 0, 0), 2, 0},
    };
    for (const Case& c : cases) {
        naomi2::Vf4ResultDetector d;
        EXPECT_TRUE(play(d, c.start, c.r1, c.r2, 2).empty()) << c.what;
        // Staying silent is not enough: a detector left armed could still report this match in a
        // later field.
        EXPECT_EQ(d.armed, 0) << c.what;
    }
}

}  // namespace
