// Decoding every pixel format, layout and palette kind from texture memory
// written by the test's own twiddle encoder.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <random>

#include "render/texture/texture_cache.h"
#include "tests/support/texture_builder.h"

namespace {

using naomi2::rend::DecodedTexture;
using naomi2::rend::TextureCache;
using qvtest::Tcw;
using qvtest::TextureMemory;
using qvtest::tsp_size;

// Red is the lowest byte and alpha the highest. Nothing is masked, so each channel must already be
// within 0 to 255.
uint32_t rgba(uint32_t r, uint32_t g, uint32_t b, uint32_t a) {
    return r | g << 8 | b << 16 | a << 24;
}
// Widens a channel to 8 bits by repeating its top bits below, so both ends of the range are
// reached: 31 gives 248 | 7 = 255 and 1 gives 8. w6 does the same for 6 bits: 63 gives 252 | 3 =
// 255. A plain shift would leave white at 248 or 252.
uint32_t w5(uint32_t c) { return c << 3 | c >> 2; }
uint32_t w6(uint32_t c) { return c << 2 | c >> 4; }

// The texel formats as their bit layouts describe them.
uint32_t ref16(uint32_t format, uint32_t t) {
    // The top field is taken by a shift with no mask in cases 1 and 2, so t must fit in 16 bits.
    // Multiplying by 17 repeats a 4-bit value: 15 gives 255. The default is 1555, where the top
    // bit makes alpha 255 or 0.
    switch (format) {
        case 1: return rgba(w5(t >> 11), w6((t >> 5) & 63), w5(t & 31), 255);
        case 2: return rgba((t >> 8 & 15) * 17, (t >> 4 & 15) * 17, (t & 15) * 17, (t >> 12) * 17);
        case 4: return rgba(t & 255, t & 255, t & 255, 255);
        default: return rgba(w5(t >> 10 & 31), w5(t >> 5 & 31), w5(t & 31), t & 0x8000 ? 255 : 0);
    }
}
uint32_t ref_palette(uint32_t entry_format, uint32_t p) {
    // Entry format 3 uses all 32 bits, with alpha on top, then red, green and blue, so red and
    // blue change places on the way to rgba. The other formats use the low half, cut to 16 bits as
    // ref16 needs.
    if (entry_format == 3) return rgba(p >> 16 & 255, p >> 8 & 255, p & 255, p >> 24);
    return ref16(entry_format, p & 0xFFFF);
}

std::vector<uint16_t> random16(size_t n, uint32_t seed) {
    // The standard fixes this generator's sequence, so a given seed makes the same texels in each
    // run and a failure can be repeated.
    std::mt19937 rng(seed);
    std::vector<uint16_t> v(n);
    for (auto& t : v) t = static_cast<uint16_t>(rng());
    return v;
}

struct Fixture {
    TextureMemory mem;
    TextureCache cache;
    const DecodedTexture* decode(uint32_t tcw, uint32_t tsp) {
        // A new picture before each decode makes the cache look at memory as the test has just
        // written it. The result belongs to the cache, so it must not be used after the Fixture is
        // gone.
        cache.begin_picture();
        return cache.decode(tcw, tsp, mem.vram.data(), mem.regs.data());
    }
};

// Levels lie one after another in a single array, with rows exactly as wide as the level.
uint32_t level_texel(const DecodedTexture& t, uint32_t level, uint32_t x, uint32_t y) {
    return t.texels[t.level_offset[level] + y * t.level_width[level] + x];
}

TEST(TextureFormats, FixedValues) {
    const auto* tables = naomi2::rend::make_conversion_tables();
    // Plain numbers here, so an error shared by ref16 and the tables would still show.
    EXPECT_EQ(tables[0][0x8000], 0xFF000000u);
    EXPECT_EQ(tables[0][0x7FFF], 0x00FFFFFFu);
    EXPECT_EQ(tables[1][0xFFFF], 0xFFFFFFFFu);
    // 0x0821 holds red 1, green 1 and blue 1. Five bits widen 1 to 8 and six bits widen it to 4.
    EXPECT_EQ(tables[1][0x0821], rgba(8, 4, 8, 255));
    // The digits are alpha 1, red 2, green 3 and blue 4, each times 17.
    EXPECT_EQ(tables[2][0x1234], rgba(34, 51, 68, 17));
    EXPECT_EQ(tables[4][0xAB5C], rgba(0x5C, 0x5C, 0x5C, 255));
    EXPECT_EQ(tables[3][0x8000], tables[0][0x8000]);
    // Made once for the whole process.
    EXPECT_EQ(naomi2::rend::make_conversion_tables(), tables);
}

// Every 16-bit format (7 reads as 1555) in every layout, square and not.
TEST(TextureFormats, SixteenBitLayouts) {
    struct Layout { bool scan; uint32_t w, h; };
    const Layout layouts[] = {{false, 8, 8}, {false, 32, 8}, {false, 8, 64}, {true, 16, 8},
                              {true, 8, 32}};
    // Formats 3, 5 and 6 are left to their own tests below, as their texels do not stand alone or
    // need a palette.
    for (uint32_t format : {0u, 1u, 2u, 4u, 7u})
        for (const Layout& l : layouts) {
            SCOPED_TRACE(testing::Message() << "format " << format << " " << l.w << "x" << l.h
                                            << (l.scan ? " scan" : " twiddled"));
            Fixture f;
            const uint32_t address = 0x10000;
            // The list is in row order for both layouts; the two writers differ only in where they
            // put each texel, so one comparison loop serves both.
            auto texels = random16(l.w * l.h, format * 31 + l.w + l.h);
            if (l.scan)
                f.mem.scan16(address, l.w, l.h, l.w, texels);
            else
                f.mem.twiddled16(address, l.w, l.h, texels);
            const auto* t = f.decode(Tcw{.address = address, .format = format, .scan = l.scan}.word(),
                                     tsp_size(l.w, l.h));
            ASSERT_EQ(t->width, l.w);
            ASSERT_EQ(t->height, l.h);
            ASSERT_EQ(t->level_count, 1u);
            ASSERT_EQ(t->texels.size(), l.w * l.h);
            for (uint32_t i = 0; i < l.w * l.h; ++i)
                ASSERT_EQ(t->texels[i], ref16(format == 7 ? 0 : format, texels[i])) << "texel " << i;
        }
}

TEST(TextureFormats, StrideSelectsPitchAndZeroMeansWidth) {
    for (uint32_t stride_reg : {0u, 3u}) {
        Fixture f;
        f.mem.stride(stride_reg);
        // The register counts in units of 32 texels: 3 gives a pitch of 96, leaving 32 texels
        // between rows of 64. With 0 the rows follow each other directly.
        const uint32_t w = 64, h = 8, pitch = stride_reg ? stride_reg * 32 : w;
        auto texels = random16(w * h, stride_reg);
        f.mem.scan16(0x2000, w, h, pitch, texels);
        const auto* t = f.decode(Tcw{.address = 0x2000, .format = 1, .scan = true, .stride = true}.word(),
                                 tsp_size(w, h));
        EXPECT_EQ(t->width, w);
        for (uint32_t i = 0; i < w * h; ++i) ASSERT_EQ(t->texels[i], ref16(1, texels[i]));
    }
}

TEST(TextureFormats, MipBitOnScanOrderIsIgnored) {
    Fixture f;
    auto texels = random16(16 * 8, 5);
    f.mem.scan16(0x4000, 16, 8, 16, texels);
    // A mipmapped texture is forced square, so honouring the bit would give a height of 16 and
    // several levels. Texel 17 is (1, 1), which also checks the start address and the row pitch.
    const auto* t = f.decode(Tcw{.address = 0x4000, .format = 1, .scan = true, .mip = true}.word(),
                             tsp_size(16, 8));
    EXPECT_EQ(t->level_count, 1u);
    EXPECT_EQ(t->height, 8u);
    EXPECT_EQ(t->texels[17], ref16(1, texels[17]));
}

// Both palette sizes with every entry format; the scan bit is ignored.
TEST(TextureFormats, Palettes) {
    for (uint32_t entry_format = 0; entry_format < 4; ++entry_format)
        for (uint32_t format : {5u, 6u}) {
            SCOPED_TRACE(testing::Message() << "format " << format << " entries " << entry_format);
            Fixture f;
            std::mt19937 rng(entry_format * 7 + format);
            // All 1024 entries are random, not just the bank in use, so reading from a wrong bank
            // shows up as wrong colours.
            for (uint32_t i = 0; i < 1024; ++i) f.mem.palette(i, rng());
            f.mem.palette_format(entry_format);
            const uint32_t w = 16, h = 8;
            std::vector<uint8_t> index(w * h);
            for (auto& v : index) v = static_cast<uint8_t>(rng() & (format == 5 ? 15 : 255));
            // 4-bit bank 0x25 starts at entry 0x250; the 8-bit bank only
            // follows bits 25-26: 0x25 & 0x30 -> entry 0x200.
            const uint32_t bank = 0x25, first = format == 5 ? bank * 16 : 0x200;
            if (format == 5)
                f.mem.twiddled4(0x8000, 0, w, h, index);
            else
                f.mem.twiddled8(0x8000, w, h, index);
            Tcw tcw{.address = 0x8000, .format = format, .bank = bank};
            // Bit 26 is the scan bit, but for palette textures it is also the top bit of the bank.
            // Bank 0x25 already has that bit set, so forcing it on here leaves the bank as it was.
            const auto* t = f.decode(tcw.word() | 1u << 26, tsp_size(w, h));
            for (uint32_t i = 0; i < w * h; ++i) {
                uint32_t p;
                // Entries are four bytes each, starting at 0x1000 in the register block.
                std::memcpy(&p, &f.mem.regs[0x1000 + 4 * (first + index[i])], 4);
                ASSERT_EQ(t->texels[i], ref_palette(entry_format, p)) << "texel " << i;
            }
        }
}

TEST(TextureFormats, Yuv422Pairs) {
    Fixture f;
    // Texel pair words: (Y0 << 8 | U), (Y1 << 8 | V).
    const uint16_t w0 = 100 << 8 | 200, w1 = 50 << 8 | 20;
    // 0x8080 is a luma of 128 with a neutral chroma of 128, so the remaining texels decode to
    // plain grey.
    std::vector<uint16_t> texels(8 * 8, 0x8080);
    texels[0] = w0;
    texels[1] = w1;
    f.mem.scan16(0, 8, 8, 8, texels);
    const auto* t = f.decode(Tcw{.address = 0, .format = 3, .scan = true}.word(), tsp_size(8, 8));
    const int u = 200 - 128, v = 20 - 128;
    auto channel = [](int c) { return static_cast<uint32_t>(std::clamp(c, 0, 255)); };
    for (int i = 0; i < 2; ++i) {
        const int y = i == 0 ? 100 : 50;
        // Each chroma term is cut towards zero before it meets the luma. For texel 0, u is 72 and
        // v is -108: red is 100 - 148, clamped to 0; green is 100 + 49 = 149 from a term of -49.5;
        // blue is 100 + 123 = 223 from 123.75. Rounding instead would be off by one.
        const uint32_t want = rgba(channel(y + static_cast<int>(1.375f * v)),
                                   channel(y - static_cast<int>(0.6875f * v + 0.34375f * u)),
                                   channel(y + static_cast<int>(1.71875f * u)), 255);
        EXPECT_EQ(t->texels[i], want);
    }
    // Grey words give the luma on every channel.
    EXPECT_EQ(t->texels[2], rgba(128, 128, 128, 255));
    // The same pair twiddled reads its words at the twiddled places.
    Fixture g;
    // In twiddled order the two words of a pair are no longer neighbours: (0, 0) is word 0 and (1,
    // 0) is word 2.
    g.mem.twiddled16(0, 8, 8, texels);
    const auto* tw = g.decode(Tcw{.address = 0, .format = 3}.word(), tsp_size(8, 8));
    EXPECT_EQ(tw->texels[0], t->texels[0]);
    EXPECT_EQ(tw->texels[1], t->texels[1]);
}

// Where the level of side 2^m starts, in texels: three unused ones, then all smaller levels. m =
// 0, 1, 2, 3 gives 3, 4, 8, 24.
uint32_t mip_texel_offset(uint32_t m) { return 3 + ((1u << 2 * m) - 1) / 3; }
// The same for VQ index bytes, where a byte covers four texels and the 1x1 level still takes a
// whole one: 0, 1, 2, 6, 22 for m = 0 to 4. Level 0 is a case of its own because m - 1 would wrap.
uint32_t vq_index_offset(uint32_t m) { return m == 0 ? 0 : 1 + ((1u << 2 * (m - 1)) - 1) / 3; }

TEST(TextureFormats, MipmapLevels) {
    Fixture f;
    const uint32_t side = 32, address = 0x20000;
    std::vector<std::vector<uint16_t>> levels;
    // Memory holds the smallest level first, while the decoded texture lists the largest first. So
    // levels[m] has side 2^m and is compared with decoded level 5 - m.
    for (uint32_t m = 0; (1u << m) <= side; ++m) {
        const uint32_t s = 1u << m;
        levels.push_back(random16(s * s, 100 + m));
        f.mem.twiddled16(address + 2 * mip_texel_offset(m), s, s, levels.back());
    }
    const auto* t = f.decode(Tcw{.address = address, .format = 2, .mip = true}.word(),
                             tsp_size(side, 8));  // height bits ignored: square
    ASSERT_EQ(t->level_count, 6u);
    EXPECT_EQ(t->height, side);
    uint32_t offset = 0;
    for (uint32_t j = 0; j < 6; ++j) {
        const uint32_t s = side >> j, m = 5 - j;
        EXPECT_EQ(t->level_width[j], s);
        EXPECT_EQ(t->level_offset[j], offset);
        offset += s * s;
        for (uint32_t i = 0; i < s * s; ++i)
            ASSERT_EQ(level_texel(*t, j, i % s, i / s), ref16(2, levels[m][i])) << "level " << j;
    }
}

TEST(TextureFormats, FourBitMipsUseNibbleOffsets) {
    Fixture f;
    // Each entry is a grey of its own, index 5 giving 0xFF050505, so a decoded texel tells
    // directly which index was read.
    for (uint32_t i = 0; i < 16; ++i) f.mem.palette(i, 0xFF000000u | i * 0x10101);
    f.mem.palette_format(3);
    const uint32_t side = 8, address = 0x30000;
    std::vector<std::vector<uint8_t>> levels;
    for (uint32_t m = 0; m <= 3; ++m) {
        const uint32_t s = 1u << m;
        std::vector<uint8_t> idx(s * s);
        for (uint32_t i = 0; i < s * s; ++i) idx[i] = static_cast<uint8_t>((i * 7 + m * 3 + 1) & 15);
        levels.push_back(idx);
        // The offset goes in as texels, not added to the address, because 3 texels of 4 bits are
        // one and a half bytes.
        f.mem.twiddled4(address, mip_texel_offset(m), s, s, idx);
    }
    const auto* t = f.decode(Tcw{.address = address, .format = 5, .mip = true}.word(), tsp_size(8, 8));
    ASSERT_EQ(t->level_count, 4u);
    // The 1x1 level sits at texel 3: the high nibble of byte 1.
    EXPECT_EQ(f.mem.vram[address + 1] >> 4, levels[0][0]);
    for (uint32_t j = 0; j < 4; ++j) {
        const uint32_t s = side >> j;
        for (uint32_t i = 0; i < s * s; ++i)
            ASSERT_EQ(level_texel(*t, j, i % s, i / s), 0xFF000000u | levels[3 - j][i] * 0x10101u)
                << "level " << j;
    }
}

// VQ: the codebook, index bytes by twiddled index / 4, the mip offsets and
// the 1x1 level taking texel 3 of its entry.
TEST(TextureFormats, VectorQuantised) {
    for (bool mip : {false, true}) {
        SCOPED_TRACE(mip ? "mipmapped" : "one level");
        Fixture f;
        // Without mipmaps the texture is 16 by 32, to cover an uneven shape; with them it has to
        // be square.
        const uint32_t address = 0x40000, w = 16, h = mip ? 16 : 32;
        auto codebook = random16(1024, 9);
        // The codebook is 256 entries of four 16-bit texels, 2048 bytes, and the index bytes start
        // right after it.
        for (uint32_t k = 0; k < 1024; ++k) f.mem.put16(address + 2 * k, codebook[k]);
        std::mt19937 rng(3);
        const uint32_t top = mip ? 4 : 0;
        for (uint32_t m = 0; m <= top; ++m) {
            const uint32_t s = mip ? 1u << m : 0;
            // For the 1x1 level s * s / 4 is 0, but it still owns one index byte.
            const uint32_t bytes = mip ? std::max(1u, s * s / 4) : w * h / 4;
            for (uint32_t i = 0; i < bytes; ++i)
                f.mem.put8(address + 2048 + (mip ? vq_index_offset(m) : 0) + i, static_cast<uint8_t>(rng()));
        }
        const auto* t = f.decode(Tcw{.address = address, .format = 1, .vq = true, .mip = mip}.word(),
                                 tsp_size(w, h));
        ASSERT_EQ(t->level_count, mip ? 5u : 1u);
        for (uint32_t j = 0; j < t->level_count; ++j) {
            const uint32_t lw = t->level_width[j], lh = t->level_height[j];
            // The logarithms of the sides, as twiddle_index wants them. This counts trailing zero
            // bits, so it holds for powers of two only.
            const uint32_t a = __builtin_ctz(lw), c = __builtin_ctz(lh);
            const uint32_t base = address + 2048 + (mip ? vq_index_offset(top - j) : 0);
            for (uint32_t y = 0; y < lh; ++y)
                for (uint32_t x = 0; x < lw; ++x) {
                    const uint32_t ti = qvtest::twiddle_index(x, y, a, c);
                    // The twiddled index splits in two: index 13 reads byte 3 and takes texel 1 of
                    // the entry that byte names.
                    const uint32_t entry = f.mem.vram[base + ti / 4];
                    const uint32_t k = entry * 4 + (lw == 1 ? 3 : ti % 4);
                    ASSERT_EQ(level_texel(*t, j, x, y), ref16(1, codebook[k]))
                        << "level " << j << " at " << x << "," << y;
                }
        }
    }
}

TEST(TextureFormats, VqPaletteFormatsReadTheCodebookAs1555) {
    for (uint32_t format : {3u, 5u, 6u}) {
        Fixture f;
        // With the palette all white, a decoder that looked anything up in it would return white
        // instead of the random codebook colour.
        for (uint32_t i = 0; i < 1024; ++i) f.mem.palette(i, 0xFFFFFFFF);
        auto codebook = random16(1024, format);
        for (uint32_t k = 0; k < 1024; ++k) f.mem.put16(2 * k, codebook[k]);
        // An 8 by 8 texture has 16 index bytes. The first is 0, so the texels checked below come
        // from codebook entry 0.
        for (uint32_t i = 0; i < 16; ++i) f.mem.put8(2048 + i, static_cast<uint8_t>(i * 5));
        const auto* t = f.decode(Tcw{.address = 0, .format = format, .vq = true}.word(), tsp_size(8, 8));
        // Texel (1, 0) has twiddled index 2: entry byte 0, texel 2.
        EXPECT_EQ(t->texels[1], ref16(0, codebook[2]));
        EXPECT_EQ(t->texels[0], ref16(0, codebook[0]));
    }
}

TEST(TextureFormats, WrapsAtTheEndOfTextureMemory) {
    Fixture f;
    const uint32_t address = 0x1000000 - 64;  // 8x8 16-bit: 128 bytes, half past the end
    auto texels = random16(64, 77);
    f.mem.scan16(address, 8, 8, 8, texels);
    const auto* t = f.decode(Tcw{.address = address, .format = 0, .scan = true}.word(), tsp_size(8, 8));
    for (uint32_t i = 0; i < 64; ++i) ASSERT_EQ(t->texels[i], ref16(0, texels[i]));
    EXPECT_NE(f.mem.vram[0] | f.mem.vram[1], 0);  // the second half really is at 0
}

}  // namespace
