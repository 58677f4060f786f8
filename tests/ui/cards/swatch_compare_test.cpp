// The texture comparison on made-up snapshots, and one job's passes on a
// fake preview with scripted frames and texture tables.
#include <gtest/gtest.h>

#include <algorithm>

#include "tests/ui/cards/swatch_fake.h"
#include "ui/cards/swatches.h"

namespace {

using qv::tex;
using swatches::Snapshot;
using swatches::TexRecord;

constexpr uint32_t kSide = 32;

// An opaque grey ramp, so luma varies across the texture.
std::vector<uint32_t> ramp() {
    std::vector<uint32_t> t(kSide * kSide);
    for (uint32_t i = 0; i < t.size(); ++i) {
        // v runs from 0 to 31 * 4 + 31 = 155, so it fits one byte and the shifts below don't spill
        // into the neighbouring channel.
        const uint32_t v = (i % kSide) * 4 + (i / kSide);
        t[i] = 0xFF000000u | v | v << 8 | v << 16;
    }
    return t;
}

// Sets the low byte to 240 and keeps the rest. The ramp ends at 155, so a bumped texel moves by at
// least 85. The box must lie inside the 32 x 32 texture, as nothing is clipped.
void bump(std::vector<uint32_t>& t, uint32_t x0, uint32_t y0, uint32_t w, uint32_t h) {
    for (uint32_t y = y0; y < y0 + h; ++y)
        for (uint32_t x = x0; x < x0 + w; ++x) t[y * kSide + x] = (t[y * kSide + x] & 0xFFFFFF00u) | 0xF0;
}

Snapshot snap(std::initializer_list<TexRecord> rs) {
    Snapshot s;
    for (const auto& r : rs) s[r.hash] = r;
    return s;
}

// Uses bump's box and indexing, so the same four numbers give a change and its expected mask.
std::vector<uint8_t> block_bits(uint32_t x0, uint32_t y0, uint32_t w, uint32_t h) {
    std::vector<uint8_t> b(kSide * kSide, 0);
    for (uint32_t y = y0; y < y0 + h; ++y)
        for (uint32_t x = x0; x < x0 + w; ++x) b[y * kSide + x] = 1;
    return b;
}

TEST(SwatchCompare, VotesKeepTheBlockChangedEverywhereAndDropIslandsAndStrayTexels) {
    auto a = ramp(), b = ramp();
    for (auto* t : {&a, &b}) {
        bump(*t, 2, 2, 10, 10);  // the slot's texels
        bump(*t, 20, 20, 3, 3);  // an island below 20 texels
        bump(*t, 28, 5, 1, 1);   // a stray texel
    }
    // One vote of two is not enough. Columns 12 to 14 stay unchanged between this block and the
    // slot's, so the two can't be taken for one.
    bump(a, 15, 2, 10, 10);  // changed in one comparison only
    const TexRecord t = tex(1, kSide, kSide, ramp());
    const Snapshot v1 = snap({t}), s0 = snap({tex(2, kSide, kSide, a)}), s2 = snap({tex(3, kSide, kSide, b)});
    std::vector<naomi2::TexMask> list;
    swatches::compare_texture(t, v1, {&s0, &s2}, list);
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0].hash, 1u);
    EXPECT_EQ(list[0].width, kSide);
    EXPECT_EQ(list[0].mask, block_bits(2, 2, 10, 10));
    // The same texture again adds nothing.
    swatches::compare_texture(t, v1, {&s0, &s2}, list);
    EXPECT_EQ(list.size(), 1u);
}

TEST(SwatchCompare, CasesWithoutAUniquePair) {
    auto like = ramp();
    bump(like, 4, 4, 8, 8);
    std::vector<uint32_t> unlike(kSide * kSide);
    for (uint32_t i = 0; i < unlike.size(); ++i) {
        const uint32_t v = 255 - ((i % kSide) * 4 + (i / kSide));  // the ramp inverted, far in colour
        unlike[i] = 0xFF000000u | (v ^ 0x80) << 8;
    }
    auto holes = ramp();  // the variant-1 texture with transparent texels
    for (uint32_t i = 0; i < holes.size(); i += 2) holes[i] = 0x00FFFFFF;
    auto sparse = ramp();
    // Leaves 15 opaque texels, one short of the 16 a mask needs.
    for (uint32_t i = 15; i < sparse.size(); ++i) sparse[i] &= 0xFFFFFF;

    const TexRecord t = tex(1, kSide, kSide, ramp()), twin = tex(4, kSide, kSide, unlike);
    struct Case {
        const char* what;
        TexRecord t;
        std::vector<uint32_t> other;
        size_t masks;
        std::vector<uint8_t> bits;
    };
    std::vector<uint8_t> every_other(kSide * kSide, 0);
    for (uint32_t i = 1; i < every_other.size(); i += 2) every_other[i] = 1;
    const Case cases[] = {
        {"two in place of one, likeness decides", t, like, 1, block_bits(4, 4, 8, 8)},
        {"nothing alike anywhere: the whole texture", tex(1, kSide, kSide, holes), unlike, 1, every_other},
        {"the whole texture under 16 bits", tex(1, kSide, kSide, sparse), unlike, 0, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The twin gives variant 1 two textures of this size against one in each other snapshot,
        // so size alone can't pair them. Where the other texture is `unlike`, it has the twin's
        // very pixels, and c.t is left without a partner.
        const Snapshot v1 = snap({c.t, twin});
        const Snapshot s0 = snap({tex(2, kSide, kSide, c.other)}), s2 = snap({tex(3, kSide, kSide, c.other)});
        std::vector<naomi2::TexMask> list;
        swatches::compare_texture(c.t, v1, {&s0, &s2}, list);
        ASSERT_EQ(list.size(), c.masks);
        // An empty list has no element 0 to compare.
        if (c.masks) {
            EXPECT_EQ(list[0].mask, c.bits);
        }
    }
}

TEST(SwatchCompare, ATextureInEveryRenderAddsNothing) {
    // Hash 1 is in all three snapshots, so nothing about it is particular to variant 1.
    const TexRecord t = tex(1, kSide, kSide, ramp());
    const Snapshot v1 = snap({t}), s0 = snap({t}), s2 = snap({t});
    std::vector<naomi2::TexMask> list;
    swatches::compare_texture(t, v1, {&s0, &s2}, list);
    EXPECT_TRUE(list.empty());
}

TEST(SwatchCompare, UniqueTextureNeedsOneOfTheSizeAndFormat) {
    const TexRecord ref = qv::solid(1, 8, 8, 0xFF0000FF);
    const std::vector<uint32_t> px(64, 0xFF000000u);
    // Against ref, tall differs in height and other_format in format. near_twin's 0x08000123 still
    // counts as the same format, so together with same it makes the match ambiguous.
    const TexRecord same = tex(2, 8, 8, px), tall = tex(3, 8, 16, std::vector<uint32_t>(128)),
                    other_format = tex(5, 8, 8, px, 0x10000000), near_twin = tex(6, 8, 8, px, 0x08000123);
    const Snapshot none;
    // snap() returns a temporary that lives to the end of the full expression, so the hash is read
    // right there and the returned pointer isn't kept.
    EXPECT_EQ(swatches::find_unique_texture(snap({same, tall, other_format}), none, ref)->hash, 2u);
    EXPECT_EQ(swatches::find_unique_texture(snap({same, tall, near_twin}), none, ref), nullptr);
    // The second snapshot rules near_twin out and leaves one match; without it the same pair gave
    // null.
    EXPECT_EQ(swatches::find_unique_texture(snap({same, near_twin}), snap({near_twin}), ref)->hash, 2u);
    EXPECT_EQ(swatches::find_unique_texture(snap({tall, other_format}), none, ref), nullptr);
}

}  // namespace
