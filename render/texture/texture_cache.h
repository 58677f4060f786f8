#pragma once
// Decoded textures and the renderer's cache of them. A polygon names its
// texture by its texture control word and TSP word; the cache turns the pair,
// read against a frame's 16 MiB texture memory and register block, into every
// mipmap level as 32-bit texels (bytes R, G, B, A in memory order), and keeps
// the result until the texture's bytes, its palette or the recolour list
// change, or it ages out.
#include <cstdint>
#include <memory>
#include <mutex>
#include <unordered_map>
#include <utility>
#include <vector>

#include "render/texture/recolour_set.h"

namespace naomi2::rend {

inline constexpr uint32_t kTextureMemorySize = 0x1000000;
inline constexpr uint32_t kTextureAddressMask = kTextureMemorySize - 1;
inline constexpr int kMaxTextureLevels = 11;

struct DecodedTexture {
    uint32_t width = 0;
    uint32_t height = 0;
    uint32_t level_count = 1;
    uint32_t level_offset[kMaxTextureLevels] = {};  // in texels into `texels`
    uint32_t level_width[kMaxTextureLevels] = {};
    uint32_t level_height[kMaxTextureLevels] = {};
    std::vector<uint32_t> texels;  // level 0 (the largest) first
    uint64_t identity_hash = 0;    // decides whether the texels are current
    uint64_t content_hash = 0;     // texture bytes and palette only
    uint32_t last_used = 0;        // picture number
    uint64_t serial = 0;           // new on every decode of any cache
};

// A base level kept for a reader on another thread.
struct SharedTexture {
    uint32_t tcw = 0;
    uint32_t tsp = 0;
    uint32_t width = 0;
    uint32_t height = 0;
    uint64_t content_hash = 0;
    std::shared_ptr<const std::vector<uint32_t>> texels;  // before recolouring
};

// A picture rendered to texture that stands over texture memory from
// `first` on.
using TextureOverlay = std::pair<uint32_t, const std::vector<uint8_t>*>;

class TextureCache {
public:
    // Records evicted only once the table holds this many.
    static constexpr size_t kEvictFrom = 4097;
    // Pictures without use after which a record may be evicted.
    static constexpr uint32_t kEvictAge = 121;
    // Texel bytes the table may hold. Past it the records longest unused go
    // first (never one of this picture or the one before, which a raster may
    // still read); a picture that alone needs more draws the rest of its new
    // textures with `plain` (and one log line). Texture memory decodes to at most 256 MiB of
    // distinct texels, so a real picture never comes near.
    static constexpr uint64_t kMaxBytes = 512ull << 20;

    TextureCache();

    // Never null; the record stays valid at least until the end of the
    // picture. `vram` is the 16 MiB texture memory, `regs` the register block.
    const DecodedTexture* decode(uint32_t tcw, uint32_t tsp, const uint8_t* vram,
                                 const uint8_t* regs);
    // Before a picture's first decode.
    void begin_picture();
    // Keeps a copy of the record's level 0 under the key for the reader
    // of the shared copies.
    void share(uint64_t key, uint32_t tcw, uint32_t tsp, const DecodedTexture& record);
    // Drops every shared copy; any thread.
    void clear_shared();
    // Evicts records not used by this picture or the one before, longest
    // unused first, until `over` bytes are freed or none is left; never `keep`.
    void make_room(uint64_t over, uint64_t keep);

    // Textures other parts make themselves, by exact texture control word.
    std::unordered_map<uint32_t, DecodedTexture> rtt_textures;
    std::vector<TextureOverlay> overlays;
    std::vector<uint8_t> scratch;  // 16 MiB, on first use
    uint64_t decode_count = 0;
    bool keep_shared = false;
    std::mutex shared_mutex;  // guards `shared` only
    std::unordered_map<uint64_t, SharedTexture> shared;
    // The frame's recolour list; the picture drawer replaces it when the
    // renderer holds another object, and counts a new generation.
    RecolourSet recolour_list;
    uint64_t recolour_generation = 0;
    std::unordered_map<uint64_t, DecodedTexture> textures;
    std::unordered_map<uint64_t, DecodedTexture*> lookups;  // this picture's
    uint64_t memo_key = 0;
    DecodedTexture* memo = nullptr;
    uint64_t max_bytes = kMaxBytes;
    uint64_t bytes = 0;   // texel bytes in `textures`
    DecodedTexture plain;  // one white texel, for a picture over kMaxBytes
    uint32_t plain_logged = 0;  // the picture that said so, + 1
    std::vector<uint32_t> twiddle_x;
    std::vector<uint32_t> twiddle_y;
    uint32_t picture = 0;
};

// The TSP word's bits a texture depends on: its size.
inline constexpr uint32_t kTextureTspBits = 63;

// 64-bit key: texture control word in bits 32-63, the stride register for
// strided scan-order textures in bits 12-16, the palette entry format for
// palette textures in bits 8-9, the TSP size bits in bits 0-5.
uint64_t texture_key(uint32_t tcw, uint32_t tsp, const uint8_t* regs);

// Five tables of 65536 texels, one per 16-bit pixel format 0 to 4 (table 3,
// YUV422, is filled like table 0 and never read). Made once per process.
using ConversionTable = uint32_t[65536];
const ConversionTable* make_conversion_tables();

// The process-wide decode serial, shared by every cache.
uint64_t next_texture_serial();

}  // namespace naomi2::rend
