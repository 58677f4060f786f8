// The English challenge texts on a synthetic block that the real check accepts.
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>

#include "game/challenge_texts.h"
#include "tests/game/challenge_block.h"
#include "tests/game/game_rig.h"

namespace {

using game_test::Rig;
using naomi2::Vf4Version;

// Pointers hold 0x0C000000 plus the RAM offset; the text is read up to its zero.
std::string text_at(Rig& rig, uint32_t pointer) {
    const uint32_t o = pointer - 0x0C000000;
    return std::string(reinterpret_cast<const char*>(rig.ram() + o));
}

std::map<uint32_t, std::string> english() {
    std::map<uint32_t, std::string> m;
    for (const auto& r : naomi2::challenge_rows()) m[uint32_t(r.offset)] = r.text;
    return m;
}

// The order of the members matters: the rig must exist before the block is planted in it. The
// targets are read in the constructor, while the pointers still aim at the original rows, because
// applying the texts overwrites them.
struct Planted {
    Rig rig{Vf4Version::vf4evo};
    game_test::ChallengeLayout layout = game_test::plant_challenge_block(rig);
    std::map<uint32_t, uint32_t> targets;  // site -> row offset
    Planted() {
        for (uint32_t s : layout.pointer_sites) targets[s] = rig.get32(s) & 0xFFFFFF;
    }
};

TEST(ChallengeTexts, TheTableHas120Rows) {
    EXPECT_EQ(naomi2::challenge_rows().size(), 120u);
    EXPECT_EQ(naomi2::challenge_rows().front().offset, 0x238048u);
    EXPECT_EQ(std::string(naomi2::challenge_rows()[103].text),
              "<CMD_33K>\xA2\xAA<CMD_3PK>\xA2\xAA(Flamingo)<CMD_8K>");
}

// Checks the test data itself: if the planted digest were wrong, the step would refuse the block
// and the tests below would fail for a reason of their own.
TEST(ChallengeTexts, SyntheticBlockHitsTheDigest) {
    Planted p;
    EXPECT_EQ(naomi2::fnv1a32(p.rig.ram() + naomi2::kChallengeBlock, naomi2::kChallengeBlockBytes),
              naomi2::kChallengeDigest);
}

TEST(ChallengeTexts, PointersAimAtTheirEnglishTextsAndOffRestoresEveryByte) {
    Planted p;
    // A full copy of RAM, taken before the step runs, so the end of the test can compare every
    // byte and not only the pointers.
    const base::ZeroedBytes original = p.rig.board().system_ram;
    const auto en = english();
    naomi2::Vf4ChallengeTexts step;
    p.rig.watch();
    step.step(p.rig.board(), true);
    ASSERT_TRUE(step.applied());
    p.rig.changed_and_noticed();
    for (auto [site, row] : p.targets) {
        const uint32_t w = p.rig.get32(site);
        EXPECT_EQ(w >> 24, 0x0Cu);
        EXPECT_EQ(text_at(p.rig, w), en.at(row)) << std::hex << row;
        // Every text now lies inside the block.
        EXPECT_GE(w - 0x0C000000, naomi2::kChallengeBlock);
        EXPECT_LT(w - 0x0C000000, naomi2::kChallengeBlock + naomi2::kChallengeBlockBytes);
    }
    // The same English text twice is placed once.
    EXPECT_EQ(p.rig.get32(p.layout.pointer_sites[22]), p.rig.get32(p.layout.pointer_sites[23]));
    // Confirms that the two rows really have equal texts. The first sites follow the order of the
    // rows, so sites 22 and 23 belong to rows 22 and 23.
    EXPECT_EQ(en.at(0x23842C), en.at(0x238450));
    // A text that is the tail of another shares its storage.
    const uint32_t tail = p.rig.get32(p.layout.pointer_sites[118]);
    // Makes sure site 118 is the expected row before the checks that depend on its text.
    ASSERT_EQ(p.targets[p.layout.pointer_sites[118]], 0x239824u);
    // A nonzero byte before the text shows that it starts in the middle of a longer string.
    // "(Defensive)" has 11 characters, so going back 11 bytes must give the whole longer text.
    EXPECT_NE(p.rig.get8(tail - 0x0C000000 - 1), 0);
    EXPECT_EQ(text_at(p.rig, tail - 11), std::string("(Defensive)<CMD_66K>"));

    // A second field changes nothing.
    const base::ZeroedBytes applied = p.rig.board().system_ram;
    step.step(p.rig.board(), true);
    EXPECT_TRUE(p.rig.board().system_ram == applied);

    p.rig.watch();
    step.step(p.rig.board(), false);
    EXPECT_FALSE(step.applied());
    p.rig.changed_and_noticed();
    EXPECT_TRUE(p.rig.board().system_ram == original);
}

// Each case damages one thing the step relies on: the digest, the exact number of pointers, or the
// rule that no pointer enters a string other than at a row's start. 0x0C238049, for example, is
// one byte past the first row.
TEST(ChallengeTexts, AnythingUnexpectedLeavesTheGameAlone) {
    struct Case {
        const char* what;
        void (*spoil)(Planted&);
    } cases[] = {
        {"one byte of the block differs",
         [](Planted& p) { p.rig.put8(naomi2::kChallengeBlock + 100, uint8_t(p.rig.get8(naomi2::kChallengeBlock + 100) ^ 1)); }},
        {"a pointer too few", [](Planted& p) { p.rig.put32(p.layout.pointer_sites.back(), 0); }},
        {"a pointer too many", [](Planted& p) { p.rig.put32(naomi2::kChallengeRanges[1].begin + 8, 0x0C238048); }},
        {"a stray pointer into a replaced string",
         [](Planted& p) { p.rig.put32(naomi2::kChallengeRanges[1].end - 4, 0x0C238049); }},
    };
    for (const Case& c : cases) {
        Planted p;
        c.spoil(p);
        // Taken after the damage, so the comparison shows only what the step wrote.
        const base::ZeroedBytes before = p.rig.board().system_ram;
        naomi2::Vf4ChallengeTexts step;
        // Several fields, because a refusal must hold on later fields too and not just on the
        // first.
        for (int field = 0; field < 3; ++field) step.step(p.rig.board(), true);
        EXPECT_FALSE(step.applied()) << c.what;
        EXPECT_TRUE(p.rig.board().system_ram == before) << c.what;
    }
}

TEST(ChallengeTexts, AGameResetIsSeenAndTheTextsApplyAgain) {
    Planted p;
    const base::ZeroedBytes original = p.rig.board().system_ram;
    naomi2::Vf4ChallengeTexts step;
    step.step(p.rig.board(), true);
    const base::ZeroedBytes applied = p.rig.board().system_ram;
    // The game rebuilds its memory: its own texts and pointers are back.
    p.rig.board().system_ram = original;
    // The same step object still counts its texts as applied, so it has to notice from RAM that
    // they are gone and write them again, with the same result.
    step.step(p.rig.board(), true);
    EXPECT_TRUE(step.applied());
    EXPECT_TRUE(p.rig.board().system_ram == applied);
    // A rebuild while the option is off is not undone with stale bytes.
    p.rig.board().system_ram = original;
    // This pointer now differs from the one the step saw when it applied the texts. Writing back
    // its saved bytes would undo the change and fail the comparison below.
    p.rig.put32(p.layout.pointer_sites[0], 0x0C238058);
    const base::ZeroedBytes rebuilt = p.rig.board().system_ram;
    step.step(p.rig.board(), false);
    EXPECT_FALSE(step.applied());
    EXPECT_TRUE(p.rig.board().system_ram == rebuilt);
}

}  // namespace
