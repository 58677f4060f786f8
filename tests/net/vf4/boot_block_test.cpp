/*
 * Builds boot blocks from a board with known contents, then checks both the bytes at fixed offsets
 * and what the reader makes of them. Host supplies the source board, host_boot_block copies its
 * state into a block, and apply_flags and append_watch_tail edit a finished block in place. The
 * offsets relied on are the magic at 0, the flags word at 4, the EEPROM at 8, the backup at 136
 * and the clock at 32904, with an optional tail after kBlockBytes.
 */
#include "net/vf4/boot_block.h"

#include <gtest/gtest.h>

#include <cstring>

#include "game/vf4.h"
#include "tests/game/game_rig.h"

namespace {

using namespace vf4net;

// Copies the bytes out rather than casting the pointer, so unaligned offsets are fine. The value
// is in the machine's own byte order.
uint32_t get32(const uint8_t* p) {
    uint32_t v;
    std::memcpy(&v, p, 4);
    return v;
}

// A Final Tuned image with a backup holding a valid 0x100-byte settings block.
struct Host {
    game_test::Rig rig{naomi2::Vf4Version::vf4tuned};
    Host(bool valid_checksum = true) {
        uint8_t* b = rig.board().sram;
        const uint32_t length = 0x100;
        // Both headers get the length, and the settings are stored twice back to back: at 0x218
        // and, for a length of 0x100, at 0x318.
        std::memcpy(b + 0x200, &length, 4);
        std::memcpy(b + 0x1FC, &length, 4);
        for (uint32_t i = 0; i < length; ++i) b[0x218 + i] = b[0x218 + length + i] = 1;
        // Must follow the fill, since the sum covers those bytes. The two copies are equal, so one
        // sum serves both headers, and flipping its low bit leaves neither copy valid.
        uint16_t crc = naomi2::backup_crc16(b + 0x218, length);
        if (!valid_checksum) crc ^= 1;
        std::memcpy(b + 0x1F8, &crc, 2);
        std::memcpy(b + 0x208, &crc, 2);
        // Bytes 1 to 128 are distinct and non-zero, so a shifted copy cannot compare equal.
        for (int i = 0; i < 128; ++i) rig.board().maple.eeprom[i] = static_cast<uint8_t>(i + 1);
        rig.board().aica.clock = 0x12345678;
    }
    // Decodes the backup held in the block, not the board's own. A failed read marks the test
    // failed but still returns s.
    naomi2::GameSettings settings(const std::vector<uint8_t>& block) {
        const auto& rom = rig.board().media.rom;
        naomi2::GameSettings s;
        EXPECT_TRUE(naomi2::game_settings_read(rom.data(), rom.data() + rom.size(), &block[kBlockBackup], s));
        return s;
    }
};

TEST(BootBlock, Layout) {
    Host h;
    // Stale bytes of the wrong size: the builder has to replace them, not append to them.
    std::vector<uint8_t> block(5, 9);
    host_boot_block(block, h.rig.board(), 0, 0, true, -1, false, 0, 2);
    ASSERT_EQ(block.size(), kBlockBytes);
    EXPECT_EQ(std::memcmp(block.data(), "VF4B", 4), 0);
    EXPECT_EQ(std::memcmp(&block[8], h.rig.board().maple.eeprom, 128), 0);
    EXPECT_EQ(get32(&block[32904]), 0x12345678u);
    // Only the rounds setting differs from the board's backup.
    EXPECT_EQ(std::memcmp(&block[136], h.rig.board().sram, 0x1F8), 0);
    // The compare above stops at 0x1F8 because the checksum starts there and changes along with
    // the rounds setting.
    EXPECT_EQ(h.settings(block)[naomi2::Setting::rounds_player], 3);
    EXPECT_EQ(h.settings(block)[naomi2::Setting::stage_select], 1);  // left as the game had it
}

TEST(BootBlock, FlagsWord) {
    // Shape sits from bit 4 with bit 0 set when it is not zero, so 5 gives 0x50 + 1 = 0x51.
    // Ranking is stored as 2 minus the clamped rule from bit 13, so -3 gives 2 << 13 = 0x4000.
    // Card texts set 0x200 and put the language in three bits from bit 10: 5 gives 0x1600, while 9
    // comes out as 1.
    struct Case {
        int shape, dural, ranking;
        bool red_face, card_texts;
        int language;
        uint32_t flags;
    } cases[] = {
        {0, 0, 2, true, false, 0, 0x0000},
        {2, 0, 2, true, false, 0, 0x0021},
        {5, 0, 2, true, false, 0, 0x0051},
        {0, 1, 2, true, false, 0, 0x0002},
        {0, 2, 2, true, false, 0, 0x0100},
        {0, 0, 2, false, false, 0, 0x0004},
        {0, 0, 7, true, false, 0, 0x0000},
        {0, 0, -3, true, false, 0, 0x4000},
        {0, 0, 1, true, false, 0, 0x2000},
        {0, 0, 2, true, true, 5, 0x1600},
        {0, 0, 2, true, true, 9, 0x0600},
    };
    Host h;
    for (const auto& c : cases) {
        std::vector<uint8_t> block;
        host_boot_block(block, h.rig.board(), c.shape, c.dural, c.red_face, -1, c.card_texts, c.language, c.ranking);
        EXPECT_EQ(get32(&block[4]), c.flags) << c.shape << " " << c.dural << " " << c.ranking;
        const auto read = read_boot_block(block.data(), block.size());
        ASSERT_TRUE(read);
        EXPECT_EQ(read->dural_sides(), c.dural & 3);
        EXPECT_EQ(read->red_face(), c.red_face);
        EXPECT_EQ(read->ranking_rule(), std::clamp(c.ranking, 0, 2));
        // The word keeps shape 5, but the reader reports shapes from 4 up as 0.
        EXPECT_EQ(read->screen_shape(), c.shape >= 4 ? 0 : c.shape);
    }
}

TEST(BootBlock, SettingsOverride) {
    EXPECT_EQ(vs_rounds_from(nullptr), 0);
    EXPECT_EQ(vs_rounds_from(""), 0);
    // Numbers are clamped to 1 to 5, so 0 is left to mean that no count was given.
    EXPECT_EQ(vs_rounds_from("0"), 1);
    EXPECT_EQ(vs_rounds_from("9"), 5);
    EXPECT_EQ(vs_rounds_from("4"), 4);
    Host h;
    std::vector<uint8_t> block;
    for (int rule : {0, 1}) {
        host_boot_block(block, h.rig.board(), 0, 0, true, rule, false, 0, 2);
        EXPECT_EQ(h.settings(block)[naomi2::Setting::stage_select], rule);
    }
    // The host's own backup stays as it was.
    EXPECT_EQ(h.rig.board().sram[0x218], 1);
    // With neither checksum valid the backup is copied byte for byte, and the requested rule 0 is
    // not written.
    Host bad(false);
    host_boot_block(block, bad.rig.board(), 0, 0, true, 0, false, 0, 2);
    EXPECT_EQ(std::memcmp(&block[136], bad.rig.board().sram, 0x8000), 0);
}

TEST(BootBlock, ApplyFlags) {
    // Codes are the language plus one, with 0 for off. One side's wish is enough (0 and 5 give 4),
    // equal wishes stand, and differing ones (3 and 5) fall back to language 0. Code c is 12,
    // language 11, which the three-bit field keeps as 3.
    struct Case {
        int host_code;
        const char* peer;
        int language;  // -1: card texts off
    } cases[] = {
        {3, "p|^0", 2}, {0, "p|^5", 4}, {3, "p|^5", 0}, {0, "p|^0", -1}, {0, "p|^c", 3}, {3, "p|^3", 2},
    };
    for (const auto& c : cases) {
        std::vector<uint8_t> block(kBlockBytes, 0);
        block[4] = 0xFF;
        block[5] = 0xFF;  // stale bits 9-12 must go
        apply_flags(c.peer, block, c.host_code > 0, c.host_code - 1);
        const uint32_t flags = get32(&block[4]);
        if (c.language < 0) {
            EXPECT_EQ(flags & 0x1E00, 0u) << c.peer;
        } else {
            EXPECT_EQ(flags & 0x200, 0x200u) << c.peer;
            EXPECT_EQ((flags >> 10) & 7, static_cast<uint32_t>(c.language)) << c.host_code << c.peer;
        }
        // Only bits 9 to 12 may change; the other bits set beforehand must survive.
        EXPECT_EQ(flags & ~0x1E00u, 0xFFFFu & ~0x1E00u);
    }
    std::vector<uint8_t> block(kBlockBytes, 0x11);
    const auto before = block;
    // A peer text without a "^" item leaves the block alone, even though the host wants card
    // texts.
    apply_flags("p|!2,~1", block, true, 3);
    EXPECT_EQ(block, before);
    // Seven bytes end inside the flags word, so nothing may be written.
    std::vector<uint8_t> tiny(7, 0);
    apply_flags("p|^3", tiny, true, 3);
    EXPECT_EQ(tiny, std::vector<uint8_t>(7, 0));
}

// Takes the block by value, so the caller's plain block stays usable for further cases.
std::vector<uint8_t> with_tail(std::vector<uint8_t> block, std::string a, std::string b) {
    append_watch_tail(block, 3, true, true, a, b);
    return block;
}

TEST(BootBlock, Reader) {
    std::vector<uint8_t> base(kBlockBytes, 0);
    std::memcpy(base.data(), "VF4B", 4);
    const auto tailed = with_tail(base, "one|", "two|x");
    auto cut = [](std::vector<uint8_t> v, size_t n) { return v.resize(n), v; };
    auto bad_magic = tailed;
    bad_magic[3] = 'C';
    auto overrun = tailed;
    // Skips the flag byte, the first two-byte length and the four characters of "one|". A length
    // of 200 then runs past the five characters that follow.
    overrun[kBlockBytes + 3 + 4] = 200;  // second text's length
    struct Case {
        const char* name;
        std::vector<uint8_t> data;
        bool ok;
    } cases[] = {
        {"short", cut(base, kBlockBytes - 1), false},
        {"plain", base, true},
        {"flag byte only", cut(tailed, kBlockBytes + 1), false},
        {"half a length", cut(tailed, kBlockBytes + 2), false},
        {"second text overruns", overrun, false},
        {"bad magic with a whole tail", bad_magic, false},
        {"tailed", tailed, true},
    };
    for (const auto& c : cases) {
        const auto r = read_boot_block(c.data.data(), c.data.size());
        EXPECT_EQ(r.has_value(), c.ok) << c.name;
    }
    const auto r = read_boot_block(tailed.data(), tailed.size());
    ASSERT_TRUE(r);
    EXPECT_TRUE(r->has_tail);
    EXPECT_EQ(r->tail_flags, 3);
    // The bars come back intact because each text is delimited by its length, not by a separator.
    EXPECT_EQ(r->texts[0], "one|");
    EXPECT_EQ(r->texts[1], "two|x");
    EXPECT_EQ(r->screen_shape(), 3);
    EXPECT_EQ(get32(&tailed[4]) & 1, 1u);
}

TEST(BootBlock, WatchTailCutsLongTexts) {
    std::vector<uint8_t> base(kBlockBytes, 0);
    std::memcpy(base.data(), "VF4B", 4);
    const auto tailed = with_tail(base, std::string(70000, 'a'), "b");
    // One flag byte, then two texts with two-byte lengths; 65535 is the most such a length can
    // hold.
    EXPECT_EQ(tailed.size(), kBlockBytes + 1 + 2 + 65535 + 2 + 1);
    // Blocks that are not plain go on unchanged.
    const auto again = with_tail(tailed, "x", "y");
    EXPECT_EQ(again, tailed);
}

}  // namespace
