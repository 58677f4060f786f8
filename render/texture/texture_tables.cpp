// The 16-bit texel conversion tables, the decode serial and the recolour
// step of the texture cache.
#include <atomic>
#include <memory>

#include "render/texture/recolour.h"
#include "render/texture/texture_decode.h"

namespace naomi2::rend {

namespace {

uint32_t widen5(uint32_t c) { return (c << 3) | (c >> 2); }
uint32_t widen6(uint32_t c) { return (c << 2) | (c >> 4); }
uint32_t rgba(uint32_t r, uint32_t g, uint32_t b, uint32_t a) {
    return r | (g << 8) | (b << 16) | (a << 24);
}

uint32_t argb1555(uint32_t t) {
    return rgba(widen5((t >> 10) & 31), widen5((t >> 5) & 31), widen5(t & 31),
                (t & 0x8000) ? 255 : 0);
}
uint32_t rgb565(uint32_t t) {
    return rgba(widen5(t >> 11), widen6((t >> 5) & 63), widen5(t & 31), 255);
}
uint32_t argb4444(uint32_t t) {
    return rgba(((t >> 8) & 15) * 17, ((t >> 4) & 15) * 17, (t & 15) * 17, (t >> 12) * 17);
}
uint32_t bump(uint32_t t) {
    uint32_t g = t & 0xFF;
    return rgba(g, g, g, 255);
}

using Convert = uint32_t (*)(uint32_t);
// By pixel format 0-4; YUV422 needs texel pairs and is filled like 1555.
constexpr Convert kConvert[5] = {argb1555, rgb565, argb4444, argb1555, bump};

}  // namespace

const ConversionTable* make_conversion_tables() {
    // A function-local static: built once under the language's thread-safe
    // initialisation, freed at exit.
    static const std::unique_ptr<ConversionTable[]> tables = [] {
        std::unique_ptr<ConversionTable[]> t(new ConversionTable[5]);
        for (int f = 0; f < 5; ++f)
            for (uint32_t i = 0; i < 65536; ++i) t[f][i] = kConvert[f](i);
        return t;
    }();
    return tables.get();
}

uint64_t next_texture_serial() {
    static std::atomic<uint64_t> serial{0};
    return serial.fetch_add(1, std::memory_order_relaxed) + 1;
}

void apply_recolour(DecodedTexture& record, const std::vector<naomi2::TexRecolour>& list,
                    uint64_t content_hash) {
    naomi2::RecolourTexture view{.texels = record.texels.data(),
                                 .level_count = record.level_count,
                                 .level_offset = record.level_offset,
                                 .level_width = record.level_width,
                                 .level_height = record.level_height,
                                 .content_hash = content_hash};
    naomi2::apply_tex_recolours(view, list);
}

}  // namespace naomi2::rend
