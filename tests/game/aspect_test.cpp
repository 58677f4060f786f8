// The display aspect at each version's sites.
#include <gtest/gtest.h>

#include "game/aspect_sites.h"
#include "game/vf4.h"
#include "tests/game/game_rig.h"

namespace {

using game_test::Rig;
using naomi2::Vf4Version;

// Plants aspect values as 32-bit float words at fixed RAM offsets, calls vf4_set_aspect with a
// mode and reads the words back. A site is rewritten only if it holds a value the code recognises,
// so planting comes first and each later call starts from what the one before wrote. The last
// tests check how sites are chosen for a loaded game or parsed from text, and how shape names
// become modes.
const uint32_t kEvoSites[] = {0x29A34, 0x946E0, 0x92D90, 0xAEA20};

void plant(Rig& rig, uint32_t bits) {
    for (uint32_t s : kEvoSites) rig.put32(s, bits);
}

TEST(Vf4Aspect, ModeZeroOnAFourThreeGameWritesNothing) {
    Rig rig(Vf4Version::vf4evo);
    plant(rig, naomi2::kAspect4x3);
    rig.watch();
    EXPECT_FALSE(naomi2::vf4_set_aspect(rig.board(), 0));
    EXPECT_TRUE(rig.changed_and_noticed().empty());
    EXPECT_TRUE(rig.rec.notes.empty());
}

TEST(Vf4Aspect, SwitchingShapesRewritesEverySite) {
    Rig rig(Vf4Version::vf4evo);
    plant(rig, naomi2::kAspect4x3);
    struct Step {
        int mode;
        uint32_t bits;
        bool wider;
    } steps[] = {{2, naomi2::kAspect16x9, true}, {3, naomi2::kAspect64x27, true},
                 {2, naomi2::kAspect16x9, true}, {1, naomi2::kAspect16x10, true},
                 {0, naomi2::kAspect4x3, false}, {7, naomi2::kAspect4x3, false}};
    // The sites are planted once, so each step must recognise the shape left by the step before.
    // The result is true for the shapes wider than 4:3; mode 7, which is unknown, counts as 4:3.
    for (const Step& s : steps) {
        rig.watch();
        EXPECT_EQ(naomi2::vf4_set_aspect(rig.board(), s.mode), s.wider) << s.mode;
        for (uint32_t site : kEvoSites) EXPECT_EQ(rig.get32(site), s.bits) << s.mode;
        rig.changed_and_noticed();
    }
}

TEST(Vf4Aspect, AnUnknownValueIsLeftAloneAndKeepsTheRepairsOff) {
    Rig rig(Vf4Version::vf4evo);
    plant(rig, naomi2::kAspect4x3);
    // 0x3F800000 is 1.0, not one of the aspect values. One such site makes the result false,
    // though site 0 still changes to 16:9.
    rig.put32(kEvoSites[2], 0x3F800000);
    EXPECT_FALSE(naomi2::vf4_set_aspect(rig.board(), 2));
    EXPECT_EQ(rig.get32(kEvoSites[2]), 0x3F800000u);
    EXPECT_EQ(rig.get32(kEvoSites[0]), naomi2::kAspect16x9);
}

TEST(Vf4Aspect, AFitValueThatChangesIsStillRecognised) {
    Rig rig(Vf4Version::vf4evo);
    plant(rig, naomi2::kAspect4x3);
    const float ratios[] = {2.0f, 2.1f, 1.9f};
    for (float r : ratios) {
        naomi2::set_fit_aspect(r);
        EXPECT_TRUE(naomi2::vf4_set_aspect(rig.board(), 4));
        for (uint32_t site : kEvoSites) EXPECT_EQ(rig.getf(site), r);
    }
    // The ratio changes while the sites still hold 1.9, so a fit value that is no longer set has
    // to be recognised. The ratio belongs to no board and outlives this rig.
    naomi2::set_fit_aspect(16.0f / 9.0f);
    EXPECT_TRUE(naomi2::vf4_set_aspect(rig.board(), 2));
    EXPECT_EQ(rig.get32(kEvoSites[1]), naomi2::kAspect16x9);
}

TEST(Vf4Aspect, SitesOfEachMedium) {
    Rig rig;
    struct Case {
        uint32_t serial;
        bool gdrom;
        size_t size;
        size_t sites;
        uint32_t first;
    } cases[] = {
        {naomi2::kSerialBdm, false, 0x500, 3, 0x20D84}, {naomi2::kSerialBdm, true, 0x500, 3, 0x20D84},
        {naomi2::kSerialBhx, true, 0x500, 4, 0x2B834},  {naomi2::kSerialBhx, false, 0x500, 4, 0x29894},
        {0x00585858, false, 100, 4, 0x29894},           {0x00585858, true, 0x500, 0, 0},
        {naomi2::kSerialBfb, true, 100, 0, 0},
    };
    for (const Case& c : cases) {
        rig.load(c.serial, c.gdrom, c.size);
        // Serial and medium choose the list: kSerialBhx starts at 0x2B834 with gdrom set and at
        // 0x29894 without. An unknown serial gets the latter without gdrom, and no sites with it.
        auto sites = naomi2::vf4_table_aspect_sites(rig.board());
        ASSERT_EQ(sites.size(), c.sites) << std::hex << c.serial << c.gdrom;
        if (c.sites) {
            EXPECT_EQ(sites[0], c.first);
        }
    }
    rig.load(0x00585858, true);
    EXPECT_FALSE(naomi2::vf4_set_aspect(rig.board(), 2));
}

TEST(Vf4Aspect, SiteListFromTheEnvironmentText) {
    using V = std::vector<uint32_t>;
    EXPECT_EQ(naomi2::vf4_parse_site_list("29894,92160"), V({0x29894, 0x92160}));
    // Entries are hexadecimal with or without 0x. Parsing ends at the first bad one, so 5678 is
    // lost.
    EXPECT_EQ(naomi2::vf4_parse_site_list("0x1234,zz,5678"), V({0x1234}));
    EXPECT_EQ(naomi2::vf4_parse_site_list(""), V());
    // Offsets are cut to an aligned word below 32 MB: FFFFFFFF becomes 0x1FFFFFC and 7 becomes 4.
    EXPECT_EQ(naomi2::vf4_parse_site_list("FFFFFFFF,7"), V({0x1FFFFFC, 4}));
}

TEST(Vf4Aspect, ShapeNames) {
    EXPECT_EQ(naomi2::vf4_aspect_mode_of_shape("4:3"), 0);
    EXPECT_EQ(naomi2::vf4_aspect_mode_of_shape("16:10"), 1);
    EXPECT_EQ(naomi2::vf4_aspect_mode_of_shape("16:9"), 2);
    // Mode 3 stores 64:27, about 2.37, rather than an exact 21:9.
    EXPECT_EQ(naomi2::vf4_aspect_mode_of_shape("21:9"), 3);
    EXPECT_EQ(naomi2::vf4_aspect_mode_of_shape("fit"), 4);
    EXPECT_EQ(naomi2::vf4_aspect_mode_of_shape("5:4"), -1);
}

}  // namespace
