#pragma once
// Internal to the texture cache: a texture's geometry and the decode of its
// levels into a record.
#include <cstdint>
#include <vector>

#include "render/texture/texture_cache.h"

namespace naomi2::rend {

// Register block fields the decoder reads.
inline constexpr uint32_t kRegPaletteFormat = 0x108;  // PAL_RAM_CTRL bits 0-1
inline constexpr uint32_t kRegStride = 0xE4;          // TEXT_CONTROL bits 0-4
inline constexpr uint32_t kRegPalette = 0x1000;       // 1024 entries of 32 bits

struct TextureGeometry {
    uint32_t format = 0;   // pixel format 0-7
    uint32_t address = 0;  // byte address, modulo 16 MiB
    bool palette = false;
    bool scan = false;
    bool stride = false;
    bool mip = false;
    bool vq = false;
    uint32_t width = 0;
    uint32_t height = 0;
    uint32_t pitch = 0;  // texels per row, scan order only
    uint32_t bits = 16;  // per texel
    uint32_t levels = 1;
    uint32_t length = 0;  // bytes the texture covers
    uint32_t palette_first = 0;  // first palette entry of the bank
};

TextureGeometry texture_geometry(uint32_t tcw, uint32_t tsp, const uint8_t* regs);

// Texel bytes a texture of this geometry decodes to, every level counted.
uint64_t decoded_texture_bytes(const TextureGeometry& g);

// Hash of `length` bytes from `address` (wrapping at 16 MiB), then, for
// palette textures, of the whole palette memory.
uint64_t texture_content_hash(const uint8_t* vram, const TextureGeometry& g, const uint8_t* regs);

// Twiddled index parts of one level of 2^a by 2^c texels: the x part for
// columns 0 to width (one more than the level has, for the pair reads of
// YUV422), the y part for every row.
void twiddle_tables(uint32_t a, uint32_t c, std::vector<uint32_t>& x, std::vector<uint32_t>& y);

// Decodes every level into the record's texels (the record's level
// layout is set here); `src` is texture memory or the overlaid scratch.
void decode_texture_levels(DecodedTexture& record, const TextureGeometry& g, const uint8_t* src,
                           const uint8_t* regs, std::vector<uint32_t>& twiddle_x,
                           std::vector<uint32_t>& twiddle_y);

// The looks' recolouring of a freshly decoded texture.
void apply_recolour(DecodedTexture& record, const std::vector<naomi2::TexRecolour>& list,
                    uint64_t content_hash);

}  // namespace naomi2::rend
