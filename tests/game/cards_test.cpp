// Player cards: the card image and its CRCs, the reader exchange, the
// result block, the name plate and the team names.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "game/cards.h"
#include "game/vf4.h"
#include "tests/game/game_rig.h"

namespace {

using game_test::Rig;
using naomi2::Vf4CardRecord;
using naomi2::Vf4Version;

// Builds the value from single bytes, low byte first, so it can read at odd offsets such as img +
// 25 and does not depend on the host's byte order.
uint16_t le16(const uint8_t* p) { return uint16_t(p[0] | p[1] << 8); }

TEST(CardCrc, StandardCheckValues) {
    // Spelled as nine characters, not a string literal, so no terminating zero can slip into the
    // CRC.
    const uint8_t check[] = {'1', '2', '3', '4', '5', '6', '7', '8', '9'};
    EXPECT_EQ(naomi2::crc16_xmodem(check, 9), 0x31C3);
    EXPECT_EQ(naomi2::crc16_umts(check, 9), 0xFEE8);
}

// The values are picked to push past the limits of the image: fighter 3 has a rank above 30 and a
// number above 65535, and the name is longer than the 19 characters that fit. Fighter 5 has a low
// rank and its last field set, for the colour case. Tests that change an expected value here
// affect every test that starts from this card.
Vf4CardRecord sample_card() {
    Vf4CardRecord c;
    c.in_use = 1;
    c.card_name = "akira yuki the twenty-fiv";  // 25 characters
    c.emblem = 200;
    c.current_fighter = 3;
    c.fighters[3] = {31, 70000, 12, 0};
    c.fighters[5] = {4, 300, 300, 1};
    c.records[3][2] = 1;
    c.records[3][3] = 2;
    c.records[3][6] = 3;
    return c;
}

// The image holds two checked blocks and a copy of the first. The first block starts at 22 with
// its CRC at 20 and covers l1 bytes; the second starts at b with its CRC just before it and covers
// l2 bytes. On Final Tuned that gives 22 + 22 = 44 for the second CRC, 46 for its block, and 46 +
// 58 = 104 for the copy. On Evolution the same sums give 46, 48 and 102.
struct ImageLayout {
    bool tuned;
    uint32_t b, l1, l2;
    uint8_t kind;
    uint16_t (*crc)(const uint8_t*, size_t);
};

TEST(CardImage, FieldsAreClampedCutAndChecked) {
    for (const ImageLayout& l : {ImageLayout{true, 46, 22, 58, 0xB3, naomi2::crc16_umts},
                                 ImageLayout{false, 48, 24, 54, 0xA3, naomi2::crc16_xmodem}}) {
        SCOPED_TRACE(l.tuned ? "vf4tuned" : "vf4evo");
        uint8_t img[128];
        naomi2::vf4_card_image(sample_card(), l.tuned, nullptr, img);
        EXPECT_EQ(img[0], 0x10);
        EXPECT_EQ(le16(img + 12), 0x6C04);
        EXPECT_EQ(img[22], l.kind);
        EXPECT_EQ(img[23], 3);
        EXPECT_EQ(img[24], 30) << "rank 31 is written as 30";
        EXPECT_EQ(le16(img + 25), 65535) << "70000 is written as 65535";
        EXPECT_EQ(le16(img + 27), 12);
        // 70000 + 12 + 600 is above 510: T = 511, plus 2 on Final Tuned.
        EXPECT_EQ(le16(img + 37), l.tuned ? 513 : 511);
        EXPECT_EQ(img[l.b], 0x60);
        EXPECT_EQ(img[l.b + 1], 0x48);
        EXPECT_EQ(img[l.b + 2], 0) << "no rank colour";
        EXPECT_EQ(img[l.b + 3], 0);
        EXPECT_EQ(img[l.b + 17], 174);
        // The length of 20 is given on both sides so that the zero after the 19 kept letters is
        // compared too. The name also comes out in capitals.
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(img + l.b + 18), 20),
                  std::string("AKIRA YUKI THE TWEN\0", 20));
        EXPECT_EQ(le16(img + 20), l.crc(img + 22, l.l1));
        EXPECT_EQ(le16(img + l.b - 2), l.crc(img + l.b, l.l2));
        // The image ends with a copy of the first CRC and its block: on Final Tuned bytes 104-127
        // must equal bytes 20-43.
        EXPECT_EQ(std::memcmp(img + 128 - (l.l1 + 2), img + 20, l.l1 + 2), 0);
    }
    uint8_t img[128];
    naomi2::vf4_card_image(sample_card(), true, nullptr, img);
    // Four two-bit values share a byte. The record's 2 and 3 land in bits 0-1 and 6-7, giving 2 +
    // 192 = 194; the record's 1 lands in the top bits of the next byte.
    EXPECT_EQ(img[42], uint8_t(2 | 0 << 2 | 0 << 4 | 3 << 6));
    EXPECT_EQ(img[43], uint8_t(1 << 6));
    Vf4CardRecord low = sample_card();
    // Fighter 5 has rank 4 with the colour flag set, which gives fixed colours and needs no board.
    low.current_fighter = 5;
    naomi2::vf4_card_image(low, false, nullptr, img);
    EXPECT_EQ(img[48 + 2], 0x5E) << "ranks 0-9 with the colour flag";
    EXPECT_EQ(img[48 + 3], 0x5E);
}

TEST(CardImage, HighRanksTakeTheirColoursFromTheRankTable) {
    Rig rig(Vf4Version::vf4evo);
    // The table has 8 bytes for each rank, so rank 20 starts 160 bytes in. Its first two words
    // give the two colour bytes: here 5 comes out as 64 and 200 as 127.
    rig.put16(0x16F254 + 8 * 20, 5);
    rig.put16(0x16F254 + 8 * 20 + 2, 200);
    Vf4CardRecord c = sample_card();
    c.fighters[3] = {20, 1, 1, 1};
    uint8_t img[128];
    naomi2::vf4_card_image(c, false, &rig.board(), img);
    EXPECT_EQ(img[48 + 2], 4 << 4);
    EXPECT_EQ(img[48 + 3], 127);
}

// Each call of field() stands for one field of the game. The records and the board stay alive
// between calls, so what one field leaves in them decides what the next one does; tests must count
// their calls.
struct TunedCards : ::testing::Test {
    Rig rig{Vf4Version::vf4tuned};
    Vf4CardRecord cards[2];
    void field() { naomi2::vf4_apply_cards(rig.board(), cards, true); }
    naomi2::Maple::Card& reader(int p) { return rig.board().maple.cards[p]; }
};

TEST_F(TunedCards, TheReaderGetsTheImageAndANewNameEjectsItFor20Fields) {
    cards[0] = sample_card();
    rig.watch();
    field();
    rig.changed_and_noticed();
    EXPECT_EQ(reader(0).inserted, 1);
    EXPECT_EQ(reader(1).inserted, 0);
    EXPECT_EQ(rig.get8(0x375B00), 1);
    EXPECT_EQ(rig.get8(0x375B2C), 8);
    uint8_t img[128];
    // The expected image is built with the same board, as the reader's copy was, so that both see
    // the same RAM.
    naomi2::vf4_card_image(cards[0], true, &rig.board(), img);
    EXPECT_EQ(std::memcmp(reader(0).data, img, 128), 0);
    EXPECT_EQ(cards[0].card_in_reader, cards[0].card_name);
    cards[0].card_name = "SARAH";
    field();
    EXPECT_EQ(reader(0).inserted, 0) << "ejected";
    // The field that ejected the card counts as the first, so these 19 make 20 without a card. Two
    // more calls follow before the card must be back, which leaves the exact field of the return
    // open.
    for (int i = 0; i < 19; ++i) field();
    EXPECT_EQ(reader(0).inserted, 0) << "still out after 19 fields";
    field();
    field();
    EXPECT_EQ(reader(0).inserted, 1);
    // 46 is where Final Tuned's second block starts, and the name lies 18 bytes into it.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(reader(0).data + 46 + 18)), "SARAH");
    cards[0].in_use = 0;
    field();
    EXPECT_EQ(reader(0).inserted, 0) << "profile off: ejected on the next field";
}

TEST_F(TunedCards, AnImageTheGameWroteIsNotRebuilt) {
    cards[0] = sample_card();
    field();
    // The XOR makes sure the byte differs from what was built, whatever it was. The record itself
    // is unchanged, so a rebuild on the next field would show up as the old byte.
    reader(0).data[30] ^= 0x55;
    const uint8_t kept = reader(0).data[30];
    field();
    EXPECT_EQ(reader(0).data[30], kept);
}

TEST_F(TunedCards, TheNamePlateIsCutTo19) {
    cards[1] = sample_card();
    cards[1].name_plate = "a name plate of 25 chars!";
    field();
    // The second player's plate starts 21 bytes after the first's: 19 letters, the ending zero and
    // one more byte, which must be zero as well.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(rig.ram() + 0x41F2E0 + 21)), "A NAME PLATE OF 25 ");
    EXPECT_EQ(rig.get8(0x41F2E0 + 21 + 20), 0);
}

// The word at block + 100 drives the exchange, and the three calls of field() follow it: at 2 the
// block is filled from the record, at 4 the results are seen, and at 0 they are added to the
// record. Skipping a step would leave nothing to add.
TEST_F(TunedCards, AResultBlockCarriesTheMatchBackIntoTheRecord) {
    const uint32_t block = 0x4313C4;
    cards[0] = sample_card();
    cards[0].chosen_card_item = 1;
    cards[0].match_stamp[0] = 7.0f;
    // This byte names the fighter being played, so the results must go to records[3].
    rig.put8(0x37E8B4 + 3, 3);
    cards[0].records[3][12] = 0xFE;
    cards[0].records[3][13] = 0xFF;  // counter 0 at 65534
    rig.put32(block + 100, 2);  // the game waits for data
    field();
    EXPECT_EQ(rig.get8(block + 1), 2);
    EXPECT_EQ(rig.get8(block + 2), 1) << "the chosen item";
    EXPECT_EQ(rig.get8(block + 4), 1) << "a new item is marked";
    EXPECT_EQ(rig.get8(block + 3), 2);
    EXPECT_EQ(rig.get8(block + 52), 0xFE);
    // The waiting bit stays set and the new bits are added: 2 | 16 | 5 = 23.
    EXPECT_EQ(rig.get32(block + 100), 2u | 1u << 4 | 5u);
    EXPECT_EQ(cards[0].marked_card_item, 1);
    EXPECT_EQ(cards[0].block_written, 1);
    // The game writes its results: counter 0 gains 5, counter 1 gains 2.
    rig.put8(block + 24, 5);
    // Each counter has one byte of gain in the block. Counter 0 would reach 65534 + 5 = 65539 and
    // must stop at 65535 instead of wrapping to 3.
    rig.put8(block + 25, 2);
    rig.put8(block - 20, 1);
    rig.put32(block + 100, 4);
    field();
    EXPECT_EQ(cards[0].results_present, 1);
    rig.put32(block + 100, 0);
    field();
    EXPECT_EQ(cards[0].update_pending, 1);
    EXPECT_EQ(cards[0].update_fighter, 3);
    const auto& r = cards[0].records[3];
    EXPECT_EQ(le16(r.data() + 12), 65535) << "saturates";
    EXPECT_EQ(le16(r.data() + 14), 2);
    EXPECT_EQ(r[0], 1) << "one more play";
    EXPECT_EQ(r[4], 1) << "the marked item is no longer new";
    // This is the low byte of the saturated counter.
    EXPECT_EQ(cards[0].updated_counters[0], 0xFF);
}

TEST_F(TunedCards, TeamNamesGoWhereTheTextTableAsks) {
    cards[0] = sample_card();
    cards[0].team_name = "Team `Tilde~";
    // Entry 31 of a table with 20-byte rows, whose text pointer lies 8 bytes in. The address
    // 0x0C236ED8 is offset 0x236ED8 in RAM.
    rig.put32(0x187B74 + 20 * 31 + 8, 0x0C236ED8);
    field();
    // The backtick and the tilde become spaces, while the case is kept, unlike on the card and the
    // name plate.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(rig.ram() + 0x236ED8)), "Team  Tilde ");
}

TEST_F(TunedCards, ThePanelFollowsThePredictedCursor) {
    const uint32_t rec = 0x37E8B4, panel = 0x37E4F4;
    uint32_t table = 0, cursor = 0;
    // An ASSERT, because with table and cursor left at 0 the writes below would land at the start
    // of RAM.
    ASSERT_TRUE(naomi2::vf4_player_records(rig.board(), table, cursor));
    rig.put32(0x24313C, 2);  // selecting
    rig.put8(rec + 2, 1);    // the select panel is shown
    rig.put8(rec + 3, 0);
    for (uint32_t row = 0; row < 15; ++row) {
        rig.put8(table + 12 * row, 1);  // the row offers a fighter
        rig.put8(table + 12 * row + 1, uint8_t(row));
    }
    rig.put8(table + 12 * 1, 0);  // cell 1 offers none, though it names fighter 1
    rig.put8(cursor, 0);
    cards[0] = sample_card();
    cards[0].panel_follows_cursor = 1;
    cards[0].fighters[2] = {12, 300, 70000, 0};
    naomi2::Maple& maple = rig.board().maple;
    maple.inputs[0] = 0x0400;  // right: over cell 1 to cell 2
    rig.watch();
    field();
    rig.changed_and_noticed();
    // The game's record and the panel's copy must agree, and 70000 is capped here as on the card.
    for (uint32_t at : {rec, panel}) {
        EXPECT_EQ(rig.get8(at + 3), 2);
        EXPECT_EQ(rig.get8(at + 4), 12);
        EXPECT_EQ(rig.get16(at + 6), 300);
        EXPECT_EQ(rig.get16(at + 8), 65535);
    }
    // Held: the next move comes 16 fields after the press.
    cards[0].fighters[0] = {7, 1, 1, 0};
    rig.put8(rec + 3, 0);
    for (int i = 0; i < 15; ++i) field();
    EXPECT_EQ(rig.get8(panel + 3), 0) << "no move while held for 15 fields";
    // The 16th held field. The cursor in RAM is still at 0, so the repeated move again skips cell
    // 1 and ends on fighter 2.
    field();
    EXPECT_EQ(rig.get8(panel + 3), 2);
    // A pressed presence bit stops the follower.
    rig.put8(0x370C84, 1);
    // 9 is a marker: fighter 2 would replace it if the follower still ran. The stick is released
    // for one field first, so that the next input is a new press and not a held one.
    rig.put8(panel + 3, 9);
    maple.inputs[0] = 0;
    field();
    maple.inputs[0] = 0x0400;
    field();
    EXPECT_EQ(rig.get8(panel + 3), 9);
}

TEST(EvoCards, TheCallWordFollowsTheCards) {
    Rig rig(Vf4Version::vf4evo);
    rig.put32(0x19D38, 0xE000000B);
    rig.put32(0x46520, 0x0C021180);
    Vf4CardRecord cards[2];
    cards[1] = sample_card();
    // One card in use is enough to switch the call word, even when it is the second player's.
    naomi2::vf4_apply_cards(rig.board(), cards, true);
    EXPECT_EQ(rig.get32(0x46520), 0x0C019D38u);
    EXPECT_EQ(rig.board().maple.cards[1].inserted, 1);
    cards[1].in_use = 0;
    naomi2::vf4_apply_cards(rig.board(), cards, true);
    EXPECT_EQ(rig.get32(0x46520), 0x0C021180u);
    // The word is neither of the two expected values, so it must survive although a card is in use
    // again.
    rig.put32(0x46520, 0x12345678);
    cards[1].in_use = 1;
    naomi2::vf4_apply_cards(rig.board(), cards, true);
    EXPECT_EQ(rig.get32(0x46520), 0x12345678u) << "an unknown call word stops the field";
}

}  // namespace
