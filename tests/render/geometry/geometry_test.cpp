// Geometry-chip lists read by the scene builder: commands, formats, the
// strip walk, batches, near clipping and the thresholds of the pool.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <random>

#include "render/geometry/lighting.h"
#include "render/scene/scene_builder.h"
#include "tests/support/geometry_builder.h"

namespace {

using naomi2::rend::Projection;
using naomi2::rend::Scene;
using naomi2::rend::SceneBuilder;
using naomi2::rend::Triangle;
using naomi2::rend::Vertex;
using qvtest::GeometryList;
using qvtest::ModelVertex;

// Builds one scene from a list; the builder is handed to `check` before it goes.
void build(Scene& scene, const GeometryList& list, const std::function<void(SceneBuilder&)>& check = {}) {
    Projection projection{};
    SceneBuilder b(scene, &projection, 0);
    b.add_commands(list.bytes().data(), list.bytes().size());
    b.finish();
    if (check) check(b);
}

// Material bit 9: vertices keep the colours the list gives them.
constexpr uint32_t kUnlit = 1u << 9;

GeometryList with_projection() {
    GeometryList g;
    g.projection(100, 320, 100, 240);
    return g;
}

std::vector<ModelVertex> triangle_at(float z0, float z1, float z2) {
    std::vector<ModelVertex> v(3);
    v[0] = {0, 0, z0};
    v[1] = {1, 0, z1};
    v[2] = {0, 1, z2};
    v[2].end = true;
    return v;
}

TEST(GeometryLists, TheMatrixPlacesVerticesAndAShortMatrixMarksItInvalid) {
    const float eye[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 2, 0, -4, 1};  // moved by (2, 0, -4)
    for (uint32_t bytes : {160u, 156u}) {
        GeometryList g = with_projection();
        g.matrix(eye, 0.001f, 100000.0f, bytes).model(2, triangle_at(-2, -2, -2));
        Scene s;
        build(s, g, [&](SceneBuilder& b) { EXPECT_EQ(b.matrix_valid(), bytes == 160) << bytes; });
        ASSERT_EQ(s.vertices.size(), 3u) << bytes;
        // w' = -1 / z; x = 320 - 100 * x * w'.
        float z = bytes == 160 ? -6.0f : -2.0f, x = bytes == 160 ? 2.0f : 0.0f;
        EXPECT_FLOAT_EQ(s.vertices[0].z, -1.0f / z) << bytes;
        EXPECT_FLOAT_EQ(s.vertices[0].x, 320 - 100 * x * (-1.0f / z)) << bytes;
        EXPECT_EQ(s.polygons.at(0).elan, 1);
    }
}

TEST(GeometryLists, EachFormatGivesItsCoordinatesAndColoursAndFourteenDrawsNothing) {
    struct Case {
        uint32_t format;
        size_t triangles;
        float u, r;  // first vertex's u and base red
    };
    const Case cases[] = {{2, 1, 0, 1}, {10, 1, 0.25f, 1}, {66, 1, 0, 0x40 / 255.0f},
                          {74, 1, 0.25f, 0x40 / 255.0f}, {266, 1, 0.25f, 1}, {14, 0, 0, 0}, {3, 0, 0, 0}};
    for (const Case& c : cases) {
        std::vector<ModelVertex> v = triangle_at(-2, -2, -2);
        for (ModelVertex& x : v) x.u = 0.25f, x.argb = 0xFF408080u;
        GeometryList g = with_projection();
        g.material(0, kUnlit, 0, 0).model(c.format, v, {.command = 1u << 3});
        Scene s;
        build(s, g);
        ASSERT_EQ(s.triangles[0].size(), c.triangles) << c.format;
        if (!c.triangles) {
            EXPECT_TRUE(s.vertices.empty()) << c.format;
            continue;
        }
        EXPECT_FLOAT_EQ(s.vertices[0].u, c.u) << c.format;
        EXPECT_FLOAT_EQ(s.vertices[0].col[0], c.r) << c.format;
        EXPECT_EQ(s.polygons[0].tex, c.format == 10 || c.format == 74 || c.format == 266) << c.format;
    }
}

TEST(GeometryLists, StripsAreJoinedByDegenerateTrianglesAndFansTurnToTheFirstVertex) {
    // Strip 0-1-2-3, then strip 4-5-6; then a fan 7-8-9-10 (9 and 10 fan vertices).
    std::vector<ModelVertex> v = qvtest::grid_strip(4, -2);
    std::vector<ModelVertex> second = qvtest::grid_strip(3, -2, 5);
    v.insert(v.end(), second.begin(), second.end());
    std::vector<ModelVertex> fan = {{0, 0, -3}, {1, 0, -3}, {1, 1, -3}, {0, 1, -3}};
    fan[2].fan = fan[3].fan = true;
    fan[3].end = true;
    v.insert(v.end(), fan.begin(), fan.end());
    GeometryList g = with_projection();
    g.model(2, v);
    Scene s;
    build(s, g);
    // The vertex of each triangle by the model's own numbering: every
    // vertex is emitted once, in order of first use.
    std::vector<std::array<float, 3>> corners;
    std::vector<std::vector<int>> got;
    for (const Triangle& t : s.triangles[0]) {
        std::vector<int> tri;
        for (uint32_t k : t.v) {
            // Recover the model vertex from the screen place.
            for (int i = 0; i < int(v.size()); ++i) {
                float w = -1.0f / v[size_t(i)].z;
                if (s.vertices[k].x == 320 - 100 * v[size_t(i)].x * w && s.vertices[k].y == 100 * v[size_t(i)].y * w + 240 &&
                    s.vertices[k].z == w) {
                    tri.push_back(i);
                    break;
                }
            }
        }
        got.push_back(tri);
    }
    std::vector<std::vector<int>> want = {{0, 1, 2}, {2, 1, 3}, {4, 5, 6}, {7, 8, 9}, {7, 9, 10}};
    EXPECT_EQ(got, want);
}

TEST(GeometryLists, AModelOfFiveThousandVerticesIsCutIntoThreeBatches) {
    std::vector<ModelVertex> v;
    for (int s = 0; s < 50; ++s) {
        std::vector<ModelVertex> strip = qvtest::grid_strip(100, -2, float(s) * 60);
        v.insert(v.end(), strip.begin(), strip.end());
    }
    GeometryList g = with_projection();
    g.model(2, v);
    const std::vector<uint8_t>& bytes = g.bytes();
    const uint8_t* vertices = bytes.data() + bytes.size() - 5000 * 16;
    EXPECT_EQ(SceneBuilder::model_batches(vertices, 16, 5000), (std::vector<uint32_t>{2100, 2100, 800}));
    EXPECT_EQ(SceneBuilder::model_batches(vertices, 16, 4096), (std::vector<uint32_t>{4096}));
    Scene s;
    build(s, g);
    EXPECT_EQ(s.vertices.size(), 5000u);
    EXPECT_EQ(s.triangles[0].size(), 50u * 98u);
}

TEST(GeometryLists, NearClippingCutsTrianglesWithSomeVerticesInside) {
    // near 1: z = -2 is inside, z = -0.5 outside. A second, whole triangle
    // keeps the model from being culled.
    struct Case {
        float z[3];
        size_t triangles, vertices;
    };
    const Case cases[] = {{{-2, -2, -2}, 1, 3}, {{-2, -2, -0.5f}, 2, 4}, {{-2, -0.5f, -0.5f}, 1, 3},
                          {{-0.5f, -0.5f, -0.5f}, 0, 0}};
    for (const Case& c : cases) {
        std::vector<ModelVertex> v = triangle_at(c.z[0], c.z[1], c.z[2]);
        v[0].argb = 0xFFFF0000u, v[1].argb = 0xFF00FF00u, v[2].argb = 0xFF0000FFu;
        std::vector<ModelVertex> whole = triangle_at(-3, -3, -3);
        v.insert(v.end(), whole.begin(), whole.end());
        GeometryList g = with_projection();
        g.identity_matrix(1.0f).material(0, kUnlit, 0, 0).model(66, v);
        Scene s;
        build(s, g);
        ASSERT_EQ(s.triangles[0].size(), c.triangles + 1) << c.z[2];
        EXPECT_EQ(s.vertices.size(), c.vertices + 3) << c.z[2];
        for (size_t i = 0; i < c.vertices; ++i) {
            EXPECT_GE(s.vertices[i].z, 0.5f - 1e-6f);  // nothing nearer than the plane
            EXPECT_LE(s.vertices[i].z, 1.0f + 1e-6f);
        }
        if (c.triangles == 2) {
            // Cut on the edge 1-2 halfway down to the plane: z = -1 at t = 2/3.
            const Vertex& cut = s.vertices[2];
            EXPECT_FLOAT_EQ(cut.z, 1.0f);
            EXPECT_NEAR(cut.col[1], 1.0f / 3, 1e-5);
            EXPECT_NEAR(cut.col[2], 2.0f / 3, 1e-5);
        }
    }
}

TEST(GeometryLists, NearClippedNeighboursCutTheirSharedEdgeAtTheSamePoint) {
    // Quads whose shared edge 1-2 crosses the near plane: each triangle
    // walks that edge its own way and makes its own cut vertex, and both
    // must be the same to the bit, or pixels along the cut are drawn twice
    // or not at all. Two vertices closer than a thousandth of a pixel are
    // such a pair.
    std::mt19937 rng(11);
    std::uniform_real_distribution<float> xy(-1.0f, 1.0f), in(-3.0f, -1.05f), out(-0.95f, -0.3f),
        any(-3.0f, -0.3f);
    size_t same = 0, apart = 0;
    for (int quad = 0; quad < 2000; ++quad) {
        std::vector<ModelVertex> v(4);
        for (ModelVertex& m : v) m.x = xy(rng), m.y = xy(rng), m.u = xy(rng), m.argb = rng() | 0xFF000000u;
        const bool second_inside = quad & 1;
        v[0].z = any(rng);
        v[1].z = second_inside ? in(rng) : out(rng);
        v[2].z = second_inside ? out(rng) : in(rng);
        v[3].z = any(rng);
        v[3].end = true;
        GeometryList g;
        g.projection(200, 320, 200, 240).identity_matrix(1.0f).material(0, kUnlit, 0, 0);
        g.model(74, v);
        Scene s;
        build(s, g);
        ASSERT_GE(s.triangles[0].size(), 2u) << quad;
        const std::vector<Vertex>& w = s.vertices;
        for (size_t i = 0; i < w.size(); ++i)
            for (size_t j = i + 1; j < w.size(); ++j) {
                if (!(std::fabs(w[i].x - w[j].x) < 1e-3f && std::fabs(w[i].y - w[j].y) < 1e-3f)) continue;
                if (std::memcmp(&w[i], &w[j], sizeof(Vertex)) == 0)
                    ++same;
                else
                    ++apart;
            }
    }
    EXPECT_GE(same, 2000u);  // at least the one cut of each quad's shared edge
    EXPECT_EQ(apart, 0u);
}

TEST(GeometryLists, ModelsWhollyNearerThanTheNearPlaneOrBeyondTheFarOneAreCulled) {
    const float eye[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    GeometryList g = with_projection();
    g.matrix(eye, 1.0f, 50.0f).model(2, triangle_at(-0.5f, -0.5f, -0.5f));  // t - r > -near
    g.model(2, triangle_at(-60, -60, -60));                                   // t + r < -far
    g.model(2, triangle_at(-40, -45, -60));                                   // reaches inside: kept
    Scene s;
    build(s, g, [](SceneBuilder& b) { EXPECT_EQ(b.culled_count(), 2u); });
    EXPECT_EQ(s.polygons.size(), 1u);
}

TEST(GeometryLists, ModifierListModelsBecomeShadowVolumes) {
    GeometryList g = with_projection();
    ModelVertex a{0, 0, -2}, b{1, 0, -2}, c{0, 1, -2}, d{1, 1, -2};
    d.end = true;
    g.model(2, {a, b, c, d}, {.command = 1u << 24, .isp = 0xF8000000u});
    Scene s;
    build(s, g);
    ASSERT_EQ(s.opaque_volumes.size(), 1u);
    EXPECT_EQ(s.opaque_volumes[0].count, 2u);
    EXPECT_EQ(s.opaque_volumes[0].isp, 0x60000000u);  // bit 31 and, without state bit 28, 27-28 cleared
    ASSERT_EQ(s.volume_triangles.size(), 2u);
    EXPECT_FLOAT_EQ(s.volume_triangles[0].z[0], 0.5f);
    EXPECT_TRUE(s.triangles[0].empty());
}

TEST(GeometryLists, ResetClearsTheMatrixAndMaterial) {
    GeometryList g = with_projection();
    g.identity_matrix().material(0, 1, 0xFF102030u, 0).reset(256).model(2, triangle_at(-2, -2, -2));
    g.material(0, kUnlit, 0, 0).model(2, triangle_at(-2, -2, -2));
    Scene s;
    build(s, g, [](SceneBuilder& b) { EXPECT_FALSE(b.matrix_valid()); });
    ASSERT_EQ(s.vertices.size(), 6u);
    // No material: lit by the empty light set, black; then unlit, white.
    EXPECT_FLOAT_EQ(s.vertices[0].col[0], 0.0f);
    EXPECT_FLOAT_EQ(s.vertices[3].col[0], 1.0f);
}

// The same models built in one command stream and in two: the pooled
// building and placing (16 batches) and the serial one (8 each) agree.
TEST(GeometryLists, PooledAndSerialBatchesGiveTheSameScene) {
    for (int n : {15, 16}) {
        auto list = [](int first, int count) {
            GeometryList g = with_projection();
            g.identity_matrix();
            for (int i = first; i < first + count; ++i) g.model(66, qvtest::grid_strip(40, -2.0f - float(i), float(i)));
            return g;
        };
        Scene whole, halves;
        build(whole, list(0, n));
        {
            Projection projection{};
            SceneBuilder b(halves, &projection, 0);
            GeometryList a = list(0, n / 2), c = list(n / 2, n - n / 2);
            b.add_commands(a.bytes().data(), a.bytes().size());
            b.add_commands(c.bytes().data(), c.bytes().size());
            b.finish();
        }
        ASSERT_EQ(whole.vertices.size(), halves.vertices.size()) << n;
        EXPECT_EQ(std::memcmp(whole.vertices.data(), halves.vertices.data(), whole.vertices.size() * sizeof(Vertex)), 0);
        ASSERT_EQ(whole.triangles[0].size(), halves.triangles[0].size());
        EXPECT_EQ(std::memcmp(whole.triangles[0].data(), halves.triangles[0].data(),
                              whole.triangles[0].size() * sizeof(Triangle)), 0);
    }
}

}  // namespace
