// The CPU raster's rules: edge ownership, culling, depth compares,
// punch-through, clipping, fog table ends, modifier volumes and threads.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>

#include "render/gpu/gpu_prep.h"
#include "render/raster/raster_context.h"
#include "render/raster/raster_pixel.h"
#include "tests/render/raster/raster_scene.h"

namespace {

using naomi2::rend::kOpaque;
using naomi2::rend::kPunchThrough;
using naomi2::rend::kTranslucent;
using qvtest::RasterScene;
using qvtest::vertex;
namespace isp = qvtest::isp;
namespace tsp = qvtest::tsp;

constexpr uint32_t kAdd = tsp::blend(1, 1) | tsp::fog(2) | tsp::kUseAlpha;  // one / one
constexpr uint32_t kRed1 = 0x00000001;  // adds 1 to red per draw

TEST(RasterEdges, SharedEdgesDrawEveryPixelOnce) {
    // A fan round an off-grid centre, corners on and off pixel centres,
    // with horizontal, vertical and sloped shared edges.
    RasterScene s;
    const int32_t p = s.polygon(kTranslucent, isp::depth(7), kAdd);
    const float cx = 20.5f, cy = 19.5f;
    const float ring[][2] = {{4.5f, 4.5f}, {20.5f, 2.0f}, {37.25f, 4.5f}, {37.25f, 19.5f}, {36.0f, 36.0f},
                             {20.5f, 37.5f}, {3.0f, 35.3f}, {4.5f, 19.5f}};
    const int n = 8;
    for (int i = 0; i < n; ++i) {
        const auto& a = ring[i];
        const auto& b = ring[(i + 1) % n];
        // Alternate the winding too.
        if (i & 1)
            s.triangle(p, vertex(cx, cy, 1, kRed1), vertex(a[0], a[1], 1, kRed1), vertex(b[0], b[1], 1, kRed1));
        else
            s.triangle(p, vertex(b[0], b[1], 1, kRed1), vertex(a[0], a[1], 1, kRed1), vertex(cx, cy, 1, kRed1));
    }
    // A quad split along a long sloped diagonal, away from the fan.
    s.triangle(p, vertex(45.1f, 3.3f, 1, kRed1), vertex(62.7f, 5.9f, 1, kRed1), vertex(47.2f, 38.8f, 1, kRed1));
    s.triangle(p, vertex(62.7f, 5.9f, 1, kRed1), vertex(61.4f, 37.1f, 1, kRed1), vertex(47.2f, 38.8f, 1, kRed1));
    const auto px = s.draw(64, 40);
    int covered = 0;
    for (size_t i = 0; i < px.size(); ++i) {
        ASSERT_LE(px[i] & 0xFF, 1u) << "pixel " << i % 64 << "," << i / 64 << " drawn twice";
        covered += px[i] & 0xFF;
    }
    // Every centre inside the fan's outline and the quad is drawn.
    EXPECT_EQ(px[20 * 64 + 20] & 0xFF, 1u);
    EXPECT_EQ(px[19 * 64 + 20] & 0xFF, 1u);  // the centre vertex's own pixel
    EXPECT_EQ(px[20 * 64 + 54] & 0xFF, 1u);
    EXPECT_GT(covered, 1500);
}

TEST(RasterEdges, TieRuleOnAnAxisAlignedSquare) {
    // Corners on pixel edges: the square 2..6 x 2..6 covers exactly 4 x 4 centres.
    RasterScene s;
    const int32_t p = s.polygon(kTranslucent, isp::depth(7), kAdd);
    s.triangle(p, vertex(2, 2, 1, kRed1), vertex(6, 2, 1, kRed1), vertex(6, 6, 1, kRed1));
    s.triangle(p, vertex(2, 2, 1, kRed1), vertex(6, 6, 1, kRed1), vertex(2, 6, 1, kRed1));
    const auto px = s.draw(8, 8);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
            EXPECT_EQ(px[y * 8 + x] & 0xFF, (x >= 2 && x < 6 && y >= 2 && y < 6) ? 1u : 0u) << x << "," << y;
}

TEST(RasterCull, ModesAndMinimumArea) {
    struct Case {
        uint32_t cull;
        bool clockwise, small;
        bool drawn;
    };
    // Twice the area of the big triangles is 200, of the small ones 2.
    const Case cases[] = {
        {0, false, false, true}, {0, true, false, true}, {0, false, true, true},
        {1, false, false, true}, {1, true, false, true}, {1, false, true, false},
        {2, false, false, true}, {2, true, false, false}, {2, false, true, false},
        {3, false, false, false}, {3, true, false, true}, {3, true, true, false},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(testing::Message() << "cull " << k.cull << (k.clockwise ? " cw" : " ccw")
                                        << (k.small ? " small" : ""));
        RasterScene s;
        const float area = 3.0f;
        uint32_t area_bits;
        std::memcpy(&area_bits, &area, 4);
        s.reg(0x78, area_bits);
        const int32_t p = s.polygon(kOpaque, isp::depth(7) | isp::cull(k.cull));
        const float x1 = k.small ? 2.0f : 20.0f, y2 = k.small ? 1.0f : 10.0f;
        // Positive area (x1 * y2) for counter-clockwise in this order.
        if (k.clockwise)
            s.triangle(p, vertex(0.2f, 0.2f, 1), vertex(0.2f, 0.2f + y2, 1), vertex(0.2f + x1, 0.2f, 1));
        else
            s.triangle(p, vertex(0.2f, 0.2f, 1), vertex(0.2f + x1, 0.2f, 1), vertex(0.2f, 0.2f + y2, 1));
        const auto px = s.draw(32, 16);
        EXPECT_EQ(px[0] != 0, k.drawn);
    }
}

TEST(RasterDepth, CompareModes) {
    // A first polygon stores depth 0.5; a second at z over the whole square
    // passes or not by its compare mode.
    struct Case {
        uint32_t mode;
        float z;
        bool drawn;
    };
    const Case cases[] = {{0, 0.6f, false}, {1, 0.4f, true},  {1, 0.5f, false}, {2, 0.5f, true},
                          {2, 0.6f, false}, {3, 0.5f, true},  {3, 0.6f, false}, {4, 0.6f, true},
                          {4, 0.5f, false}, {5, 0.6f, true},  {5, 0.5f, false}, {6, 0.5f, true},
                          {6, 0.4f, false}, {7, 0.1f, true}};
    for (const Case& k : cases) {
        SCOPED_TRACE(testing::Message() << "mode " << k.mode << " z " << k.z);
        RasterScene s;
        const int32_t first = s.polygon(kOpaque, isp::depth(7));
        s.triangle(first, vertex(0, 0, 0.5f, 0xFF0000FF), vertex(8, 0, 0.5f, 0xFF0000FF), vertex(0, 8, 0.5f, 0xFF0000FF));
        const int32_t second = s.polygon(kOpaque, isp::depth(k.mode));
        s.triangle(second, vertex(0, 0, k.z, 0xFF00FF00), vertex(8, 0, k.z, 0xFF00FF00), vertex(0, 8, k.z, 0xFF00FF00));
        const auto px = s.draw(8, 8);
        EXPECT_EQ(px[0], k.drawn ? 0xFF00FF00u : 0xFF0000FFu);
    }
}

TEST(RasterDepth, ClearedEveryPicture) {
    // A near triangle in one picture must not hide a far one in the next.
    RasterScene near;
    near.triangle(near.polygon(kOpaque, isp::depth(7)), vertex(0, 0, 0.9f), vertex(8, 0, 0.9f), vertex(0, 8, 0.9f));
    near.draw(8, 8);
    RasterScene far;
    far.triangle(far.polygon(kOpaque, isp::depth(6)), vertex(0, 0, 0.1f, 0xFF00FF00), vertex(8, 0, 0.1f, 0xFF00FF00),
                 vertex(0, 8, 0.1f, 0xFF00FF00));
    EXPECT_EQ(far.draw(8, 8)[0], 0xFF00FF00u);
}

TEST(RasterPunchThrough, AlphaReference) {
    for (uint32_t alpha : {127u, 128u}) {
        SCOPED_TRACE(alpha);
        RasterScene s;
        s.reg(0x11C, 128);
        s.params.volumes = 1;
        const int32_t p = s.polygon(kPunchThrough, isp::depth(7), tsp::fog(2) | tsp::kReplace | tsp::kUseAlpha);
        s.last().shadow = 1;
        const uint32_t c = alpha << 24 | 0x00FF00;
        s.triangle(p, vertex(0, 0, 0.5f, c), vertex(8, 0, 0.5f, c), vertex(0, 8, 0.5f, c));
        // A later opaque polygon behind z 0.5 shows whether depth was written.
        const int32_t behind = s.polygon(kOpaque, isp::depth(6));
        s.triangle(behind, vertex(0, 0, 0.3f, 0xFF0000FF), vertex(8, 0, 0.3f, 0xFF0000FF), vertex(0, 8, 0.3f, 0xFF0000FF));
        const auto px = s.draw(8, 8, 0x11223344);
        // Opaque is drawn before punch-through: a pass overwrites it with
        // alpha 1, a miss leaves it.
        EXPECT_EQ(px[0], alpha >= 128 ? 0xFF00FF00u : 0xFF0000FFu);
    }
}

TEST(RasterClip, WholePictureRectangleIsNoClipInsideAndNothingOutside) {
    // Tiles 0..19 by 0..14: the whole 640 x 480 picture. Drawing inside it
    // is no clip; drawing outside it leaves nothing.
    for (uint32_t mode : {2u, 3u}) {
        RasterScene s;
        const int32_t p = s.polygon(kOpaque, isp::depth(7));
        s.last().clip = mode << 28 | 19u << 6 | 14u << 17;
        s.triangle(p, vertex(0, 0, 1), vertex(64, 0, 1), vertex(0, 64, 1));
        const auto px = s.draw(640, 480);
        size_t drawn = 0;
        for (uint32_t c : px) drawn += c != 0;
        EXPECT_EQ(px[5 * 640 + 5], mode == 2 ? 0xFFFFFFFFu : 0u) << "mode " << mode;
        // Inside: the centres with x + y < 63 (those on the long edge are
        // its neighbour's).
        EXPECT_EQ(drawn, mode == 2 ? 2016u : 0u) << "mode " << mode;
    }
    // A smaller rectangle (tiles 0..0) keeps only its inside, or its outside.
    for (uint32_t mode : {2u, 3u}) {
        RasterScene s;
        const int32_t p = s.polygon(kOpaque, isp::depth(7));
        s.last().clip = mode << 28;
        s.triangle(p, vertex(0, 0, 1), vertex(128, 0, 1), vertex(0, 128, 1));
        const auto px = s.draw(640, 480);
        EXPECT_EQ(px[5 * 640 + 5] != 0, mode == 2);
        EXPECT_EQ(px[5 * 640 + 40] != 0, mode == 3);
    }
}

TEST(RasterFar, VerticesFarOffThePictureKeepTheirTrianglesAndVolumes) {
    for (const qvtest::FarCase& k : qvtest::kFarCases) {
        SCOPED_TRACE(k.name);
        RasterScene s;
        qvtest::far_scene(s, k);
        const auto px = s.draw(64, 64);
        EXPECT_EQ(px[qvtest::far_pixel(k, 32, 12)], k.polygon_kept ? 0xFF00FF00u : 0xFFFFFFFFu);
        EXPECT_EQ(px[qvtest::far_pixel(k, 32, 44)], 0xFF7F7F7Fu);  // under the volume
        EXPECT_EQ(px[qvtest::far_pixel(k, 32, 28)], 0xFFFFFFFFu);
        EXPECT_EQ(px[qvtest::far_pixel(k, 32, 60)], 0xFFFFFFFFu);
    }
}

TEST(RasterFar, AnInfiniteCornerLeavesItsTriangleAndItsVolumeTriangleOut) {
    // Nothing is drawn or darkened. The volume triangle's edges through the
    // infinite corner are NaN: they cover no pixel, and none of their
    // bounds goes through an integer conversion of a NaN (which the
    // undefined-behaviour build stops at, by the signed overflow after it).
    for (float apex : {INFINITY, -INFINITY}) {
        for (bool along_x : {false, true}) {
            SCOPED_TRACE(std::to_string(apex) + (along_x ? " along x" : " along y"));
            const qvtest::FarCase k{"infinite", along_x, apex, false};
            RasterScene s;
            qvtest::far_scene(s, k);
            const auto px = s.draw(64, 64);
            for (size_t i = 0; i < px.size(); ++i) ASSERT_EQ(px[i], 0xFFFFFFFFu) << i % 64 << "," << i / 64;
        }
    }
}

TEST(RasterFog, TableEnds) {
    naomi2::rend::RasterContext c;
    for (int i = 0; i < 128; ++i) {
        c.fog_table[i][0] = static_cast<float>(i) / 255.0f;
        c.fog_table[i][1] = static_cast<float>(i) / 255.0f;
    }
    c.fog_table[0][0] = 0.25f;
    c.fog_table[127][1] = 0.75f;
    c.fog_density = 1.0f;
    EXPECT_FLOAT_EQ(naomi2::rend::fog_factor(c, 0.001f), 0.25f);  // below 1: the first entry
    EXPECT_FLOAT_EQ(naomi2::rend::fog_factor(c, 1.0f), 0.25f);
    EXPECT_NEAR(naomi2::rend::fog_factor(c, 1e6f), 0.75f, 1e-3f);  // above 255.9999: the last
    // q = 2: m = 0.5, e = 2: entry 16.
    EXPECT_FLOAT_EQ(naomi2::rend::fog_factor(c, 2.0f), 16.0f / 255.0f);
}

TEST(RasterVolumes, ParityInclusionAndShadow) {
    for (bool volumes : {false, true}) {
        RasterScene s;
        s.params.volumes = volumes;
        s.reg(0x74, 128);  // half
        const int32_t p = s.polygon(kOpaque, isp::depth(7));
        s.last().shadow = 1;
        s.triangle(p, vertex(0, 0, 0.2f, 0xFF8040C8), vertex(32, 0, 0.2f, 0xFF8040C8), vertex(0, 32, 0.2f, 0xFF8040C8));
        s.triangle(p, vertex(32, 0, 0.2f, 0xFF8040C8), vertex(32, 32, 0.2f, 0xFF8040C8), vertex(0, 32, 0.2f, 0xFF8040C8));
        // Two overlapping volume triangles in front: parity is odd where
        // only one covers a pixel. One inclusion volume holds both.
        naomi2::rend::VolumeTriangle a{{0, 16, 0}, {0, 0, 16}, {0.5f, 0.5f, 0.5f}};
        naomi2::rend::VolumeTriangle b{{8, 24, 8}, {0, 0, 16}, {0.5f, 0.5f, 0.5f}};
        // A triangle behind the polygon changes nothing.
        naomi2::rend::VolumeTriangle behind{{0, 32, 0}, {20, 20, 32}, {0.1f, 0.1f, 0.1f}};
        s.scene.volume_triangles = {a, b, behind};
        naomi2::rend::Volume v;
        v.isp = 1u << 29;
        v.toggle = 1;  // parity; with 0 an inclusion volume only sets
        v.first = 0;
        v.count = 3;
        s.scene.opaque_volumes.push_back(v);
        const auto px = s.draw(32, 32);
        const uint32_t lit = 0xFF8040C8u, dark = 0xFF402064u;
        EXPECT_EQ(px[1 * 32 + 2], volumes ? dark : lit);   // a only
        EXPECT_EQ(px[1 * 32 + 10], lit);                   // a and b
        EXPECT_EQ(px[1 * 32 + 18], volumes ? dark : lit);  // b only
        EXPECT_EQ(px[24 * 32 + 2], lit);                   // behind only
        EXPECT_EQ(px[30 * 32 + 30], lit);
    }
}

// Every shadowed pixel's channels are byte * scale truncated, whatever
// its colour and wherever it falls among its neighbours (the shadow is
// darkened four pixels at a time): a gouraud quad of many colours, a
// volume over its middle with ragged edges, and a scale that is no
// power of two.
TEST(RasterVolumes, ShadowIsEachChannelTimesTheScale) {
    std::vector<uint32_t> with, without;
    for (bool volumes : {true, false}) {
        RasterScene s;
        s.params.volumes = volumes;
        s.reg(0x74, 201);
        const int32_t p = s.polygon(kOpaque, isp::depth(7));
        s.last().shadow = 1;
        s.triangle(p, vertex(0, 0, 0.2f, 0xFF10F0C8), vertex(48, 0, 0.2f, 0xFFFF0731), vertex(0, 40, 0.2f, 0xFF00FF7F));
        s.triangle(p, vertex(48, 0, 0.2f, 0xFFFF0731), vertex(48, 40, 0.2f, 0xFF8080FF), vertex(0, 40, 0.2f, 0xFF00FF7F));
        s.scene.volume_triangles = {naomi2::rend::VolumeTriangle{{3.3f, 44.1f, 9.7f}, {2.2f, 7.9f, 37.6f}, {0.5f, 0.5f, 0.5f}}};
        naomi2::rend::Volume v;
        v.isp = 1u << 29;
        v.toggle = 1;
        v.count = 1;
        s.scene.opaque_volumes.push_back(v);
        (volumes ? with : without) = s.draw(48, 40);
    }
    // Inside the volume triangle: every edge function of the pixel's
    // centre on the inside (no centre lies on an edge).
    const double vx[3] = {3.3f, 44.1f, 9.7f}, vy[3] = {2.2f, 7.9f, 37.6f};
    auto inside = [&](double x, double y) {
        int sign = 0;
        for (int e = 0; e < 3; ++e) {
            const int f = e == 2 ? 0 : e + 1;
            const double side = (vx[f] - vx[e]) * (y - vy[e]) - (vy[f] - vy[e]) * (x - vx[e]);
            sign += side > 0 ? 1 : -1;
        }
        return sign == 3 || sign == -3;
    };
    const float scale = 201.0f / 256.0f;
    int darkened = 0;
    for (size_t i = 0; i < with.size(); ++i) {
        uint32_t dark = without[i] & 0xFF000000u;
        for (int k = 0; k < 24; k += 8)
            dark |= static_cast<uint32_t>(static_cast<float>(without[i] >> k & 255) * scale) << k;
        const bool in = inside(static_cast<double>(i % 48) + 0.5, static_cast<double>(i / 48) + 0.5);
        ASSERT_EQ(with[i], in ? dark : without[i]) << "pixel " << i;
        darkened += in;
    }
    EXPECT_GT(darkened, 400);
}

TEST(RasterVolumes, SetInsteadOfToggle) {
    RasterScene s;
    s.reg(0x74, 0);
    const int32_t p = s.polygon(kOpaque, isp::depth(7));
    s.last().shadow = 1;
    s.triangle(p, vertex(0, 0, 0.2f), vertex(32, 0, 0.2f), vertex(0, 32, 0.2f));
    s.scene.volume_triangles = {naomi2::rend::VolumeTriangle{{0, 16, 0}, {0, 0, 16}, {0.5f, 0.5f, 0.5f}},
                                naomi2::rend::VolumeTriangle{{0, 16, 0}, {0, 0, 16}, {0.5f, 0.5f, 0.5f}}};
    naomi2::rend::Volume v;
    v.isp = 1u << 29;  // inclusion, flag byte 0: both triangles set bit 1
    v.count = 2;
    s.scene.opaque_volumes.push_back(v);
    EXPECT_EQ(s.draw(32, 32)[32 + 2], 0xFF000000u);
}

TEST(RasterVolumes, AnUnclosedGroupChangesNothing) {
    RasterScene s;
    s.reg(0x74, 128);
    const int32_t p = s.polygon(kOpaque, isp::depth(7));
    s.last().shadow = 1;
    s.triangle(p, vertex(0, 0, 0.2f), vertex(32, 0, 0.2f), vertex(0, 32, 0.2f));
    s.scene.volume_triangles = {naomi2::rend::VolumeTriangle{{0, 16, 0}, {0, 0, 16}, {0.5f, 0.5f, 0.5f}}};
    naomi2::rend::Volume v;
    v.count = 1;  // mode 0: part of a group that never closes
    s.scene.opaque_volumes.push_back(v);
    EXPECT_EQ(s.draw(32, 32)[32 + 2], 0xFFFFFFFFu);
}

// A busy picture: textured, translucent, with volumes; 1 and 4 threads
// must agree byte for byte.
TEST(RasterThreads, OneAndFourThreadsAgree) {
    auto build = qvtest::busy_scene;
    RasterScene one, four;
    build(one);
    build(four);
    four.params.threads = 4;
    const auto a = one.draw(320, 240, 0xFF101010), b = four.draw(320, 240, 0xFF101010);
    ASSERT_EQ(a.size(), b.size());
    EXPECT_EQ(a, b);
    size_t changed = 0;
    for (uint32_t px : a) changed += px != 0xFF101010;
    EXPECT_GT(changed, a.size() / 2);
}

// The threads take bands and, at the end, halves of bands: at every
// thread count and width (halves that meet inside a cache line, bands
// fewer than the threads, too narrow to cut) the picture is one thread's.
TEST(RasterThreads, EveryCountAndWidthDrawsTheOneThreadPicture) {
    struct Case {
        uint32_t w, h;
        int threads;
    };
    const Case cases[] = {{320, 240, 2}, {320, 240, 3}, {333, 250, 5}, {333, 250, 7},
                          {100, 300, 4}, {24, 64, 4},   {40, 30, 8}};
    for (const Case& c : cases) {
        RasterScene one, many;
        qvtest::busy_scene(one);
        qvtest::busy_scene(many);
        many.params.threads = c.threads;
        EXPECT_EQ(one.draw(c.w, c.h, 0xFF101010), many.draw(c.w, c.h, 0xFF101010))
            << c.w << " x " << c.h << " on " << c.threads << " threads";
    }
}

// The last bands are cut in halves of columns: widths whose cut falls
// inside a cache line or collapses (narrower than two lines), fewer bands
// than pieces, a last band of a few rows; every count of threads draws the
// one-thread picture.
TEST(RasterThreads, HalvedBandsDrawTheOneThreadPicture) {
    struct Size {
        uint32_t w, h;
    };
    const Size sizes[] = {{70, 50}, {17, 40}, {33, 100}, {48, 20}, {129, 33}, {320, 240}};
    for (const Size& size : sizes) {
        RasterScene one;
        qvtest::busy_scene(one);
        const auto want = one.draw(size.w, size.h, 0xFF101010);
        for (int threads : {2, 3, 4, 5, 8}) {
            RasterScene many;
            qvtest::busy_scene(many);
            many.params.threads = threads;
            EXPECT_EQ(many.draw(size.w, size.h, 0xFF101010), want)
                << size.w << " x " << size.h << " on " << threads << " threads";
        }
    }
}

// With fill_border the bands start their own pixels as the border colour,
// and with fill_sides and opaque_output they end them as the GPU rasters'
// read-back does; over a picture the caller filled, and over old pixels
// (a reused buffer), at every thread count, with and without sides (the
// side columns cut off at the picture's edge too).
TEST(RasterBorder, BandsFillTheBorderSidesAndAlphaAsTheReadBack) {
    constexpr uint32_t kBorder = 0x00336699;  // alpha 0: the opaque step shows
    struct Case {
        uint32_t w, h;
        int32_t x_offset, scale;
        bool sides;
    };
    const Case cases[] = {{854, 240, 107, 1, true}, {854, 240, 107, 1, false}, {1708, 100, 107, 2, true},
                          {333, 250, 20, 1, true}, {100, 70, 60, 1, true}, {64, 40, -5, 1, true}};
    // The busy scene with a grey sheet over the whole picture's width
    // under its translucent list: the sides have pixels of their own.
    auto scene = [](RasterScene& s, uint32_t w, uint32_t h) {
        qvtest::busy_scene(s);
        const int32_t p = s.polygon(kOpaque, isp::depth(7));
        const float x = float(w), y = float(h);
        s.triangle(p, vertex(0, 0, 0.5f, 0xFF808080u), vertex(x, 0, 0.5f, 0xFF808080u), vertex(0, y, 0.5f, 0xFF808080u));
        s.triangle(p, vertex(x, 0, 0.5f, 0xFF808080u), vertex(x, y, 0.5f, 0xFF808080u), vertex(0, y, 0.5f, 0xFF808080u));
    };
    for (const Case& k : cases) {
        RasterScene plain;
        scene(plain, k.w, k.h);
        plain.params.x_offset = k.x_offset;
        plain.params.scale = k.scale;
        plain.params.border_colour = kBorder;
        const std::vector<uint32_t> drawn = plain.draw(k.w, k.h, kBorder);
        naomi2::rend::RasterParams read_back = plain.params;
        read_back.fill_sides = k.sides;
        read_back.opaque_output = 1;
        std::vector<uint32_t> want(drawn.size());
        naomi2::rend::finish_read_back(want.data(), drawn.data(), int32_t(k.w), int32_t(k.h), read_back);
        for (int threads : {1, 2, 4, 7}) {
            RasterScene s;
            scene(s, k.w, k.h);
            s.params = read_back;
            s.params.threads = threads;
            s.params.fill_border = 1;
            EXPECT_EQ(s.draw(k.w, k.h, 0x12345678), want)
                << k.w << " x " << k.h << (k.sides ? " with sides" : "") << " on " << threads << " threads";
        }
    }
}

// The opaque list is binned in runs of triangles by several threads: each
// band must still draw its triangles in list order, every one once. Rects
// two columns wide, each a step right of the last and wrapping round, are
// drawn with depth "always", so each column shows the last rect over it.
TEST(RasterThreads, BinnedRunsKeepTheListOrder) {
    constexpr uint32_t kWidth = 48, kHeight = 40;
    for (int rects : {1, 3, 4, 7, 130})
        for (int threads = 1; threads <= 8; ++threads) {
            RasterScene s;
            s.params.threads = threads;
            std::vector<uint32_t> want(kWidth, 0xFF101010u);
            for (int i = 0; i < rects; ++i) {
                const uint32_t colour = 0xFF000000u | static_cast<uint32_t>(i + 1) * 0x010305u;
                const float x = static_cast<float>(i % kWidth), h = static_cast<float>(kHeight);
                const int32_t p = s.polygon(kOpaque, isp::depth(7));
                s.triangle(p, vertex(x, 0, 1, colour), vertex(x + 2, 0, 1, colour), vertex(x, h, 1, colour));
                s.triangle(p, vertex(x + 2, 0, 1, colour), vertex(x + 2, h, 1, colour), vertex(x, h, 1, colour));
                for (uint32_t col = static_cast<uint32_t>(i) % kWidth; col < kWidth && col < i % kWidth + 2u; ++col)
                    want[col] = colour;
            }
            const auto px = s.draw(kWidth, kHeight, 0xFF101010u);
            for (uint32_t row = 0; row < kHeight; row += 13)
                for (uint32_t col = 0; col < kWidth; ++col)
                    ASSERT_EQ(px[row * kWidth + col], want[col])
                        << rects << " rects on " << threads << " threads, pixel " << col << "," << row;
        }
}

// The bands draw their opaque lists while another thread still sorts and
// bins the translucent one: with little opaque work and a long translucent
// list, every band comes to that list early and must wait for all of it.
TEST(RasterThreads, BandsWaitForTheTranslucentList) {
    auto build = [](RasterScene& s) {
        const int32_t back = s.polygon(kOpaque, isp::depth(7));
        s.triangle(back, vertex(0, 0, 0.5f, 0xFF204060u), vertex(64, 0, 0.5f, 0xFF204060u),
                   vertex(0, 256, 0.5f, 0xFF204060u));
        std::mt19937 rng(7);
        std::uniform_real_distribution<float> x(0, 60), y(0, 252), z(0.1f, 1.0f);
        const int32_t p = s.polygon(kTranslucent, isp::depth(7), kAdd);
        for (int i = 0; i < 20000; ++i) {
            const float x0 = x(rng), y0 = y(rng), d = z(rng);
            s.triangle(p, vertex(x0, y0, d, kRed1), vertex(x0 + 4, y0, d, kRed1), vertex(x0, y0 + 4, d, kRed1));
        }
    };
    RasterScene one;
    build(one);
    const auto want = one.draw(64, 256, 0xFF000000u);
    for (int threads : {2, 3, 4, 8}) {
        RasterScene many;
        build(many);
        many.params.threads = threads;
        EXPECT_EQ(many.draw(64, 256, 0xFF000000u), want) << threads << " threads";
    }
}

TEST(RasterTexture, NotANumberCoordinatesReadTexelZero) {
    // An 8x8 565 texture, texel 0 white and the rest black, in every
    // address mode, point sampled and filtered.
    for (uint32_t modes : {0u, 3u << 15, 3u << 17})
        for (uint32_t filter : {0u, tsp::kBilinear}) {
            RasterScene s;
            s.vram.assign(0x1000000, 0);
            s.vram[0x2000] = s.vram[0x2001] = 0xFF;
            const int32_t p = s.polygon(kOpaque, isp::depth(7), tsp::kReplace | tsp::fog(2) | modes | filter,
                                        1u << 27 | 0x2000 / 8, true);
            const float nan = std::nanf("");
            s.triangle(p, vertex(0, 0, 1, ~0u, nan, nan), vertex(8, 0, 1, ~0u, nan, nan), vertex(0, 8, 1, ~0u, nan, nan));
            EXPECT_EQ(s.draw(8, 8)[0], 0xFFFFFFFFu) << "modes " << modes << " filter " << filter;
        }
}

TEST(RasterTexture, PointSampledMipmapsUseLevelZero) {
    RasterScene s;
    s.vram.assign(0x1000000, 0);
    // A mipmapped 8x8 565 texture: level 0 white, smaller levels black.
    const uint32_t base = 0x1000;
    for (uint32_t i = 0; i < 64; ++i) {
        s.vram[base + 2 * (3 + 1 + 4 + 16 + i)] = 0xFF;
        s.vram[base + 2 * (3 + 1 + 4 + 16 + i) + 1] = 0xFF;
    }
    const uint32_t tcw = 1u << 31 | 1u << 27 | base / 8;
    for (bool filtered : {false, true}) {
        RasterScene t;
        t.vram = s.vram;
        const int32_t p = t.polygon(kOpaque, isp::depth(7), tsp::kReplace | tsp::fog(2) | (filtered ? tsp::kBilinear : 0),
                                    tcw, true);
        // 64 texture repeats over 32 pixels: far smaller than a texel.
        t.triangle(p, vertex(0, 0, 1, ~0u, 0, 0), vertex(32, 0, 1, ~0u, 64, 0), vertex(0, 32, 1, ~0u, 0, 64));
        const uint32_t px = t.draw(32, 32)[5 * 32 + 5];
        EXPECT_EQ(px, filtered ? 0xFF000000u : 0xFFFFFFFFu) << (filtered ? "filtered" : "point");
    }
}

}  // namespace
