// The raster's quick ways against its one-pixel way, triangle by triangle
// into one band: the frame, the depths and the stencil bytes must come
// out the same to the bit, over a band that already holds varied depths,
// stencil bytes and pixels.
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "render/raster/raster_context.h"
#include "tests/render/raster/raster_band.h"
#include "tests/render/raster/raster_scene.h"

namespace {

using namespace naomi2::rend;
using qvtest::vertex;
namespace isp = qvtest::isp;
namespace tsp = qvtest::tsp;

constexpr int32_t kWidth = 61;  // odd: spans end between fours

using qvtest::BandOut;

// The scene's triangles, list by list, into rows 0-15 of a kWidth picture.
BandOut draw_band(const Scene& scene, const std::vector<uint8_t>& regs, bool one_by_one) {
    std::mt19937 rng(3);
    // Some depths the triangles' own (0.25 and 0.5), for the equal tests.
    BandOut out = qvtest::random_band(kWidth, rng, [](std::mt19937& r) {
        const uint32_t pick = r() % 8;
        return pick == 0 ? 0.25f : pick == 1 ? 0.5f : std::uniform_real_distribution<float>(0.01f, 1)(r);
    });
    qvtest::draw_into_band(out, kWidth, scene, regs, one_by_one, false);  // untextured: no cache
    return out;
}

struct UntexturedWay {
    uint8_t list;
    uint32_t fog;
    bool one_depth;
    uint32_t src, dst;
    uint32_t clip;  // clip word: off, inside or outside columns 32-63, rows 0-31
    bool gouraud;
};

// Untextured triangles of the case, flat (one colour at the corners) or
// shaded: a band-wide pair, a sliver and small ones; the depths one (0.25
// or 0.5, which the band holds in places) or sloped.
void untextured_scene(qvtest::RasterScene& s, const UntexturedWay& k, int variant) {
    s.reg(0x74, 128);
    s.reg(0x11C, 0x60);           // punch-through reference
    s.reg(0xB0, 0x00806040);      // table fog colour
    s.reg(0xB4, 0x00204060);      // vertex fog colour
    s.reg(0xB8, 0x0000A003);      // fog density: the depths span the table
    if (variant & 1) {
        s.reg(0xBC, 0xC070F0D0u);  // colour clamp, top: below the table fog red
        s.reg(0xC0, 0x10203008u);  // and bottom
    }
    for (uint32_t i = 0; i < 128; ++i) s.reg(0x200 + 4 * i, (255 - i) << 8 | (i * 2));
    const uint32_t depth_mode = k.list == kOpaque ? (variant % 3 == 0 ? 7u : static_cast<uint32_t>(variant) % 8) : 6u;
    const uint32_t words = tsp::blend(k.src, k.dst) | tsp::fog(k.fog) | (variant & 2 ? tsp::kUseAlpha : 0) |
                           (variant & 1 ? 1u << 21 : 0);  // colour clamp
    const uint32_t colours[] = {0xC04080C0u, 0x80203040u, 0x30F01008u, 0xFF9060A0u};
    struct Shape {
        float x[3], y[3];
    };
    const Shape shapes[] = {
        {{-5, 70, -5}, {-3, -3, 20}},       {{70, 70, -5}, {-3, 20, 20}},     {{3.5f, 50.2f, 9.1f}, {4.2f, 6.9f, 7.3f}},
        {{20.3f, 33.7f, 24.1f}, {1.1f, 9.8f, 15.6f}}, {{40.2f, 58.9f, 52.5f}, {0.4f, 3.3f, 14.7f}},
    };
    for (size_t i = 0; i < std::size(shapes); ++i) {
        const int32_t p = s.polygon(k.list, isp::depth(depth_mode) | (variant & 4 ? isp::kNoDepthWrite : 0), words);
        s.last().gouraud = k.gouraud;
        s.last().off = (variant + static_cast<int>(i)) & 1;
        s.last().shadow = (variant >> 1 & 1) ^ (i & 1);
        s.last().clip = k.clip;
        const float z = i % 2 ? 0.5f : 0.25f;
        const float dz[3] = {0, k.one_depth ? 0 : 0.3f, k.one_depth ? 0 : 0.11f};
        naomi2::rend::Vertex v[3];
        for (int n = 0; n < 3; ++n) {
            v[n] = vertex(shapes[i].x[n], shapes[i].y[n], z + dz[n], colours[(i + (k.gouraud ? n : 0)) % 4]);
            v[n].spc[3] = 0.375f;  // vertex fog factor
        }
        s.triangle(p, v[0], v[1], v[2]);
    }
}

// Every list, fog mode, one depth and sloped, flat and shaded, no clip,
// inside and outside, with replace, zero / zero (the background plane's),
// source alpha alone and blends that read the frame.
std::vector<UntexturedWay> untextured_ways() {
    const uint32_t blends[][2] = {{1, 0}, {0, 0}, {4, 0}, {5, 0}, {4, 5}, {2, 0}, {1, 1}, {6, 0}};
    const uint32_t clips[] = {0, 2u << 28 | 1u | 1u << 6, 3u << 28 | 1u | 1u << 6};
    std::vector<UntexturedWay> ways;
    for (uint8_t list : {kOpaque, kPunchThrough, kTranslucent})
        for (uint32_t fog = 0; fog < 4; ++fog)
            for (const bool one_depth : {true, false})
                for (const auto& b : blends)
                    for (uint32_t clip : clips)
                        for (const bool gouraud : {false, true})
                            ways.push_back({list, fog, one_depth, b[0], b[1], clip, gouraud});
    return ways;
}

TEST(RasterWays, UntexturedTrianglesInABandMatchTheOnePixelWay) {
    int cases = 0, punch_drawn = 0;
    for (const UntexturedWay& k : untextured_ways()) {
        // Depth modes, depth writes, alpha, shadow and the clamp by turns.
        const int variant = cases++ % 8;
        SCOPED_TRACE("list " + std::to_string(k.list) + " fog " + std::to_string(k.fog) +
                     (k.one_depth ? " one depth" : " sloped") + " blend " + std::to_string(k.src) + "/" +
                     std::to_string(k.dst) + " clip " + std::to_string(k.clip >> 28) +
                     (k.gouraud ? " shaded" : " flat") + " variant " + std::to_string(variant));
        qvtest::RasterScene s;
        untextured_scene(s, k, variant);
        const BandOut quick = draw_band(s.scene, s.regs, false);
        const BandOut plain = draw_band(s.scene, s.regs, true);
        const BandOut before = draw_band(Scene(), s.regs, true);
        int frame = 0, depth = 0, stencil = 0, drawn = 0;
        for (size_t i = 0; i < quick.frame.size(); ++i) {
            frame += quick.frame[i] != plain.frame[i];
            depth += std::memcmp(&quick.depth[i], &plain.depth[i], 4) != 0;
            stencil += quick.stencil[i] != plain.stencil[i];
            drawn += quick.frame[i] != before.frame[i];
        }
        ASSERT_EQ(frame, 0);
        ASSERT_EQ(depth, 0);
        ASSERT_EQ(stencil, 0);
        // Every case draws something, but the punch-through ones whose
        // alpha the test turns away and the "equal" test on sloped depths.
        if (k.list == kPunchThrough) {
            punch_drawn += drawn > 50;
        } else if (k.one_depth || variant != 2) {
            EXPECT_GT(drawn, 50);
        }
    }
    EXPECT_GT(punch_drawn, 200);  // of 384
}

}  // namespace
