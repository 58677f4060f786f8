// The texture cache: keys, lookups within a picture, overlays of pictures
// rendered to texture, identity by content hash, eviction and the shared
// base levels.
#include "render/texture/texture_cache.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "render/scene/picture_steps.h"
#include "render/texture/texture_decode.h"

namespace naomi2::rend {

namespace {

// Ranges are half-open, so blocks that merely touch do not overlap. The sums are 64-bit so that a
// range near the top of the 32-bit space does not wrap.
bool overlaps(uint32_t a, uint32_t a_len, uint32_t b, size_t b_len) {
    return a < b + b_len && b < static_cast<uint64_t>(a) + a_len;
}

}  // namespace

// Register values join the key only for the formats that use them here, so other textures keep
// their key when those registers change. A stride field of 10 adds 0xA000.
uint64_t texture_key(uint32_t tcw, uint32_t tsp, const uint8_t* regs) {
    const uint32_t format = (tcw >> 27) & 7;
    const bool palette = format == 5 || format == 6;
    const bool scan = ((tcw >> 26) & 1) && !palette;
    uint64_t key = static_cast<uint64_t>(tcw) << 32 | (tsp & kTextureTspBits);
    if (scan && ((tcw >> 25) & 1)) key |= static_cast<uint64_t>(reg32(regs, kRegStride) & 31) << 12;
    if (palette) key |= static_cast<uint64_t>(reg32(regs, kRegPaletteFormat) & 3) << 8;
    return key;
}

// Each side halves down to 1, and a level count of 0 counts as 1. An 8 x 4 texture with 4 levels
// has 32 + 8 + 2 + 1 = 43 texels, or 172 bytes.
uint64_t decoded_texture_bytes(const TextureGeometry& g) {
    uint64_t texels = 0;
    for (uint32_t l = 0, w = g.width, h = g.height; l < std::max(g.levels, 1u); ++l, w = std::max(w / 2, 1u),
                  h = std::max(h / 2, 1u))
        texels += uint64_t(w) * h;
    return texels * 4;
}

TextureCache::TextureCache() {
    // One opaque white texel, handed out when a texture does not fit the memory limit.
    plain.width = plain.height = 1;
    plain.level_width[0] = plain.level_height[0] = 1;
    plain.texels = {0xFFFFFFFFu};
    plain.serial = next_texture_serial();
    rtt_textures.max_load_factor(1.0f);
    shared.max_load_factor(1.0f);
    textures.max_load_factor(1.0f);
    lookups.max_load_factor(1.0f);
}

// Has to run before a picture's first lookup. Within a picture a key found once is not hashed
// again, so without this clearing, changed texture memory would go unnoticed and lookups could
// point at erased records.
void TextureCache::begin_picture() {
    ++picture;
    lookups.clear();
    memo = nullptr;
    memo_key = 0;
}

const DecodedTexture* TextureCache::decode(uint32_t tcw, uint32_t tsp, const uint8_t* vram,
                                           const uint8_t* regs) {
    // Textures made by rendering are found by the control word alone and bypass hashing; without
    // one, the word is decoded from memory as usual.
    if (tcw & (1u << 24)) {
        auto made = rtt_textures.find(tcw);
        if (made != rtt_textures.end()) return &made->second;
    }
    const uint64_t key = texture_key(tcw, tsp, regs);
    if (memo && memo_key == key) return memo;
    if (auto seen = lookups.find(key); seen != lookups.end()) {
        memo_key = key;
        memo = seen->second;
        return memo;
    }

    const TextureGeometry g = texture_geometry(tcw, tsp, regs);
    const uint8_t* src = vram;
    // Rendered pictures are laid over texture memory only for uncompressed scan-order textures
    // that lie wholly inside it.
    if (g.scan && !g.vq && !overlays.empty() &&
        static_cast<uint64_t>(g.address) + g.length <= kTextureMemorySize) {
        bool covered = false;
        for (const auto& [first, block] : overlays)
            covered = covered || overlaps(g.address, g.length, first, block->size());
        if (covered) {
            // The scratch copy is as large as texture memory, so the texture keeps its address
            // there; only its own range is filled.
            if (scratch.empty()) scratch.resize(kTextureMemorySize);
            std::memcpy(scratch.data() + g.address, vram + g.address, g.length);
            for (const auto& [first, block] : overlays) {
                // Copies just the shared part: a texture at 0x1000 of length 0x800 and a block at
                // 0x1400 of size 0x1000 share 0x1400 to 0x1800.
                const uint64_t lo = std::max<uint64_t>(first, g.address);
                const uint64_t hi = std::min<uint64_t>(static_cast<uint64_t>(first) + block->size(),
                                                       static_cast<uint64_t>(g.address) + g.length);
                if (lo < hi) std::memcpy(scratch.data() + lo, block->data() + (lo - first), hi - lo);
            }
            src = scratch.data();
        }
    }

    const uint64_t content = texture_content_hash(src, g, regs);
    // The generation is mixed in because recolouring changes the stored texels in place: a new
    // generation forces a fresh decode even when the source is unchanged.
    const uint64_t identity = ((key * 0x9E3779B97F4A7C15ull) ^
                               (recolour_generation * 0xC2B2AE3D27D4EB4Full) ^ content) *
                              0x100000001B3ull;

    auto found = textures.find(key);
    if (found == textures.end() || found->second.identity_hash != identity || found->second.texels.empty()) {
        // The record's old texels are about to be replaced, so they do not count against the
        // limit. With a limit of 64, 60 in use, 10 held and 20 needed, 6 must be freed.
        const uint64_t held = found == textures.end() ? 0 : found->second.texels.capacity() * 4;
        const uint64_t need = decoded_texture_bytes(g);
        if (bytes - held + need > max_bytes) make_room(bytes - held + need - max_bytes, key);
        // make_room may free less than asked, hence the second test.
        if (bytes - held + need > max_bytes) {
            if (plain_logged != picture + 1) {
                std::fprintf(stderr, "textures: a picture needs more than %llu MiB of textures; the rest drawn plain\n",
                             static_cast<unsigned long long>(max_bytes >> 20));
                plain_logged = picture + 1;
            }
            // Remembered for this picture only; the next one tries to decode the texture again.
            lookups[key] = &plain;
            memo_key = key;
            memo = &plain;
            return &plain;
        }
    }
    DecodedTexture& record = textures[key];
    record.last_used = picture;
    lookups[key] = &record;
    memo_key = key;
    memo = &record;

    // Same identity, so the texels are still good. Sharing is repeated because keep_shared may
    // have been set after the decode.
    if (record.identity_hash == identity && !record.texels.empty()) {
        if (keep_shared) share(key, tcw, tsp, record);
        return &record;
    }
    // Taken off before decoding and added again after it, since decoding may change the capacity.
    bytes -= record.texels.capacity() * 4;

    record.identity_hash = identity;
    record.content_hash = content;
    decode_texture_levels(record, g, src, regs, twiddle_x, twiddle_y);
    bytes += record.texels.capacity() * 4;
    ++decode_count;
    record.serial = next_texture_serial();
    // Shared before recolouring, so the shared copy holds the colours as decoded.
    if (keep_shared) share(key, tcw, tsp, record);
    if (recolour_list) apply_recolour(record, *recolour_list, record.content_hash);
    // Records used in this picture have age 0, so the pointers in lookups stay valid while old
    // ones are erased.
    if (textures.size() >= kEvictFrom) {
        for (auto it = textures.begin(); it != textures.end();) {
            if (picture - it->second.last_used >= kEvictAge) {
                bytes -= it->second.texels.capacity() * 4;
                it = textures.erase(it);
            } else
                ++it;
        }
    }
    return &record;
}

// Frees textures, oldest first, until over bytes are gone or no candidate is left. Those used in
// this picture or the one before are spared, as is the record about to be refilled.
void TextureCache::make_room(uint64_t over, uint64_t keep) {
    std::vector<std::pair<uint32_t, uint64_t>> old;  // age, key
    for (const auto& [k, r] : textures)
        if (k != keep && picture - r.last_used >= 2 && !r.texels.empty()) old.emplace_back(picture - r.last_used, k);
    // Oldest first; the key breaks ties so the order never depends on the table's.
    std::sort(old.begin(), old.end(), [](const auto& a, const auto& b) {
        return a.first != b.first ? a.first > b.first : a.second < b.second;
    });
    uint64_t freed = 0;
    for (const auto& [age, k] : old) {
        if (freed >= over) break;
        auto it = textures.find(k);
        freed += it->second.texels.capacity() * 4;
        bytes -= it->second.texels.capacity() * 4;
        textures.erase(it);
    }
}

// Publishes the base level as a new immutable vector instead of writing into the old one, so a
// reader that still holds the previous pointer keeps consistent texels.
void TextureCache::share(uint64_t key, uint32_t tcw, uint32_t tsp, const DecodedTexture& record) {
    std::lock_guard<std::mutex> lock(shared_mutex);
    SharedTexture& copy = shared[key];
    // Unchanged content costs only this comparison, which matters because share runs on cache hits
    // too.
    if (copy.content_hash == record.content_hash && copy.texels) return;
    copy.tcw = tcw;
    copy.tsp = tsp;
    copy.width = record.width;
    copy.height = record.height;
    copy.content_hash = record.content_hash;
    copy.texels = std::make_shared<const std::vector<uint32_t>>(
        record.texels.begin(), record.texels.begin() + record.width * record.height);
}

void TextureCache::clear_shared() {
    std::lock_guard<std::mutex> lock(shared_mutex);
    if (!shared.empty()) shared.clear();
}

}  // namespace naomi2::rend
