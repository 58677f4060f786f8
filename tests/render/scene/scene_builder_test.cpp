// The scene builder's parameter parser: every vertex layout, headers,
// strips, sprites, modifier volumes and parameters split across calls.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "render/scene/scene_builder.h"
#include "tests/support/ta_builder.h"

namespace {

using naomi2::rend::Projection;
using naomi2::rend::Scene;
using naomi2::rend::SceneBuilder;
using naomi2::rend::Vertex;
using qvtest::float_bits;
using qvtest::PolygonMode;
using qvtest::TaColour;
using qvtest::TaList;
using qvtest::TaStream;

// Feeds the whole stream in one call. Tests that split the stream or question the builder
// afterwards make their own.
Scene build(const std::vector<uint8_t>& bytes) {
    Scene scene;
    Projection projection{};
    SceneBuilder b(scene, &projection, 0);
    b.add_polygons(bytes.data(), bytes.size());
    b.finish();
    return scene;
}

constexpr uint32_t kP1 = 0x80FF4020;  // A 128, R 255, G 64, B 32
constexpr uint32_t kP2 = 0x40102030;
constexpr uint32_t kUv16 = 0x3E003F00;  // u 0.125, v 0.5
const float kK1 = 255.0f / 256.0f;     // intensity 1.0
// Intensity is cut to a whole number of 255ths before use: 0.5 * 255 = 127.5 gives 127, which is
// then divided by 256, not 255.
const float kK05 = 127.0f / 256.0f;    // intensity 0.5

// Red first and alpha last, as in Vertex::col and Vertex::spc. The stream's float colours put
// alpha first, so expected values are reordered by hand.
struct Rgba {
    float c[4];
};
Rgba packed(uint32_t w) {
    return {{float((w >> 16) & 255) / 255, float((w >> 8) & 255) / 255, float(w & 255) / 255, float(w >> 24) / 255}};
}
// Face colour F (A .5, R 1, G .5, B .25) and face offset O (A .75, R .5, G .25, B 1).
const uint32_t kFace[4] = {float_bits(0.5f), float_bits(1.0f), float_bits(0.5f), float_bits(0.25f)};
const uint32_t kOffsetFace[4] = {float_bits(0.75f), float_bits(0.5f), float_bits(0.25f), float_bits(1.0f)};
// Intensity scales red, green and blue only; alpha comes from the face colour unchanged.
const Rgba kLitFace = {{kK1 * 1.0f, kK1 * 0.5f, kK1 * 0.25f, 0.5f}};
const Rgba kHalfOffset = {{kK05 * 0.5f, kK05 * 0.25f, kK05 * 1.0f, 0.75f}};
// What an offset intensity of 0.5 gives when the header has no offset face colour: the face then
// counts as opaque white.
const Rgba kHalfWhite = {{kK05, kK05, kK05, 1.0f}};
const Rgba kNone = {{0, 0, 0, 0}};
const Rgba kFloatCol = {{0.25f, 0.75f, 1.0f, 0.5f}};  // from A .5, R .25, G .75, B 1
const Rgba kFloatSpc = {{0.2f, 0.3f, 0.4f, 0.1f}};

struct LayoutCase {
    // Used only to label failures; the mode is what selects the layout.
    int layout;
    PolygonMode mode;
    int face_at;  // header word of the face colour (0: none)
    int offset_face_at;
    // Word index and value. Every other word from 4 on is zeroed by the test.
    std::vector<std::pair<int, uint32_t>> words;  // vertex words from 4 on
    float u, v;
    Rgba col, spc;
};

std::vector<LayoutCase> layout_cases() {
    const PolygonMode P{TaColour::packed}, F{TaColour::floating}, I{TaColour::intensity1};
    auto tex = [](PolygonMode m, bool uv16 = false, bool two = false, bool offset = false) {
        m.textured = true;
        m.uv16 = uv16;
        m.two_volumes = two;
        m.offset = offset;
        return m;
    };
    auto two = [](PolygonMode m) {
        m.two_volumes = true;
        return m;
    };
    const uint32_t u = float_bits(0.125f), v = float_bits(0.5f), one = float_bits(1.0f), half = float_bits(0.5f);
    // Words 8 to 11 are the base colour and 12 to 15 the offset colour, both alpha first. They lie
    // in the second half of a 64-byte vertex.
    const std::vector<std::pair<int, uint32_t>> floats = {
        {8, float_bits(0.5f)}, {9, float_bits(0.25f)}, {10, float_bits(0.75f)}, {11, float_bits(1.0f)},
        {12, float_bits(0.1f)}, {13, float_bits(0.2f)}, {14, float_bits(0.3f)}, {15, float_bits(0.4f)}};
    auto with = [](std::vector<std::pair<int, uint32_t>> a, const std::vector<std::pair<int, uint32_t>>& b) {
        a.insert(a.end(), b.begin(), b.end());
        return a;
    };
    // Rows for two volumes set only the words of the first volume. Those of the second stay 0, and
    // the expected colours and coordinates are the first volume's alone.
    return {
        {0, P, 0, 0, {{6, kP1}}, 0, 0, packed(kP1), kNone},
        {1, F, 0, 0, {{4, half}, {5, float_bits(0.25f)}, {6, float_bits(0.75f)}, {7, one}}, 0, 0, kFloatCol, kNone},
        {2, I, 4, 0, {{6, one}}, 0, 0, kLitFace, kNone},
        {3, tex(P), 0, 0, {{4, u}, {5, v}, {6, kP1}, {7, kP2}}, 0.125f, 0.5f, packed(kP1), packed(kP2)},
        {4, tex(P, true), 0, 0, {{4, kUv16}, {6, kP1}, {7, kP2}}, 0.125f, 0.5f, packed(kP1), packed(kP2)},
        {5, tex(F), 0, 0, with({{4, u}, {5, v}}, floats), 0.125f, 0.5f, kFloatCol, kFloatSpc},
        {6, tex(F, true), 0, 0, with({{4, kUv16}}, floats), 0.125f, 0.5f, kFloatCol, kFloatSpc},
        // Textured, offset and intensity: the 64-byte header with both faces.
        {7, tex(I, false, false, true), 8, 12, {{4, u}, {5, v}, {6, one}, {7, half}}, 0.125f, 0.5f, kLitFace,
         kHalfOffset},
        {8, tex(I, true), 4, 0, {{4, kUv16}, {6, one}, {7, half}}, 0.125f, 0.5f, kLitFace, kHalfWhite},
        {9, two(P), 0, 0, {{4, kP1}}, 0, 0, packed(kP1), kNone},
        {10, two(I), 8, 0, {{4, one}}, 0, 0, kLitFace, kNone},
        {11, tex(P, false, true), 0, 0, {{4, u}, {5, v}, {6, kP1}, {7, kP2}}, 0.125f, 0.5f, packed(kP1), packed(kP2)},
        {12, tex(P, true, true), 0, 0, {{4, kUv16}, {6, kP1}, {7, kP2}}, 0.125f, 0.5f, packed(kP1), packed(kP2)},
        {13, tex(I, false, true), 8, 0, {{4, u}, {5, v}, {6, one}, {7, half}}, 0.125f, 0.5f, kLitFace, kHalfWhite},
        {14, tex(I, true, true), 8, 0, {{4, kUv16}, {6, one}, {7, half}}, 0.125f, 0.5f, kLitFace, kHalfWhite},
    };
}

TEST(SceneBuilderLayouts, EachLayoutFillsTheRightVertexFields) {
    for (const LayoutCase& c : layout_cases()) {
        SCOPED_TRACE("layout " + std::to_string(c.layout));
        TaStream s;
        // Each header word gets its own value, so two swapped fields can't pass.
        s.polygon(TaList::opaque, c.mode).set(1, 0x11111111).set(2, 0x22222222).set(3, 0x33333333);
        for (int i = 0; i < 4; ++i) {
            // Position 0 means the header has no such colour. The four words follow each other in
            // the order of kFace.
            if (c.face_at) s.set(uint32_t(c.face_at + i), kFace[i]);
            if (c.offset_face_at) s.set(uint32_t(c.offset_face_at + i), kOffsetFace[i]);
        }
        // With two volumes, words 4 and 5 hold the second pair of texture words, which is why the
        // face colour of those layouts starts at word 8 and not 4.
        if (c.mode.two_volumes) s.set(4, 0x44444444).set(5, 0x55555555);
        for (int k = 0; k < 3; ++k) {
            s.vertex_at(10.0f + float(k), 20.0f + float(k), 0.5f + float(k), {}, k == 2);
            // Clears whatever vertex_at wrote after the position, so only the words of the case
            // can produce the expected values. It has to run before they are set.
            for (int i = 4; i < int(qvtest::polygon_vertex_size(c.mode) / 4); ++i) s.set(uint32_t(i), 0);
            for (auto [i, w] : c.words) s.set(uint32_t(i), w);
        }
        Scene scene = build(s.bytes());
        ASSERT_EQ(scene.polygons.size(), 1u);
        EXPECT_EQ(scene.polygons[0].isp, 0x11111111u);
        EXPECT_EQ(scene.polygons[0].tsp, 0x22222222u);
        EXPECT_EQ(scene.polygons[0].tcw, 0x33333333u);
        EXPECT_EQ(scene.polygons[0].tsp1, c.mode.two_volumes ? 0x44444444u : 0u);
        EXPECT_EQ(scene.polygons[0].tcw1, c.mode.two_volumes ? 0x55555555u : 0u);
        EXPECT_EQ(scene.polygons[0].two, c.mode.two_volumes);
        EXPECT_EQ(scene.polygons[0].tex, c.mode.textured);
        ASSERT_EQ(scene.vertices.size(), 3u);
        ASSERT_EQ(scene.triangles[0].size(), 1u);
        // x, y and z differ at each vertex, which also shows that the vertices keep their stream
        // order.
        for (int k = 0; k < 3; ++k) {
            const Vertex& v = scene.vertices[size_t(k)];
            EXPECT_FLOAT_EQ(v.x, 10.0f + float(k));
            EXPECT_FLOAT_EQ(v.y, 20.0f + float(k));
            EXPECT_FLOAT_EQ(v.z, 0.5f + float(k));
            EXPECT_FLOAT_EQ(v.u, c.u);
            EXPECT_FLOAT_EQ(v.v, c.v);
            for (int i = 0; i < 4; ++i) {
                EXPECT_FLOAT_EQ(v.col[i], c.col.c[i]) << "col " << i;
                EXPECT_FLOAT_EQ(v.spc[i], c.spc.c[i]) << "spc " << i;
            }
        }
    }
}

// A 64-byte parameter may have its halves in two units of the same call
// or in two add_polygons calls; both read as the whole stream.
TEST(SceneBuilderHalves, SecondHalfInTheNextCallIsStillTheSecondHalf) {
    PolygonMode m{TaColour::intensity1, true, true};  // 64-byte header
    TaStream s;
    s.polygon(TaList::opaque, m);
    for (int i = 0; i < 4; ++i) s.set(uint32_t(8 + i), kFace[i]);
    // A second half whose first word looks like an end of list.
    s.set(8, kFace[0] & 0x1FFFFFFF);
    PolygonMode f{TaColour::floating, true};  // 64-byte vertices
    s.polygon(TaList::opaque, f);
    // The zero in word 8 makes the second half of each vertex look like an end of list too.
    for (int k = 0; k < 3; ++k) s.vertex_at(float(k), float(k * 2), 1.0f, {}, k == 2).set(8, 0);
    const std::vector<uint8_t>& bytes = s.bytes();
    Scene whole = build(bytes);
    ASSERT_EQ(whole.polygons.size(), 2u);
    ASSERT_EQ(whole.triangles[0].size(), 1u);
    // Parameters are made of 32-byte units, so this tries each unit boundary, including those
    // between the two halves of one parameter. The builder must then remember between calls that a
    // second half is due.
    for (size_t cut = 32; cut < bytes.size(); cut += 32) {
        Scene scene;
        Projection projection{};
        SceneBuilder b(scene, &projection, 0);
        b.add_polygons(bytes.data(), cut);
        b.add_polygons(bytes.data() + cut, bytes.size() - cut);
        b.finish();
        ASSERT_EQ(scene.polygons.size(), 2u) << cut;
        ASSERT_EQ(scene.vertices.size(), 3u) << cut;
        EXPECT_EQ(scene.triangles[0].size(), 1u) << cut;
        EXPECT_FLOAT_EQ(scene.vertices[2].y, 4.0f) << cut;
    }
}

TEST(SceneBuilderStream, PartialUnitsAreIgnored) {
    TaStream s;
    s.polygon(TaList::opaque).vertex_at(0, 0, 1).vertex_at(1, 0, 1).vertex_at(0, 1, 1, {}, true);
    std::vector<uint8_t> b = s.bytes();
    // 31 bytes are less than one unit, so not even the header is read.
    EXPECT_TRUE(build({b.begin(), b.begin() + 31}).polygons.empty());
    Scene two = build({b.begin(), b.begin() + 95});  // two units: the header and one vertex
    EXPECT_EQ(two.polygons.size(), 1u);
    // A vertex is stored as it arrives, before its strip has enough of them for a triangle.
    EXPECT_EQ(two.vertices.size(), 1u);
    EXPECT_TRUE(two.triangles[0].empty());
}

TEST(SceneBuilderStrips, WindingAlternatesAndShortStripsGiveNothing) {
    TaStream s;
    s.polygon(TaList::translucent);
    // z runs from 1 to 4, so the two triangles have different smallest depths: 1 from (1, 2, 3)
    // and 2 from (2, 3, 4).
    for (int k = 0; k < 4; ++k) s.vertex_at(float(k), float(k % 2), 1.0f + float(k), {}, k == 3);
    s.vertex_at(5, 5, 1).vertex_at(6, 6, 1).end_of_list();  // two vertices, then the list ends
    Scene scene = build(s.bytes());
    ASSERT_EQ(scene.triangles[2].size(), 2u);
    const auto& t = scene.triangles[2];
    EXPECT_EQ(t[0].v[0], 0u);
    EXPECT_EQ(t[0].v[1], 1u);
    EXPECT_EQ(t[0].v[2], 2u);
    // Swapping the first two corners of every second triangle keeps all triangles of a strip
    // facing the same way.
    EXPECT_EQ(t[1].v[0], 2u);  // (b, c, d) written as (c, b, d)
    EXPECT_EQ(t[1].v[1], 1u);
    EXPECT_EQ(t[1].v[2], 3u);
    EXPECT_FLOAT_EQ(t[0].depth, 1.0f);  // smallest z
    EXPECT_FLOAT_EQ(t[1].depth, 2.0f);
    EXPECT_EQ(t[0].polygon, 0);
    // The two vertices of the unfinished strip stay in the scene, though no triangle uses them: 4
    // + 2.
    EXPECT_EQ(scene.vertices.size(), 6u);
}

TEST(SceneBuilderStrips, NanDepthSortsFirst) {
    TaStream s;
    s.polygon(TaList::opaque)
        .vertex_at(0, 0, std::numeric_limits<float>::quiet_NaN())
        .vertex_at(1, 0, 1)
        .vertex_at(0, 1, 1, {}, true);
    // NaN compares false with everything, which would break the ordering a sort relies on, so the
    // depth becomes a very low number.
    EXPECT_EQ(build(s.bytes()).triangles[0].at(0).depth, -1e30f);
}

TEST(SceneBuilderLists, OpenListDecidesAndBadListTypesAreIgnored) {
    TaStream s;
    // Closes list 0. Without this the next header would be put into the open list and its own list
    // type would not matter.
    s.polygon(TaList::opaque).end_of_list();
    s.raw(0x85000000, 32);  // list type 5 with no open list: ignored, and its vertices
    s.vertex_at(0, 0, 1).vertex_at(1, 0, 1).vertex_at(0, 1, 1, {}, true);
    s.polygon(TaList::opaque);
    s.polygon(TaList::translucent);  // list 0 is open: goes to list 0
    s.vertex_at(0, 0, 1).vertex_at(1, 0, 1).vertex_at(0, 1, 1, {}, true);
    Scene scene = build(s.bytes());
    // The two opaque headers and the translucent one; the header with list type 5 leaves no
    // polygon.
    ASSERT_EQ(scene.polygons.size(), 3u);
    EXPECT_EQ(scene.polygons[2].list, 0);
    EXPECT_EQ(scene.triangles[0].size(), 1u);
    EXPECT_TRUE(scene.triangles[2].empty());
    // Only the last strip is stored. Vertices after an ignored header must not be added to the
    // polygon before it.
    EXPECT_EQ(scene.vertices.size(), 3u);
}

TEST(SceneBuilderColours, IntensityTwoKeepsTheLastFaceColoursAndNanReadsAsOne) {
    TaStream s;
    s.polygon(TaList::opaque, {TaColour::intensity1});
    for (int i = 0; i < 4; ++i) s.set(uint32_t(4 + i), kFace[i]);
    s.vertex_at(0, 0, 1, {0, 0, float_bits(1.0f)}).vertex_at(1, 0, 1, {0, 0, float_bits(1.0f)});
    s.vertex_at(0, 1, 1, {0, 0, float_bits(1.0f)}, true);
    // This header brings no face colour, so its vertex is lit with the one from the intensity1
    // header above.
    s.polygon(TaList::opaque, {TaColour::intensity2});
    s.set(4, 0).set(5, 0).set(6, 0).set(7, 0);  // ignored: colour type 3 gives no face
    // A strip of one vertex gives no triangle, but the vertex is stored and can be checked, here
    // as vertex 3. NaN counts as intensity 1, hence the same colour as kLitFace.
    s.vertex_at(0, 0, 1, {0, 0, float_bits(std::numeric_limits<float>::quiet_NaN())}, true);
    s.polygon(TaList::opaque, {TaColour::floating});
    // The words are alpha, red, green and blue: NaN reads as 1, -1 is raised to 0, 2 is lowered to
    // 1 and 0.5 passes through.
    s.vertex_at(0, 0, 1, {float_bits(std::numeric_limits<float>::quiet_NaN()), float_bits(-1.0f),
                          float_bits(2.0f), float_bits(0.5f)}, true);
    Scene scene = build(s.bytes());
    ASSERT_EQ(scene.vertices.size(), 5u);
    for (int i = 0; i < 4; ++i) EXPECT_FLOAT_EQ(scene.vertices[3].col[i], kLitFace.c[i]);
    const float* f = scene.vertices[4].col;
    EXPECT_FLOAT_EQ(f[3], 1.0f);  // NaN alpha
    EXPECT_FLOAT_EQ(f[0], 0.0f);  // clamped
    EXPECT_FLOAT_EQ(f[1], 1.0f);
    EXPECT_FLOAT_EQ(f[2], 0.5f);
}

TEST(SceneBuilderColours, TwoVolumesWithFloatingColourAreDropped) {
    TaStream s;
    s.polygon(TaList::opaque, {TaColour::floating, false, false, true});
    s.vertex_at(0, 0, 1).vertex_at(1, 0, 1).vertex_at(0, 1, 1, {}, true);
    Scene scene = build(s.bytes());
    // The header is refused as a whole, and the vertices after it go with it.
    EXPECT_TRUE(scene.polygons.empty());
    EXPECT_TRUE(scene.vertices.empty());
}

TEST(SceneBuilderSprites, FourthCornerFollowsThePlaneOfTheOtherThree) {
    TaStream s;
    // Words 4 and 5 of the header are the base and offset colours, shared by all four corners.
    s.sprite(TaList::punch_through, true).set(1, 0x0A000000).set(4, kP1).set(5, kP2);
    const float a[3] = {0, 0, 1.0f}, b[3] = {10, 0, 2.0f}, c[3] = {10, 10, 4.0f};
    // The fourth corner has only x and y (0, 10) in the stream. Its z is worked out as 1 + 4 - 2 =
    // 3, and its u as 1 + 3 - 2 = 2.
    s.sprite_vertex(a, b, c, 0, 10, 0x3F800000, 0x40000000, 0x40400000);
    Scene scene = build(s.bytes());
    ASSERT_EQ(scene.polygons.size(), 1u);
    // 0x0A000000 has bits 27 and 25 set; bit 27 is flipped off and bit 25 is kept.
    EXPECT_EQ(scene.polygons[0].isp, 0x02000000u);  // bit 27 inverted
    EXPECT_EQ(scene.polygons[0].list, 4);
    ASSERT_EQ(scene.vertices.size(), 4u);
    const Vertex& d = scene.vertices[0];  // appended D, C, A, B
    EXPECT_FLOAT_EQ(d.x, 0);
    EXPECT_FLOAT_EQ(d.y, 10);
    EXPECT_FLOAT_EQ(d.z, a[2] + c[2] - b[2]);
    EXPECT_FLOAT_EQ(scene.vertices[2].z, 1.0f);
    EXPECT_FLOAT_EQ(scene.vertices[3].x, 10.0f);
    // u of A, B, C: 0x3F80 -> 1, 0x4000 -> 2, 0x4040 -> 3; D = A + C - B.
    EXPECT_FLOAT_EQ(d.u, 1.0f + 3.0f - 2.0f);
    for (const Vertex& v : scene.vertices)
        for (int i = 0; i < 4; ++i) {
            EXPECT_FLOAT_EQ(v.col[i], packed(kP1).c[i]);
            EXPECT_FLOAT_EQ(v.spc[i], packed(kP2).c[i]);
        }
    EXPECT_EQ(scene.triangles[4].size(), 2u);
}

TEST(SceneBuilderVolumes, VolumesCountTheirTrianglesPerList) {
    const float t[9] = {1, 2, 3, 4, 5, 6, 7, 8, 9};
    TaStream s;
    s.modifier_volume(TaList::opaque_modifier).set(1, 0x20000000).pcw_bits(0x40);
    s.volume_triangle(t).volume_triangle(t).end_of_list();
    // Arrives after the list has ended, so it must neither extend the volume before it nor leave a
    // gap in the shared triangle array.
    s.volume_triangle(t);  // no volume: ignored
    s.modifier_volume(TaList::translucent_modifier).volume_triangle(t).end_of_list();
    Scene scene = build(s.bytes());
    ASSERT_EQ(scene.opaque_volumes.size(), 1u);
    EXPECT_EQ(scene.opaque_volumes[0].isp, 0x20000000u);
    EXPECT_EQ(scene.opaque_volumes[0].toggle, 1);
    EXPECT_EQ(scene.opaque_volumes[0].first, 0u);
    EXPECT_EQ(scene.opaque_volumes[0].count, 2u);
    ASSERT_EQ(scene.translucent_volumes.size(), 1u);
    // Both kinds of volume index the one volume_triangles array, so the translucent volume starts
    // after the two opaque triangles.
    EXPECT_EQ(scene.translucent_volumes[0].first, 2u);
    EXPECT_EQ(scene.translucent_volumes[0].count, 1u);
    ASSERT_EQ(scene.volume_triangles.size(), 3u);
    // The nine floats are x, y, z for each corner in turn, so x[1] is t[3], y[0] is t[1] and z[2]
    // is t[8].
    EXPECT_FLOAT_EQ(scene.volume_triangles[0].x[1], 4);
    EXPECT_FLOAT_EQ(scene.volume_triangles[0].y[0], 2);
    EXPECT_FLOAT_EQ(scene.volume_triangles[0].z[2], 9);
}

TEST(SceneBuilderClip, UserClipAndHeaderModeMakeTheClipWord) {
    TaStream s;
    // The clip rectangle must precede the header, which takes it over when its polygon is made.
    s.user_clip().set(4, 3).set(5, 2).set(6, 20).set(7, 9);
    s.polygon(TaList::opaque).pcw_bits(2u << 16);
    Scene scene = build(s.bytes());
    ASSERT_EQ(scene.polygons.size(), 1u);
    // The fields are not in stream order: word 4 goes to bit 0, word 6 to bit 6, word 5 to bit 12
    // and word 7 to bit 17. The header's mode moves from bit 16 to bit 28.
    EXPECT_EQ(scene.polygons[0].clip, 3u | 20u << 6 | 2u << 12 | 9u << 17 | 2u << 28);
}

}  // namespace

namespace {

// A stream far longer than a picture's video memory holds: the builder stops
// at that, with everything it kept in bounds.
TEST(SceneBuilderCapacity, AStreamPastWhatAPictureHoldsIsCut) {
    // The two cases press on different limits: large triangles use up tile entries with few
    // vertices, tiny ones use up parameter words with few tile entries.
    struct Case {
        const char* name;
        float size;  // of each triangle, in pixels
        int count;
    } cases[] = {
        {"whole-screen triangles", 640.0f, 200000},
        {"tiny triangles", 1.0f, 500000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TaStream s;
        s.polygon(TaList::translucent);
        for (int k = 0; k < c.count; ++k) {
            s.vertex_at(0, 0, 1).vertex_at(c.size, 0, 1).vertex_at(0, c.size, 1, {}, true);
        }
        Scene scene;
        Projection projection{};
        // build() won't do here, because over_capacity() is asked of the builder itself.
        SceneBuilder b(scene, &projection, 0);
        b.add_polygons(s.bytes().data(), s.bytes().size());
        b.finish();
        EXPECT_TRUE(b.over_capacity());
        // A builder that threw the whole stream away would satisfy the upper bounds below, so some
        // triangles must have been kept.
        EXPECT_GT(scene.triangles[2].size(), 0u);
        // 3 words a vertex at the least; one entry each tile a triangle covers.
        EXPECT_LE(scene.vertices.size() * 3, SceneBuilder::kMaxPictureWords);
        // A 640 x 480 picture has 20 x 15 = 300 tiles of 32 pixels, the count used for each large
        // triangle. A one-pixel triangle at the origin counts as one tile.
        const size_t tiles = c.size > 32 ? 300 : 1;
        EXPECT_LE(scene.triangles[2].size() * tiles, SceneBuilder::kMaxTileEntries);
    }
}

}  // namespace
