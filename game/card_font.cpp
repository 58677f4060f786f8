// The game's font and statistics texture in video RAM: finding them by
// content, drawing extra letters into the font and English headings into
// the statistics texture, and writing the results over every copy.
#include <algorithm>
#include <cstring>

#include "base/byte_order.h"
#include "board/board.h"
#include "game/card_text.h"

namespace naomi2 {

namespace {
// The code book has 256 entries of four 16-bit texels, 2048 bytes; the other 4096 bytes are the
// entry numbers of 64 by 64 blocks of 2 by 2 texels.
constexpr uint32_t kFontBytes = 6144, kCodeBook = 2048, kTexSize = 128;

struct ExtraLetter {
    uint32_t code_point;
    char base;
    uint8_t mark;
};
// Marks: 0 acute, 1 grave, 2 circumflex, 3 diaeresis, 4 tilde, 5 ring,
// 7 breve, 8 dot above, 9 cedilla, 10 ogonek, 11 stroke, 12 dotless,
// 13 sharp s, 14 inverted.
constexpr ExtraLetter kLetters[] = {
    {0xE1, 'a', 0}, {0xE9, 'e', 0}, {0xED, 'i', 0}, {0xF3, 'o', 0}, {0xFA, 'u', 0}, {0xC1, 'A', 0},
    {0xC9, 'E', 0}, {0xCD, 'I', 0}, {0xD3, 'O', 0}, {0xDA, 'U', 0}, {0x107, 'c', 0}, {0x144, 'n', 0},
    {0x15B, 's', 0}, {0x17A, 'z', 0}, {0x15A, 'S', 0}, {0xE0, 'a', 1}, {0xE8, 'e', 1}, {0xEC, 'i', 1},
    {0xF2, 'o', 1}, {0xF9, 'u', 1}, {0xC0, 'A', 1}, {0xC8, 'E', 1}, {0xE2, 'a', 2}, {0xEA, 'e', 2},
    {0xEE, 'i', 2}, {0xF4, 'o', 2}, {0xFB, 'u', 2}, {0xC2, 'A', 2}, {0xCA, 'E', 2}, {0xD4, 'O', 2},
    {0xE4, 'a', 3}, {0xEB, 'e', 3}, {0xEF, 'i', 3}, {0xF6, 'o', 3}, {0xFC, 'u', 3}, {0xC4, 'A', 3},
    {0xD6, 'O', 3}, {0xDC, 'U', 3}, {0xE3, 'a', 4}, {0xF5, 'o', 4}, {0xF1, 'n', 4}, {0xC3, 'A', 4},
    {0xD5, 'O', 4}, {0xD1, 'N', 4}, {0xE5, 'a', 5}, {0x11F, 'g', 7}, {0x11E, 'G', 7}, {0x17C, 'z', 8},
    {0x17B, 'Z', 8}, {0x130, 'I', 8}, {0xE7, 'c', 9}, {0x15F, 's', 9}, {0xC7, 'C', 9}, {0x15E, 'S', 9},
    {0x105, 'a', 10}, {0x119, 'e', 10}, {0x142, 'l', 11}, {0x141, 'L', 11}, {0x131, 'i', 12},
    {0xDF, 's', 13}, {0xBF, '?', 14}, {0xA1, '!', 14},
};

// Mark shapes, rows of 8 pixels, bit 7 = column 0.
struct MarkShape {
    uint8_t rows[3];
    uint8_t count;
};
constexpr MarkShape kMarks[9] = {
    {{0x0C, 0x18}, 2}, {{0x30, 0x18}, 2}, {{0x38, 0x6C}, 2}, {{0x6C, 0x6C}, 2}, {{0x76, 0xDC}, 2},
    {{0x38, 0x28, 0x38}, 3}, {{0x6C, 0x38}, 2}, {{0x44, 0x38}, 2}, {{0x18, 0x18}, 2},
};
constexpr uint8_t kSharpS[16] = {0x00, 0x78, 0xCC, 0xCC, 0xD8, 0xD8, 0xCC, 0xC6,
                                 0xC6, 0xC6, 0xC6, 0xCC, 0xD8, 0xC0, 0xC0, 0x00};

// Interleaves the coordinates, y in the even bits and x in the odd ones: (1, 0) is 2, (0, 1) is 1
// and (3, 1) is 11.
uint32_t twiddle(uint32_t x, uint32_t y) {
    uint32_t v = 0;
    for (uint32_t i = 0; i < 8; ++i) v |= ((y >> i) & 1) << (2 * i) | ((x >> i) & 1) << (2 * i + 1);
    return v;
}

using Grid = uint8_t[16];  // rows of 8 alpha bits, bit 7 = column 0

uint8_t entry_pattern(const uint8_t* font, uint32_t entry) {
    uint8_t p = 0;
    for (uint32_t t = 0; t < 4; ++t) {
        const uint16_t texel = load_le16(font + entry * 8 + 2 * t);
        p |= uint8_t((texel >> 15) << t);
    }
    return p;
}

// Texel t of a code-book entry: 0 (0,0), 1 (0,1), 2 (1,0), 3 (1,1) as (x, y).
uint32_t block_index(uint32_t cell, uint32_t bx, uint32_t by) {
    // A cell of 8 by 16 pixels is 4 by 8 blocks, 16 cells to a row. Cell 33, the letter A, has its
    // first block at (4, 16), which is byte 2048 + 288 = 2336.
    const uint32_t x = (cell % 16) * 4 + bx, y = (cell / 16) * 8 + by;
    return kCodeBook + twiddle(x, y);
}

void read_cell(const uint8_t* font, uint32_t cell, Grid g) {
    std::memset(g, 0, 16);
    for (uint32_t by = 0; by < 8; ++by)
        for (uint32_t bx = 0; bx < 4; ++bx) {
            // Bit 0 of t picks the lower row and bit 1 the right column: texel 3 of block (1, 2)
            // is bit 0x10 of g[5].
            const uint8_t p = entry_pattern(font, font[block_index(cell, bx, by)]);
            for (uint32_t t = 0; t < 4; ++t)
                if (p >> t & 1) g[2 * by + (t & 1)] |= uint8_t(0x80 >> (2 * bx + (t >> 1)));
        }
}

// The reverse of read_cell. It changes block numbers and leaves the code book alone, so other
// cells keep their look; entry_of must name an entry for each of the 16 patterns.
void write_cell(uint8_t* font, uint32_t cell, const Grid g, const uint8_t entry_of[16]) {
    for (uint32_t by = 0; by < 8; ++by)
        for (uint32_t bx = 0; bx < 4; ++bx) {
            uint8_t p = 0;
            for (uint32_t t = 0; t < 4; ++t)
                if (g[2 * by + (t & 1)] & (0x80 >> (2 * bx + (t >> 1)))) p |= uint8_t(1 << t);
            font[block_index(cell, bx, by)] = entry_of[p];
        }
}

// Makes room above a capital by dropping up to three repeated rows. If rows 6 and 7 are equal, row
// 6 goes, rows 0 to 5 move down one and row 0 becomes blank. It ends early when no equal pair is
// left.
void squash(Grid g) {
    for (int n = 0; n < 3; ++n) {
        int found = -1;
        for (int pass = 0; pass < 2 && found < 0; ++pass)
            for (int r = 6; r >= 2 && found < 0; --r)
                if (g[r] == g[r + 1]) found = r;
        if (found < 0) return;
        for (int r = found; r > 0; --r) g[r] = g[r - 1];
        g[0] = 0;
    }
}

void mark_letter(Grid g, char base, uint8_t mark) {
    const bool capital = base >= 'A' && base <= 'Z';
    if (mark <= 8) {
        int row;
        // The i loses its dot before a mark takes its place. The ring has three rows, so it starts
        // one higher and ends on the same row as the others.
        if (base == 'i') {
            std::memset(g, 0, 8);
            row = mark == 5 ? 1 : 2;
        } else if (capital) {
            squash(g);
            row = mark == 5 ? 0 : 1;
        } else {
            row = mark == 5 ? 1 : 2;
        }
        for (uint8_t i = 0; i < kMarks[mark].count; ++i) g[row + i] |= kMarks[mark].rows[i];
    } else if (mark == 9) {
        g[15] |= 0x18;
    } else if (mark == 10) {
        g[15] = 0x06;
    } else if (mark == 11) {
        const int row = capital ? 6 : 8;
        g[row] |= 0x3C;
        g[row + 1] |= 0xF0;
    } else if (mark == 12) {
        std::memset(g, 0, 8);
    } else if (mark == 13) {
        std::memcpy(g, kSharpS, 16);
    } else if (mark == 14) {
        std::reverse(g, g + 16);
    }
}

uint64_t u64_at(const uint8_t* p) {
    uint64_t v;
    std::memcpy(&v, p, 8);
    return v;
}
}  // namespace

uint64_t fnv1a64(const uint8_t* data, size_t length) {
    uint64_t h = 0xCBF29CE484222325ULL;
    for (size_t i = 0; i < length; ++i) h = (h ^ data[i]) * 0x100000001B3ULL;
    return h;
}

// Tries offsets in steps of 32 and returns the lowest match, or -1. The multiplied 8-byte key and
// then the digest of 32 probe bytes weed out places cheaply; the whole block is hashed only where
// both agree.
int64_t find_block_by_hash(const uint8_t* begin, const uint8_t* end, uint32_t length, uint32_t probe, uint32_t key,
                           uint64_t probe_digest, uint64_t block_digest) {
    const size_t size = size_t(end - begin);
    // The probe must lie inside the block, or its reads could pass end.
    if (probe + 32 > length) return -1;
    for (size_t o = 0; o + length <= size; o += 32) {
        const unsigned __int128 product = (unsigned __int128)u64_at(begin + o + probe) * 0x9E3779B97F4A7C15ULL;
        if (uint32_t(uint64_t(product) >> 32) != key) continue;
        if (fnv1a64(begin + o + probe, 32) != probe_digest) continue;
        if (fnv1a64(begin + o, length) == block_digest) return int64_t(o);
    }
    return -1;
}

void write_over_copies(Board& b, const std::vector<uint8_t>& find, const std::vector<uint8_t>& with) {
    const size_t n = find.size();
    // The quick comparison below reads bytes 608 to 615, so a shorter block can't be handled.
    if (n < 616 || with.size() != n) return;
    const uint8_t* v = b.texture_ram.data();
    for (size_t o = 0; o + n <= b.texture_ram.size();) {
        if (std::memcmp(v + o + 608, find.data() + 608, 8) == 0 && std::memcmp(v + o, find.data(), n) == 0) {
            b.write_texture_ram(uint32_t(o), with.data(), uint32_t(n));
            // Goes on after the replaced block, rounded up to the 32-byte step: a block of 616
            // bytes moves it by 640.
            o += (n + 31) & ~size_t(31);
        } else {
            o += 32;
        }
    }
}

bool vf4_build_font(const std::vector<uint8_t>& font, const std::vector<LetterSlot>& slots, std::vector<uint8_t>& out) {
    if (font.size() != kFontBytes) return false;
    out = font;
    uint8_t entry_of[16];
    bool have[16] = {};
    for (uint32_t e = 0; e < 256; ++e) {
        const uint8_t p = entry_pattern(font.data(), e);
        if (!have[p]) entry_of[p] = uint8_t(e), have[p] = true;
    }
    // A missing pattern would leave its entry_of unset, and a letter needing it couldn't be
    // written.
    if (std::find(have, have + 16, false) != have + 16) return false;
    for (const LetterSlot& s : slots) {
        const auto* l = std::find_if(std::begin(kLetters), std::end(kLetters),
                                     [&](const ExtraLetter& x) { return x.code_point == s.code_point; });
        // An unknown code point gives up with out perhaps partly drawn, so out counts only after
        // true.
        if (l == std::end(kLetters)) return false;
        Grid g;
        // The base comes from font, not out, so a slot drawn earlier can't change a later letter.
        read_cell(font.data(), uint32_t(uint8_t(l->base)) - 32, g);
        mark_letter(g, l->base, l->mark);
        // Slots are character codes and must be 32 to 159 to fall in the 128 cells.
        write_cell(out.data(), uint32_t(s.slot) - 32, g, entry_of);
    }
    return true;
}

void vf4_build_stats(const std::vector<uint8_t>& stats, const std::vector<uint8_t>& font, std::vector<uint8_t>& out) {
    struct Heading {
        int x0, y0, x1, y1;
        const char* word;
    };
    static constexpr Heading kHeadings[] = {
        {41, 0, 101, 14, "GAMES"}, {105, 0, 117, 14, ""},    {41, 16, 87, 30, "EXP"}, {93, 16, 123, 30, "AVG"},
        {41, 32, 86, 46, "GAMES"}, {93, 32, 122, 46, "GM"},  {41, 48, 85, 62, "WINS"}, {89, 48, 103, 62, "W"},
        {105, 48, 118, 62, "L"},   {69, 64, 108, 79, "PLAYS"},
    };
    // With unexpected sizes out stays a plain copy of stats.
    out = stats;
    if (stats.size() != kTexSize * kTexSize * 2 || font.size() != kFontBytes) return;
    // Rows are stored from the bottom: heading row y is texture row 127 - y.
    auto put = [&](int x, int y, uint16_t v) {
        // Two bytes a texel: put(0, 0) goes to texture row 127, index 5461, byte 10922.
        const uint32_t i = twiddle(uint32_t(x), uint32_t(kTexSize - 1 - y)) * 2;
        store_le16(&out[i], v);
    };
    for (const Heading& h : kHeadings) {
        for (int y = h.y0; y <= h.y1; ++y)
            for (int x = h.x0; x <= h.x1; ++x) put(x, y, 0x0FFF);
        int x = h.x0;
        for (const char* c = h.word; *c; ++c) {
            Grid g;
            read_cell(font.data(), uint32_t(uint8_t(*c)) - 32, g);
            uint8_t inked = 0;
            for (uint8_t r : g) inked |= r;
            // A glyph without ink takes four columns. With ink 0x3C the bit counts give columns 2
            // to 5; they are undefined for zero, hence the test.
            int first = 0, last = 3;
            if (inked) {
                first = __builtin_clz(uint32_t(inked) << 24);
                last = 7 - __builtin_ctz(inked);
            }
            for (int col = first; col <= last; ++col, ++x)
                for (int j = 0; j < 16; ++j) {
                    const int y = h.y1 - 14 + j;
                    // put has no bounds check, so the texture limits are tested here; letters may
                    // run two columns past the box.
                    if ((g[j] & (0x80 >> col)) && x <= h.x1 + 2 && x >= 0 && x < 128 && y >= 0 && y < 128)
                        put(x, y, 0xFFFF);
                }
            ++x;
        }
    }
}

}  // namespace naomi2
