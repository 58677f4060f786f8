// The Vulkan raster against the CPU raster, which is the reference: the same
// small scenes drawn by both. Exact where both rasters must agree to the
// byte (flat shading, the punch-through reference, the fog table's ends,
// the stencil modes of modifier volumes); within a stated tolerance where
// they may differ (see kTolerance). Skipped without a Vulkan device.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "plat/gpu/gpu.h"
#include "render/geometry/lighting.h"
#include "render/gpu/sdl_gpu_raster.h"
#include "tests/plat/gpu/gpu_test_kit.h"
#include "render/scene/scene_builder.h"
#include "tests/render/raster/raster_scene.h"
#include "tests/support/geometry_builder.h"

namespace {

using naomi2::rend::kOpaque;
using naomi2::rend::kPunchThrough;
using naomi2::rend::kTranslucent;
using naomi2::rend::RasterParams;
using naomi2::rend::SdlGpuRaster;
using qvtest::busy_scene;
using qvtest::RasterScene;
using qvtest::vertex;
namespace isp = qvtest::isp;
namespace tsp = qvtest::tsp;

// How far the two rasters may part on a busy scene, and why:
// - coverage: the GPU owns edge pixels by its top-left rule, the CPU by its
//   own tie rule, so pixels on shared or outer edges may be drawn by a
//   different triangle (or not at all);
// - depth precision: the GPU compares z / (1 + z) in its depth format, the
//   CPU compares z itself, so nearly coplanar triangles may swap;
// - shadow truncation and rounding: the GPU's fixed-function blend and
//   unorm conversion round where the CPU truncates or rounds in float, one
//   step in a channel.
// Hence: a channel may differ by kChannelSteps everywhere, and a pixel by
// more only in at most kEdgeShare of the picture.
constexpr int kChannelSteps = 2;
constexpr double kEdgeShare = 0.01;

struct Compare {
    size_t far = 0;      // pixels with a channel beyond kChannelSteps
    int largest = 0;     // the largest channel difference
    size_t pixels = 0;
};

Compare compare(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b) {
    Compare c;
    c.pixels = a.size();
    for (size_t i = 0; i < a.size() && i < b.size(); ++i) {
        int worst = 0;
        for (int k = 0; k < 4; ++k)
            worst = std::max(worst, std::abs(int(a[i] >> (8 * k) & 255) - int(b[i] >> (8 * k) & 255)));
        c.largest = std::max(c.largest, worst);
        c.far += worst > kChannelSteps;
    }
    return c;
}

// One raster for the whole program: devices are slow to make on a software
// driver, and the raster keeps its pipelines between tests.
SdlGpuRaster* shared_raster() {
    static std::unique_ptr<SdlGpuRaster> raster = [] {
        auto r = SdlGpuRaster::create(nullptr);
        if (r) gpu_test::pin_vulkan_libraries();
        return r;
    }();
    return raster.get();
}

class SdlGpu : public ::testing::Test {
public:
    void SetUp() override {
        raster = shared_raster();
        if (!raster) GTEST_SKIP() << "no Vulkan device: " << naomi2::gpu::get_error();
        messages_before = raster->validation_messages();
    }
    void TearDown() override {
        if (raster) {
            EXPECT_EQ(raster->validation_messages(), messages_before) << "validation layer spoke";
        }
    }

    // The scene drawn by the GPU raster, synchronously, over `fill`.
    std::vector<uint32_t> gpu(RasterScene& s, int32_t w, int32_t h, uint32_t fill = 0) {
        if (s.vram.empty()) s.vram.assign(0x1000000, 0);
        std::vector<uint32_t> px(size_t(w) * size_t(h), 0x5A5A5A5A);
        RasterParams p = s.params;
        p.border_colour = fill;
        raster->draw(s.scene, s.regs.data(), s.vram.data(), s.cache, px.data(), w, h, p);
        return px;
    }

    SdlGpuRaster* raster = nullptr;
    size_t messages_before = 0;
};

// A scene of few large triangles: smooth, flat, fogged, translucent.
void plain_scene(RasterScene& s) {
    s.reg(0xB8, 0x0100 | 0x80 << 8);  // density 1 x 2^1
    for (int i = 0; i < 128; ++i) s.reg(0x200 + 4 * uint32_t(i), uint32_t(2 * i) << 8 | uint32_t(2 * i + 1));
    s.reg(0xB0, 0x203040);
    const int32_t a = s.polygon(kOpaque, isp::depth(6), tsp::fog(2) | tsp::kReplace);
    s.triangle(a, vertex(2, 3, 0.5f, 0xFF0000FF), vertex(120, 10, 0.25f, 0xFF00FF00), vertex(20, 90, 0.8f, 0xFFFF0000));
    const int32_t b = s.polygon(kOpaque, isp::depth(6), tsp::fog(0) | tsp::kReplace);
    s.triangle(b, vertex(60, 20, 0.9f, 0xFF808080), vertex(127, 60, 2.0f, 0xFF20A0C0), vertex(70, 95, 9.0f, 0xFFFFFFFF));
    const int32_t c = s.polygon(kTranslucent, isp::depth(7), tsp::blend(4, 5) | tsp::fog(2) | tsp::kUseAlpha);
    s.triangle(c, vertex(0, 50, 3, 0x80FFFF00), vertex(128, 40, 3, 0x40FF00FF), vertex(64, 96, 3, 0xC000FFFF));
}

TEST_F(SdlGpu, ScenesMatchTheCpuRasterWithinTheTolerance) {
    struct Case {
        const char* name;
        void (*build)(RasterScene&);
        int32_t w, h;
        double share;  // of pixels allowed beyond kChannelSteps
    } cases[] = {
        {"busy", busy_scene, 320, 240, kEdgeShare},
        {"plain", plain_scene, 128, 96, 0.01},  // few edges: a tighter share
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        RasterScene s;
        k.build(s);
        const auto cpu = s.draw(uint32_t(k.w), uint32_t(k.h), 0xFF101010);
        const auto got = gpu(s, k.w, k.h, 0xFF101010);
        const Compare c = compare(cpu, got);
        EXPECT_LE(double(c.far), k.share * double(c.pixels)) << "largest difference " << c.largest;
    }
}

TEST_F(SdlGpu, FlatShadingTakesTheThirdVertex) {
    RasterScene s;
    const int32_t p = s.polygon(kOpaque, isp::depth(7));
    s.last().gouraud = 0;
    s.triangle(p, vertex(0, 0, 1, 0xFF0000FF), vertex(16, 0, 1, 0xFF00FF00), vertex(0, 16, 1, 0xFFFF0000));
    const auto cpu = s.draw(16, 16), got = gpu(s, 16, 16);
    EXPECT_EQ(got[2 * 16 + 2], 0xFFFF0000u);
    EXPECT_EQ(got[2 * 16 + 2], cpu[2 * 16 + 2]);
    EXPECT_EQ(got[8 * 16 + 3], 0xFFFF0000u);
}

TEST_F(SdlGpu, PunchThroughKeepsAlphaAtTheReference) {
    // Alpha 127 is below the reference 128 and discarded; 128 is kept.
    for (uint32_t alpha : {127u, 128u, 129u}) {
        SCOPED_TRACE(alpha);
        RasterScene s;
        s.reg(0x11C, 128);
        const int32_t p = s.polygon(kPunchThrough, isp::depth(7), tsp::fog(2) | tsp::kReplace | tsp::kUseAlpha);
        const uint32_t c = alpha << 24 | 0x00FF00;
        s.triangle(p, vertex(0, 0, 0.5f, c), vertex(8, 0, 0.5f, c), vertex(0, 8, 0.5f, c));
        const int32_t behind = s.polygon(kOpaque, isp::depth(6));
        s.triangle(behind, vertex(0, 0, 0.3f, 0xFF0000FF), vertex(8, 0, 0.3f, 0xFF0000FF),
                   vertex(0, 8, 0.3f, 0xFF0000FF));
        const auto got = gpu(s, 8, 8, 0x11223344);
        EXPECT_EQ(got[1 * 8 + 1], alpha >= 128 ? 0xFF00FF00u : 0xFF0000FFu);
        EXPECT_EQ(got[1 * 8 + 1], s.draw(8, 8, 0x11223344)[1 * 8 + 1]);
    }
}

TEST_F(SdlGpu, FogAtBothEndsOfTheTable) {
    // Density 1: z at or below 1 reads the first value, z of 256 and more
    // the last. Black polygon, white fog colour: the pixel is the value.
    struct Case {
        float z;
        uint32_t grey;
    } cases[] = {{0.25f, 0x40}, {1.0f, 0x40}, {300.0f, 0xC0}, {1e6f, 0xC0}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.z);
        RasterScene s;
        s.reg(0xB8, 0x80 << 8);  // 128 / 128 x 2^0
        s.reg(0xB0, 0xFFFFFF);
        for (int i = 0; i < 128; ++i) s.reg(0x200 + 4 * uint32_t(i), 0x8080);
        s.reg(0x200, 0x4080);          // element 0 = 0x40
        s.reg(0x200 + 4 * 127, 0x80C0); // element 255 = 0xC0
        const int32_t p = s.polygon(kOpaque, isp::depth(7), tsp::fog(0) | tsp::kReplace);
        s.triangle(p, vertex(0, 0, k.z, 0xFF000000), vertex(8, 0, k.z, 0xFF000000), vertex(0, 8, k.z, 0xFF000000));
        const uint32_t want = 0xFF000000u | k.grey * 0x010101u;
        EXPECT_EQ(gpu(s, 8, 8)[8 + 1], want);
        EXPECT_EQ(s.draw(8, 8)[8 + 1], want);
    }
}

// The modifier-volume scenes of the CPU raster's tests, each stencil mode
// on the way: toggle (parity), set, include, exclude, clear and shadow.
struct VolumeCase {
    const char* name;
    uint32_t mode;   // volume instruction: 1 include, 2 exclude, 0 never closed
    uint8_t toggle;  // the toggle flag
    bool twice;      // the same triangle twice (set: stays inside)
};

TEST_F(SdlGpu, ModifierVolumesAgreeWithTheCpuRasterExactly) {
    const VolumeCase cases[] = {
        {"inclusion by parity", 1, 1, false},
        {"inclusion by set", 1, 0, true},
        {"exclusion by parity", 2, 1, false},
        {"never closed", 0, 0, false},
    };
    for (const VolumeCase& k : cases)
        for (bool volumes : {false, true}) {
            SCOPED_TRACE(std::string(k.name) + (volumes ? " with volumes" : " without"));
            RasterScene s;
            s.params.volumes = volumes;
            s.reg(0x74, 128);
            const int32_t p = s.polygon(kOpaque, isp::depth(7));
            s.last().shadow = 1;
            const int32_t q = s.polygon(kOpaque, isp::depth(7));  // not shadowed
            const uint32_t c = 0xFF8040C8;
            s.triangle(p, vertex(0, 0, 0.2f, c), vertex(32, 0, 0.2f, c), vertex(0, 32, 0.2f, c));
            s.triangle(p, vertex(32, 0, 0.2f, c), vertex(32, 24, 0.2f, c), vertex(0, 24, 0.2f, c));
            s.triangle(q, vertex(0, 24, 0.2f, c), vertex(32, 24, 0.2f, c), vertex(0, 32, 0.2f, c));
            s.triangle(q, vertex(32, 24, 0.2f, c), vertex(32, 32, 0.2f, c), vertex(0, 32, 0.2f, c));
            using VT = naomi2::rend::VolumeTriangle;
            const VT a{{0, 16, 0}, {0, 0, 32}, {0.5f, 0.5f, 0.5f}};
            const VT b{{8, 24, 8}, {0, 0, 32}, {0.5f, 0.5f, 0.5f}};
            const VT behind{{20, 32, 20}, {0, 0, 32}, {0.1f, 0.1f, 0.1f}};
            s.scene.volume_triangles = {a, k.twice ? a : b, behind};
            naomi2::rend::Volume v;
            v.isp = k.mode << 29;
            v.toggle = k.toggle;
            v.count = 3;
            s.scene.opaque_volumes.push_back(v);
            const auto cpu = s.draw(32, 32), got = gpu(s, 32, 32);
            // Pixels away from every edge: a only, a and b, b only, behind, unshadowed.
            for (int at : {4 * 32 + 2, 4 * 32 + 10, 4 * 32 + 17, 4 * 32 + 29, 28 * 32 + 2})
                EXPECT_EQ(got[size_t(at)], cpu[size_t(at)]) << "pixel " << at % 32 << "," << at / 32;
        }
}

// Each case draws the picture at E times the output size on the CPU and
// box-filters it; the GPU's supersampled picture must match within the
// tolerance.
TEST_F(SdlGpu, SupersamplingMatchesABoxFilteredCpuPicture) {
    for (int32_t e : {2, 3}) {
        SCOPED_TRACE(e);
        RasterScene s;
        plain_scene(s);
        s.params.antialias = e;
        const auto got = gpu(s, 128, 96, 0xFF000000);
        EXPECT_EQ(raster->last_factor(), e);
        RasterScene big;
        plain_scene(big);
        for (auto& v : big.scene.vertices) {
            v.x *= float(e);
            v.y *= float(e);
        }
        const auto px = big.draw(uint32_t(128 * e), uint32_t(96 * e), 0xFF000000);
        std::vector<uint32_t> boxed(128 * 96);
        for (int y = 0; y < 96; ++y)
            for (int x = 0; x < 128; ++x) {
                uint32_t out = 0;
                for (int k = 0; k < 4; ++k) {
                    float sum = 0;
                    for (int j = 0; j < e; ++j)
                        for (int i = 0; i < e; ++i)
                            sum += float(px[size_t((y * e + j) * 128 * e + x * e + i)] >> (8 * k) & 255);
                    out |= uint32_t(std::lround(sum / float(e * e))) << (8 * k);
                }
                boxed[size_t(y * 128 + x)] = out;
            }
        const Compare c = compare(boxed, got);
        EXPECT_LE(double(c.far), 0.01 * double(c.pixels)) << "largest difference " << c.largest;
    }
}

TEST_F(SdlGpu, ChangingTheSizeCyclesThroughThreeTargetPairs) {
    RasterScene s;
    plain_scene(s);
    struct Step {
        int32_t w, h;
        std::vector<std::pair<int32_t, int32_t>> want;  // as a set
    };
    // Start from a known state: three sizes of this test fill the cache.
    const Step steps[] = {
        {40, 30, {}}, {48, 36, {}}, {56, 42, {{40, 30}, {48, 36}, {56, 42}}},
        {64, 48, {{48, 36}, {56, 42}, {64, 48}}},  // replaces the least recently used: 40 x 30
        {48, 36, {{48, 36}, {56, 42}, {64, 48}}},  // a hit
        {40, 30, {{48, 36}, {64, 48}, {40, 30}}},  // replaces 56 x 42
    };
    for (const Step& st : steps) {
        gpu(s, st.w, st.h);
        if (st.want.empty()) continue;
        std::vector<std::pair<int32_t, int32_t>> have;
        for (auto sz : raster->target_sizes()) have.push_back({sz.width, sz.height});
        auto want = st.want;
        std::sort(have.begin(), have.end());
        std::sort(want.begin(), want.end());
        EXPECT_EQ(have, want) << "after " << st.w << "x" << st.h;
    }
}

TEST_F(SdlGpu, PipelinedPicturesComeBackThroughFinishOldest) {
    RasterScene s;
    busy_scene(s);
    const auto want = gpu(s, 160, 120, 0xFF101010);
    s.params.pipelined = 1;
    s.params.border_colour = 0xFF101010;
    std::vector<std::vector<uint32_t>> out(5, std::vector<uint32_t>(160 * 120, 0));
    for (auto& o : out) {
        raster->draw(s.scene, s.regs.data(), s.vram.data(), s.cache, o.data(), 160, 120, s.params);
        EXPECT_LE(raster->in_flight(), 3u);
    }
    EXPECT_EQ(raster->in_flight(), 3u);  // the first two were finished to free their slots
    raster->finish_oldest();
    EXPECT_EQ(raster->in_flight(), 2u);
    raster->drain();
    EXPECT_EQ(raster->in_flight(), 0u);
    EXPECT_TRUE(raster->is_idle());
    for (const auto& o : out) EXPECT_EQ(o, want);
}

TEST_F(SdlGpu, AsynchronousPicturesComeBackOnTheReadBackThread) {
    RasterScene s;
    busy_scene(s);
    const auto want = gpu(s, 160, 120, 0xFF101010);
    s.params.deliver_async = 1;
    s.params.border_colour = 0xFF101010;
    std::mutex m;
    std::vector<unsigned long long> keys;
    raster->on_done = [&](unsigned long long k) {
        std::lock_guard<std::mutex> lock(m);
        keys.push_back(k);
    };
    std::vector<std::vector<uint32_t>> out(6, std::vector<uint32_t>(160 * 120, 0));
    for (size_t i = 0; i < out.size(); ++i) {
        raster->picture_key = 100 + i;
        raster->draw(s.scene, s.regs.data(), s.vram.data(), s.cache, out[i].data(), 160, 120, s.params);
    }
    raster->drain();
    raster->on_done = nullptr;
    EXPECT_EQ(keys, (std::vector<unsigned long long>{100, 101, 102, 103, 104, 105}));
    for (const auto& o : out) EXPECT_EQ(o, want);
}

TEST_F(SdlGpu, ReadBackForcesAlphaAndFillsTheSides) {
    RasterScene s;
    const int32_t p = s.polygon(kOpaque, isp::depth(7), tsp::fog(2) | tsp::kReplace | tsp::kUseAlpha);
    s.triangle(p, vertex(-10, -10, 1, 0x80FFFFFF), vertex(100, -10, 1, 0x80FFFFFF), vertex(-10, 100, 1, 0x80FFFFFF));
    s.params.opaque_output = 1;
    s.params.fill_sides = 1;
    s.params.scale = 1;
    s.params.x_offset = 8;  // columns 0-7 are a side; the right side starts at 648
    const auto got = gpu(s, 32, 32, 0x00203040);
    EXPECT_EQ(got[5 * 32 + 2], 0xFF203040u);
    EXPECT_EQ(got[5 * 32 + 7], 0xFF203040u);
    EXPECT_EQ(got[5 * 32 + 8], 0xFFFFFFFFu);
    EXPECT_EQ(got[5 * 32 + 20], 0xFFFFFFFFu);
}

TEST_F(SdlGpu, LightingOnTheGpuMatchesTheCpu) {
    // One directional light with diffuse and specular terms, ambient, and
    // two vertices unlit; the CPU lights the same scene before its raster.
    naomi2::rend::LightSet set;
    set.count = 1;
    naomi2::rend::Light& l = set.lights[0];
    l.type = 1;
    l.colour[0] = 0.8f, l.colour[1] = 0.6f, l.colour[2] = 0.4f;
    l.direction[0] = 0.0f, l.direction[1] = 0.0f, l.direction[2] = -1.0f;
    l.diffuse_on = 1;
    l.specular_on = 1;
    l.flags = 1;  // specular into the offset colour
    set.ambient[0] = 0.1f, set.ambient[1] = 0.2f, set.ambient[2] = 0.05f;
    RasterScene s;
    const int32_t p = s.polygon(kOpaque, isp::depth(7), tsp::fog(2) | tsp::kReplace);
    s.triangle(p, vertex(0, 0, 1, 0xFFC0C0C0), vertex(64, 0, 1, 0xFF808080), vertex(0, 64, 1, 0xFFFFFFFF));
    s.triangle(p, vertex(64, 0, 1, 0xFF808080), vertex(64, 64, 1, 0xFF404040), vertex(0, 64, 1, 0xFFFFFFFF));
    s.scene.lit_on_gpu = 1;
    s.scene.light_sets.resize(naomi2::rend::kLightSetFloats);
    naomi2::rend::light_set_floats(set, s.scene.light_sets.data());
    s.scene.light_set_records.resize(sizeof set);
    std::memcpy(s.scene.light_set_records.data(), &set, sizeof set);
    for (size_t i = 0; i < s.scene.vertices.size(); ++i) {
        naomi2::rend::VertexLight v;
        v.x = float(i) - 2.0f, v.y = 1.0f, v.z = 5.0f;
        const float n[3] = {0.3f * float(i % 3), 0.2f, -1.0f};
        const float len = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
        v.nx = n[0] / len, v.ny = n[1] / len, v.nz = n[2] / len;
        v.light_set = i == 4 ? 0xFFFFFFFFu : 0;
        v.power = 4.0f;
        s.scene.vertex_lights.push_back(v);
        s.scene.vertices[i].spc[0] = 0.5f, s.scene.vertices[i].spc[1] = 0.25f;
    }
    const auto got = gpu(s, 64, 64);
    naomi2::rend::light_scene_on_cpu(s.scene);
    const auto cpu = s.draw(64, 64);
    const Compare c = compare(cpu, got);
    EXPECT_LE(double(c.far), 0.02 * double(c.pixels)) << "largest difference " << c.largest;
}

TEST_F(SdlGpu, ClipRectanglesKeepTheirInsideOrOutside) {
    // Mode 2 keeps the inside of tile (0, 0) (a scissor), mode 3 its
    // outside (discarded in the fragment stage); tiles 0-19 by 0-14 are the
    // whole picture: inside them is no clip, outside them nothing.
    struct Case {
        uint32_t clip;
        bool inside, outside;  // pixel (5, 5) and (40, 5) drawn
    } cases[] = {
        {2u << 28, true, false},
        {3u << 28, false, true},
        {2u << 28 | 19u << 6 | 14u << 17, true, true},
        {3u << 28 | 19u << 6 | 14u << 17, false, false},
        {0, true, true},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.clip);
        RasterScene s;
        const int32_t p = s.polygon(kOpaque, isp::depth(7));
        s.last().clip = k.clip;
        s.triangle(p, vertex(0, 0, 1), vertex(128, 0, 1), vertex(0, 128, 1));
        const auto got = gpu(s, 640, 480, 0xFF000000), cpu = s.draw(640, 480, 0xFF000000);
        EXPECT_EQ(got[5 * 640 + 5] == 0xFFFFFFFFu, k.inside);
        EXPECT_EQ(got[5 * 640 + 40] == 0xFFFFFFFFu, k.outside);
        // Inside the triangle but off its edges and the tile's, both agree.
        for (size_t at : {size_t(5 * 640 + 5), size_t(5 * 640 + 40), size_t(40 * 640 + 5), size_t(30 * 640 + 30)})
            EXPECT_EQ(got[at], cpu[at]) << at % 640 << "," << at / 640;
    }
}

// The front end's path: a raster on a device it was given draws into a
// texture of that device and leaves the output buffer alone.
TEST(SdlGpuShared, APictureDrawnIntoATargetIsNeverDownloaded) {
    std::unique_ptr<naomi2::gpu::Device> dev = gpu_test::open_device(naomi2::gpu::debug_switch());
    if (!dev) GTEST_SKIP() << "no Vulkan device: " << naomi2::gpu::get_error();
    std::unique_ptr<SdlGpuRaster> r = SdlGpuRaster::create(dev.get());
    ASSERT_NE(r, nullptr);
    EXPECT_TRUE(r->shares_device());
    using namespace naomi2::gpu;
    Texture* target = dev->create_texture({.usage = usage_sampler | usage_color_target, .width = 32, .height = 16});
    ASSERT_NE(target, nullptr);
    RasterScene s;
    s.vram.assign(0x1000000, 0);
    const int32_t p = s.polygon(kOpaque, isp::depth(7));
    s.triangle(p, vertex(-1, -1, 1, 0xFF00FF00), vertex(64, -1, 1, 0xFF00FF00), vertex(-1, 64, 1, 0xFF00FF00));
    s.params.target = target;
    s.params.border_colour = 0xFF0000FF;
    s.params.fill_sides = 1;
    s.params.x_offset = 4;  // columns 0-3 stay the border colour
    std::vector<uint32_t> out(32 * 16, 0x12345678);
    r->draw(s.scene, s.regs.data(), s.vram.data(), s.cache, out.data(), 32, 16, s.params);
    r->drain();
    for (uint32_t px : out) ASSERT_EQ(px, 0x12345678u);
    TransferBuffer* down = dev->create_transfer_buffer(TransferUsage::download, 32 * 16 * 4);
    CommandBuffer* cb = dev->acquire_command_buffer();
    CopyPass* cp = begin_copy_pass(cb);
    download_from_texture(cp, {target, 0, 0, 0, 32, 16}, {down, 0, 32, 16});
    end_copy_pass(cp);
    Fence* f = dev->submit_and_acquire_fence(cb);
    ASSERT_TRUE(f && dev->wait_for_fences(true, &f, 1));
    dev->release_fence(f);
    std::vector<uint32_t> px(32 * 16);
    std::memcpy(px.data(), dev->map_transfer_buffer(down, false), px.size() * 4);
    dev->unmap_transfer_buffer(down);
    EXPECT_EQ(px[5 * 32 + 2], 0xFF0000FFu);
    EXPECT_EQ(px[5 * 32 + 8], 0xFF00FF00u);
    r.reset();
    dev->release_transfer_buffer(down);
    dev->release_texture(target);
    EXPECT_EQ(dev->validation_messages(), 0u);
}

TEST_F(SdlGpu, AGeometryChipModelLitOnTheGpuMatchesOneLitOnTheCpu) {
    // The scene builder leaves the lighting to the raster (lighting records
    // and light sets) when the scene asks for it; the same scene lit on the
    // CPU and drawn by the CPU raster is the reference.
    std::vector<qvtest::ModelVertex> strip;
    for (int k = 0; k < 8; ++k) {
        qvtest::ModelVertex m{float(k / 2) * 0.4f - 0.6f, (k & 1) ? 0.5f : -0.5f, 0.0f};
        const float a = float(k / 2) * 0.5f - 0.75f;
        m.nx = std::sin(a), m.ny = 0.1f, m.nz = -std::cos(a);
        m.end = k == 7;
        strip.push_back(m);
    }
    const float eye[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, -2.0f, 1};
    qvtest::GeometryList g;
    g.projection(-150, 64, -150, 64).matrix(eye, 1.45f);
    g.light_header(0, 2, 0, 0x202830)
        .directional_light(0, 0xA09078, -0.3f, 0.4f, 0.85f)
        .directional_light(1, 0x304060, 0.5f, -0.2f, 0.8f);
    g.material(0, 1, 0xFFC05040u, 0);
    g.model(2, strip, {.command = 1u << 1, .isp = isp::depth(6), .tsp = tsp::fog(2) | tsp::kReplace});
    RasterScene s;
    s.scene.lit_on_gpu = 1;
    naomi2::rend::Projection projection{};
    {
        naomi2::rend::SceneBuilder b(s.scene, &projection, 0);
        b.add_commands(g.bytes().data(), g.bytes().size());
        b.finish();
    }
    ASSERT_FALSE(s.scene.vertex_lights.empty());
    ASSERT_FALSE(s.scene.light_sets.empty());
    const auto got = gpu(s, 128, 128, 0xFF302020);
    naomi2::rend::light_scene_on_cpu(s.scene);
    const auto cpu = s.draw(128, 128, 0xFF302020);
    const Compare c = compare(cpu, got);
    size_t lit = 0;
    for (uint32_t px : cpu) lit += px != 0xFF302020u;
    EXPECT_GT(lit, 1000u);
    EXPECT_LE(double(c.far), 0.02 * double(c.pixels)) << "largest difference " << c.largest;
}

TEST_F(SdlGpu, APictureWhoseTargetCannotBeMadeIsSkippedAndTheNextIsWhole) {
    // 100000 pixels wide is beyond any device's image size: the picture is
    // skipped with its output untouched, and its textures, never filled,
    // are made again for the next picture.
    RasterScene s;
    s.vram.assign(0x1000000, 0);
    for (uint32_t i = 0; i < 0x2000; ++i) s.vram[0x2000 + i] = uint8_t(i * 37);
    const int32_t p = s.polygon(kOpaque, isp::depth(7), tsp::kReplace | tsp::fog(2) | 3u << 3 | 3u,
                                1u << 27 | 0x2000 / 8, true);
    s.triangle(p, vertex(0, 0, 1, ~0u, 0, 0), vertex(100000, 0, 1, ~0u, 1, 0), vertex(0, 32, 1, ~0u, 0, 1));
    std::vector<uint32_t> wide(100000 * 2, 0x01020304);
    testing::internal::CaptureStderr();
    raster->draw(s.scene, s.regs.data(), s.vram.data(), s.cache, wide.data(), 100000, 2, s.params);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(err.rfind("sdl gpu: targets: ", 0), 0u) << err;
    for (uint32_t px : wide) ASSERT_EQ(px, 0x01020304u);
    for (auto& v : s.scene.vertices) v.x = std::min(v.x, 32.0f);
    const auto got = gpu(s, 32, 32), cpu = s.draw(32, 32);
    for (size_t at : {size_t(2 * 32 + 2), size_t(5 * 32 + 10), size_t(10 * 32 + 3)}) EXPECT_EQ(got[at], cpu[at]) << at;
}

TEST_F(SdlGpu, ATriangleWithAVertexBehindTheEyeIsNeverDrawn) {
    RasterScene s;
    const int32_t p = s.polygon(kOpaque, isp::depth(7));
    s.triangle(p, vertex(0, 0, 1), vertex(16, 0, 0), vertex(0, 16, 1));
    s.triangle(p, vertex(0, 0, 1), vertex(16, 0, -1), vertex(0, 16, 1));
    const auto got = gpu(s, 16, 16, 0xFF000000);
    for (uint32_t px : got) ASSERT_EQ(px, 0xFF000000u);
}

TEST_F(SdlGpu, EmptyScenesAndEmptyListsDrawTheBorder) {
    RasterScene s;
    const auto got = gpu(s, 8, 4, 0xFF336699);
    for (uint32_t px : got) ASSERT_EQ(px, 0xFF336699u);
}

}  // namespace
