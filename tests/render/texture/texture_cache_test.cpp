// The texture cache: keys, content hashes, when a texture is decoded again,
// overlays, eviction and the shared copies.
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <thread>

#include "render/texture/texture_cache.h"
#include "tests/support/texture_builder.h"

namespace {

using naomi2::rend::TextureCache;
using naomi2::rend::texture_key;
using qvtest::Tcw;
using qvtest::TextureMemory;
using qvtest::tsp_size;

// Leaves begin_picture to the tests, because where one picture ends and the next begins is what
// many of them are about.
struct Cache {
    TextureMemory mem;
    TextureCache cache;
    const naomi2::rend::DecodedTexture* decode(uint32_t tcw, uint32_t tsp) {
        return cache.decode(tcw, tsp, mem.vram.data(), mem.regs.data());
    }
};

// The hash the cache keys content by, over a plain copy of the bytes.
uint64_t reference_hash(const std::vector<uint8_t>& bytes) {
    // Whole 8-byte words are mixed first, then any odd bytes one at a time; the inputs here, 128
    // and 64 bytes, have no such tail. The shift folds high bits down, since a multiplication
    // carries changes only upwards. memcpy reads a word in the machine's own byte order.
    uint64_t h = 0xCBF29CE484222325ull;
    size_t i = 0;
    for (; i + 8 <= bytes.size(); i += 8) {
        uint64_t w;
        std::memcpy(&w, &bytes[i], 8);
        h = (h ^ w) * 0x9E3779B97F4A7C15ull;
        h ^= h >> 31;
    }
    for (; i < bytes.size(); ++i) h = (h ^ bytes[i]) * 0x100000001B3ull;
    return h;
}

TEST(TextureKey, Fields) {
    TextureMemory mem;
    mem.stride(0x1F);
    mem.palette_format(2);
    // Bits 8 to 31 are all set, yet the expected keys hold none of them: two words that differ
    // only there share one texture.
    const uint32_t tsp = 0xFFFFFF00u | tsp_size(64, 16);
    const uint32_t plain = Tcw{.address = 0x800, .format = 1}.word();
    // The texture word fills the upper half of the key and the size bits start the lower half. The
    // stride and palette format registers are set for the whole test, but a plain texture must
    // show neither, or a register write would split its record for nothing.
    EXPECT_EQ(texture_key(plain, tsp, mem.regs.data()), uint64_t{plain} << 32 | tsp_size(64, 16));
    const uint32_t strided = Tcw{.address = 0x800, .format = 1, .scan = true, .stride = true}.word();
    EXPECT_EQ(texture_key(strided, tsp, mem.regs.data()) & 0xFFFFFFFF, 0x1Fu << 12 | tsp_size(64, 16));
    // Stride select without scan order is not a strided texture.
    const uint32_t twiddled_stride = plain | 1u << 25;
    EXPECT_EQ(texture_key(twiddled_stride, tsp, mem.regs.data()) & 0xFFFFFFFF, tsp_size(64, 16));
    const uint32_t pal = Tcw{.address = 0x800, .format = 6, .bank = 0x10}.word();
    EXPECT_EQ(texture_key(pal, tsp, mem.regs.data()) & 0xFFFFFFFF, 2u << 8 | tsp_size(64, 16));
}

TEST(TextureCacheHash, CoversTheBytesAcrossTheEndAndThePalette) {
    Cache c;
    // An 8 by 8 texture of 16-bit texels takes 128 bytes: 40 lie before the end of the 16 MiB and
    // 88 continue from address 0.
    const uint32_t address = 0x1000000 - 40;
    for (uint32_t i = 0; i < 128; ++i) c.mem.put8(address + i, static_cast<uint8_t>(i * 13 + 1));
    std::vector<uint8_t> bytes(128);
    for (uint32_t i = 0; i < 128; ++i) bytes[i] = c.mem.vram[(address + i) & 0xFFFFFF];
    c.cache.begin_picture();
    const auto* t = c.decode(Tcw{.address = address, .format = 0}.word(), tsp_size(8, 8));
    EXPECT_EQ(t->content_hash, reference_hash(bytes));

    // Palette textures fold in every palette entry after the bytes.
    std::vector<uint8_t> idx(64, 0);
    // All indices are 0, so the texels use a single entry, but the expected hash runs over all
    // 1024. A change to an entry the texture never uses therefore also counts as new content.
    c.mem.twiddled8(0x100, 8, 8, idx);
    for (uint32_t i = 0; i < 1024; ++i) c.mem.palette(i, i * 0x01010101u);
    const auto* p = c.decode(Tcw{.address = 0x100, .format = 6}.word(), tsp_size(8, 8));
    uint64_t h = reference_hash(std::vector<uint8_t>(64, 0));
    for (uint32_t i = 0; i < 1024; ++i) h = (h ^ (i * 0x01010101u)) * 0x9E3779B97F4A7C15ull;
    EXPECT_EQ(p->content_hash, h);
}

TEST(TextureCacheReuse, DecodesOnlyWhenTheIdentityChanges) {
    Cache c;
    const uint32_t tcw = Tcw{.address = 0x1000, .format = 1}.word(), tsp = tsp_size(8, 8);
    c.cache.begin_picture();
    // The pointer is kept for the whole test: a later decode of the same key refills this record
    // in place, which is how first->serial can be seen to grow further down.
    const auto* first = c.decode(tcw, tsp);
    EXPECT_EQ(c.decode(tcw, tsp), first);  // memo
    c.decode(Tcw{.address = 0x2000, .format = 1}.word(), tsp);
    EXPECT_EQ(c.decode(tcw, tsp), first);  // this picture's lookups
    EXPECT_EQ(c.cache.decode_count, 2u);
    const uint64_t serial = first->serial;

    c.cache.begin_picture();
    EXPECT_EQ(c.decode(tcw, tsp), first);
    EXPECT_EQ(c.cache.decode_count, 2u);  // same bytes: kept
    EXPECT_EQ(first->serial, serial);

    // The byte changes before the next picture begins, so that picture's first lookup hashes the
    // new content. The key is the same as before; only the hash tells the two apart.
    c.mem.put8(0x1000 + 5, 0x42);
    c.cache.begin_picture();
    c.decode(tcw, tsp);
    EXPECT_EQ(c.cache.decode_count, 3u);
    EXPECT_GT(first->serial, serial);

    // A new palette means a new content hash; another bank or entry format
    // means another key; each decodes again.
    const uint32_t pal = Tcw{.address = 0x3000, .format = 5, .bank = 1}.word();
    c.cache.begin_picture();
    c.decode(pal, tsp);
    c.cache.begin_picture();
    c.mem.palette(3, 0x12345678);
    c.decode(pal, tsp);
    EXPECT_EQ(c.cache.decode_count, 5u);
    c.cache.begin_picture();
    c.decode(Tcw{.address = 0x3000, .format = 5, .bank = 2}.word(), tsp);
    // No new picture is needed here: the entry format is part of the key, so the lookup misses at
    // once. The count runs 4 for the first palette decode, 5 for the changed entry, 6 for bank 2
    // and 7 for this one.
    c.mem.palette_format(1);
    c.decode(pal, tsp);
    EXPECT_EQ(c.cache.decode_count, 7u);
}

TEST(TextureCacheReuse, ANewRecolourGenerationDecodesEveryTextureAgain) {
    Cache c;
    const uint32_t a = Tcw{.address = 0x1000, .format = 1}.word(), b = Tcw{.address = 0x2000, .format = 2}.word();
    c.cache.begin_picture();
    c.decode(a, tsp_size(8, 8));
    c.decode(b, tsp_size(8, 8));
    // Neither the keys nor the bytes change, so the two extra decodes can come only from the
    // generation.
    ++c.cache.recolour_generation;  // as the picture drawer counts a new list
    c.cache.begin_picture();
    c.decode(a, tsp_size(8, 8));
    c.decode(b, tsp_size(8, 8));
    EXPECT_EQ(c.cache.decode_count, 4u);
}

TEST(TextureCacheReuse, MadeTexturesByExactWord) {
    Cache c;
    // The whole texture word is the key, and decode hands back the entry itself, uncounted.
    // 0x1000001 differs in one address bit, misses the table and is decoded at the 8 by 8 size
    // that a tsp of 0 gives, hence 64 texels.
    auto& made = c.cache.rtt_textures[0x1000000];
    made.width = made.height = 1;
    made.texels = {0xFF000000};
    c.cache.begin_picture();
    EXPECT_EQ(c.decode(0x1000000, 0), &made);
    // Bit 24 with no such entry decodes from texture memory.
    const auto* other = c.decode(0x1000001, 0);
    EXPECT_NE(other, &made);
    EXPECT_EQ(other->texels.size(), 64u);
    EXPECT_EQ(c.cache.decode_count, 1u);
}

TEST(TextureCacheOverlay, OnlyScanOrderTexturesThatDoNotWrap) {
    Cache c;
    const std::vector<uint8_t> block(32, 0xFF);  // 16 white 1555 texels
    // 16 bytes in is texel 8 and the block covers 16 texels, so 8 to 23 turn white while 7 and 24
    // stay 0. The overlay holds a pointer, so the block has to outlive the decodes.
    c.cache.overlays.push_back({0x5000 + 16, &block});
    c.cache.begin_picture();
    const auto* scan = c.decode(Tcw{.address = 0x5000, .format = 0, .scan = true}.word(), tsp_size(8, 8));
    EXPECT_EQ(scan->texels[7], 0u);
    EXPECT_EQ(scan->texels[8], 0xFFFFFFFFu);
    EXPECT_EQ(scan->texels[23], 0xFFFFFFFFu);
    EXPECT_EQ(scan->texels[24], 0u);
    EXPECT_EQ(c.mem.vram[0x5000 + 16], 0);  // texture memory itself untouched
    const auto* twiddled = c.decode(Tcw{.address = 0x5000, .format = 0}.word(), tsp_size(8, 8));
    // Texel (2, 0) has twiddled index 8, which is byte 16, the very place where the overlay
    // starts. It would be white if overlays reached twiddled textures.
    EXPECT_EQ(twiddled->texels[2], 0u);

    // The texture starts 64 bytes before the end and needs 128. The overlay itself lies wholly
    // before the end, but the wrap alone rules it out.
    c.cache.overlays.push_back({0xFFFFC0, &block});
    const auto* wrapping = c.decode(Tcw{.address = 0xFFFFC0, .format = 0, .scan = true}.word(),
                                    tsp_size(8, 8));
    EXPECT_EQ(wrapping->texels[0], 0u);
}

TEST(TextureCacheEviction, OnlyFromFullTablesAndOldRecords) {
    Cache c;
    const uint32_t tsp = tsp_size(8, 8);
    // 128 bytes is the size of one such texture, so each index gets its own key and no two
    // overlap.
    auto tcw = [](uint32_t i) { return Tcw{.address = i * 128, .format = 1}.word(); };
    c.cache.begin_picture();
    for (uint32_t i = 0; i < 4096; ++i) c.decode(tcw(i), tsp);
    for (int p = 0; p < 120; ++p) c.cache.begin_picture();
    c.decode(tcw(5000), tsp);  // 4097 records, the old ones 120 pictures old
    EXPECT_EQ(c.cache.textures.size(), 4097u);
    c.cache.begin_picture();
    c.decode(tcw(5001), tsp);  // now 121 old
    // Both limits are now passed: more than 4096 records, and the first 4096 more than 120
    // pictures old. They go together, leaving 5000, one picture old, and 5001.
    EXPECT_EQ(c.cache.textures.size(), 2u);
    // A kept record found again is not a decode, so it evicts nothing.
    c.cache.begin_picture();
    c.decode(tcw(5001), tsp);
    EXPECT_EQ(c.cache.textures.size(), 2u);
}

TEST(TextureCacheShared, KeepsBaseLevelsOnlyWhenAsked) {
    Cache c;
    const uint32_t tcw = Tcw{.address = 0, .format = 1, .mip = true}.word(), tsp = tsp_size(16, 16);
    c.cache.begin_picture();
    c.decode(tcw, tsp);
    EXPECT_TRUE(c.cache.shared.empty());
    c.cache.keep_shared = true;
    c.cache.begin_picture();
    c.decode(tcw, tsp);  // unchanged, still shared
    ASSERT_EQ(c.cache.shared.size(), 1u);
    const auto& copy = c.cache.shared.begin()->second;
    // 256 is the 16 by 16 base level alone; with the smaller levels it would be 341.
    EXPECT_EQ(copy.texels->size(), 256u);
    EXPECT_EQ(copy.tcw, tcw);
    // copy refers into the table and dangles once that is cleared, so the handle to the texels is
    // taken first.
    auto held = copy.texels;
    c.cache.clear_shared();
    EXPECT_TRUE(c.cache.shared.empty());
    EXPECT_EQ(held->size(), 256u);  // a reader's copy outlives the table
}

TEST(TextureCacheShared, ClearWhileAnotherThreadCopies) {
    Cache c;
    c.cache.keep_shared = true;
    std::atomic<bool> done{false};
    std::thread reader([&] {
        while (!done.load()) {
            std::unordered_map<uint64_t, naomi2::rend::SharedTexture> copy;
            {
                // The mutex is held just for the copy. The sizes are checked after its release,
                // while the copied handles keep the texels alive even if the table has changed.
                std::lock_guard<std::mutex> lock(c.cache.shared_mutex);
                copy = c.cache.shared;
            }
            for (auto& [key, t] : copy)
                ASSERT_EQ(t.texels->size(), size_t{t.width} * t.height);
            c.cache.clear_shared();
        }
    });
    for (uint32_t p = 0; p < 200; ++p) {
        c.cache.begin_picture();
        for (uint32_t i = 0; i < 20; ++i) {
            // A new value in each picture changes the hash, so all 20 textures are decoded and
            // shared again while the reader clears the table.
            c.mem.put8(i * 256, static_cast<uint8_t>(p));
            c.decode(Tcw{.address = i * 256, .format = 1}.word(), tsp_size(8, 8));
        }
    }
    // Must come before the join, or the reader would loop for ever.
    done = true;
    reader.join();
}

}  // namespace

namespace {

// Textures of 1024 by 1024 at their own addresses: 4 MiB each decoded.
uint32_t big_texture(uint32_t i) { return Tcw{.address = (i * 0x2000u) & 0xFFFFF8u, .format = 1, .scan = true}.word(); }

TEST(TextureCacheBytes, BoundedWithinOnePictureAndAcrossPictures) {
    Cache c;
    // Room for at most sixteen textures of 4 MiB, so of the 40 below at least 24 cannot be held.
    c.cache.max_bytes = 64ull << 20;
    const uint32_t tsp = tsp_size(1024, 1024);
    c.cache.begin_picture();
    size_t plain = 0;
    for (uint32_t i = 0; i < 40; ++i) {
        const naomi2::rend::DecodedTexture* t = c.decode(big_texture(i), tsp);
        ASSERT_NE(t, nullptr);
        // A texture that does not fit gives the address of the cache's own plain member, not null,
        // so callers can draw with the result either way.
        plain += t == &c.cache.plain;
        EXPECT_LE(c.cache.bytes, c.cache.max_bytes);
    }
    // What one picture cannot hold is drawn plain, and its first textures stay.
    EXPECT_GE(plain, 20u);
    EXPECT_EQ(c.decode(big_texture(0), tsp)->width, 1024u);
    // Two pictures on, the old ones make room for new ones.
    c.cache.begin_picture();
    c.cache.begin_picture();
    // Ten textures need 40 of the 64 MiB. Within one picture the earlier textures stayed; now none
    // of the new ones may come back plain.
    for (uint32_t i = 100; i < 110; ++i) {
        const naomi2::rend::DecodedTexture* t = c.decode(big_texture(i), tsp);
        EXPECT_NE(t, &c.cache.plain) << i;
        EXPECT_EQ(t->width, 1024u);
        EXPECT_LE(c.cache.bytes, c.cache.max_bytes);
    }
}

}  // namespace
