// The guarded code and option patches and their write notices.
#include <gtest/gtest.h>

#include "game/vf4.h"
#include "tests/game/game_rig.h"

namespace {

using game_test::Rig;
using naomi2::Vf4Version;

// vf4_poke returns the length when it writes and 0 when it does not, and it widens its notice to
// whole 4-byte words. Offset 0x1003 with length 2 touches 0x1003 and 0x1004, which lie in two
// words, so the notice is 0x1000 with length 8. Offset 0x1002 with length 8 ends at 0x1009 and
// needs three words, 12 bytes.
TEST(Vf4Poke, WritesOnlyWhatDiffersAndNoticesTheAlignedSpan) {
    struct Case {
        uint32_t offset, length;
        uint32_t notice_at, notice_length;
    } cases[] = {{0x1000, 4, 0x1000, 4}, {0x1002, 2, 0x1000, 4}, {0x1003, 2, 0x1000, 8},
                 {0x1001, 1, 0x1000, 4}, {0x1001, 7, 0x1000, 8}, {0x1002, 8, 0x1000, 12}};
    for (const Case& c : cases) {
        Rig rig(Vf4Version::vf4evo);
        const uint8_t src[8] = {1, 2, 3, 4, 5, 6, 7, 8};
        rig.watch();
        EXPECT_EQ(naomi2::vf4_poke(rig.board(), c.offset, src, c.length), c.length);
        ASSERT_EQ(rig.rec.notes.size(), 1u);
        EXPECT_EQ(rig.rec.notes[0], std::make_pair(c.notice_at, c.notice_length)) << std::hex << c.offset;
        rig.changed_and_noticed();
        rig.rec.notes.clear();
        // The same bytes are already in place, so this call must neither write nor notify. The
        // notes were cleared just before so that the first notice can't be mistaken for a second
        // one.
        EXPECT_EQ(naomi2::vf4_poke(rig.board(), c.offset, src, c.length), 0u);
        EXPECT_TRUE(rig.rec.notes.empty());
    }
    Rig rig;
    const uint8_t src[4] = {1, 2, 3, 4};
    // Two of the four bytes would still fit, yet the write is refused as a whole and not cut
    // short.
    EXPECT_EQ(naomi2::vf4_poke(rig.board(), naomi2::Board::kSystemRamBytes - 2, src, 4), 0u);
    // Without a recompiler the write still happens.
    rig.board().cpu.rec = nullptr;
    EXPECT_EQ(naomi2::vf4_poke(rig.board(), 0x100, src, 4), 4u);
    // The bytes 1, 2, 3, 4 in rising addresses read back as one little-endian word.
    EXPECT_EQ(rig.get32(0x100), 0x04030201u);
}

TEST(Vf4Patches, BasePatchesOnlyOnGdromVersions) {
    Rig rig(Vf4Version::vf4tuned);
    // Both sites need the value the patch expects to find; with another value there the answer
    // turns false, as the 0x1234 case below shows.
    rig.put16(0x7F42A, 0x6943);
    rig.put16(0x206AC, 0x0708);
    rig.watch();
    EXPECT_TRUE(naomi2::vf4_patch_code(rig.board()));
    EXPECT_EQ(rig.get16(0x7F42A), 0xE900);
    EXPECT_EQ(rig.get16(0x206AC), 0x0001);
    // Both bytes change at both sites (0x6943 to 0xE900 and 0x0708 to 0x0001), which makes four.
    EXPECT_EQ(rig.changed_and_noticed().size(), 4u);
    EXPECT_TRUE(naomi2::vf4_patch_code(rig.board()));  // already patched
    // A site holding something else: the other is still patched, the answer false.
    rig.put16(0x7F42A, 0x1234);
    rig.put16(0x206AC, 0x0708);
    EXPECT_FALSE(naomi2::vf4_patch_code(rig.board()));
    EXPECT_EQ(rig.get16(0x206AC), 0x0001);
    EXPECT_EQ(rig.get16(0x7F42A), 0x1234);

    Rig vf4(Vf4Version::vf4);
    for (uint32_t s : {0x2CC92u, 0x2CD1Cu}) vf4.put16(s, 0x8801);
    vf4.put16(0x2CD98, 0x0708);
    EXPECT_TRUE(naomi2::vf4_patch_code(vf4.board()));
    EXPECT_EQ(vf4.get16(0x2CD1C), 0x887F);

    // A cartridge gets none, whatever its RAM holds.
    Rig cart(Vf4Version::vf4evoct);
    cart.put16(0x74F68, 0x6843);
    EXPECT_FALSE(naomi2::vf4_patch_code(cart.board()));
    EXPECT_EQ(cart.get16(0x74F68), 0x6843);
}

// Plants the value at the site together with the bytes around it that the red face patch checks.
// The two runs of four overlap at site + 8, where both hold 0x1B, so the order of the loops
// doesn't matter.
void plant_red_face(Rig& rig, uint32_t site, uint16_t value) {
    rig.put32(site - 4, 0x0009400B);
    rig.put16(site, value);
    rig.put8(site + 3, 0x8B);
    const uint8_t at5[] = {0x90, 0xAC, 0x01, 0x1B};
    const uint8_t at8[] = {0x1B, 0x66, 0x28, 0x76};
    for (int i = 0; i < 4; ++i) rig.put8(site + 5 + i, at5[i]);
    for (int i = 0; i < 4; ++i) rig.put8(site + 8 + i, at8[i]);
}

TEST(Vf4Patches, RedFaceFollowsTheOptionBehindItsGuards) {
    Rig rig(Vf4Version::vf4tuned);
    const uint32_t site = 0xDAD04;
    plant_red_face(rig, site, 0x2008);
    rig.watch();
    naomi2::vf4_patch_word(rig.board(), true);
    // With the option on the site holds 0x0018, with it off 0x2008, so a caller can switch it back
    // and forth while the guards match.
    EXPECT_EQ(rig.get16(site), 0x0018);
    ASSERT_EQ(rig.rec.notes.size(), 1u);
    // Two bytes are written, but the notice covers the whole aligned word at the site.
    EXPECT_EQ(rig.rec.notes[0], std::make_pair(site, 4u));
    naomi2::vf4_patch_word(rig.board(), false);
    EXPECT_EQ(rig.get16(site), 0x2008);
    rig.changed_and_noticed();
    // Any guard byte that differs keeps the site untouched.
    for (uint32_t guard : {site - 4, site + 3, site + 5, site + 11}) {
        // Planting again repairs the guard broken in the previous round, so exactly one is wrong
        // each time.
        plant_red_face(rig, site, 0x2008);
        rig.put8(guard, uint8_t(rig.get8(guard) ^ 0x40));
        naomi2::vf4_patch_word(rig.board(), true);
        EXPECT_EQ(rig.get16(site), 0x2008) << std::hex << guard;
    }
    // Here the guards all match and the site itself holds an unknown value, which must stay too.
    plant_red_face(rig, site, 0x1234);
    naomi2::vf4_patch_word(rig.board(), true);
    EXPECT_EQ(rig.get16(site), 0x1234);
}

TEST(Vf4Patches, LowerDetailStubsTheRoutinesAndPutsThemBack) {
    const uint32_t entries[] = {0x9AD60, 0xABF20, 0xABFC0, 0xAC120};
    const uint64_t game[] = {0x2FB62FA62F962F86, 0x7FFC4F222FE62F86, 0xD1066EF34F222FE6, 0x2FB62FA62F962F86};
    Rig rig(Vf4Version::vf4evoct);
    for (int i = 0; i < 4; ++i) rig.put64(entries[i], game[i]);
    rig.put64(entries[3], 0x1111111111111111);  // an unknown routine
    // The copy is taken after planting and before patching, so the comparison at the end covers
    // the whole RAM and would also catch a stray write.
    const base::ZeroedBytes original = rig.board().system_ram;
    rig.watch();
    naomi2::vf4_patch_pointers(rig.board(), true);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(rig.get64(entries[i]), 0x00090009E000000Bu);
    EXPECT_EQ(rig.get64(entries[3]), 0x1111111111111111u);
    rig.changed_and_noticed();
    // Each write: the aligned span and the entry's own 8 bytes.
    EXPECT_EQ(rig.rec.notes.size(), 6u);
    // Switching the option off must bring back the opening bytes of each stubbed routine, which
    // differ between these three entries.
    naomi2::vf4_patch_pointers(rig.board(), false);
    EXPECT_TRUE(rig.board().system_ram == original);
}

TEST(Vf4Patches, EvolutionCallRedirect) {
    Rig rig(Vf4Version::vf4evo);
    rig.put32(0x41D50, 0x0C021180);
    naomi2::vf4_patch_call(rig.board());
    EXPECT_EQ(rig.get32(0x41D50), 0x0C021180u);  // no stub yet
    // The redirect waits for this word at 0x19D38. The new target is that offset on top of the RAM
    // base: 0x0C000000 + 0x19D38 = 0x0C019D38.
    rig.put32(0x19D38, 0xE000000B);
    rig.watch();
    naomi2::vf4_patch_call(rig.board());
    EXPECT_EQ(rig.get32(0x41D50), 0x0C019D38u);
    rig.changed_and_noticed();
}

// Plants the sites of several independent fixes at once. One of them has a failing condition,
// which must not hold back the others.
TEST(Vf4Patches, FinalTunedFixes) {
    Rig rig(Vf4Version::vf4tuned);
    rig.put16(0x3BACE, 0xE103);
    rig.put16(0x3BAD0, 0x3917);
    rig.put16(0x3BAD6, 0xE109);
    rig.put16(0x3BAD8, 0x3918);  // its condition fails
    rig.put16(0x3BB52, 999);
    rig.putf(0x28F980, 148.0f);
    rig.put16(0x4AA28, 0xA1E6);
    rig.put16(0x4AA2A, 0x0009);
    rig.put32(0x82EC0, 0xD1186483);
    rig.put16(0x82EC4, 0x410B);
    rig.put32(0x82F24, 0x0C084AA0);
    // Stored little-endian, the four halfwords from 0x4A0C4 on are 0x6211, 0xE109, 0x3217 and
    // 0x8919, so the one that changes to 0xE1FF sits at 0x4A0C6.
    rig.put64(0x4A0C4, 0x89193217E1096211);
    rig.watch();
    naomi2::vf4_tuned_fixes(rig.board());
    EXPECT_EQ(rig.get16(0x3BACE), 0xE1FF);
    // The value 0xE109 is replaced at 0x4A0C6 but stays here, because the halfword after it is not
    // the expected one.
    EXPECT_EQ(rig.get16(0x3BAD6), 0xE109);
    EXPECT_EQ(rig.get16(0x3BB52), 0x7FFF);
    EXPECT_EQ(rig.getf(0x28F980), 136.0f);
    EXPECT_EQ(rig.get16(0x4AA28), 0xA10E);
    EXPECT_EQ(rig.get16(0x82EC4), 0x0009);
    EXPECT_EQ(rig.get16(0x4A0C6), 0xE1FF);
    rig.changed_and_noticed();
    // Another version is never touched.
    Rig evo(Vf4Version::vf4evo);
    evo.put16(0x3BB52, 999);
    naomi2::vf4_tuned_fixes(evo.board());
    EXPECT_EQ(evo.get16(0x3BB52), 999);
}

}  // namespace
