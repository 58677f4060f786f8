// Fighter looks on synthetic colour-record graphs in RAM, and the texture
// recolouring of synthetic textures.
#include <gtest/gtest.h>

#include <cstring>

#include "tests/game/game_rig.h"
#include "game/looks.h"

namespace {

using game_test::Rig;
using naomi2::Vf4Look;
using naomi2::Vf4Version;

// Plants small pointer graphs in a rig's RAM, runs vf4_apply_look over them and reads back the
// colour words, change fields and patch sites; the remaining tests call colour_changes and
// apply_tex_recolours directly. The rig takes offsets into RAM, while a pointer stored in RAM for
// the look code to follow is an address with kRam added. Patch sites have to be planted before a
// look is applied, because one unexpected value there stops the colour writes too. The swatch and
// mask tables outlive a single test, so the look fixture resets them on both sides of it.
constexpr uint32_t kRam = 0x0C000000;

// Every look patch site at the game's value, and the stub where there is one.
void plant_patch_sites(Rig& rig, Vf4Version v) {
    const naomi2::Vf4Offsets* o = naomi2::vf4_offsets_of(v);
    // Code sites are single 16-bit SH-4 instructions and pointer sites are 32-bit words, hence the
    // two widths.
    for (const auto& p : o->look_code_patches) rig.put16(p.offset, p.game);
    for (const auto& p : o->look_pointer_patches) rig.put32(p.offset, p.game);
    // A stub offset of zero means that the version has no stub, so nothing is written at RAM
    // offset 0.
    if (o->stub_offset) rig.put32(o->stub_offset, 0xE000000B);
}

// One look per side and fighter number. A row such as side[0] is what vf4_apply_look takes for a
// player, and nullptr stands for a player without looks.
struct Looks {
    Vf4Look side[2][16];
};

class LookTest : public ::testing::Test {
protected:
    void SetUp() override { naomi2::init_look_tables(); }
    // Colours set with set_swatch_colour and masks made by a test would otherwise still be there
    // for whatever runs next in the process.
    void TearDown() override { naomi2::init_look_tables(); }
};

// vf4evo: entry + 4 points at the object; object + 4i at 24-byte records.
uint32_t evo_graph(Rig& rig, uint32_t fighter, uint32_t costume, uint32_t slot, uint32_t records) {
    // Fighter 2, costume 0 gives 0x1C3564 + 8 * 4 = 0x1C3584; with slot 1 its object is at
    // 0x600400 and its first record at 0x701000, so the function returns 0x701010.
    const uint32_t entry = 0x1C3564 + 8 * (2 * fighter + costume);
    const uint32_t object = 0x600000 + 0x100 * (2 * fighter + costume), first = 0x700000 + 0x1000 * slot;
    rig.put32(entry + 4, kRam + object);
    rig.put32(object + 4 * slot, 0xAC000000 + first);  // the high bits are masked away
    for (uint32_t r = 0; r < records; ++r) {
        rig.put32(first + 24 * r, 3);
        // The colour sits in the upper three bytes as blue, green, red from the top down. The low
        // byte (0x44 here, 0x55 in the next word) is no colour and has to survive a recolour, so
        // both get values that show up in the checks.
        rig.put32(first + 24 * r + 16, 0x33221144);
        rig.put32(first + 24 * r + 20, 0x00000055);
    }
    rig.put32(first + 24 * records, 2000);  // ends the run
    return first + 16;
}

// vf4tuned: entry + 8 points at an array of five object pointers.
uint32_t tuned_graph(Rig& rig, uint32_t fighter, uint32_t costume, uint32_t slot, uint32_t first_word) {
    // Entries are 12 bytes here and there is one more pointer step than in evo_graph: entry,
    // array, object, record. Only the first of the array's five pointers is planted.
    const uint32_t entry = 0x1DF904 + 12 * (2 * fighter + costume);
    const uint32_t array = 0x640000 + 0x40 * (2 * fighter + costume), object = 0x650000;
    const uint32_t first = 0x720000 + 0x1000 * slot;
    rig.put32(entry + 8, kRam + array);
    rig.put32(array, kRam + object);
    rig.put32(object + 4 * slot, kRam + first);
    rig.put16(first, 1);
    // A filler for the hue field. Its low half is nonzero and its high half zero, so a test can
    // tell a 16-bit write from a 32-bit one.
    rig.put32(first + 4, 0x7777);
    rig.put32(first + 8, first_word);
    // The end mark follows after 16 bytes, the record size of this version, against 24 in
    // evo_graph.
    rig.put32(first + 16, 2000);
    return first + 8;
}

TEST_F(LookTest, IndirectRecordsTakeTheOwnColourAndUndoLeavesRamAsItWas) {
    Rig rig(Vf4Version::vf4evo);
    plant_patch_sites(rig, Vf4Version::vf4evo);
    const uint32_t a = evo_graph(rig, 2, 0, 1, 2);
    // The copy has to come after all planting and before the first apply, because the last check
    // compares the whole RAM with it.
    const base::ZeroedBytes original = rig.board().system_ram;
    Looks l;
    l.side[0][2].own_rgb[1] = 0x01FF8040;
    rig.watch();
    naomi2::vf4_apply_look(rig.board(), l.side[0], l.side[1], true);
    rig.changed_and_noticed();
    for (uint32_t r = 0; r < 2; ++r) {
        // 0x01FF8040 is red FF, green 80, blue 40 under a top byte that marks the colour as set.
        // Written blue first, with the old low byte 0x44 kept, that makes 0x4080FF44.
        EXPECT_EQ(rig.get32(a + 24 * r), 0x4080FF44u);
        // The second colour word takes each channel halved: FF becomes 7F, 80 becomes 40 and 40
        // becomes 20, with the low byte 0x55 kept.
        EXPECT_EQ(rig.get32(a + 24 * r + 4), (0x7Fu << 8 | 0x40u << 16 | 0x20u << 24 | 0x55u));
        EXPECT_EQ(rig.get32(a + 24 * r - 12), 0u);  // deterministic: no changes
    }
    // Two records were planted, so a + 48 is where a third one would have its colour word. A walk
    // that missed the end mark would write there.
    EXPECT_EQ(rig.get32(a + 48), 0u) << "the record past the end is left";
    for (const auto& p : naomi2::vf4_offsets_of(Vf4Version::vf4evo)->look_code_patches)
        EXPECT_EQ(rig.get16(p.offset), p.patched);
    rig.watch();
    // Without looks for either player the call undoes the earlier one: it puts back the prior
    // values and empties patch_record.
    naomi2::vf4_apply_look(rig.board(), nullptr, nullptr, false);
    rig.changed_and_noticed();
    EXPECT_TRUE(rig.board().system_ram == original);
    EXPECT_TRUE(rig.board().patch_record.empty());
}

// One 24-byte record at first, its first colour word returned.
uint32_t evo_record(Rig& rig, uint32_t first) {
    rig.put32(first, 3);
    rig.put32(first + 16, 0x33221144);
    rig.put32(first + 24, 2000);  // ends the run
    return first + 16;
}

// The Evolution tables: entries 8 bytes apart, entry + 4 points at the
// fighter's two 16-byte objects side by side.
TEST_F(LookTest, IndirectEntriesReachBothObjectsAndNoNeighbour) {
    struct Case {
        Vf4Version version;
        uint32_t base;
    };
    for (const Case& c : {Case{Vf4Version::vf4evo, 0x1C3564}, Case{Vf4Version::vf4evoct, 0x1B86C8}}) {
        SCOPED_TRACE(int(c.version));
        Rig rig(c.version);
        plant_patch_sites(rig, c.version);
        // Fighter 2, costume 0 is 32 bytes into the table and its pointer is at byte 36. Sixteen
        // bytes further, at byte 52, is the pointer of fighter 3, costume 0, so adding 16 to the
        // pointer's place instead of to its value reaches the neighbour.
        auto entry = [&](uint32_t f, uint32_t costume) { return c.base + 8 * (2 * f + costume); };
        // Fighter 2, costume 0: objects at 0x600000 and 0x600010, slot 1.
        rig.put32(entry(2, 0) + 4, kRam + 0x600000);
        rig.put32(0x600000 + 4, kRam + 0x700000);
        // Slot 1 is 4 bytes into each object, so the second object's slot is at 0x600014. The two
        // records are separate, which shows that both objects are followed.
        rig.put32(0x600010 + 4, kRam + 0x710000);
        const uint32_t own0 = evo_record(rig, 0x700000), own1 = evo_record(rig, 0x710000);
        // Fighter 3, costume 0, without an own colour: its record must stay.
        rig.put32(entry(3, 0) + 4, kRam + 0x620000);
        rig.put32(0x620000 + 4, kRam + 0x720000);
        // Both of the neighbour's objects lead to the same record, so a stray write through either
        // one is caught by a single check.
        rig.put32(0x620010 + 4, kRam + 0x720000);
        const uint32_t neighbour = evo_record(rig, 0x720000);
        // Fighter 15, costume 1 is the last entry; the word 16 bytes past
        // its pointer lies past the table and must not be followed.
        rig.put32(entry(15, 1) + 4, kRam + 0x640000);
        rig.put32(0x640000 + 4, kRam + 0x740000);
        // The last entry is number 31, at byte 248 of a 256-byte table, with its pointer at byte
        // 252. This word is at byte 268; it leads to a well-formed record so that following it
        // would leave a visible change.
        rig.put32(entry(15, 1) + 4 + 16, kRam + 0x650000);
        rig.put32(0x650000 + 4, kRam + 0x750000);
        const uint32_t last = evo_record(rig, 0x740000), past = evo_record(rig, 0x750000);
        Looks l;
        l.side[0][2].own_rgb[1] = 0x01FF8040;
        l.side[0][15].own_rgb[1] = 0x01FF8040;
        naomi2::vf4_apply_look(rig.board(), l.side[0], nullptr, true);
        EXPECT_EQ(rig.get32(own0), 0x4080FF44u) << "first object";
        EXPECT_EQ(rig.get32(own1), 0x4080FF44u) << "second object";
        EXPECT_EQ(rig.get32(neighbour), 0x33221144u) << "the neighbour fighter's record";
        EXPECT_EQ(rig.get32(last), 0x4080FF44u) << "the last fighter's first object";
        EXPECT_EQ(rig.get32(past), 0x33221144u) << "a record reached from past the table";
    }
}

TEST_F(LookTest, AnUnknownPatchSiteStopsEverything) {
    Rig rig(Vf4Version::vf4evo);
    plant_patch_sites(rig, Vf4Version::vf4evo);
    const uint32_t a = evo_graph(rig, 0, 0, 0, 1);
    // The site altered is not the first in the list, so a check that looked at the first one alone
    // would miss it. The colour record itself is valid and must still stay as it was.
    rig.put16(naomi2::vf4_offsets_of(Vf4Version::vf4evo)->look_code_patches[1].offset, 0x1234);
    Looks l;
    l.side[0][0].own_rgb[0] = 0x01102030;
    naomi2::vf4_apply_look(rig.board(), l.side[0], nullptr, false);
    EXPECT_EQ(rig.get32(a), 0x33221144u);
}

TEST_F(LookTest, AHueDifferenceOfHalfATurnIsStoredAsMinus180) {
    Rig rig(Vf4Version::vf4tuned);
    plant_patch_sites(rig, Vf4Version::vf4tuned);
    const uint32_t a = tuned_graph(rig, 2, 0, 0, 0xFFFFFF07);
    // The changes are measured from this swatch colour to the player's own colour, so the swatch
    // must be set before the look is applied.
    naomi2::set_swatch_colour(2, 0, 0, 0x00FFFF);  // cyan: the opposite of red
    Looks l;
    l.side[0][2].own_rgb[0] = 0x01FF0000;
    naomi2::vf4_apply_look(rig.board(), l.side[0], nullptr, false);
    EXPECT_EQ(rig.get32(a), 0xFFFFFF07u) << "a slot that takes the texture's colour keeps its word";
    // Red has hue 0 and cyan 180, so the difference is 0 - 180 = -180, which is 0xFF4C in 16 bits.
    EXPECT_EQ(rig.get16(a - 4), 0xFF4Cu);  // -180
    // A sign-extended 32-bit write of -180 would leave 0xFFFF here instead of the planted zero.
    EXPECT_EQ(rig.get16(a - 2), 0u) << "the high half of the hue word is kept";
    // The difference of -0.402 is stored in hundredths as a signed byte, giving -40.
    EXPECT_EQ(int8_t(rig.get8(a - 6)), -40);  // luma: 0.299 - 0.701
    EXPECT_EQ(int8_t(rig.get8(a - 5)), 0);    // same saturation
    EXPECT_EQ(rig.get16(a - 8), 1u) << "the count is kept";
}

TEST_F(LookTest, ColourChangesAtTheirEdges) {
    using naomi2::colour_changes;
    EXPECT_EQ(colour_changes(0x00FFFF, 0xFFFFFF00, false, 0x01FF0000).hue, -180);
    // Cyan minus red is +180, yet it too comes out as -180: both ways round the half turn have one
    // stored form.
    EXPECT_EQ(colour_changes(0xFF0000, 0xFFFFFF00, false, 0x0100FFFF).hue, -180);
    // A swatch of -1 means that no base colour is known, so there is nothing to measure a change
    // from.
    const auto none = colour_changes(-1, 0xFFFFFF00, false, 0x01FF0000);
    // The bitwise OR is zero only if all three values are zero, negative ones included.
    EXPECT_EQ(none.luma | none.saturation | none.hue, 0);
    const auto masked = colour_changes(0x00FFFF, 0xFFFFFF00, true, 0x01FF0000);
    EXPECT_EQ(masked.luma | masked.saturation | masked.hue, 0);
    // Grey has no hue to turn and no saturation to scale. Luma is left out of the check because it
    // may still change.
    const auto grey_base = colour_changes(0x808080, 0xFFFFFF00, false, 0x01FF0000);
    EXPECT_EQ(grey_base.saturation | grey_base.hue, 0);
    // A colour the game shows itself aims at grey: no hue to turn to.
    EXPECT_EQ(colour_changes(0x00FFFF, 0x11223344, false, 0x01FF0000).hue, 0);
}

TEST_F(LookTest, AnOwnColourSetBackToThePriorValueRestoresThePriorWord) {
    Rig rig(Vf4Version::vf4tuned);
    plant_patch_sites(rig, Vf4Version::vf4tuned);
    const uint32_t a = tuned_graph(rig, 3, 1, 2, 0x11223344);  // R 0x33, G 0x22, B 0x11
    Looks l;
    l.side[0][3].own_rgb[2] = 0x01AABBCC;
    naomi2::vf4_apply_look(rig.board(), l.side[0], nullptr, true);
    EXPECT_EQ(rig.get32(a), 0xCCBBAA44u);
    // The record is keyed by the RAM offset of the word and holds the value from before the first
    // write, which is what a later undo puts back.
    EXPECT_EQ(rig.board().patch_record.at(a), 0x11223344u);
    // This colour yields exactly the recorded word 0x11223344, while RAM still holds 0xCCBBAA44.
    // Comparing the wanted word with the recorded one alone would wrongly find nothing to do.
    l.side[0][3].own_rgb[2] = 0x01332211;
    rig.watch();
    naomi2::vf4_apply_look(rig.board(), l.side[0], nullptr, true);
    rig.changed_and_noticed();
    EXPECT_EQ(rig.get32(a), 0x11223344u);
}

TEST_F(LookTest, BlackIsAColourAndZeroIsNone) {
    Rig rig(Vf4Version::vf4tuned);
    plant_patch_sites(rig, Vf4Version::vf4tuned);
    const uint32_t a = tuned_graph(rig, 0, 0, 0, 0x11223344);
    Looks l;
    naomi2::vf4_apply_look(rig.board(), l.side[0], nullptr, true);
    EXPECT_EQ(rig.get32(a), 0x11223344u);
    // The flag alone, with all three channels zero, is black; a plain zero, as in the apply
    // before, leaves the game's colour. The low byte 0x44 is kept in both cases.
    l.side[0][0].own_rgb[0] = naomi2::kLookColourSet;
    naomi2::vf4_apply_look(rig.board(), l.side[0], nullptr, true);
    EXPECT_EQ(rig.get32(a), 0x00000044u);
}

TEST_F(LookTest, PlayerTwosColourFillsInAndTheRecolourListFollowsTheMasks) {
    Rig rig(Vf4Version::vf4tuned);
    plant_patch_sites(rig, Vf4Version::vf4tuned);
    // Fighter 1 is of the inverted set: game costume 0 is swatch costume 1.
    naomi2::make_tex_masks(1, 1, 2, {{0xABC, 2, 1, {1, 0}}});
    const uint64_t gen = naomi2::swatch_generation.load();
    naomi2::make_tex_masks(1, 1, 2, {{0xABC, 2, 1, {1, 0}}});
    EXPECT_EQ(naomi2::swatch_generation.load(), gen) << "an equal list is no change";
    Looks l;
    // Side 0 has no colour for fighter 1, so side 1's is used. No colour records are planted in
    // this test, so the recolour list depends on the masks and looks alone.
    l.side[1][1].own_rgb[0] = 0x01123456;
    naomi2::vf4_apply_look(rig.board(), l.side[0], l.side[1], false);
    ASSERT_TRUE(rig.board().recolour);
    ASSERT_EQ(rig.board().recolour->size(), 1u);
    // The top byte that marks the colour as set is gone; the list carries plain RGB.
    EXPECT_EQ((*rig.board().recolour)[0].colour, 0x123456u);
    EXPECT_EQ((*rig.board().recolour)[0].mask->hash, 0xABCu);
    const auto kept = rig.board().recolour;
    naomi2::vf4_apply_look(rig.board(), l.side[0], l.side[1], false);
    EXPECT_EQ(rig.board().recolour, kept) << "an equal list is kept";
    naomi2::vf4_apply_look(rig.board(), nullptr, nullptr, false);
    EXPECT_FALSE(rig.board().recolour);
}

TEST_F(LookTest, PlayerRecordsTakeColoursHairAndMoves) {
    Rig rig(Vf4Version::vf4tuned);
    plant_patch_sites(rig, Vf4Version::vf4tuned);
    const naomi2::Vf4Offsets* o = naomi2::vf4_offsets_of(Vf4Version::vf4tuned);
    rig.put8(o->presence_word, 4);
    // Byte 3 of the player record is the fighter number and picks the look, which is why the look
    // below is filled in at index 5.
    rig.put8(o->player_record + 3, 0x05);
    Looks l;
    Vf4Look& look = l.side[0][5];
    look.colours[0] = 3;
    look.own_rgb[1] = 0x01000000;
    look.colours[2] = 0x21;  // cut to five bits
    look.hair = 2;
    look.eye_rgb = 0x01FFFFFF;
    look.moves = 3;
    look.b_own = 1;
    look.b.eyes = 2;
    rig.watch();
    naomi2::vf4_apply_look(rig.board(), l.side[0], nullptr, false);
    rig.changed_and_noticed();
    const uint32_t rec = o->player_record;
    // Each slot takes five bits. Slot 0 holds 3, slot 1 holds 1 although only its own colour was
    // set, and slot 2 holds 0x21 & 0x1F = 1, which together make 0x423.
    EXPECT_EQ(rig.get32(rec + o->colour_word[0]), 3u | 1u << 5 | 1u << 10);
    EXPECT_EQ(rig.get32(rec + o->colour_word[1]), 0u);
    EXPECT_EQ(rig.get8(rec + o->hair_eyes_byte), uint8_t(0x02 << 4 | 0x09));
    // The moves value starts at bit 5: 3 << 5 = 0x60.
    EXPECT_EQ(rig.get16(rec + o->look_choice_word), 0x60u);
    EXPECT_EQ(rig.get32(rec + o->item_word[0]), 0u) << "a missing item list and no items";
}

// A 4 x 2 texture with a 2 x 1 level: masked texels average (100, 50, 20).
struct Texture {
    // Texels have red in the low byte and alpha in the top one. The first three are (110, 60, 30),
    // (90, 40, 10) and (100, 50, 20), so texel 2 is itself the average.
    std::vector<uint32_t> texels{0x801E3C6E, 0x800A285A, 0x80143264, 0x11FFFFFF,
                                 0x22000000, 0x33102030, 0x44405060, 0x55708090,
                                 0x66112233, 0x77445566};
    uint32_t offset[2] = {0, 8}, width[2] = {4, 2}, height[2] = {2, 1};
    // The view points into this object and the recolouring edits the texels in place, so the
    // Texture has to outlive the view.
    naomi2::RecolourTexture view() {
        return {texels.data(), 2, offset, width, height, 0x5151};
    }
};

std::shared_ptr<const naomi2::TexMask> mask_of_first_three() {
    return std::make_shared<const naomi2::TexMask>(naomi2::TexMask{0x5151, 4, 2, {1, 1, 1, 0, 0, 0, 0, 0}});
}

TEST(TexRecolour, TheAverageTexelTakesTheTargetColour) {
    Texture t;
    const std::vector<uint32_t> before = t.texels;
    naomi2::apply_tex_recolours(t.view(), {{mask_of_first_three(), 0x2080C0}});
    // Texel 2 equals the average, so it should land on the target itself; the tolerance of 1
    // leaves room for rounding.
    const uint32_t avg = t.texels[2];
    EXPECT_NEAR(int(avg & 0xFF), 0x20, 1);
    EXPECT_NEAR(int((avg >> 8) & 0xFF), 0x80, 1);
    EXPECT_NEAR(int((avg >> 16) & 0xFF), 0xC0, 1);
    for (int i : {0, 1, 2}) EXPECT_EQ(t.texels[i] >> 24, 0x80u) << "alpha stays";
    for (int i : {3, 4, 5, 6, 7, 9}) EXPECT_EQ(t.texels[i], before[i]) << i;
    // Level 1 texel 0 looks up the mask at column 1, row 1: not masked; texel
    // 0 of level 1 reads (1, 1) and texel 1 reads (3, 1).
    EXPECT_EQ(t.texels[8], before[8]);
}

TEST(TexRecolour, AnotherHashOrSizeIsLeftAlone) {
    Texture t;
    const std::vector<uint32_t> before = t.texels;
    auto other = std::make_shared<const naomi2::TexMask>(naomi2::TexMask{0x5152, 4, 2, {1, 1, 1, 0, 0, 0, 0, 0}});
    // The hash and size match but only three of the eight mask values are there, so using this
    // mask would read past its end.
    auto small = std::make_shared<const naomi2::TexMask>(naomi2::TexMask{0x5151, 4, 2, {1, 1, 1}});
    naomi2::apply_tex_recolours(t.view(), {{other, 0x2080C0}, {small, 0x2080C0}});
    EXPECT_EQ(t.texels, before);
}

TEST(TexRecolour, ATextureMatchedTwiceIsRecolouredFromTheFirstResult) {
    // The second mask shares texel 2 with the first, so its average (and
    // with it texel 3) depends on what the first entry left.
    const auto first = mask_of_first_three();
    const auto second = std::make_shared<const naomi2::TexMask>(naomi2::TexMask{0x5151, 4, 2, {0, 0, 1, 1, 0, 0, 0, 0}});
    Texture once, twice, alone;
    naomi2::apply_tex_recolours(once.view(), {{first, 0x2080C0}});
    naomi2::apply_tex_recolours(once.view(), {{second, 0xC08020}});
    // One call with two entries has to equal two calls in the same order, so the average for the
    // second entry must be taken after the first has been written.
    naomi2::apply_tex_recolours(twice.view(), {{first, 0x2080C0}, {second, 0xC08020}});
    EXPECT_EQ(once.texels, twice.texels);
    naomi2::apply_tex_recolours(alone.view(), {{second, 0xC08020}});
    EXPECT_NE(alone.texels[3], twice.texels[3]);
    // The second mask does not cover texel 0, so that texel is unchanged in alone and recoloured
    // by the first entry in twice.
    EXPECT_NE(alone.texels[0], twice.texels[0]);
}

TEST(TexRecolour, AGreyAverageTakesTheTargetChromaFlat) {
    Texture t;
    t.texels[0] = 0xFF808080;
    t.texels[1] = 0xFF7F7F7F;
    t.texels[2] = 0xFF818181;
    // The three greys average to 0x808080, which has no chroma to turn or scale towards red, so
    // the target's chroma has to be set outright.
    naomi2::apply_tex_recolours(t.view(), {{mask_of_first_three(), 0xFF0000}});
    // Every masked texel gets red's chroma; only the luma shift differs.
    for (int i : {0, 1, 2}) {
        EXPECT_GT(int(t.texels[i] & 0xFF), 200) << i;
        EXPECT_LT(int((t.texels[i] >> 8) & 0xFF), 40) << i;
    }
}

}  // namespace
