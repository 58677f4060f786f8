// Telling the version, the offsets records and the state readers.
#include <gtest/gtest.h>

#include "game/vf4.h"
#include "tests/game/game_rig.h"

namespace {

using game_test::Rig;
using naomi2::Vf4Version;

// The serial alone is not enough: kSerialBdm and kSerialBfb each name two versions, and the medium
// chooses between them. kSerialBhx has a version on GD-ROM only. The last two rows fix the
// smallest usable image at 312 bytes; at 311 the same serial and medium give none.
TEST(Vf4Version, SerialAndMediumTellTheVersion) {
    struct Case {
        uint32_t serial;
        bool gdrom;
        size_t size;
        Vf4Version want;
    } cases[] = {
        {naomi2::kSerialBdm, false, 0x500, Vf4Version::vf4cart},
        {naomi2::kSerialBdm, true, 0x500, Vf4Version::vf4},
        {naomi2::kSerialBfb, false, 0x500, Vf4Version::vf4evoct},
        {naomi2::kSerialBfb, true, 0x500, Vf4Version::vf4evo},
        {naomi2::kSerialBhx, true, 0x500, Vf4Version::vf4tuned},
        {naomi2::kSerialBhx, false, 0x500, Vf4Version::none},
        {0x00585858, true, 0x500, Vf4Version::none},
        {naomi2::kSerialBfb, true, 312, Vf4Version::vf4evo},
        {naomi2::kSerialBfb, true, 311, Vf4Version::none},
    };
    Rig rig;
    for (const Case& c : cases) {
        rig.load(c.serial, c.gdrom, c.size);
        EXPECT_EQ(naomi2::vf4_version(rig.board()), c.want) << std::hex << c.serial << " " << c.gdrom << " " << c.size;
        EXPECT_EQ(naomi2::vf4_version_table(rig.board()), naomi2::vf4_offsets_of(c.want));
        // The table pointer is null exactly when there is no version, so callers can test the
        // pointer alone.
        EXPECT_EQ(naomi2::vf4_version_table(rig.board()) == nullptr, c.want == Vf4Version::none);
    }
}

// One rig is loaded with different games in turn, so an answer remembered from an earlier load
// would fail here.
TEST(Vf4Version, TheVersionIsToldAgainOnEveryCall) {
    Rig rig(Vf4Version::vf4evo);
    EXPECT_EQ(naomi2::vf4_gdrom_class(rig.board()), 2);
    rig.load(Vf4Version::vf4tuned);
    EXPECT_EQ(naomi2::vf4_gdrom_class(rig.board()), 4);
    EXPECT_TRUE(naomi2::vf4_gdrom_evo_or_tuned(rig.board()));
    rig.load(Vf4Version::vf4evoct);
    // A cartridge is class 0 even though its game is an Evolution.
    EXPECT_EQ(naomi2::vf4_gdrom_class(rig.board()), 0);
    EXPECT_FALSE(naomi2::vf4_gdrom_evo_or_tuned(rig.board()));
    rig.load(Vf4Version::vf4);
    EXPECT_FALSE(naomi2::vf4_gdrom_evo_or_tuned(rig.board()));
}

// Pins the numbers that the state readers and patches work from; a wrong one would make them read
// or write an unrelated place in RAM. The last column counts the code patches in each record.
TEST(Vf4Version, OffsetsRecordsHoldTheTablesValues) {
    struct Case {
        Vf4Version v;
        uint32_t player_record, stride, presence_word, item_table, fighter_byte;
        size_t code_patches;
    } cases[] = {
        {Vf4Version::vf4cart, 0x4CCA2C, 0x138, 0x1636E4, 0x297250, 0x16382C, 3},
        {Vf4Version::vf4, 0x4BBF6C, 0x138, 0x1682CC, 0x29C430, 0x168414, 3},
        {Vf4Version::vf4evoct, 0x31B0DC, 0xAC, 0x241BE8, 0x28A078, 0, 5},
        {Vf4Version::vf4evo, 0x31B55C, 0xAC, 0x30EA9C, 0x290BFC, 0, 2},
        {Vf4Version::vf4tuned, 0x37E8B4, 0x68, 0x370C84, 0x2DD3D8, 0, 3},
    };
    for (const Case& c : cases) {
        const naomi2::Vf4Offsets* o = naomi2::vf4_offsets_of(c.v);
        // Stops the test before the reads below would go through a null pointer.
        ASSERT_NE(o, nullptr);
        EXPECT_EQ(o->player_record, c.player_record);
        EXPECT_EQ(o->player_stride, c.stride);
        EXPECT_EQ(o->presence_word, c.presence_word);
        EXPECT_EQ(o->item_table, c.item_table);
        EXPECT_EQ(o->fighter_byte, c.fighter_byte);
        EXPECT_EQ(o->look_code_patches.size(), c.code_patches);
    }
    const naomi2::Vf4Offsets* evoct = naomi2::vf4_offsets_of(Vf4Version::vf4evoct);
    ASSERT_EQ(evoct->look_pointer_patches.size(), 2u);
    EXPECT_EQ(evoct->look_pointer_patches[1].game, 0x0C334118u);
    EXPECT_EQ(evoct->stub_offset, 0x19D38u);
    EXPECT_EQ(evoct->alt_item_fighter, 12u);
    const naomi2::Vf4Offsets* tuned = naomi2::vf4_offsets_of(Vf4Version::vf4tuned);
    EXPECT_EQ(tuned->colour_bits, 5u);
    EXPECT_EQ(tuned->fighter_words, 0x2926E0u);
    EXPECT_EQ(tuned->look_choice_word, 0x1Au);
    EXPECT_EQ(tuned->look_code_patches[2].patched, 0x0009);
}

// With this serial on a cartridge there is no version and so no offsets record. Readers that
// depend on the record must fail cleanly, while the music address and the player records are still
// found without it.
TEST(Vf4Version, TunedLoadedAsACartridgeAnswersOnlyMusicAndSelect) {
    Rig rig;
    rig.load(naomi2::kSerialBhx, false);
    EXPECT_EQ(naomi2::vf4_version_table(rig.board()), nullptr);
    naomi2::Vf4MatchState m;
    naomi2::Vf4RoundState r;
    EXPECT_FALSE(naomi2::vf4_read_match_state(rig.board(), m));
    EXPECT_FALSE(naomi2::vf4_read_round_state(rig.board(), r));
    // Scene 0 is the answer without a version, so it can't be told apart from a real scene 0.
    EXPECT_EQ(naomi2::vf4_scene_number(rig.board()), 0u);
    float x, y, z;
    EXPECT_FALSE(naomi2::vf4_fighter_position(rig.board(), 0, x, y, z));
    const auto& rom = rig.board().media.rom;
    // The address comes from the image bytes alone, with no medium passed in.
    EXPECT_EQ(naomi2::vf4_music_address(rom.data(), rom.data() + rom.size()), 0x5C0000u);
    uint32_t table = 0, cursor = 0;
    ASSERT_TRUE(naomi2::vf4_player_records(rig.board(), table, cursor));
    EXPECT_EQ(table, 0x247B84u);
    EXPECT_EQ(cursor, 0x31475Cu);
}

// The function takes the start and end of an image and needs at least 312 bytes, the same limit as
// the version check. A shorter image or an unknown serial gives 0.
TEST(Vf4Version, MusicAddressBySerialOnly) {
    struct Case {
        uint32_t serial;
        size_t size;
        uint32_t want;
    } cases[] = {{naomi2::kSerialBdm, 312, 0x560000}, {naomi2::kSerialBfb, 400, 0x5A0000},
                 {naomi2::kSerialBhx, 312, 0x5C0000}, {naomi2::kSerialBhx, 311, 0},
                 {0x00585858, 0x500, 0}};
    for (const Case& c : cases) {
        auto img = game_test::game_image(c.serial, c.size);
        EXPECT_EQ(naomi2::vf4_music_address(img.data(), img.data() + img.size()), c.want);
    }
}

// Scenes 0 to 5 keep their number and from 6 on it is one higher, so 6 gives 7 and 254 gives 255.
// The value 255 stays 255 and does not become 256, and a first byte other than 3 gives 255
// whatever the second holds.
TEST(Vf4State, FirstVf4ScenePairsNumberOneHigherFromSix) {
    struct Case {
        uint8_t kind, d;
        uint32_t want;
    } cases[] = {{3, 0, 0}, {3, 5, 5}, {3, 6, 7}, {3, 8, 9}, {3, 254, 255}, {3, 255, 255}, {2, 8, 255}};
    Rig rig(Vf4Version::vf4cart);
    for (const Case& c : cases) {
        rig.put8(0x16365E, c.kind);
        rig.put8(0x16365F, c.d);
        EXPECT_EQ(naomi2::vf4_scene_number(rig.board()), c.want) << int(c.kind) << " " << int(c.d);
    }
}

TEST(Vf4State, MatchStateFromEachVersionsAddresses) {
    // vf4: presence masks and fighter bytes.
    Rig rig(Vf4Version::vf4);
    rig.put8(0x168246, 3);
    // A raw 8 in the second scene byte comes out as scene 9, through the same shift from 6 on.
    rig.put8(0x168247, 8);
    // A player is present when this word shares a bit with that player's mask: 0x30 and 0x10 do,
    // 0x30 and 0x40 do not.
    rig.put32(0x1682CC, 0x30);
    rig.put32(0x10DD64, 0x10);
    rig.put32(0x10DD74, 0x40);
    // Only the low four bits are the fighter: 0xF5 gives 5. The high bits are set here to show
    // that they are dropped.
    rig.put8(0x168414, 0xF5);
    rig.put8(0x168418, 0x0C);
    rig.put8(0x1682E0, 2);
    rig.put8(0x1682E1, 1);
    naomi2::Vf4MatchState m;
    ASSERT_TRUE(naomi2::vf4_read_match_state(rig.board(), m));
    EXPECT_EQ(m.scene, 9u);
    EXPECT_EQ(m.p1_present, 1);
    EXPECT_EQ(m.p2_present, 0);
    EXPECT_EQ(m.p1_fighter, 5u);
    EXPECT_EQ(m.p2_fighter, 12u);
    EXPECT_EQ(m.p1_rounds, 2u);
    EXPECT_EQ(m.p2_rounds, 1u);

    // vf4evo: presence from bit 2 of the presence bytes, fighters from the records.
    rig.load(Vf4Version::vf4evo);
    rig.put32(0x1FE184, 15);
    rig.put8(0x30EA9C, 0x04);
    // 0x03 has its two lowest bits set but not bit 2, so player 2 counts as absent although the
    // byte isn't zero.
    rig.put8(0x30EA9D, 0x03);
    // The fighter is the low half of byte 3 in each player's record, and the records lie 0xAC
    // apart: 0x27 gives 7 and 0x1D gives 13.
    rig.put8(0x31B55C + 3, 0x27);
    rig.put8(0x31B55C + 0xAC + 3, 0x1D);
    ASSERT_TRUE(naomi2::vf4_read_match_state(rig.board(), m));
    EXPECT_EQ(m.scene, 15u);
    EXPECT_EQ(m.p1_present, 1);
    EXPECT_EQ(m.p2_present, 0);
    EXPECT_EQ(m.p1_fighter, 7u);
    EXPECT_EQ(m.p2_fighter, 13u);
}

TEST(Vf4State, RoundStatePhases) {
    Rig rig(Vf4Version::vf4tuned);
    const uint32_t state = 0x24313C, scene = 0x243148;
    // Cursor rows with fighters 4 and 9 in byte 1.
    rig.put8(0x3778DC, 2);
    rig.put8(0x3778DD, 5);
    rig.put8(0x2997C0 + 2 * 12 + 1, 0x14);
    rig.put8(0x2997C0 + 5 * 12 + 1, 0x09);
    // The player records hold other fighters, 1 and 2, so each case shows which of the two sources
    // was used.
    rig.put8(0x37E8B4 + 3, 1);
    rig.put8(0x37E8B4 + 0x68 + 3, 2);
    struct Case {
        uint32_t s, c;
        uint8_t p1_rounds;
        uint32_t phase;
        uint8_t start;
        int32_t f1, f2;
    } cases[] = {
        {2, 0, 0, 1, 0, 4, 9},  {3, 4, 0, 1, 0, 1, 2},  {3, 5, 0, 0, 0, 1, 2}, {3, 9, 0, 2, 1, 1, 2},
        {3, 9, 1, 2, 0, 1, 2},  {3, 15, 0, 2, 0, 1, 2}, {3, 16, 0, 0, 0, 1, 2}, {1, 9, 0, 0, 0, 1, 2},
    };
    for (const Case& c : cases) {
        rig.put32(state, c.s);
        rig.put32(scene, c.c);
        rig.put8(0x2925D0, c.p1_rounds);
        naomi2::Vf4RoundState r;
        ASSERT_TRUE(naomi2::vf4_read_round_state(rig.board(), r));
        EXPECT_EQ(r.phase, c.phase) << c.s << " " << c.c;
        EXPECT_EQ(r.match_start, c.start) << c.s << " " << c.c;
        EXPECT_EQ(r.p1_fighter, c.f1) << c.s << " " << c.c;
        EXPECT_EQ(r.p2_fighter, c.f2) << c.s << " " << c.c;
    }
    for (Vf4Version v : {Vf4Version::vf4, Vf4Version::vf4cart}) {
        rig.load(v);
        naomi2::Vf4RoundState r;
        EXPECT_FALSE(naomi2::vf4_read_round_state(rig.board(), r));
        // On failure the output still equals a freshly made state, with nothing half filled in.
        EXPECT_EQ(r, naomi2::Vf4RoundState{});
    }
}

// An item's number is its place in the list counted from 1, over all entries and not just the
// matching ones: the row {2, 0} is third, so it gives 3. The row {1, 255} matches type 1 but is
// left out.
TEST(Vf4State, ItemListsFromTheHeaders) {
    Rig rig(Vf4Version::vf4evoct);
    // Fighter 3: a count in bytes (3 entries of 12), entries at 0x0C500000.
    const uint32_t header = 0x28A078 + 3 * 0x10, entries = 0x500000;
    rig.put32(header, 36);
    // The upper address bits are ignored: 0x8C500000 leads to the same RAM offset, 0x500000, as
    // 0x0C500000 does.
    rig.put32(header + 4, 0x8C500000);
    const uint8_t rows[3][2] = {{1, 0}, {1, 255}, {2, 0}};
    for (uint32_t i = 0; i < 3; ++i) {
        rig.put8(entries + i * 12, rows[i][0]);
        rig.put8(entries + i * 12 + 1, rows[i][1]);
        rig.put32(entries + i * 12 + 4, 1);
    }
    std::vector<uint8_t> items;
    naomi2::vf4_item_list(items, rig.board(), 3, 1);
    EXPECT_EQ(items, std::vector<uint8_t>({1}));
    naomi2::vf4_item_list(items, rig.board(), 3, 2);
    EXPECT_EQ(items, std::vector<uint8_t>({3}));
    // The list still holds the 3 from the call before, so this also shows that a fighter out of
    // range empties it.
    naomi2::vf4_item_list(items, rig.board(), 16, 1);
    EXPECT_TRUE(items.empty());
    naomi2::vf4_item_list(items, rig.board(), 3, 4);
    EXPECT_TRUE(items.empty());

    // Fighter 12 takes the other header only while its switch byte is set.
    rig.put32(0x28A1A8, 12);
    rig.put32(0x28A1AC, 0x0C500000);
    naomi2::vf4_item_list(items, rig.board(), 12, 1);
    // With the switch byte clear the ordinary header of fighter 12 is used, and this test never
    // filled that one in.
    EXPECT_TRUE(items.empty());
    rig.put8(0x3001CC, 1);
    naomi2::vf4_item_list(items, rig.board(), 12, 1);
    EXPECT_EQ(items, std::vector<uint8_t>({1}));

    // vf4: counts in entries, bias 192: a count of 64 is too many, 63 is not.
    rig.load(Vf4Version::vf4);
    const uint32_t h = 0x29C430 + 2 * 0x14;
    rig.put32(h + 4, 0x0C600000);
    rig.put8(0x600000, 0);
    // The word at + 4 must be nonzero for an entry to count. The other 62 entries also have type
    // 0, but their word is zero, so one item is found below.
    rig.put32(0x600004, 1);
    // With the bias, the last of 64 items would be 64 + 192 = 256, which no longer fits the byte
    // each item is stored in; with 63 it is 255.
    rig.put32(h, 64);
    naomi2::vf4_item_list(items, rig.board(), 2, 0);
    EXPECT_TRUE(items.empty());
    rig.put32(h, 63);
    naomi2::vf4_item_list(items, rig.board(), 2, 0);
    // First entry: 0 + 1 + 192 = 193.
    EXPECT_EQ(items, std::vector<uint8_t>({193}));
    // A zero entry pointer gives nothing; entries running past the RAM neither.
    rig.put32(h + 4, 0);
    naomi2::vf4_item_list(items, rig.board(), 2, 0);
    EXPECT_TRUE(items.empty());
    // This is 256 bytes below 0x0E000000, while 63 entries of at least 8 bytes need 504.
    rig.put32(h + 4, 0x0DFFFF00);
    naomi2::vf4_item_list(items, rig.board(), 2, 0);
    EXPECT_TRUE(items.empty());
}

// Each coordinate must lie within 1000 units of zero on either side; 1000 itself is already
// refused. One bad coordinate rejects the whole position.
TEST(Vf4State, FighterPositionsMustBePlausible) {
    Rig rig(Vf4Version::vf4evo);
    // The second of the object pointers belongs to fighter 1, and its position lies 164 bytes into
    // the object as three floats.
    rig.put32(0x267AB4 + 4, 0x8C400000);
    const uint32_t at = 0x400000 + 164;
    struct Case {
        float x, y, z;
        bool ok;
    } cases[] = {{0, 0, 1000, false}, {999.9f, -999.9f, 0, true}, {0, -1000.5f, 0, false}};
    for (const Case& c : cases) {
        rig.putf(at, c.x);
        rig.putf(at + 4, c.y);
        rig.putf(at + 8, c.z);
        float x = 7, y = 7, z = 7;
        EXPECT_EQ(naomi2::vf4_fighter_position(rig.board(), 1, x, y, z), c.ok);
        if (c.ok) {
            EXPECT_EQ(x, c.x);
        }
    }
    // An object pointer below RAM or one whose position leaves it.
    rig.put32(0x267AB4 + 4, 0x0B000000);
    float x, y, z;
    EXPECT_FALSE(naomi2::vf4_fighter_position(rig.board(), 1, x, y, z));
    // The pointer itself is still inside RAM, 16 bytes before the end, but 164 bytes further on is
    // not. The check has to cover the position as well as the pointer.
    rig.put32(0x267AB4 + 4, 0x0DFFFFF0);
    EXPECT_FALSE(naomi2::vf4_fighter_position(rig.board(), 1, x, y, z));
    // The first VF4 keeps its fighters at fixed addresses 1960 bytes apart.
    rig.load(Vf4Version::vf4cart);
    // Fighter 1 is one step of 1960 bytes on, the position is 120 bytes into the record, and y
    // follows x by 4.
    rig.putf(0x4537C4 + 1960 + 120 + 4, 12.5f);
    ASSERT_TRUE(naomi2::vf4_fighter_position(rig.board(), 1, x, y, z));
    EXPECT_EQ(y, 12.5f);
}

// The list is not sorted by number: it begins with 16 and ends with 11, so a stage has to be
// looked up by its number and not used as an index.
TEST(Vf4State, StageCodes) {
    const auto& s = naomi2::vf4_stage_codes();
    ASSERT_EQ(s.size(), 15u);
    EXPECT_EQ(s.front().number, 16u);
    EXPECT_STREQ(s.front().code, "djo");
    EXPECT_EQ(s.back().number, 11u);
    EXPECT_STREQ(s.back().code, "dur");
}

}  // namespace
