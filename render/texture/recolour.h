#pragma once
// The texture recolouring that carries a look's own colours, which the game
// cannot show, into decoded textures: texel masks with their colours, and
// the colour arithmetic the looks share with it.
#include <cstdint>
#include <memory>
#include <vector>

namespace naomi2 {

// A texel mask of one texture: non-zero bytes mark the texels of a slot.
struct TexMask {
    uint64_t hash = 0;  // the texture's content hash
    uint32_t width = 0;
    uint32_t height = 0;
    std::vector<uint8_t> mask;  // width x height, in rows
};

struct TexRecolour {
    std::shared_ptr<const TexMask> mask;
    uint32_t colour = 0;  // 0xRRGGBB
};

// Luma and (R - Y, B - Y) of a colour, channels 0..1.
struct Chroma {
    float y, r, b;
};
Chroma chroma_of(float r, float g, float b);
Chroma chroma_rgb(uint32_t rgb);  // 0xRRGGBB

// One decoded texture as the recolouring sees it: all levels, texels with
// red in bits 0-7.
struct RecolourTexture {
    uint32_t* texels = nullptr;
    uint32_t level_count = 0;
    const uint32_t* level_offset = nullptr;
    const uint32_t* level_width = nullptr;
    const uint32_t* level_height = nullptr;
    uint64_t content_hash = 0;
};
void apply_tex_recolours(const RecolourTexture& texture, const std::vector<TexRecolour>& list);

}  // namespace naomi2
