// The raster-neutral GPU preparation: per-picture values, Poly records,
// triangle filtering, index order, range merging, volumes and ageing.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "render/gpu/gpu_prep.h"
#include "tests/render/raster/raster_scene.h"

namespace {

using naomi2::rend::GpuPrep;
using naomi2::rend::Poly;
using qvtest::vertex;
namespace isp = qvtest::isp;

constexpr int32_t kW = 640, kH = 480;

// Tests fill s, call run() and read the results from prep. run() can be called again after
// registers change, and prep then holds the values of the latest picture.
struct Prep {
    qvtest::RasterScene s;
    GpuPrep prep;
    Prep() { s.vram.assign(0x1000000, 0); }
    void run(int32_t width = kW, int32_t height = kH, int32_t factor = 1) {
        prep.prepare(s.scene, s.regs.data(), s.vram.data(), s.cache, width, height, s.params, factor);
    }
    // Each surviving triangle leaves exactly three indices, so this counts the survivors of all
    // lists together.
    size_t kept() const { return prep.indices.size() / 3; }
};

// z is a reciprocal depth, so only values above zero lie in front of the eye, however small: 1e-20
// stays. NaN compares false with everything, so a filter that asks whether z is at or below zero
// would let it through.
TEST(GpuPrep, ATriangleWithAVertexAtOrBehindTheEyeIsNeverDrawn) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        float z;
        size_t kept;
    } cases[] = {{0.0f, 0}, {-0.0f, 0}, {-1.0f, 0}, {nan, 0}, {1e-20f, 1}, {2.0f, 1}};
    for (const Case& c : cases)
        for (int corner = 0; corner < 3; ++corner) {
            // Each corner in turn carries the value while the other two stay at 1, so a filter
            // that looks at one or two corners fails.
            Prep t;
            const int32_t p = t.s.polygon(0, isp::depth(7));
            float z[3] = {1, 1, 1};
            z[corner] = c.z;
            t.s.triangle(p, vertex(10, 10, z[0]), vertex(100, 10, z[1]), vertex(10, 100, z[2]));
            t.run();
            EXPECT_EQ(t.kept(), c.kept) << c.z << " at corner " << corner;
        }
}

// A triangle goes only when it lies wholly beyond one edge, so the test is on its smallest or
// largest coordinate: with smallest x 639 it stays in a 640 wide picture, with 640 it goes. The
// flat case runs along a diagonal: 40 * 90 - 40 * 90 = 0.
TEST(GpuPrep, OffScreenHugeAndFlatTrianglesAreDropped) {
    struct Case {
        float x0, y0, x1, y1, x2, y2;
        size_t kept;
    } cases[] = {
        {10, 10, 100, 10, 10, 100, 1},
        {-90, 10, -1, 10, -50, 100, 0},    // left of the picture
        {640, 10, 700, 10, 650, 100, 0},   // right: smallest x at the width
        {639, 10, 700, 10, 650, 100, 1},
        {10, -90, 100, -90, 10, -0.5f, 0}, // above
        {10, 480, 100, 480, 10, 500, 0},   // below
        {10, 10, 2e25f, 10, 10, 100, 0},   // huge x
        {-2e25f, 10, 10, 10, 10, 100, 0},
        {10, 10, 50, 50, 100, 100, 0},     // zero area, even without culling
        {10, 10, 100, 10, 10, std::numeric_limits<float>::infinity(), 0},
        {10, 10, 100, 10, 10, std::numeric_limits<float>::quiet_NaN(), 0},
        {std::numeric_limits<float>::quiet_NaN(), 10, 100, 10, 10, 100, 0},
    };
    for (const Case& c : cases) {
        Prep t;
        const int32_t p = t.s.polygon(0, isp::depth(7));
        // With z 1 at every corner the eye test cannot be what drops a triangle here.
        t.s.triangle(p, vertex(c.x0, c.y0, 1), vertex(c.x1, c.y1, 1), vertex(c.x2, c.y2, 1));
        t.run();
        EXPECT_EQ(t.kept(), c.kept) << c.x0 << "," << c.y0 << " " << c.x1 << "," << c.y1;
    }
}

// The threshold grows with the square of the scale, as areas do: 50 * 2 * 2 = 200. Legs of 12 give
// 144 and fall below it, legs of 15 give 225.
TEST(GpuPrep, CullingThresholdAndWinding) {
    // FPU_CULL_VAL 50 at scale 2: twice the area must reach 200 output pixels.
    struct Case {
        // Mode 0 keeps both windings and all sizes, 1 drops only small triangles, 2 also drops
        // negative areas and 3 also drops positive ones.
        uint32_t mode;
        float size;  // legs of a right triangle: twice its area is size^2
        // When set, the last two corners are exchanged, so (x1 - x0) * (y2 - y0) - (x2 - x0) * (y1
        // - y0) becomes negative, here -225 for legs of 15.
        bool clockwise;
        size_t kept;
    } cases[] = {
        {0, 12, false, 1}, {0, 12, true, 1},    // no culling: small ones stay
        {1, 12, false, 0}, {1, 12, true, 0},    // below the threshold, either winding
        {1, 15, false, 1}, {1, 15, true, 1},    // 225 >= 200
        {2, 15, false, 1}, {2, 15, true, 0},
        {3, 15, false, 0}, {3, 15, true, 1},
        {2, 12, false, 0},
    };
    for (const Case& c : cases) {
        Prep t;
        float cull = -50.0f;  // the magnitude counts
        uint32_t raw;
        // The register holds the bits of a float, so they are copied and not converted.
        std::memcpy(&raw, &cull, 4);
        t.s.reg(0x078, raw);
        t.s.params.scale = 2;
        const int32_t p = t.s.polygon(0, isp::depth(7) | isp::cull(c.mode));
        const float s = c.size;
        if (c.clockwise)
            t.s.triangle(p, vertex(10, 10, 1), vertex(10, 10 + s, 1), vertex(10 + s, 10, 1));
        else
            t.s.triangle(p, vertex(10, 10, 1), vertex(10 + s, 10, 1), vertex(10, 10 + s, 1));
        t.run();
        EXPECT_FLOAT_EQ(t.prep.cull_threshold, 200.0f);
        EXPECT_EQ(t.kept(), c.kept) << "mode " << c.mode << " size " << s << " cw " << c.clockwise;
    }
    Prep nan;
    // These are the bits of a NaN. It has to become 0, since a NaN threshold would make every
    // comparison with an area false.
    nan.s.reg(0x078, 0x7FC00000u);
    nan.run();
    EXPECT_EQ(nan.prep.cull_threshold, 0.0f);
}

// Each triangle is written with its third vertex first, so vertices 0, 1, 2 become 2, 0, 1. A
// range is a run of neighbouring kept triangles of one polygon, and its first and count refer to
// positions in the index array, not to vertex numbers.
TEST(GpuPrep, IndicesThirdFirstSecondAndRangesMerged) {
    Prep t;
    const int32_t a = t.s.polygon(0, isp::depth(7));
    // Its state equals that of the first polygon, yet its triangles get a range of their own:
    // merging goes by polygon number.
    const int32_t b = t.s.polygon(0, isp::depth(7));
    auto tri = [&](int32_t p, float z) { t.s.triangle(p, vertex(0, 0, z), vertex(50, 0, z), vertex(0, 50, z)); };
    tri(a, 1);  // vertices 0-2
    tri(a, 1);  // 3-5
    // The zero z at the first corner drops this triangle. It leaves no indices behind, so the
    // triangles on either side are neighbours in the array and stay in one range of 9.
    t.s.triangle(a, vertex(0, 0, 0), vertex(50, 0, 1), vertex(0, 50, 1));  // dropped: 6-8
    tri(a, 1);  // 9-11: still the same run
    tri(b, 1);  // 12-14
    // The polygon was seen before, but joining its earlier range would draw this triangle ahead of
    // the one from the other polygon.
    tri(a, 1);  // 15-17: a new range
    t.run();
    EXPECT_EQ(t.prep.indices, (std::vector<uint32_t>{2, 0, 1, 5, 3, 4, 11, 9, 10, 14, 12, 13, 17, 15, 16}));
    const auto& r = t.prep.ranges[naomi2::rend::kPrepOpaque];
    ASSERT_EQ(r.size(), 3u);
    EXPECT_EQ(r[0].first, 0u);
    EXPECT_EQ(r[0].count, 9u);
    EXPECT_EQ(r[0].polygon, uint32_t(a));
    EXPECT_EQ(r[1].first, 9u);
    EXPECT_EQ(r[1].count, 3u);
    EXPECT_EQ(r[1].polygon, uint32_t(b));
    EXPECT_EQ(r[2].first, 12u);
    EXPECT_EQ(r[2].polygon, uint32_t(a));
}

// The triangles are added out of order on purpose. The indices come out with list 0 first, then 4,
// then 2. Within list 2 the smallest z is farthest away, so z 1 (vertices 3-5) precedes z 2 (9-11)
// and z 3 (0-2).
TEST(GpuPrep, ListsInPassOrderWithTheTranslucentCopySortedFarFirst) {
    Prep t;
    const int32_t o = t.s.polygon(0, isp::depth(7));
    const int32_t pt = t.s.polygon(4, isp::depth(7));
    const int32_t tr = t.s.polygon(2, isp::depth(7));
    auto tri = [&](int32_t p, float z) { t.s.triangle(p, vertex(0, 0, z), vertex(50, 0, z), vertex(0, 50, z)); };
    tri(tr, 3);  // 0-2
    tri(tr, 1);  // 3-5
    tri(o, 1);   // 6-8
    tri(tr, 2);  // 9-11
    tri(pt, 1);  // 12-14
    t.run();
    EXPECT_EQ(t.prep.indices,
              (std::vector<uint32_t>{8, 6, 7, 14, 12, 13, 5, 3, 4, 11, 9, 10, 2, 0, 1}));
    EXPECT_EQ(t.prep.ranges[0].size(), 1u);
    EXPECT_EQ(t.prep.ranges[1].size(), 1u);
    EXPECT_EQ(t.prep.ranges[2].size(), 1u);  // one polygon, one run after sorting
    // All three triangles belong to one polygon and follow each other after the sort, so they form
    // a single range of 3 * 3 indices.
    EXPECT_EQ(t.prep.ranges[2][0].count, 9u);
    EXPECT_EQ(t.s.scene.triangles[2][0].depth, 3.0f);  // the scene's own list is left alone
}

// Packs a clip rectangle in tiles of 32 pixels, with both ends included: x 2 to 3 covers pixels 64
// up to, but not including, 128. Nothing is masked, so x must stay within 0-63 and y within 0-31
// or it spills into the next field.
uint32_t clip_word(uint32_t mode, uint32_t x0, uint32_t x1, uint32_t y0, uint32_t y1) {
    return mode << 28 | y1 << 17 | y0 << 12 | x1 << 6 | x0;
}

// An edge is the tile edge times 32 and the scale, plus the x offset, all times the supersampling
// factor. Tiles 0 to 19 at scale 2 and factor 3 end at 20 * 32 * 2 * 3 = 3840. In the 854 wide
// picture the clip spans 107 to 747, which is the whole 640 wide area, so it counts as covering
// although columns remain at both sides.
TEST(GpuPrep, InsideClipCoveringThePictureIsNoClip) {
    struct Case {
        int32_t width, scale, x_offset, factor;
        uint32_t clip;
        int32_t mode;
        int32_t left, top, right, bottom;
    } cases[] = {
        {640, 1, 0, 1, clip_word(2, 0, 19, 0, 14), 0, 0, 0, 640, 480},
        {640, 1, 0, 1, clip_word(2, 0, 63, 0, 31), 0, 0, 0, 2048, 1024},
        {640, 1, 0, 1, clip_word(2, 0, 18, 0, 14), 2, 0, 0, 608, 480},
        {640, 1, 0, 1, clip_word(2, 1, 19, 0, 14), 2, 32, 0, 640, 480},
        {640, 1, 0, 1, clip_word(2, 0, 19, 0, 13), 2, 0, 0, 640, 448},
        {854, 1, 107, 1, clip_word(2, 0, 19, 0, 14), 0, 107, 0, 747, 480},
        {1280, 2, 0, 3, clip_word(2, 0, 19, 0, 14), 0, 0, 0, 3840, 2880},
        {1280, 2, 0, 3, clip_word(2, 0, 9, 0, 14), 2, 0, 0, 1920, 2880},
        {640, 1, 0, 1, clip_word(3, 2, 3, 1, 1), 3, 64, 32, 128, 64},
        {640, 1, 0, 1, clip_word(1, 2, 3, 1, 1), 0, 0, 0, 0, 0},  // below 0x20000000: none
    };
    for (const Case& c : cases) {
        Prep t;
        t.s.params.scale = c.scale;
        t.s.params.x_offset = c.x_offset;
        const int32_t p = t.s.polygon(0, isp::depth(7));
        t.s.last().clip = c.clip;
        // The size passed is the output's. The factor goes in separately, and the expected edges
        // are in the enlarged target's pixels.
        t.run(c.width, 480 * c.scale, c.factor);
        const Poly& q = t.prep.polys[size_t(p)];
        EXPECT_EQ(q.clip_mode, c.mode) << std::hex << c.clip;
        EXPECT_EQ(bool(q.flags & naomi2::rend::F_CLIP_OUT), c.mode == 3);
        // Only an outside clip has its rectangle checked in cx0 to cy1. For mode 0 no edge is
        // compared, since no clipping takes place.
        if (c.mode == 3) {
            EXPECT_EQ(q.cx0, c.left);
            EXPECT_EQ(q.cy0, c.top);
            EXPECT_EQ(q.cx1, c.right);
            EXPECT_EQ(q.cy1, c.bottom);
        }
        if (c.mode != 0) {
            EXPECT_EQ(q.clip_left, c.left);
            EXPECT_EQ(q.clip_right, c.right);
            EXPECT_EQ(q.clip_bottom, c.bottom);
        }
    }
}

// Tile 20 starts at 20 * 32 = 640, the first column past the picture, so an inside clip there
// leaves nothing to draw. The second polygon has the same rectangle as an outside clip, which
// leaves the whole picture visible.
TEST(GpuPrep, AnInsideClipOutsideTheTargetDropsItsTriangles) {
    Prep t;
    const int32_t in = t.s.polygon(0, isp::depth(7));
    // last() is the polygon added most recently, so its clip has to be set before the next polygon
    // is added.
    t.s.last().clip = clip_word(2, 20, 25, 0, 3);  // starts at x 640
    const int32_t out = t.s.polygon(0, isp::depth(7));
    t.s.last().clip = clip_word(3, 20, 25, 0, 3);  // outside clips never drop
    t.s.triangle(in, vertex(0, 0, 1), vertex(50, 0, 1), vertex(0, 50, 1));
    t.s.triangle(out, vertex(0, 0, 1), vertex(50, 0, 1), vertex(0, 50, 1));
    t.run();
    ASSERT_EQ(t.kept(), 1u);
    EXPECT_EQ(t.prep.ranges[0][0].polygon, uint32_t(out));
}

// The wish is held between 1 and 3 and then lowered until both enlarged sides fit in 16384: 5461 *
// 3 = 16383 passes, 5462 * 3 = 16386 falls back to 2. Width and height are both tested, as 100 x
// 6000 shows: 6000 * 3 = 18000 is too much.
TEST(GpuPrep, SupersamplingFactorLimits) {
    struct Case {
        int32_t antialias, width, height, factor;
    } cases[] = {
        {0, 640, 480, 1},    {1, 640, 480, 1},    {2, 640, 480, 2},    {3, 640, 480, 3},
        {8, 640, 480, 3},    {3, 6000, 480, 2},   {3, 9000, 480, 1},   {2, 8192, 480, 2},
        {2, 8193, 480, 1},   {3, 5461, 480, 3},   {3, 5462, 480, 2},   {3, 100, 6000, 2},
        {4, 8192, 8192, 2},  {3, 8193, 100, 1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(naomi2::rend::supersample_factor(c.antialias, c.width, c.height), c.factor)
            << c.antialias << " " << c.width << "x" << c.height;
}

// The density is a mantissa over 128 times two to a signed exponent: 0x80 and 2 give 4.0, 0x40 and
// 0xFF (-1) give 0.25. Each table register holds two elements, the even one in the high byte, so
// register 127 supplies elements 254 and 255. Colours divide by 255 but the shadow factor by 256,
// so 0x80 there is exactly 0.5.
TEST(GpuPrep, PerPictureValuesFromTheRegisters) {
    Prep t;
    t.s.reg(0x0B8, 0x80u << 8 | 0x02);  // density 1.0 x 2^2
    t.s.reg(0x200, 0xFF33);             // table elements 0 and 1
    t.s.reg(0x200 + 4 * 127, 0x0011);
    t.s.reg(0x0B0, 0xAAFF0080u);        // fog colour: A dropped
    t.s.reg(0x0B4, 0x00010203u);
    t.s.reg(0x0BC, 0xFFFFFFFFu);
    t.s.reg(0x0C0, 0);
    t.s.reg(0x11C, 0x1FF);              // bits 0-7 only
    t.s.reg(0x074, 0x180);              // shadow factor from bits 0-7
    t.run();
    // This is a reference into prep, so after the second run() below it shows the new values.
    const auto& f = t.prep.funi;
    EXPECT_FLOAT_EQ(f.density, 4.0f);
    EXPECT_FLOAT_EQ(f.tab[0], 1.0f);
    EXPECT_FLOAT_EQ(f.tab[1], 0x33 / 255.0f);
    EXPECT_FLOAT_EQ(f.tab[254], 0.0f);
    EXPECT_FLOAT_EQ(f.tab[255], 0x11 / 255.0f);
    EXPECT_FLOAT_EQ(f.ram[0], 1.0f);
    EXPECT_FLOAT_EQ(f.ram[2], 0x80 / 255.0f);
    EXPECT_EQ(f.ram[3], 0.0f);
    EXPECT_FLOAT_EQ(f.vert[0], 1 / 255.0f);
    EXPECT_EQ(f.clamp_on, 0u);  // max all ones with min 0: off
    EXPECT_FLOAT_EQ(f.pt_ref, 1.0f);
    EXPECT_FLOAT_EQ(t.prep.shadow_factor, 0x80 / 256.0f);

    // Registers not written again keep their values. The clamp switches on here because its limits
    // now cut something: the maximum has channels below 255 and the minimum has a nonzero alpha.
    t.s.reg(0x0B8, 0x40u << 8 | 0xFF);  // 0.5 x 2^-1
    t.s.reg(0x0BC, 0xFF102030u);
    t.s.reg(0x0C0, 0x01000000u);
    t.run();
    EXPECT_FLOAT_EQ(f.density, 0.25f);
    EXPECT_EQ(f.clamp_on, 1u);
    EXPECT_FLOAT_EQ(f.clamp_max[0], 0x10 / 255.0f);
    EXPECT_FLOAT_EQ(f.clamp_max[3], 1.0f);
    EXPECT_FLOAT_EQ(f.clamp_min[3], 1 / 255.0f);
}

TEST(GpuPrep, PolyFlagsAndWordsFromThePolygon) {
    using namespace naomi2::rend;
    struct Case {
        int bit;
        uint32_t flag;
    } cases[] = {{20, F_USE_ALPHA}, {19, F_IGNORE_TEX_A}, {16, F_CLAMP_U}, {15, F_CLAMP_V},
                 {18, F_FLIP_U},    {17, F_FLIP_V},       {21, F_COLOR_CLAMP}, {13, F_BILINEAR}, {14, F_BILINEAR}};
    // One bit is set at a time and the flags are compared as a whole, so a bit that also raised a
    // second flag would fail. Bits 13 and 14 each select bilinear by themselves.
    for (const Case& c : cases) {
        Prep t;
        t.s.polygon(0, isp::depth(7), 1u << c.bit);
        // Polygons start with gouraud on, which would add its flag to every case.
        t.s.last().gouraud = 0;
        t.run();
        EXPECT_EQ(t.prep.polys[0].flags, c.flag) << c.bit;
    }
    // The first polygon sets nearly every field to an unusual value, the second serves as its
    // contrast: blend codes 1 and 0 mark it as opaque_blend while 4 and 5 do not, and depth
    // writing stays on without the bit that disables it.
    Prep t;
    t.s.polygon(2, isp::depth(5) | isp::cull(2) | isp::kNoDepthWrite,
                qvtest::tsp::blend(4, 5) | qvtest::tsp::fog(1) | qvtest::tsp::shading(3) | 2u << 8);
    t.s.last().off = 1;
    t.s.last().shadow = 1;
    t.s.polygon(0, isp::depth(7), qvtest::tsp::blend(1, 0) | 9u << 8);
    t.run();
    const Poly& q = t.prep.polys[0];
    EXPECT_EQ(q.flags, F_OFFSET | F_GOURAUD);
    EXPECT_EQ(q.src_instr, 4);
    EXPECT_EQ(q.dst_instr, 5);
    EXPECT_EQ(q.fog_ctrl, 1);
    EXPECT_EQ(q.shad_instr, 3);
    EXPECT_EQ(q.lod_bias, -2.0f);
    EXPECT_EQ(q.depth_mode, 5);
    EXPECT_EQ(q.cull_mode, 2);
    EXPECT_EQ(q.depth_write, 0);
    EXPECT_EQ(q.shadow, 1);
    EXPECT_EQ(q.opaque_blend, 0);
    EXPECT_EQ(q.levels, 1);
    // Without a texture the pointer is null, while the width and level count are 1 and not 0.
    EXPECT_EQ(q.texture, nullptr);
    EXPECT_EQ(q.tw, 1.0f);
    EXPECT_EQ(t.prep.polys[1].opaque_blend, 1);
    EXPECT_EQ(t.prep.polys[1].lod_bias, 0.0f);
    EXPECT_EQ(t.prep.polys[1].depth_write, 1);
}

// The texture's own size and level count must reach the record. Each prepare() also starts one new
// picture in the texture cache and advances its own counter, so a second run on the same object
// gives 2.
TEST(GpuPrep, ATexturedPolygonGetsItsDecodedTexture) {
    Prep t;
    // 8 x 8 RGB565 scan order at texture address 0 (TSP size bits 0).
    const uint32_t tcw = 1u << 27 | 1u << 26;
    t.s.polygon(0, isp::depth(7), qvtest::tsp::kBilinear, tcw, true);
    const uint32_t before = t.s.cache.picture;
    t.run();
    const Poly& q = t.prep.polys[0];
    ASSERT_NE(q.texture, nullptr);
    EXPECT_TRUE(q.flags & naomi2::rend::F_TEX);
    EXPECT_EQ(q.tw, float(q.texture->width));
    EXPECT_EQ(q.levels, int32_t(q.texture->level_count));
    EXPECT_EQ(t.prep.picture_counter, 1u);
    EXPECT_EQ(t.s.cache.picture, before + 1);  // the texture cache's picture begun
    t.run();
    EXPECT_EQ(t.prep.picture_counter, 2u);
}

// Volume corners are copied as they stand, without the third-first rotation of polygon triangles.
// Two equal triangles make six vertices, so corner k % 3 is expected at place k.
TEST(GpuPrep, VolumeTrianglesInVertexOrder) {
    Prep t;
    naomi2::rend::VolumeTriangle v;
    for (int i = 0; i < 3; ++i) {
        v.x[i] = float(i);
        v.y[i] = float(10 + i);
        v.z[i] = float(20 + i);
    }
    t.s.scene.volume_triangles = {v, v};
    t.run();
    ASSERT_EQ(t.prep.volume_vertices.size(), 6u);
    for (size_t k = 0; k < 6; ++k) {
        EXPECT_EQ(t.prep.volume_vertices[k].x, float(k % 3));
        EXPECT_EQ(t.prep.volume_vertices[k].y, float(10 + k % 3));
        EXPECT_EQ(t.prep.volume_vertices[k].z, float(20 + k % 3));
    }
}

// Two conditions must hold before a texture is released: the map has more than 2048 entries, and
// the texture was last used 240 or more pictures ago. The first age() finds entries 999 pictures
// old but only 2048 of them, so it releases none.
TEST(GpuTextureMap, AgesOnlyAboveItsSizeAndOnlyUnusedTextures) {
    naomi2::rend::GpuTextureMap<int> map;
    for (uint64_t s = 0; s < 2048; ++s) map.add(s, int(s), 1);
    int released = 0;
    auto release = [&](int&) { ++released; };
    map.age(1000, release);
    EXPECT_EQ(released, 0);  // 2048 is not more than 2048
    map.add(5000, 5000, 900);
    // find() also records the picture of use. Key 7 is thereby 1000 - 761 = 239 pictures old and
    // survives.
    ASSERT_NE(map.find(7, 761), nullptr);  // used 239 pictures before 1000
    map.find(8, 760);                      // 240 before: too old
    map.age(1000, release);
    // Of 2049 entries, key 7 and key 5000 (100 pictures old) stay, which leaves 2047 to release.
    EXPECT_EQ(released, 2047);
    EXPECT_EQ(map.entries.size(), 2u);
    EXPECT_NE(map.find(7, 1000), nullptr);
    EXPECT_NE(map.find(5000, 1000), nullptr);
    EXPECT_EQ(map.find(8, 1000), nullptr);
}

}  // namespace

namespace {

// Twice the signed area is 100 * area_sign, so 1, -1 and 0 give the three cases that volume
// culling tells apart.
naomi2::rend::VolumeTriangle volume_triangle(float area_sign) {
    naomi2::rend::VolumeTriangle t;
    t.x[0] = 0, t.y[0] = 0;
    t.x[1] = 10, t.y[1] = 0;
    t.x[2] = 0, t.y[2] = 10 * area_sign;  // 0: flat
    for (float& z : t.z) z = 1;
    return t;
}

// Each record first draws its own triangles with its culling. An inclusion or exclusion record
// then closes the group: it draws all triangles gathered since the last closing once more, and
// again to clear. These closing draws ignore winding but skip flat triangles, and neighbouring
// triangles share a draw.
TEST(GpuPrep, VolumeDrawsByRecordWithClosingAndClearingPasses) {
    using naomi2::rend::StencilMode;
    using naomi2::rend::Volume;
    Prep t;
    // Triangle i owns vertices 3i to 3i + 2, flat ones included. The flat triangle 1 therefore
    // leaves a gap at vertices 3-5, which splits the first group's closing draws into 0-2 and
    // 6-17.
    t.s.scene.volume_triangles = {volume_triangle(1),  volume_triangle(0), volume_triangle(-1),
                                  volume_triangle(1),  volume_triangle(1), volume_triangle(-1),
                                  volume_triangle(1)};
    // The last two fields are the first triangle and the count. Of triangles 0 to 3 only 0 and 3
    // have positive area, which gives the draws at vertices 0 and 9.
    Volume ordinary{2u << 27, 0, 0, 4};     // culling 2 keeps positive area
    Volume empty{0, 0, 4, 0};               // no triangles: nothing
    Volume inclusion{1u << 29, 0, 4, 2};    // closes with set, then include and clear
    Volume exclusion{2u << 29 | 3u << 27, 1, 6, 1};  // its toggle flag keeps toggle
    t.s.scene.opaque_volumes = {ordinary, empty, inclusion, exclusion};
    t.run(640, 480);
    struct Want {
        StencilMode mode;
        uint32_t reference;
        int32_t depth;
        uint32_t first, count;
    } want[] = {
        {StencilMode::toggle, 2, 4, 0, 3},    {StencilMode::toggle, 2, 4, 9, 3},
        {StencilMode::set, 2, 4, 12, 6},      {StencilMode::include, 3, 7, 0, 3},
        {StencilMode::include, 3, 7, 6, 12},  {StencilMode::clear, 3, 7, 0, 3},
        {StencilMode::clear, 3, 7, 6, 12},
    };
    // The exclusion record's one triangle is positive and its culling mode 3
    // drops it, so its own pass draws nothing; its closing passes still do.
    const auto& got = t.prep.volume_draws;
    // Two toggles, one set, two includes and two clears for the first group, then one exclude and
    // one clear for the second.
    ASSERT_EQ(got.size(), 9u);
    for (size_t i = 0; i < 7; ++i) {
        EXPECT_EQ(got[i].mode, want[i].mode) << i;
        EXPECT_EQ(got[i].reference, want[i].reference) << i;
        EXPECT_EQ(got[i].depth_compare, want[i].depth) << i;
        EXPECT_EQ(got[i].first_vertex, want[i].first) << i;
        EXPECT_EQ(got[i].vertex_count, want[i].count) << i;
    }
    EXPECT_EQ(got[7].mode, StencilMode::exclude);
    EXPECT_EQ(got[7].reference, 2u);
    EXPECT_EQ(got[7].first_vertex, 18u);
    EXPECT_EQ(got[7].vertex_count, 3u);
    EXPECT_EQ(got[8].mode, StencilMode::clear);
    EXPECT_EQ(got[8].first_vertex, 18u);
    // The scale is two over the picture size, so the full width spans two units.
    EXPECT_FLOAT_EQ(t.prep.vuni.sx, 2.0f / 640);
    EXPECT_FLOAT_EQ(t.prep.vuni.sy, 2.0f / 480);
}

}  // namespace
