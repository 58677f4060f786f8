// Loading cartridge sets (both member lists) and a GD-ROM set's game file
// into the media board.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "board/media/game_loading.h"
#include "board/media/media_board.h"
#include "board/romset/romset.h"
#include "tests/board/media/cart_sets.h"
#include "tests/board/romset/temp_dir.h"
#include "tests/support/zip_writer.h"

namespace {

using media_test::ChipRow;
using naomi2::MediaBoard;

// Chip images are compared as little-endian words: bytes DE C0 in the image read as 0xC0DE.
uint16_t le16(const std::vector<uint8_t>& v, size_t at) { return uint16_t(v[at] | v[at + 1] << 8); }

// Built once: the two full sets are large.
class GameLoading : public ::testing::Test {
protected:
    // Google Test runs this once before the suite's first test. Both tests load from the same two
    // zips, so a test added here must leave those files as they are.
    static void SetUpTestSuite() {
        dir = new TempDir;
        dir->put("vf4cart.zip", zipw::make_zip(media_test::set_members(media_test::bank_list())));
        dir->put("vf4evoct.zip", zipw::make_zip(media_test::set_members(media_test::m2_list())));
    }
    static void TearDownTestSuite() {
        delete dir;
        dir = nullptr;
    }
    // Owned by the suite, not by a test: set in SetUpTestSuite and deleted in TearDownTestSuite,
    // so it is valid only between the two.
    static TempDir* dir;
};
TempDir* GameLoading::dir = nullptr;

// Checks both layouts that one list can hold: chips whose words alternate with a partner's, and
// chips stored in one run. The words expected for row i come from first_word(i), second_word(i)
// and last_word(i).
TEST_F(GameLoading, InterleavedListPlacesWordsAndMirrorsTheFirstBank) {
    MediaBoard m;
    // A stale value, so that the check for 0x500 below proves that loading resets the registers.
    m.dma_offset = 7;
    ASSERT_TRUE(naomi2::load_game_roms(m, dir->file("vf4cart.zip"))) << m.error;
    EXPECT_TRUE(m.error.empty());
    EXPECT_FALSE(m.gdrom);
    EXPECT_FALSE(m.m2);
    // An assertion that stops the test, because the fixed offsets below would index outside a
    // smaller image.
    ASSERT_EQ(m.rom.size(), 0xB000000u);
    EXPECT_EQ(m.dma_offset, 0x500u) << "the registers are reset";
    const auto& rows = media_test::bank_list();
    for (size_t i = 0; i < rows.size(); ++i) {
        const ChipRow& r = rows[i];
        SCOPED_TRACE(r.member);
        EXPECT_EQ(le16(m.rom, r.offset), media_test::first_word(i));
        if (r.interleaved) {
            // An interleaved chip owns two bytes out of four, so its second word lands 4 bytes on
            // and the partner's word lies between.
            EXPECT_EQ(le16(m.rom, r.offset + 4), media_test::second_word(i));
            // A chip of r.size bytes spreads over twice that span. For 0x800000 bytes the last
            // word is at 2 * 0x800000 - 4 = 0xFFFFFC past the offset; the two bytes after it
            // belong to the partner.
            EXPECT_EQ(le16(m.rom, r.offset + 2 * size_t(r.size) - 4), media_test::last_word(i));
        } else {
            EXPECT_EQ(le16(m.rom, r.offset + 2), media_test::second_word(i));
            EXPECT_EQ(le16(m.rom, r.offset + r.size - 2), media_test::last_word(i));
        }
    }
    // Bytes 0 and 1 of a chip at its offset and offset + 1, bytes 2 and 3 at +4 and +5.
    EXPECT_EQ(m.rom[0x1000000], 0xDE);
    EXPECT_EQ(m.rom[0x1000001], 0xC0);
    EXPECT_EQ(m.rom[0x1000004], 0x01);
    EXPECT_EQ(m.rom[0x1000005], 0xD0);
    EXPECT_EQ(le16(m.rom, 0x1000002), media_test::first_word(2)) << "the partner chip's word";
    // The 12 MB from 0x1000000 must appear again from 0x400000, which fills the image right up to
    // 0x1000000.
    EXPECT_EQ(0, std::memcmp(m.rom.data() + 0x400000, m.rom.data() + 0x1000000, 0xC00000));
    // The range skips the marker words at both ends of the first 4 MB (bytes 0 to 3 and the last
    // two), so what lies between must be zero.
    EXPECT_TRUE(std::all_of(m.rom.begin() + 4, m.rom.begin() + 0x3FFFFE, [](uint8_t b) { return b == 0; }));
}

// This list has no interleaving: the second word follows at +2 and the last one ends at offset +
// size.
TEST_F(GameLoading, M2ListLeavesTheGapsFilled) {
    MediaBoard m;
    ASSERT_TRUE(naomi2::load_game_roms(m, dir->file("vf4evoct.zip"))) << m.error;
    EXPECT_TRUE(m.m2);
    EXPECT_FALSE(m.gdrom);
    ASSERT_EQ(m.rom.size(), 0xB800000u);
    const auto& rows = media_test::m2_list();
    for (size_t i = 0; i < rows.size(); ++i) {
        SCOPED_TRACE(rows[i].member);
        EXPECT_EQ(le16(m.rom, rows[i].offset), media_test::first_word(i));
        EXPECT_EQ(le16(m.rom, rows[i].offset + 2), media_test::second_word(i));
        EXPECT_EQ(le16(m.rom, rows[i].offset + rows[i].size - 2), media_test::last_word(i));
    }
    // No chip covers 0x400000 to 0x7FFFFF, and such a gap must hold 0xFF, not zero.
    EXPECT_TRUE(std::all_of(m.rom.begin() + 0x400000, m.rom.begin() + 0x800000, [](uint8_t b) { return b == 0xFF; }));
    EXPECT_EQ(m.read(0x5F7014), 0xFFFFu) << "m2: the count reads back";
}

// Each case breaks one chip of a set and expects the exact message, together with the state that
// the failed load leaves in the board.
TEST(GameLoadingFailures, MessagesOfBrokenSets) {
    struct Case {
        const char* zip_name;
        // Picks the rows the zip is built from. It does not tell the loader which list to use; the
        // last case shows that the two can differ.
        bool m2_list;
        media_test::SetOptions options;
        const char* keep_to;  // the zip holds the rows up to this one
        std::string message;  // "@" stands for the zip's path
        // Whether the loader settled on the m2 list, which is known even though loading then
        // fails.
        bool m2_after;
    };
    const Case cases[] = {
        {"vf4cart.zip", false, {.leave_out = "mpr-23913.ic18"}, "mpr-23914.ic19s", "mpr-23913.ic18 not found in @", false},
        {"vf4cart.zip", false, {.one_short = "epr-23934.ic11"}, "epr-23934.ic11", "epr-23934.ic11 has the wrong size: 4194303 bytes, expected 4194304", false},
        {"vf4cart.zip", false, {.one_short = "mpr-23912.ic17s"}, "mpr-23912.ic17s", "mpr-23912.ic17s has the wrong size: 8388607 bytes, expected 8388608", false},
        {"vf4evoct.zip", true, {.one_short = "mpr-23774.ic1"}, "mpr-23774.ic1", "mpr-23774.ic1 has the wrong size: 16777215 bytes, expected 16777216", true},
        // Named like the m2 set but without its program chip: the other list.
        {"vf4evoct.zip", true, {.leave_out = "epr-23785.ic22"}, "mpr-23776.ic3", "epr-23934.ic11 not found in @", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        TempDir d;
        // Only the members up to the failing one matter; keep the zip small.
        auto rows = c.m2_list ? media_test::m2_list() : media_test::bank_list();
        auto at = std::find_if(rows.begin(), rows.end(), [&](const ChipRow& r) { return std::string(r.member) == c.keep_to; });
        // The row found stays and those after it go. rows is a copy, so the shared lists keep
        // their full length for the next case.
        if (at != rows.end()) rows.erase(at + 1, rows.end());
        std::string zip = d.put(c.zip_name, zipw::make_zip(media_test::set_members(rows, c.options)));
        MediaBoard m;
        EXPECT_FALSE(naomi2::load_game_roms(m, zip));
        std::string want = c.message;
        // The path is known only once the zip has been written, so the placeholder is replaced
        // here.
        if (auto p = want.find('@'); p != std::string::npos) want.replace(p, 1, zip);
        EXPECT_EQ(m.error, want);
        EXPECT_EQ(m.m2, c.m2_after);
        // The image already has the full size of the chosen list when a chip fails, so a non-empty
        // rom does not mean that loading succeeded.
        EXPECT_EQ(m.rom.size(), c.m2_after ? 0xB800000u : 0xB000000u);
    }
}

// A hundred 0x20 bytes contain no zip signature, so the failure comes from opening the archive,
// before any chip's size could be compared.
TEST(GameLoadingFailures, UnreadableZipKeepsTheReadersMessage) {
    TempDir d;
    std::string zip = d.put("vf4cart.zip", std::vector<uint8_t>(100, 0x20));
    MediaBoard m;
    EXPECT_FALSE(naomi2::load_game_roms(m, zip));
    EXPECT_FALSE(m.error.empty());
    EXPECT_EQ(m.error.find("has the wrong size"), std::string::npos) << m.error;
}

TEST(GameLoadingGdrom, GameFileGoesIntoTheDimmBoard) {
    const std::string zip = std::string(QV_SOURCE_DIR) + "/tests/data/chd/sets/hd-direct/vf4.zip";
    std::vector<uint8_t> want;
    std::string error;
    // The expected bytes come from calling the disc loader directly, so the test checks that
    // load_game_roms passes the same data on unchanged.
    naomi2::load_gdrom_game(want, zip, error);
    ASSERT_FALSE(want.empty()) << error;
    MediaBoard m;
    // Leftovers of an earlier cartridge: loading a disc set must clear the m2 flag as well as the
    // port offset.
    m.m2 = true;
    m.pio_offset = 99;
    ASSERT_TRUE(naomi2::load_game_roms(m, zip)) << m.error;
    EXPECT_TRUE(m.gdrom);
    EXPECT_FALSE(m.m2);
    EXPECT_EQ(m.rom, want);
    EXPECT_EQ(m.pio_offset, 0u);
    // With the offset back at 0, the data port returns the first two bytes of the game, low byte
    // first.
    EXPECT_EQ(m.read(0x5F7008), uint32_t(want[0] | want[1] << 8));
    EXPECT_EQ(m.read(0x5F704C), 0x0111u) << "a DIMM board's status word";
}

TEST(GameLoadingGdrom, MissingDiscFilesFail) {
    TempDir d;
    MediaBoard m;
    EXPECT_FALSE(naomi2::load_game_roms(m, d.file("vf4.zip")));
    // The set counts as a disc game even when its files are missing, so gdrom alone does not show
    // that a game is present.
    EXPECT_TRUE(m.gdrom);
    EXPECT_NE(m.error.find(" not found in "), std::string::npos) << m.error;
}

}  // namespace
