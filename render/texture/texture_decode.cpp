// A texture's geometry, its content hash and the decode of its levels:
// twiddled, scan-order and VQ layouts, mipmaps, the 16-bit formats through
// the conversion tables, YUV422 by texel pairs and the two palette formats.
#include "render/texture/texture_decode.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "render/scene/picture_steps.h"

namespace naomi2::rend {

namespace {

// Every read wraps inside the 16 MiB image; 16-bit reads are at even addresses.
uint32_t read16(const uint8_t* src, uint32_t address) {
    uint16_t v;
    std::memcpy(&v, src + (address & kTextureAddressMask & ~1u), 2);
    return v;
}

// The position of the highest set bit: 8 has 28 leading zeros, so the result is 3. The count is
// undefined for 0, so a side must be at least 1.
uint32_t log2_of(uint32_t v) { return 31 - __builtin_clz(v); }

// Index-byte offset of a VQ level of side 2^m inside the mip chain.
uint32_t vq_offset(uint32_t m) { return m == 0 ? 0 : 1 + ((1u << (2 * (m - 1))) - 1) / 3; }
// Texel offset of a non-VQ level of side 2^m inside the mip chain.
uint32_t mip_offset(uint32_t m) { return 3 + ((1u << (2 * m)) - 1) / 3; }

uint8_t clamp_byte(int v) { return static_cast<uint8_t>(std::clamp(v, 0, 255)); }

// Two YUV422 words give two texels; the products are single precision,
// truncated toward zero.
void yuv_pair(uint32_t w0, uint32_t w1, uint32_t* out, bool second) {
    // The low bytes carry colour shared by both texels, U in the first word and V in the second,
    // centred on 128; the high bytes are each texel's own brightness. With V 16 above centre, U at
    // centre and brightness 100, the texel is R 122, G 89, B 100.
    const int u = static_cast<int>(w0 & 0xFF) - 128;
    const int v = static_cast<int>(w1 & 0xFF) - 128;
    const float fu = static_cast<float>(u), fv = static_cast<float>(v);
    const int dr = static_cast<int>(1.375f * fv);
    const int dg = static_cast<int>(0.6875f * fv + 0.34375f * fu);
    const int db = static_cast<int>(1.71875f * fu);
    const int ys[2] = {static_cast<int>(w0 >> 8), static_cast<int>(w1 >> 8)};
    // The 1x1 level ends the texel array, so writing a second texel there would run past it.
    for (int i = 0; i < (second ? 2 : 1); ++i) {
        const int y = ys[i];
        out[i] = clamp_byte(y + dr) | (clamp_byte(y - dg) << 8) | (clamp_byte(y + db) << 16) |
                 0xFF000000u;
    }
}

uint32_t convert_palette_entry(uint32_t p, uint32_t format, const ConversionTable* tables) {
    switch (format) {
        case 0: return tables[0][p & 0xFFFF];
        case 1: return tables[1][p & 0xFFFF];
        case 2: return tables[2][p & 0xFFFF];
        default:  // ARGB8888
            // Swaps the red and blue bytes and keeps green and alpha in place: 0x80112233 becomes
            // 0x80332211.
            return ((p >> 16) & 0xFF) | (p & 0xFF00) | ((p & 0xFF) << 16) | (p & 0xFF000000u);
    }
}

}  // namespace

TextureGeometry texture_geometry(uint32_t tcw, uint32_t tsp, const uint8_t* regs) {
    TextureGeometry g;
    g.format = (tcw >> 27) & 7;
    g.address = ((tcw & 0x1FFFFF) * 8) & kTextureAddressMask;
    g.palette = g.format == 5 || g.format == 6;
    // In the palette formats bits 21-26 hold the palette bank, so bit 26 can't select scan order
    // there. Stride needs scan order and mipmaps need its absence, so `scan` must be settled
    // first.
    g.scan = ((tcw >> 26) & 1) && !g.palette;
    g.stride = ((tcw >> 25) & 1) && g.scan;
    g.mip = ((tcw >> 31) & 1) && !g.scan;
    g.vq = (tcw >> 30) & 1;
    g.width = 8u << ((tsp >> 3) & 7);
    g.height = g.mip ? g.width : 8u << (tsp & 7);
    const uint32_t stride = reg32(regs, kRegStride) & 31;
    // The register counts units of 32 texels: 20 gives a pitch of 640. Zero falls back to the
    // width.
    g.pitch = g.stride && stride != 0 ? stride * 32 : g.width;
    g.bits = g.format == 5 ? 4 : g.format == 6 ? 8 : 16;
    const uint32_t side = log2_of(g.width);
    g.levels = g.mip ? side + 1 : 1;
    if (g.vq) {
        // A 2048-byte codebook, the smaller levels if there are any, then one index byte per 2x2
        // block. A mipmapped 8x8 texture takes 2048 + 6 + 16 = 2070 bytes.
        g.length = 2048 + (g.mip ? vq_offset(side) : 0) + (g.width / 2) * (g.height / 2);
    } else {
        const uint32_t texels = g.scan ? g.pitch * g.height
                                : g.mip ? mip_offset(side) + g.width * g.width
                                        : g.width * g.height;
        g.length = texels * g.bits / 8;
    }
    const uint32_t bank = (tcw >> 21) & 63;
    // Format 5 picks one of 64 banks of 16 entries; format 6 uses only the top two bank bits, for
    // blocks of 256. Bank 37 starts at entry 592 in the first and 512 in the second.
    g.palette_first = g.format == 5 ? bank * 16 : (bank & 0x30) * 16;
    return g;
}

uint64_t texture_content_hash(const uint8_t* vram, const TextureGeometry& g, const uint8_t* regs) {
    constexpr uint64_t kMix = 0x9E3779B97F4A7C15ull;
    uint64_t h = 0xCBF29CE484222325ull;
    uint32_t address = g.address;
    uint32_t left = g.length;
    while (left != 0) {
        // Pieces end at the 16 MiB boundary; the next starts again at 0.
        const uint32_t piece = std::min(left, kTextureMemorySize - address);
        const uint8_t* p = vram + address;
        uint32_t i = 0;
        // The address is a multiple of 8, so a piece cut at the boundary has no odd bytes left
        // over and the byte loop only finishes the last piece.
        for (; i + 8 <= piece; i += 8) {
            uint64_t w;
            std::memcpy(&w, p + i, 8);
            h = (h ^ w) * kMix;
            h ^= h >> 31;
        }
        for (; i < piece; ++i) h = (h ^ p[i]) * 0x100000001B3ull;
        left -= piece;
        address = 0;
    }
    // The palette's entry format is not hashed here; texture_key carries it instead.
    if (g.palette)
        for (uint32_t i = 0; i < 1024; ++i) h = (h ^ reg32(regs, kRegPalette + 4 * i)) * kMix;
    return h;
}

void twiddle_tables(uint32_t a, uint32_t c, std::vector<uint32_t>& x, std::vector<uint32_t>& y) {
    const uint32_t m = std::min(a, c);
    // Moves bit i of a coordinate to bit 2i + low, so x takes the odd bits and y the even ones and
    // the two parts can be ORed. On an 8x8 level x = 3 gives 10 and y = 3 gives 5, together texel
    // 15. On 16x8, x = 8 gives 64, the start of the second 8x8 square.
    auto spread = [m](uint32_t v, uint32_t bits, bool larger, uint32_t low) {
        uint32_t out = 0;
        for (uint32_t i = 0; i <= bits; ++i) {
            if (!((v >> i) & 1)) continue;
            // Interleaved below the smaller side's bits, in order above them;
            // bit `bits` is only set for the extra column.
            const uint32_t at = i < m || !larger ? 2 * i + low : m + i;
            out |= 1u << at;
        }
        return out;
    };
    const uint32_t w = 1u << a, h = 1u << c;
    // On a level one texel wide the YUV422 loop still reads x[1], hence the entry past the last
    // column.
    x.resize(w + 1);
    y.resize(h);
    for (uint32_t i = 0; i <= w; ++i) x[i] = spread(i, a, a > c, 1);
    for (uint32_t i = 0; i < h; ++i) y[i] = spread(i, c, c > a, 0);
}

void decode_texture_levels(DecodedTexture& r, const TextureGeometry& g, const uint8_t* src,
                           const uint8_t* regs, std::vector<uint32_t>& tx, std::vector<uint32_t>& ty) {
    const ConversionTable* tables = make_conversion_tables();
    r.width = g.width;
    r.height = g.height;
    r.level_count = g.levels;
    // Levels are packed largest first, though texture memory holds them smallest first: 8x8 with
    // mipmaps gets offsets 0, 64, 80 and 84, 85 texels in all.
    uint32_t total = 0;
    for (uint32_t j = 0; j < g.levels; ++j) {
        r.level_width[j] = std::max(1u, g.width >> j);
        r.level_height[j] = std::max(1u, g.height >> j);
        r.level_offset[j] = total;
        total += r.level_width[j] * r.level_height[j];
    }
    for (uint32_t j = g.levels; j < kMaxTextureLevels; ++j)
        r.level_offset[j] = r.level_width[j] = r.level_height[j] = 0;
    r.texels.resize(total);

    const uint32_t f = g.format;
    // Only tables 0 to 4 exist, so formats 5 to 7 are sent to table 0, as is YUV422.
    const uint32_t* table = tables[f == 7 || f == 3 || g.palette ? 0 : f];
    const uint32_t a_addr = g.address;

    uint32_t palette[256];
    if (g.palette) {
        const uint32_t format = reg32(regs, kRegPaletteFormat) & 3;
        // Format 5 leaves entries 16 to 255 unset; a nibble can't reach them.
        const uint32_t count = f == 5 ? 16 : 256;
        for (uint32_t i = 0; i < count; ++i)
            palette[i] = convert_palette_entry(
                reg32(regs, kRegPalette + 4 * ((g.palette_first + i) & 1023)), format, tables);
    }
    uint32_t codebook[1024];
    if (g.vq)
        for (uint32_t k = 0; k < 1024; ++k) codebook[k] = table[read16(src, a_addr + 2 * k)];

    for (uint32_t j = 0; j < g.levels; ++j) {
        const uint32_t w = r.level_width[j], h = r.level_height[j];
        uint32_t* out = r.texels.data() + r.level_offset[j];
        // An 8x8 chain has m = 3, 2, 1, 0. Without mipmaps m is 0 whatever the size, so the
        // offsets below are added only when `g.mip` is set.
        const uint32_t m = g.levels - 1 - j;  // side 2^m of a mip level

        if (g.scan && !g.vq) {
            for (uint32_t y = 0; y < h; ++y) {
                const uint32_t row = a_addr + y * g.pitch * 2;
                uint32_t* o = out + y * w;
                if (f == 3) {
                    for (uint32_t x = 0; x < w; x += 2)
                        yuv_pair(read16(src, row + 2 * x), read16(src, row + 2 * x + 2), o + x,
                                 x + 1 < w);
                } else {
                    for (uint32_t x = 0; x < w; ++x) o[x] = table[read16(src, row + 2 * x)];
                }
            }
            continue;
        }

        twiddle_tables(log2_of(w), log2_of(h), tx, ty);
        if (g.vq) {
            const uint32_t base = a_addr + 2048 + (g.mip ? vq_offset(m) : 0);
            if (w == 1 && h == 1) {
                // The 1x1 level uses the fourth texel of its codebook entry, where the general
                // path, with t = 0, would take the first.
                out[0] = codebook[src[base & kTextureAddressMask] * 4 + 3];
                continue;
            }
            for (uint32_t y = 0; y < h; ++y) {
                const uint32_t yt = ty[y];
                for (uint32_t x = 0; x < w; ++x) {
                    const uint32_t t = tx[x] | yt;
                    // Four consecutive twiddled texels form a 2x2 block: t = 13 reads index byte 3
                    // and texel 1 of its codebook entry.
                    out[y * w + x] = codebook[src[(base + (t >> 2)) & kTextureAddressMask] * 4 + (t & 3)];
                }
            }
        } else if (f == 6) {
            const uint32_t base = a_addr + (g.mip ? mip_offset(m) : 0);
            for (uint32_t y = 0; y < h; ++y)
                for (uint32_t x = 0; x < w; ++x)
                    out[y * w + x] = palette[src[(base + (tx[x] | ty[y])) & kTextureAddressMask]];
        } else if (f == 5) {
            // In nibbles, so the 1x1 level at texel 3 is the high nibble of byte 1.
            const uint32_t base = g.mip ? mip_offset(m) : 0;
            for (uint32_t y = 0; y < h; ++y)
                for (uint32_t x = 0; x < w; ++x) {
                    const uint32_t n = base + (tx[x] | ty[y]);
                    const uint32_t byte = src[(a_addr + (n >> 1)) & kTextureAddressMask];
                    out[y * w + x] = palette[(n & 1) ? byte >> 4 : byte & 15];
                }
        } else {
            const uint32_t base = a_addr + (g.mip ? mip_offset(m) * 2 : 0);
            for (uint32_t y = 0; y < h; ++y) {
                const uint32_t yt = ty[y];
                uint32_t* o = out + y * w;
                if (f == 3) {
                    for (uint32_t x = 0; x < w; x += 2)
                        yuv_pair(read16(src, base + 2 * (tx[x] | yt)),
                                 read16(src, base + 2 * (tx[x + 1] | yt)), o + x, x + 1 < w);
                } else {
                    for (uint32_t x = 0; x < w; ++x) o[x] = table[read16(src, base + 2 * (tx[x] | yt))];
                }
            }
        }
    }
}

}  // namespace naomi2::rend
