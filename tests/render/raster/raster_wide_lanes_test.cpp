// The eight-lane steps (AVX2 hosts) and the sixteen-lane ones (AVX-512
// hosts) against the four-lane ones and the one-pixel way, triangle by
// triangle into one band: frame, depths and stencil bytes must come out
// the same to the bit over a table of ways.
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "render/raster/raster_context.h"
#include "render/raster/raster_textured.h"
#include "tests/render/raster/raster_band.h"
#include "tests/render/raster/raster_scene.h"

namespace {

using namespace naomi2::rend;
using qvtest::vertex;
namespace isp = qvtest::isp;
namespace tsp = qvtest::tsp;

constexpr int32_t kWidth = 83;  // odd: the waiting pixels end between eights

enum class Way { kSixteen, kWide, kFour, kOneByOne };

using qvtest::BandOut;

BandOut draw_band(qvtest::RasterScene& s, Way way) {
    std::mt19937 rng(11);
    BandOut out = qvtest::random_band(
        kWidth, rng, [](std::mt19937& r) { return std::uniform_real_distribution<float>(0.01f, 1.2f)(r); });
    qvtest::draw_into_band(out, kWidth, s.scene, s.regs, way == Way::kOneByOne,
                           way == Way::kWide || way == Way::kSixteen, &s.cache, s.vram.data(), way == Way::kSixteen);
    return out;
}

struct WideCase {
    const char* name;
    uint8_t list;
    uint32_t isp;
    uint32_t tsp;
    bool textured = true, gouraud = true, mipmapped = true, offset = false;
    uint32_t size = 3;  // 8 << size texels square
    uint32_t fog_density = 0x0000C002;  // 6: the table's middle entries
};

// Repeat, clamp both ways, flip both ways, clamp across and flip down.
constexpr uint32_t kAddressModes[] = {0, 1u << 16 | 1u << 15, 1u << 18 | 1u << 17, 1u << 16 | 1u << 17};

void wide_scene(qvtest::RasterScene& s, const WideCase& k) {
    std::mt19937 rng(9);
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    s.vram.assign(0x1000000, 0);
    for (uint32_t i = 0; i < 0x300000; ++i) s.vram[i] = static_cast<uint8_t>(rng());
    s.shading_registers();
    s.reg(0xB8, k.fog_density);
    for (int i = 0; i < 40; ++i) {
        // Square (mipmapped or not) and 4:1 texels, 1555, 565 and 4444.
        const uint32_t size = k.mipmapped || i % 2 ? k.size << 3 | k.size : k.size << 3 | (k.size - 2);
        const uint32_t tcw = (k.mipmapped ? 1u << 31 : 0) | static_cast<uint32_t>(i % 3) << 27 |
                             static_cast<uint32_t>(i % 3) * 0x800;
        const int32_t p = s.polygon(k.list, k.isp | isp::depth(static_cast<uint32_t>(k.list == kOpaque ? i % 8 : 6)),
                                    k.tsp | size | kAddressModes[i % 4] | static_cast<uint32_t>(i % 4) << 8, tcw,
                                    k.textured);
        s.last().gouraud = k.gouraud;
        s.last().off = k.offset;
        s.last().shadow = i % 3 == 0;
        // Slivers to band-wide ones, some past the band's rows and columns.
        const float x = 95.0f * unit(rng) - 8.0f, y = 20.0f * unit(rng) - 3.0f;
        const float w = 2.0f + 40.0f * unit(rng), h = 1.0f + 14.0f * unit(rng), z = 0.05f + unit(rng);
        const float texels = 0.1f + 20.0f * unit(rng) * unit(rng);
        Vertex a = vertex(x, y, z, rng(), 0, 0), b = vertex(x + w, y + 0.3f * h, z * 1.3f, rng(), texels, 0.2f),
               d = vertex(x + 0.2f * w, y + h, z * 0.7f, rng(), 0.1f, texels * 0.8f);
        for (Vertex* v : {&a, &b, &d})
            for (float& c : v->spc) c = unit(rng);
        s.triangle(p, a, b, d);
    }
    // The first ten again over themselves in other colours: the compares
    // meet equal depths.
    for (size_t i = 0; i < 10; ++i) {
        const Triangle t = s.scene.triangles[k.list][i];
        Vertex v[3];
        for (int n = 0; n < 3; ++n) {
            v[n] = s.scene.vertices[t.v[n]];
            for (float& c : v[n].col) c = 1.0f - c;
        }
        s.triangle(t.polygon, v[0], v[1], v[2]);
    }
}

TEST(RasterWideLanes, EightAndSixteenLanesDrawWhatFourAndOneByOneDraw) {
    if (!host_has_wide_lanes()) GTEST_SKIP() << "no AVX2 on this host";
    const uint32_t kTex = tsp::kUseAlpha | tsp::fog(2) | tsp::kReplace | tsp::kBilinear;
    const uint32_t kPoint = tsp::kUseAlpha | tsp::fog(2) | tsp::kReplace;
    std::vector<WideCase> cases = {
        {"bilinear mipmapped modulate", kOpaque, 0, kTex | tsp::shading(1)},
        {"bilinear decal", kOpaque, 0, kTex | tsp::shading(0)},
        {"decal alpha", kOpaque, 0, kTex | tsp::shading(2)},
        {"modulate alpha, offset", kOpaque, 0, kTex | tsp::shading(3), true, true, true, true},
        {"texture alpha ignored", kOpaque, 0, kTex | tsp::shading(3) | tsp::kIgnoreTextureAlpha},
        {"point sampled", kOpaque, 0, kPoint | tsp::shading(1), true, true, false},
        {"point sampled mipmapped", kOpaque, 0, kPoint | tsp::shading(1)},
        {"1024 x 1024 mipmapped: all eleven levels", kOpaque, 0, kTex | tsp::shading(1), true, true, true, false, 7},
        {"point sampled 1024 x 1024: its level 0", kOpaque, 0, kPoint | tsp::shading(1), true, true, true, false, 7},
        {"bilinear, no mipmaps", kOpaque, 0, kTex | tsp::shading(1), true, true, false},
        {"flat textured", kOpaque, 0, kTex | tsp::shading(3), true, false, true, true},
        {"no alpha", kOpaque, 0, tsp::fog(2) | tsp::kReplace | tsp::kBilinear | tsp::shading(3)},
        {"table fog", kOpaque, 0, tsp::kUseAlpha | tsp::kReplace | tsp::fog(0) | tsp::shading(1)},
        {"vertex fog", kOpaque, 0, tsp::kUseAlpha | tsp::kReplace | tsp::fog(1) | tsp::shading(1), true, true, true,
         true},
        {"table fog colour", kOpaque, 0, tsp::kUseAlpha | tsp::kReplace | tsp::fog(3) | tsp::shading(3)},
        // Densities whose products pass the table's top (255.9999) and
        // stay below its bottom (1) at every depth.
        {"table fog, dense", kOpaque, 0, tsp::kUseAlpha | tsp::kReplace | tsp::fog(0) | tsp::shading(1), true, true,
         true, false, 3, 0x0000FF08},
        {"table fog colour, thin", kTranslucent, 0, tsp::kUseAlpha | tsp::fog(3) | tsp::blend(4, 5), true, true, true,
         false, 3, 0x000080F8},
        {"clamped", kOpaque, 0, kTex | tsp::shading(3) | 1u << 21, true, true, true, true},
        {"no depth write", kOpaque, isp::kNoDepthWrite, kTex | tsp::shading(1)},
        {"punch-through", kPunchThrough, 0, kTex | tsp::shading(3)},
        {"punch-through table fog", kPunchThrough, 0, tsp::kUseAlpha | tsp::kReplace | tsp::fog(0) | tsp::shading(3)},
        {"untextured shaded", kOpaque, 0, tsp::kUseAlpha | tsp::fog(2) | tsp::kReplace, false},
        {"untextured table fog", kOpaque, 0, tsp::kUseAlpha | tsp::fog(0) | tsp::kReplace, false},
        {"untextured flat table fog", kOpaque, 0, tsp::kUseAlpha | tsp::fog(0) | tsp::kReplace, false, false},
        {"untextured vertex fog", kOpaque, 0, tsp::kUseAlpha | tsp::fog(1) | tsp::kReplace, false, true, true, true},
        {"untextured translucent", kTranslucent, 0, tsp::kUseAlpha | tsp::fog(2) | tsp::blend(4, 5), false},
    };
    // Every source and destination factor over the band's pixels.
    for (uint32_t f = 0; f < 8; ++f)
        cases.push_back({"translucent", kTranslucent, 0, tsp::kUseAlpha | tsp::fog(2) | tsp::kBilinear |
                                                             tsp::blend(f, 7 - f) | tsp::shading(3)});
    for (const WideCase& k : cases) {
        SCOPED_TRACE(std::string(k.name) + " tsp " + std::to_string(k.tsp));
        qvtest::RasterScene s;
        wide_scene(s, k);
        const BandOut wide = draw_band(s, Way::kWide), four = draw_band(s, Way::kFour);
        const BandOut plain = draw_band(s, Way::kOneByOne);
        // Where the host has no AVX-512, the eight-lane picture stands in.
        const BandOut sixteen = host_has_lanes16() ? draw_band(s, Way::kSixteen) : wide;
        qvtest::RasterScene empty;
        wide_scene(empty, k);
        for (auto& list : empty.scene.triangles) list.clear();
        const BandOut before = draw_band(empty, Way::kFour);
        int frame = 0, depth = 0, stencil = 0, drawn = 0;
        for (size_t i = 0; i < wide.frame.size(); ++i) {
            for (const BandOut* quick : {&wide, &sixteen})
                for (const BandOut* other : {&four, &plain}) {
                    frame += quick->frame[i] != other->frame[i];
                    depth += std::memcmp(&quick->depth[i], &other->depth[i], 4) != 0;
                    stencil += quick->stencil[i] != other->stencil[i];
                }
            drawn += sixteen.frame[i] != before.frame[i];
        }
        EXPECT_EQ(frame, 0);
        EXPECT_EQ(depth, 0);
        EXPECT_EQ(stencil, 0);
        EXPECT_GT(drawn, 200);
    }
}

// The sixteen-lane steps make a byte over 255 without the divide: every
// byte must still come out as the divide's quotient.
TEST(RasterWideLanes, EveryByteOver255IsTheQuotient) {
    if (!host_has_lanes16()) GTEST_SKIP() << "no AVX-512 on this host";
    volatile float d = 255.0f;  // divided at run time, as the other ways do
    for (int32_t first = 0; first < 256; first += 16) {
        int32_t bytes[16];
        float out[16];
        for (int32_t k = 0; k < 16; ++k) bytes[k] = first + k;
        over255_lanes16(bytes, out);
        for (int32_t k = 0; k < 16; ++k) {
            const float want = static_cast<float>(first + k) / d;
            EXPECT_EQ(std::memcmp(&out[k], &want, 4), 0) << "byte " << first + k << ": " << out[k] << " for " << want;
        }
    }
}

}  // namespace
