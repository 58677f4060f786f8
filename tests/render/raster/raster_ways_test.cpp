// The raster's quick ways must give the pixels of its plain ones: flat,
// untextured triangles those of the shaded way for the same colour at
// every corner, with the same depths to the bit; textured spans taken
// four pixels at a time those taken one by one.
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "tests/render/raster/raster_scene.h"

namespace {

using naomi2::rend::kOpaque;
using naomi2::rend::kPunchThrough;
using naomi2::rend::kTranslucent;
using qvtest::RasterScene;
using qvtest::vertex;
namespace isp = qvtest::isp;
namespace tsp = qvtest::tsp;

struct FlatCase {
    const char* name;
    uint8_t list;
    uint32_t isp;
    uint32_t tsp;
    uint32_t clip = 0;
    bool shadow = false;
};

// Colours of whole 1/255 steps: the shaded way's interpolation is within
// a rounding of them, far from any byte's edge.
constexpr uint32_t kColours[] = {0xFF4080C0u, 0x80203040u, 0xC0F01008u};

void add_scene(RasterScene& s, const FlatCase& k, bool gouraud) {
    s.reg(0x74, 128);
    s.reg(0xB4, 0x00204060);  // vertex fog colour
    s.reg(0x11C, 0x60);       // punch-through reference
    // A sloped plane past every edge of the picture under the case's
    // triangles, and a ring of them over it, near and far.
    const int32_t plane = s.polygon(kOpaque, isp::depth(7), tsp::fog(2) | tsp::kReplace);
    s.last().gouraud = gouraud;
    s.triangle(plane, vertex(-40, -10, 0.2f, 0xFF102030u), vertex(120, -10, 0.5f, 0xFF102030u),
               vertex(-40, 80, 0.3f, 0xFF102030u));
    s.triangle(plane, vertex(120, -10, 0.5f, 0xFF102030u), vertex(120, 80, 0.6f, 0xFF102030u),
               vertex(-40, 80, 0.3f, 0xFF102030u));
    for (int i = 0; i < 9; ++i) {
        const int32_t p = s.polygon(k.list, k.isp, k.tsp);
        s.last().gouraud = gouraud;
        s.last().off = 1;
        s.last().shadow = k.shadow;
        s.last().clip = k.clip;
        const uint32_t c = kColours[i % 3];
        const float x = 3.0f + 9.7f * static_cast<float>(i), y = 2.5f + 3.1f * static_cast<float>(i % 4);
        const float z = 0.1f + 0.11f * static_cast<float>(i % 5);
        naomi2::rend::Vertex a = vertex(x, y, z, c), b = vertex(x + 23.5f, y + 4.2f, z * 1.7f, c),
                             d = vertex(x + 2.2f, y + 37.9f, z * 0.6f, c);
        for (auto* v : {&a, &b, &d}) {
            v->spc[3] = 0.5f;  // vertex fog factor
        }
        s.triangle(p, a, b, d);
    }
    // Volumes over part of the picture darken the shadowed pixels.
    s.scene.volume_triangles = {{{10, 70, 10}, {0, 0, 60}, {1, 1, 1}}};
    naomi2::rend::Volume v;
    v.isp = 1u << 29;
    v.toggle = 1;
    v.count = 1;
    s.scene.opaque_volumes.push_back(v);
}

TEST(RasterFlat, FlatTrianglesDrawWhatTheShadedWayDraws) {
    const uint32_t kBlend = tsp::blend(4, 5) | tsp::kUseAlpha;
    const FlatCase cases[] = {
        {"opaque replace always", kOpaque, isp::depth(7), tsp::fog(2) | tsp::kReplace},
        {"opaque replace greater-equal", kOpaque, isp::depth(6), tsp::fog(2) | tsp::kReplace},
        {"opaque replace no depth write", kOpaque, isp::depth(7) | isp::kNoDepthWrite, tsp::fog(2) | tsp::kReplace},
        {"opaque replace shadowed", kOpaque, isp::depth(7), tsp::fog(2) | tsp::kReplace, 0, true},
        {"opaque blend", kOpaque, isp::depth(6), kBlend | tsp::fog(2)},
        {"opaque vertex fog", kOpaque, isp::depth(6), tsp::fog(1) | tsp::kReplace},
        {"opaque clamped", kOpaque, isp::depth(7), tsp::fog(2) | tsp::kReplace | 1u << 21},
        {"opaque drawn outside a clip", kOpaque, isp::depth(7), tsp::fog(2) | tsp::kReplace,
         3u << 28 | 1u << 6 | 1u << 17},
        {"opaque drawn inside a clip", kOpaque, isp::depth(7), tsp::fog(2) | tsp::kReplace,
         2u << 28 | 1u << 6 | 1u << 17},
        {"punch-through", kPunchThrough, isp::depth(6), tsp::fog(2) | tsp::kReplace | tsp::kUseAlpha},
        {"translucent", kTranslucent, isp::depth(6), kBlend | tsp::fog(2)},
        {"translucent replace", kTranslucent, isp::depth(7), tsp::fog(2) | tsp::kReplace},
    };
    for (const FlatCase& k : cases) {
        SCOPED_TRACE(k.name);
        RasterScene flat, shaded;
        flat.reg(0xBC, 0xF0E0D0C0u);  // colour clamp
        shaded.reg(0xBC, 0xF0E0D0C0u);
        add_scene(flat, k, false);
        add_scene(shaded, k, true);
        const auto a = flat.draw(96, 64, 0xFF000000u), b = shaded.draw(96, 64, 0xFF000000u);
        int differ = 0;
        for (size_t i = 0; i < a.size(); ++i) differ += a[i] != b[i];
        EXPECT_EQ(differ, 0);
        // Something of the case's triangles shows.
        int covered = 0;
        for (uint32_t px : a) covered += px != 0xFF000000u && (px & 0xFFFFFF) != 0x102030u;
        EXPECT_GT(covered, 100);
    }
}

TEST(RasterFlat, APlaneWritesTheDepthsOfTheShadedWay) {
    // A flat plane drawn over an "always" test, then the same plane shaded
    // with an "equal" test: every pixel passes only if the first wrote
    // the depth the second computes, to the bit.
    for (const int width : {37, 96, 1708}) {
        SCOPED_TRACE(std::to_string(width));
        RasterScene s;
        const float w = static_cast<float>(width);
        const naomi2::rend::Vertex corners[4] = {vertex(-3.3f, -1.7f, 0.013f, 0xFF102030u),
                                                 vertex(w + 5.1f, -1.7f, 0.71f, 0xFF102030u),
                                                 vertex(-3.3f, 41.9f, 0.37f, 0xFF102030u),
                                                 vertex(w + 5.1f, 41.9f, 0.23f, 0xFF102030u)};
        for (int pass = 0; pass < 2; ++pass) {
            const int32_t p = s.polygon(kOpaque, isp::depth(pass == 0 ? 7 : 2),
                                        tsp::fog(2) | tsp::kReplace);
            s.last().gouraud = pass == 1;
            naomi2::rend::Vertex q[4];
            for (int i = 0; i < 4; ++i) {
                q[i] = corners[i];
                if (pass == 1) q[i].col[1] = 1.0f;
            }
            s.triangle(p, q[0], q[1], q[2]);
            s.triangle(p, q[1], q[3], q[2]);
        }
        const auto px = s.draw(static_cast<uint32_t>(width), 40);
        int kept = 0;
        for (uint32_t v : px) kept += v != 0xFF10FF30u;
        EXPECT_EQ(kept, 0);
    }
}

// Mipmapped, bilinear and point-sampled textured triangles shrunk and
// stretched across the levels, in every address mode, with every depth compare, blends and
// punch-through. outside_clip puts each polygon's "draw outside" clip
// rectangle beside the picture: no pixel is clipped, but every row then
// goes one pixel at a time.
// Repeat, clamp both ways, flip both ways, clamp across and flip down.
constexpr uint32_t kAddressModes[] = {0, 1u << 16 | 1u << 15, 1u << 18 | 1u << 17, 1u << 16 | 1u << 17};

void add_textured_scene(RasterScene& s, bool outside_clip) {
    std::mt19937 rng(7);
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    s.vram.assign(0x1000000, 0);
    for (uint32_t i = 0; i < 0x40000; ++i) s.vram[i] = static_cast<uint8_t>(rng());
    s.reg(0x11C, 0x80);
    for (int i = 0; i < 300; ++i) {
        const uint8_t list = i % 7 == 0 ? kPunchThrough : i % 3 == 0 ? kTranslucent : kOpaque;
        const uint32_t blend = list == kTranslucent ? tsp::blend(4, 5) : tsp::kReplace;
        const uint32_t filter = i % 4 == 3 ? 0 : tsp::kBilinear;
        const uint32_t t = blend | tsp::fog(2) | tsp::kUseAlpha | filter | tsp::shading(1 + i % 3) | 3u << 3 | 3u |
                           static_cast<uint32_t>(i % 4) << 8 |  // mip bias
                           kAddressModes[i % 4];
        const uint32_t tcw = (i % 2 == 0 ? 1u << 31 : 0) | 1u << 27 | static_cast<uint32_t>(i % 5) * 0x800;
        const int32_t p = s.polygon(list, isp::depth(static_cast<uint32_t>(i % 8)), t, tcw, true);
        s.last().gouraud = i % 5 != 0;
        if (outside_clip) s.last().clip = 3u << 28 | 10u | 11u << 6 | 0u << 12 | 3u << 17;
        const float x = 100.0f * unit(rng) - 10.0f, y = 70.0f * unit(rng) - 5.0f;
        const float w = 4.0f + 40.0f * unit(rng), h = 3.0f + 30.0f * unit(rng), z = 0.05f + unit(rng);
        const float texels = 0.1f + 30.0f * unit(rng) * unit(rng);  // repeats across the triangle
        s.triangle(p, vertex(x, y, z, rng(), 0, 0), vertex(x + w, y + 0.3f * h, z * 1.3f, rng(), texels, 0.2f),
                   vertex(x + 0.2f * w, y + h, z * 0.7f, rng(), 0.1f, texels * 0.8f));
    }
}

TEST(RasterWays, TexturedSpansFourAtATimeDrawWhatOneByOneDraws) {
    RasterScene quick, plain;
    add_textured_scene(quick, false);
    add_textured_scene(plain, true);
    const auto a = quick.draw(96, 64, 0xFF000000u), b = plain.draw(96, 64, 0xFF000000u);
    int differ = 0, drawn = 0;
    for (size_t i = 0; i < a.size(); ++i) {
        differ += a[i] != b[i];
        drawn += a[i] != 0xFF000000u;
    }
    EXPECT_EQ(differ, 0);
    EXPECT_GT(drawn, 4000);
}

// One textured way per case: every shading instruction, offset colours,
// each fog, the colour clamp, every blend factor, flat colours, depth
// writes off, shadow, punch-through and translucent.
struct TexturedCase {
    const char* name;
    uint8_t list;
    uint32_t isp;
    uint32_t tsp;
    bool offset = false, gouraud = true, shadow = false;
};

void add_textured_case(RasterScene& s, const TexturedCase& k, bool outside_clip) {
    std::mt19937 rng(5);
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    s.vram.assign(0x1000000, 0);
    for (uint32_t i = 0; i < 0x20000; ++i) s.vram[i] = static_cast<uint8_t>(rng());
    s.shading_registers();
    // A sloped background under the case's triangles.
    const int32_t back = s.polygon(kOpaque, isp::depth(7), tsp::fog(2) | tsp::kReplace);
    s.triangle(back, vertex(-20, -10, 0.2f, 0xFF704010u), vertex(130, -10, 0.5f, 0xFF104070u),
               vertex(-20, 90, 0.3f, 0x80408040u));
    s.triangle(back, vertex(130, -10, 0.5f, 0xFF104070u), vertex(130, 90, 0.6f, 0x40102030u),
               vertex(-20, 90, 0.3f, 0x80408040u));
    for (int i = 0; i < 60; ++i) {
        const uint32_t filter = i % 3 == 2 ? 0 : tsp::kBilinear;
        // Mipmapped or not; 1555, 565 and 4444 texels.
        const uint32_t tcw = (i % 2 == 0 ? 1u << 31 : 0) | static_cast<uint32_t>(i % 3) << 27 |
                             static_cast<uint32_t>(i % 3) * 0x800;
        const int32_t p = s.polygon(k.list, k.isp, k.tsp | filter | 3u << 3 | 3u | kAddressModes[i % 4], tcw, true);
        s.last().gouraud = k.gouraud;
        s.last().off = k.offset;
        s.last().shadow = k.shadow;
        if (outside_clip) s.last().clip = 3u << 28 | 10u | 11u << 6 | 0u << 12 | 3u << 17;
        const float x = 100.0f * unit(rng) - 10.0f, y = 70.0f * unit(rng) - 5.0f;
        const float w = 4.0f + 30.0f * unit(rng), h = 3.0f + 25.0f * unit(rng), z = 0.05f + unit(rng);
        const float texels = 0.2f + 6.0f * unit(rng);
        naomi2::rend::Vertex a = vertex(x, y, z, rng(), 0, 0), b = vertex(x + w, y + 0.3f * h, z * 1.3f, rng(), texels, 0.2f),
                             d = vertex(x + 0.2f * w, y + h, z * 0.7f, rng(), 0.1f, texels * 0.8f);
        for (auto* v : {&a, &b, &d})
            for (float& c : v->spc) c = unit(rng);
        s.triangle(p, a, b, d);
    }
    // A volume over the left half shadows what is marked.
    s.scene.volume_triangles = {{{-10, 60, -10}, {-10, -10, 90}, {1, 1, 1}}};
    naomi2::rend::Volume v;
    v.isp = 1u << 29;
    v.toggle = 1;
    v.count = 1;
    s.scene.opaque_volumes.push_back(v);
}

TEST(RasterWays, EveryTexturedWayFourAtATimeDrawsWhatOneByOneDraws) {
    const uint32_t kTex = tsp::kUseAlpha | tsp::fog(2) | tsp::kReplace;
    std::vector<TexturedCase> cases = {
        {"decal", kOpaque, isp::depth(6), kTex | tsp::shading(0)},
        {"modulate", kOpaque, isp::depth(6), kTex | tsp::shading(1)},
        {"decal alpha", kOpaque, isp::depth(6), kTex | tsp::shading(2)},
        {"modulate alpha", kOpaque, isp::depth(6), kTex | tsp::shading(3)},
        {"texture alpha ignored", kOpaque, isp::depth(6), kTex | tsp::shading(3) | tsp::kIgnoreTextureAlpha},
        {"no alpha", kOpaque, isp::depth(6), tsp::fog(2) | tsp::kReplace | tsp::shading(3)},
        {"offset", kOpaque, isp::depth(6), kTex | tsp::shading(1), true},
        {"flat colours", kOpaque, isp::depth(6), kTex | tsp::shading(3), true, false},
        {"table fog", kOpaque, isp::depth(6), tsp::kUseAlpha | tsp::kReplace | tsp::fog(0) | tsp::shading(1)},
        {"vertex fog", kOpaque, isp::depth(6), tsp::kUseAlpha | tsp::kReplace | tsp::fog(1) | tsp::shading(1), true},
        {"flat vertex fog", kOpaque, isp::depth(6), tsp::kUseAlpha | tsp::kReplace | tsp::fog(1) | tsp::shading(1),
         true, false},
        {"table fog colour", kOpaque, isp::depth(6), tsp::kUseAlpha | tsp::kReplace | tsp::fog(3) | tsp::shading(3)},
        {"clamped", kOpaque, isp::depth(6), kTex | tsp::shading(3) | 1u << 21, true},
        {"no depth write", kOpaque, isp::depth(6) | isp::kNoDepthWrite, kTex | tsp::shading(1)},
        {"shadowed", kOpaque, isp::depth(6), kTex | tsp::shading(1), false, true, true},
        {"punch-through", kPunchThrough, isp::depth(6), kTex | tsp::shading(3)},
        {"punch-through table fog", kPunchThrough, isp::depth(6),
         tsp::kUseAlpha | tsp::kReplace | tsp::fog(0) | tsp::shading(3)},
    };
    // Every source and destination factor, over the picture below.
    for (uint32_t f = 0; f < 8; ++f) {
        cases.push_back({"translucent", kTranslucent, isp::depth(6),
                         tsp::kUseAlpha | tsp::fog(2) | tsp::blend(f, 7 - f) | tsp::shading(3)});
        cases.push_back({"translucent", kTranslucent, isp::depth(6),
                         tsp::kUseAlpha | tsp::fog(2) | tsp::blend(f, f) | tsp::shading(1)});
    }
    for (const TexturedCase& k : cases) {
        SCOPED_TRACE(std::string(k.name) + " tsp " + std::to_string(k.tsp));
        RasterScene quick, plain;
        add_textured_case(quick, k, false);
        add_textured_case(plain, k, true);
        const auto a = quick.draw(96, 64, 0xFF000000u), b = plain.draw(96, 64, 0xFF000000u);
        int differ = 0;
        for (size_t i = 0; i < a.size(); ++i) differ += a[i] != b[i];
        EXPECT_EQ(differ, 0);
        // The case's triangles show: a picture of the background alone differs.
        RasterScene background;
        add_textured_case(background, k, false);
        background.scene.triangles[k.list].erase(
            background.scene.triangles[k.list].begin() + (k.list == kOpaque ? 2 : 0),
            background.scene.triangles[k.list].end());
        const auto c = background.draw(96, 64, 0xFF000000u);
        int shown = 0;
        for (size_t i = 0; i < a.size(); ++i) shown += a[i] != c[i];
        EXPECT_GT(shown, 500);
    }
}

}  // namespace
