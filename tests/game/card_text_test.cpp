// Card texts on a synthetic font and statistics texture in a fake video
// memory, with the blocks' keys made from the fixtures themselves.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "game/card_text.h"
#include "tests/game/game_rig.h"

namespace {

using game_test::Rig;
using naomi2::Vf4CardText;
using naomi2::Vf4Version;

// Runs vf4_card_text on a rig whose RAM holds seven strings and a word and whose texture memory
// holds a made-up font and statistics texture, then checks what is placed, drawn and put back.
// SetUp plants these, gives the state the keys that find the textures, and takes the snapshots
// ram0 and vram0 last, as the measure for undoing. The state lives on between the calls of a test,
// so their order and ticks matter. Other tests check language codes, letter slots, the block
// search and the font builder by themselves.
constexpr uint32_t kFontAt = 0x100000, kFontCopyAt = 0x340040, kStatsAt = 0x180000;

// 16 code-book entries, one per alpha pattern, then 240 fully clear ones;
// every glyph cell gets a mix of patterns.
std::vector<uint8_t> synthetic_font() {
    std::vector<uint8_t> f(6144, 0);
    for (uint32_t e = 0; e < 256; ++e)
        for (uint32_t t = 0; t < 4; ++t) {
            // Bit t of the entry number makes texel t opaque, so entry 5 (binary 0101) has texels
            // 0 and 2 set. The other texels run from 0x0123 to 0x0222, whose top four bits, the
            // alpha, are 0.
            const uint16_t texel = (e < 16 && (e >> t & 1)) ? 0xFFFF : uint16_t(0x0123 + e);
            f[e * 8 + 2 * t] = uint8_t(texel);
            f[e * 8 + 2 * t + 1] = uint8_t(texel >> 8);
        }
    // The index bytes follow the 2048-byte code book and stay below 16, so an index is also the
    // alpha pattern of its 2 x 2 block. The cedilla test relies on that.
    for (uint32_t i = 0; i < 4096; ++i) f[2048 + i] = uint8_t((i * 7 + i / 64) % 16);
    return f;
}

std::vector<uint8_t> synthetic_stats() {
    std::vector<uint8_t> s(0x8000);
    // i * 13 alone repeats every 256 bytes; i >> 9 shifts each of the 64 runs of 512 bytes by its
    // own amount, so no two runs are equal.
    for (size_t i = 0; i < s.size(); ++i) s[i] = uint8_t(i * 13 + (i >> 9));
    return s;
}

// Combines a cheap 32-bit test of the 8 bytes at the probe, a digest of the 32 bytes there and a
// digest of the whole block. The block must reach at least 32 bytes past the probe.
naomi2::Vf4BlockKey key_of(const std::vector<uint8_t>& block, uint32_t probe) {
    uint64_t w;
    std::memcpy(&w, block.data() + probe, 8);
    const unsigned __int128 p = (unsigned __int128)w * 0x9E3779B97F4A7C15ULL;
    // The key is bits 32 to 63 of the product: the cast drops the upper 64 bits, the shift the
    // lower 32.
    return {uint32_t(block.size()), probe, uint32_t(uint64_t(p) >> 32), naomi2::fnv1a64(block.data() + probe, 32),
            naomi2::fnv1a64(block.data(), block.size())};
}

// RAM offsets of the words that point to the seven card texts.
constexpr uint32_t kSites[7] = {0x187C1C, 0x187BCC, 0x187BB8, 0x187D70, 0x187D84, 0x187D98, 0x187E10};
constexpr uint32_t kWord = 0x21B898;
// Six bytes and a terminator. The longest replacements checked below, ZESP{} and {QUIPE, fill the
// same seven bytes.
constexpr uint8_t kJapanese[7] = {0xA5, 0xC1, 0xA1, 0xBC, 0xA5, 0xE0, 0x00};

struct TunedText : ::testing::Test {
    Rig rig{Vf4Version::vf4tuned};
    Vf4CardText state;
    std::vector<uint8_t> font = synthetic_font(), stats = synthetic_stats();
    base::ZeroedBytes ram0, vram0;

    void SetUp() override {
        rig.put16(0x7F42A, 0x6943);
        rig.put16(0x206AC, 0x0708);
        naomi2::vf4_patch_code(rig.board());
        // Seven Japanese-length strings of 40 bytes each in the text area.
        for (uint32_t i = 0; i < 7; ++i) {
            const uint32_t at = 0x236800 + 40 * i;
            // Each string repeats its own byte value, so a text restored to the wrong place would
            // show.
            std::memset(rig.ram() + at, 0xB0 + i, 39);
            rig.put8(at + 39, 0);
            rig.put32(kSites[i], 0x0C000000 + at);
        }
        std::memcpy(rig.ram() + kWord, kJapanese, 7);
        auto& v = rig.board().texture_ram;
        std::memcpy(v.data() + kFontAt, font.data(), font.size());
        std::memcpy(v.data() + kFontCopyAt, font.data(), font.size());
        std::memcpy(v.data() + kStatsAt, stats.data(), stats.size());
        // The probe lies 896 bytes into the font's index bytes, past the code book.
        state.font_key = key_of(font, 2944);
        state.stats_key = key_of(stats, 608);
        ram0 = rig.board().system_ram;
        vram0 = v;
    }
    // With the default tick of -2 the textures change within the same call. Tests that pass a tick
    // see them drawn at 30 and 60, but not at 1 or 31.
    void call(bool shown, int32_t language, int32_t tick = -2) {
        naomi2::vf4_card_text(rig.board(), state, shown, tick, language);
    }
    // Takes the 0x0C000000 base off the stored pointer to get an offset into the rig's RAM.
    std::string at_site(uint32_t i) {
        return reinterpret_cast<const char*>(rig.ram() + (rig.get32(kSites[i]) - 0x0C000000));
    }
};

TEST(CardTextLanguages, CodesAndSlots) {
    EXPECT_EQ(naomi2::card_text_language("pt-BR"), 6);
    EXPECT_EQ(naomi2::card_text_language("tr"), 7);
    EXPECT_EQ(naomi2::card_text_language("ja"), 0);
    EXPECT_EQ(naomi2::card_text_language(""), 0);
    EXPECT_TRUE(naomi2::vf4_letter_slots(0).empty());
    const auto pl = naomi2::vf4_letter_slots(5);
    ASSERT_EQ(pl.size(), 3u);
    // Slots go out in the order the texts first use the letters, not by code point: 0x107 comes
    // before 0xD3. They are ASCII codes, so converted texts show a backtick or a brace where the
    // drawn letter appears.
    EXPECT_EQ(pl[0].code_point, 0x107u);  // ć, text 4
    EXPECT_EQ(pl[0].slot, 0x60);
    EXPECT_EQ(pl[1].code_point, 0xD3u);  // Ó, text 7
    EXPECT_EQ(pl[1].slot, 0x7B);
    EXPECT_EQ(pl[2].code_point, 0x141u);  // Ł
    EXPECT_EQ(pl[2].slot, 0x7D);
    const auto tr = naomi2::vf4_letter_slots(7);
    ASSERT_GE(tr.size(), 2u);
    EXPECT_EQ(tr[0].code_point, 0xE7u);  // ç
    EXPECT_EQ(tr[0].slot, 0x60);
    EXPECT_EQ(tr[1].code_point, 0x131u);  // ı
    EXPECT_EQ(tr[1].slot, 0x7B);
    EXPECT_EQ(naomi2::vf4_convert_text("ZESP\u00D3\u0141", pl), "ZESP{}");
    // A sixth letter has no slot.
    const std::vector<naomi2::LetterSlot> five = {{1, 0x60}, {2, 0x7B}, {3, 0x7D}, {4, 0x7C}, {5, 0x7E}};
    EXPECT_EQ(naomi2::vf4_convert_text("a\u00E9b", five), "a?b");
}

TEST(CardTextSearch, TheKeyTestAndDigestsFindTheBlock) {
    std::vector<uint8_t> vram(0x20000, 0);
    const std::vector<uint8_t> font = synthetic_font();
    std::memcpy(vram.data() + 0x8020, font.data(), font.size());
    const naomi2::Vf4BlockKey k = key_of(font, 2944);
    // The probe matches at 0x8020 + 2944 = 0x8BA0, but the result is the start of the block.
    EXPECT_EQ(naomi2::find_block_by_hash(vram.data(), vram.data() + vram.size(), k.length, k.probe, k.key,
                                         k.probe_digest, k.block_digest), 0x8020);
    vram[0x8020 + 100] ^= 1;  // outside the probe: only the block digest tells
    EXPECT_EQ(naomi2::find_block_by_hash(vram.data(), vram.data() + vram.size(), k.length, k.probe, k.key,
                                         k.probe_digest, k.block_digest), -1);
}

TEST_F(TunedText, EnglishPlacesTextsAndWordAndLeavesTheFontAlone) {
    rig.watch();
    call(true, 0);
    rig.changed_and_noticed();
    EXPECT_TRUE(state.texts_applied);
    // at_site follows the pointer, so this holds whether the text overwrites the old string or the
    // pointer moves.
    for (uint32_t i = 0; i < 7; ++i) EXPECT_EQ(at_site(i), naomi2::vf4_card_text_of(0, int32_t(i)));
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(rig.ram() + kWord)), "TEAM");
    const auto& v = rig.board().texture_ram;
    EXPECT_EQ(std::memcmp(v.data() + kFontAt, font.data(), font.size()), 0);
    EXPECT_NE(std::memcmp(v.data() + kStatsAt, stats.data(), stats.size()), 0) << "headings drawn";
    call(false, 0);
    // Hiding must bring back both memories whole, pointers and drawn headings included.
    EXPECT_TRUE(rig.board().system_ram == ram0);
    EXPECT_TRUE(v == vram0);
}

TEST_F(TunedText, PolishDrawsItsLettersIntoEveryCopyOfTheFont) {
    call(true, 5);
    const auto& v = rig.board().texture_ram;
    EXPECT_NE(std::memcmp(v.data() + kFontAt, font.data(), font.size()), 0);
    EXPECT_EQ(std::memcmp(v.data() + kFontAt, v.data() + kFontCopyAt, font.size()), 0);
    // The backtick is slot 0x60, which the font now draws as the last letter of the Polish word.
    EXPECT_EQ(at_site(4), "Wygraj, by awansowa`");
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(rig.ram() + kWord)), "ZESP{}");
}

TEST_F(TunedText, TexturesTheGameCopiesBackAreDrawnAgainAtTheNextScan) {
    call(true, 5, 30);
    auto& v = rig.board().texture_ram;
    // These are copies because v refers to the live texture memory, which is overwritten next.
    const std::vector<uint8_t> made_font(v.begin() + kFontAt, v.begin() + kFontAt + font.size());
    const std::vector<uint8_t> made_stats(v.begin() + kStatsAt, v.begin() + kStatsAt + stats.size());
    // If drawing had changed nothing, the comparisons with made_font and made_stats below would
    // prove nothing.
    ASSERT_NE(made_font, font);
    ASSERT_NE(made_stats, stats);
    // The game loads its own font and headings again, one of them to a new place.
    constexpr uint32_t kNewFontAt = 0x200000;
    std::memcpy(v.data() + kFontAt, font.data(), font.size());
    std::memcpy(v.data() + kNewFontAt, font.data(), font.size());
    std::memcpy(v.data() + kStatsAt, stats.data(), stats.size());
    call(true, 5, 31);
    EXPECT_EQ(std::memcmp(v.data() + kFontAt, font.data(), font.size()), 0) << "only every 30th tick";
    call(true, 5, 60);
    // kFontAt and kNewFontAt hold the plain font and must be redrawn; kFontCopyAt was never
    // overwritten and must keep its drawn letters.
    for (uint32_t at : {kFontAt, kNewFontAt, kFontCopyAt})
        EXPECT_EQ(std::memcmp(v.data() + at, made_font.data(), font.size()), 0) << std::hex << at;
    EXPECT_EQ(std::memcmp(v.data() + kStatsAt, made_stats.data(), stats.size()), 0);
    call(false, 5);
    EXPECT_EQ(std::memcmp(v.data() + kNewFontAt, font.data(), font.size()), 0) << "undone everywhere";
}

TEST_F(TunedText, GermanToFrenchUndoesGermanFirst) {
    call(true, 1);
    EXPECT_EQ(at_site(0), "Speichern...");
    bool checked = false;
    // The hook runs inside the change of language, when German is taken out and French not yet
    // placed, so both memories must equal the snapshots. The checked flag proves that it ran at
    // all.
    state.undone = [&] {
        checked = true;
        EXPECT_TRUE(rig.board().system_ram == ram0);
        EXPECT_TRUE(rig.board().texture_ram == vram0);
    };
    call(true, 3);
    EXPECT_TRUE(checked);
    EXPECT_EQ(at_site(1), "Sauvegard`.");
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(rig.ram() + kWord)), "{QUIPE");
    EXPECT_NE(std::memcmp(rig.board().texture_ram.data() + kFontAt, font.data(), font.size()), 0);
}

TEST_F(TunedText, AResetGameIsNotRestoredOverAndTheVideoWorkWaitsFor30Ticks) {
    call(true, 0, 1);
    EXPECT_TRUE(state.texts_applied);
    EXPECT_EQ(std::memcmp(rig.board().texture_ram.data() + kStatsAt, stats.data(), stats.size()), 0)
        << "tick 1 does no video work";
    call(true, 0, 30);
    EXPECT_NE(std::memcmp(rig.board().texture_ram.data() + kStatsAt, stats.data(), stats.size()), 0);
    // The game reloads its memory: the texts are forgotten, not restored
    // over the new contents, and placed again.
    rig.board().system_ram = ram0;
    // This byte lies in the first text's old string. If hiding wrote the saved bytes back, 0x41
    // would turn into 0xB0 and the comparison with reloaded would fail.
    rig.put8(0x236800 + 3, 0x41);  // the reloaded game differs a little
    const base::ZeroedBytes reloaded = rig.board().system_ram;
    call(false, 0, 31);
    EXPECT_TRUE(rig.board().system_ram == reloaded);
    EXPECT_FALSE(state.texts_applied);
    // Texts in RAM do not wait for a multiple of 30, so tick 32 already places them.
    call(true, 0, 32);
    EXPECT_EQ(at_site(0), naomi2::vf4_card_text_of(0, 0));
}

TEST(CardFont, MissingAlphaPatternsFail) {
    std::vector<uint8_t> font(6144, 0), out;
    // All entries of a zeroed font have the same clear pattern, so the patterns needed to draw
    // letters are missing.
    EXPECT_FALSE(naomi2::vf4_build_font(font, naomi2::vf4_letter_slots(3), out));
    EXPECT_TRUE(naomi2::vf4_build_font(synthetic_font(), naomi2::vf4_letter_slots(3), out));
    EXPECT_FALSE(naomi2::vf4_build_font(synthetic_font(), {{0x4E00, 0x60}}, out)) << "a letter with no recipe";
}

// The index byte of 2 x 2 block (bx, by) of a glyph cell: blocks are
// addressed in the twiddled order (y in the even bits).
uint8_t cell_block(const std::vector<uint8_t>& font, uint32_t code, uint32_t bx, uint32_t by) {
    // Cells are 4 blocks wide and 8 high, 16 to a row, starting at code 32; a smaller code would
    // wrap around. Code 0x7B is cell 91, column 11 of row 5, so its first block is x = 44, y = 40.
    // Interleaving those bits gives t = 3296.
    const uint32_t x = ((code - 32) % 16) * 4 + bx, y = ((code - 32) / 16) * 8 + by;
    uint32_t t = 0;
    for (uint32_t i = 0; i < 8; ++i) t |= ((y >> i) & 1) << (2 * i) | ((x >> i) & 1) << (2 * i + 1);
    return font[2048 + t];
}

TEST(CardFont, TheDotlessILosesItsTopAndKeepsItsStem) {
    const std::vector<uint8_t> font = synthetic_font();
    std::vector<uint8_t> out;
    ASSERT_TRUE(naomi2::vf4_build_font(font, {{0x131, 0x7B}}, out));
    // Block rows 0 to 3 are the upper 8 of the 16 pixel rows. They become entry 0, the fully clear
    // pattern, and the lower half stays that of the letter i.
    for (uint32_t by = 0; by < 8; ++by)
        for (uint32_t bx = 0; bx < 4; ++bx)
            EXPECT_EQ(cell_block(out, 0x7B, bx, by), by < 4 ? 0 : cell_block(font, 'i', bx, by)) << bx << by;
    // Only the slot's cell changes.
    for (uint32_t c = 32; c < 128; ++c) {
        if (c == 0x7B) continue;
        // Compares the leftmost block column of each other cell.
        for (uint32_t by = 0; by < 8; ++by) EXPECT_EQ(cell_block(out, c, 0, by), cell_block(font, c, 0, by));
    }
}

TEST(CardFont, TheCedillaAddsTwoPixelsOnTheLastRow) {
    const std::vector<uint8_t> font = synthetic_font();
    std::vector<uint8_t> out;
    ASSERT_TRUE(naomi2::vf4_build_font(font, {{0xE7, 0x60}}, out));
    // Row 15 is the lower row (texels 1 and 3) of block row 7; columns 3
    // and 4 are the right texel of block 1 and the left one of block 2.
    EXPECT_EQ(cell_block(out, 0x60, 1, 7), cell_block(font, 'c', 1, 7) | 8);
    // Or-ing into the index sets a texel, because the index is the alpha pattern: 8 is texel 3,
    // lower right, and 2 is texel 1, lower left. Index 5 in block 1 would become 13.
    EXPECT_EQ(cell_block(out, 0x60, 2, 7), cell_block(font, 'c', 2, 7) | 2);
    // The block row above stays as in the plain c, since the mark touches the last pixel row only.
    EXPECT_EQ(cell_block(out, 0x60, 1, 6), cell_block(font, 'c', 1, 6));
}

}  // namespace
