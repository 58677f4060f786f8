// Vertex lighting: the chip's function, light sets read from lists, the
// raster's form, and the CPU path against the raster-lit path.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "render/geometry/lighting.h"
#include "render/scene/scene_builder.h"
#include "tests/support/geometry_builder.h"

namespace {

using naomi2::soft_highlights_switch;
using naomi2::rend::Light;
using naomi2::rend::LightJob;
using naomi2::rend::LightSet;
using naomi2::rend::Projection;
using naomi2::rend::Scene;
using naomi2::rend::SceneBuilder;
using naomi2::rend::Vertex;
using qvtest::GeometryList;

// Turns the shared soft-highlights switch to `on` for one scope, so a test that returns early on a
// failed ASSERT still puts it back. The destructor stores false instead of the earlier value, so
// two of these must not be nested: the end of the inner one would switch off the outer one too.
struct SoftHighlights {
    explicit SoftHighlights(bool on) { soft_highlights_switch().store(on); }
    ~SoftHighlights() { soft_highlights_switch().store(false); }
};

// The light goes in slot 0 and count must say so; the ambient term and the flags of the set keep
// their defaults.
LightSet one_light(const Light& l) {
    LightSet s;
    s.lights[0] = l;
    s.count = 1;
    return s;
}

// A grey diffuse light along +z, the same way as the normal in the test below, so the angle takes
// nothing off. The type stays at its default, directional.
Light facing(float colour) {
    Light l;
    l.colour[0] = l.colour[1] = l.colour[2] = colour;
    l.direction[2] = 1;
    l.diffuse_on = 1;
    return l;
}

TEST(VertexLighting, TheChipsFunction) {
    const float position[3] = {0, 0, -5}, normal[3] = {0, 0, 1};
    struct Case {
        const char* what;
        LightSet set;
        bool soft;
        float base_r, offset_r;
        // Left out by most cases. The last one starts from 0.4 so that ambient times base, 0.5 *
        // 0.4 = 0.2, can be told from the plain ambient 0.5.
        float start_base = 1;
    };
    Light negative = facing(0.25f);
    // This flag subtracts the light's term, and the sum below zero comes out as 0.
    negative.flags = 8;
    Light point = facing(0.25f);
    point.type = 0;
    point.position[2] = 995;  // 1000 away, straight ahead
    LightSet overflow;
    overflow.ambient[0] = 1.5f;
    overflow.overflow = 1;
    LightSet ambient_times;
    ambient_times.ambient[0] = 0.5f;
    ambient_times.ambient_times_base = 1;
    // A diffuse term counts double: colour 0.25 gives 0.5 in the point light case, and colour 1
    // gives a sum of 2. Without soft highlights that is cut to 1. With them the part above 0.8 is
    // bent towards 1: (2 - 0.8) / 0.2 = 6, hence the exp(-6). In the overflow case ambient 1.5
    // leaves 1 in the base and 0.5 in the offset.
    const Case cases[] = {
        {"facing light clamps", one_light(facing(1)), false, 1.0f, 0},
        {"soft highlights", one_light(facing(1)), true, 0.8f + 0.2f * (1 - std::exp(-6.0f)), 0},
        {"negative term darkens", one_light(negative), false, 0.0f, 0},
        {"point light without attenuation", one_light(point), false, 0.5f, 0},
        {"overflow spills into the offset", overflow, false, 1.0f, 0.5f},
        {"ambient times base", ambient_times, false, 0.2f, 0, 0.4f},
    };
    for (const Case& c : cases) {
        SoftHighlights soft(c.soft);
        // light_vertex works in place on both arrays, so they are made anew for every case.
        float base[4] = {c.start_base, c.start_base, c.start_base, 1}, offset[4] = {0, 0, 0, 0};
        naomi2::rend::light_vertex(c.set, base, offset, position, normal, 1.0f);
        EXPECT_NEAR(base[0], c.base_r, 1e-5) << c.what;
        EXPECT_NEAR(offset[0], c.offset_r, 1e-5) << c.what;
    }
    // The soft case again against a plain number, so that a slip in the formula of the table would
    // show: 0.8 + 0.2 * (1 - 0.0025) = 0.9995.
    SoftHighlights soft(true);
    float base[4] = {1, 1, 1, 1}, offset[4] = {};
    naomi2::rend::light_vertex(one_light(facing(1)), base, offset, position, normal, 1.0f);
    EXPECT_NEAR(base[0], 0.9995f, 1e-4);
}

TEST(VertexLighting, TheOffsetJoinsTheBaseInAllFourChannelsUnlessTextured) {
    Scene scene;
    scene.vertices.resize(2);
    for (Vertex& v : scene.vertices) {
        v.col[0] = 0.25f, v.col[3] = 0.5f;
        v.spc[0] = 0.5f, v.spc[3] = 0.25f;
    }
    LightJob jobs[2];
    jobs[0].vertex = 0, jobs[0].unlit = 1;
    jobs[1].vertex = 1, jobs[1].unlit = 1, jobs[1].textured = 1;
    naomi2::rend::light_job_list(scene, jobs, 0, 2, nullptr, 0);
    // Red is 0.25 + 0.5 and alpha 0.5 + 0.25, so both come to 0.75.
    EXPECT_FLOAT_EQ(scene.vertices[0].col[0], 0.75f);
    EXPECT_FLOAT_EQ(scene.vertices[0].col[3], 0.75f);
    // An unlit textured job leaves both colours as they were.
    EXPECT_FLOAT_EQ(scene.vertices[1].col[0], 0.25f);
    EXPECT_FLOAT_EQ(scene.vertices[1].spc[3], 0.25f);
}

GeometryList lit_model(int vertices) {
    GeometryList g;
    g.projection(100, 320, 100, 240).identity_matrix();
    // Bit 3 of the mask switches on light 3, the one defined next. Light sets are packed, so it is
    // read back as lights[0].
    g.light_header(0, 1u << 3, 0).directional_light(3, 0xFFFFFF, 0, 0, 1);
    g.model(2, qvtest::grid_strip(vertices, -2));
    return g;
}

TEST(VertexLighting, ListsMakeTheLightSetAndLightTheModel) {
    Scene scene;
    Projection projection{};
    SceneBuilder b(scene, &projection, 0);
    GeometryList g = lit_model(4);
    b.add_commands(g.bytes().data(), g.bytes().size());
    b.finish();
    ASSERT_EQ(b.light_sets().size(), 1u);
    const LightSet& set = b.light_sets()[0];
    ASSERT_EQ(set.count, 1);
    EXPECT_EQ(set.lights[0].type, 1);
    EXPECT_EQ(set.lights[0].diffuse_on, 1);
    EXPECT_NEAR(set.lights[0].direction[2], 1.0f, 1e-6);
    EXPECT_FLOAT_EQ(set.lights[0].colour[1], 1.0f);
    ASSERT_EQ(scene.vertices.size(), 4u);
    EXPECT_FLOAT_EQ(scene.vertices[0].col[0], 1.0f);
    {
        // The switch must be on before the builder runs, as lighting happens while the scene is
        // built. A new scene is needed because the first one already holds its lit colours.
        SoftHighlights soft(true);
        Scene again;
        SceneBuilder c(again, &projection, 0);
        c.add_commands(g.bytes().data(), g.bytes().size());
        c.finish();
        EXPECT_NEAR(again.vertices[0].col[0], 0.9995f, 1e-4);
    }
}

TEST(VertexLighting, LightCommandsGiveDirectionsAttenuationAndPowers) {
    GeometryList g;
    g.projection(100, 320, 100, 240).identity_matrix();
    const float at[3] = {1, 2, -3};
    // Upper halves of 32-bit floats: 0x3F80 stands for 0x3F800000, which is 1.0.
    const uint16_t halves[4] = {0x3F80, 0x3F00, 0x4000, 0xBF80};  // 1.0, 0.5, 2.0, -1.0
    // Mask 0x5 names lights 0 and 2, which land in slots 0 and 1 of the set; 0x4 adds specular to
    // light 2.
    g.light_header(0x60, 0x5, 0x4).directional_light(0, 0xFF8000, 0.6f, -0.8f, 0).point_light(2, 0x0000FF, at, halves, true);
    // 0x65 is 011 00101 in binary: the top three bits are e, the low five m, and the power is
    // 4.625.
    g.material(0x65 << 8, 0, 0, 0);  // second power: e = 3, m = 5: 4 * (1 + 5/32)
    g.model(2, qvtest::grid_strip(3, -2));
    Scene scene;
    // With this set the builder leaves the vertices unlit and records a light entry for each in
    // vertex_lights, where the power can be read.
    scene.lit_on_gpu = 1;
    Projection projection{};
    SceneBuilder b(scene, &projection, 0);
    b.add_commands(g.bytes().data(), g.bytes().size());
    b.finish();
    ASSERT_EQ(b.light_sets().size(), 1u);
    const LightSet& set = b.light_sets()[0];
    EXPECT_EQ(set.count, 2);
    EXPECT_EQ(set.ambient_times_base, 1);
    EXPECT_EQ(set.ambient_times_offset, 1);
    const Light& d = set.lights[0];
    EXPECT_NEAR(d.direction[0], 0.6f, 1e-3);
    EXPECT_NEAR(d.direction[1], -0.8f, 1e-3);
    EXPECT_FLOAT_EQ(d.colour[1], 128 / 255.0f);
    const Light& p = set.lights[1];
    EXPECT_EQ(p.type, 0);
    EXPECT_EQ(p.diffuse_on, 1);
    EXPECT_EQ(p.specular_on, 1);
    EXPECT_FLOAT_EQ(p.position[2], -3.0f);
    EXPECT_FLOAT_EQ(p.a, 1.0f);
    EXPECT_FLOAT_EQ(p.b, 0.5f);
    EXPECT_FLOAT_EQ(p.c, 2.0f);
    EXPECT_FLOAT_EQ(p.d, -1.0f);
    EXPECT_EQ(p.distance_form, 1);
    ASSERT_EQ(scene.vertex_lights.size(), 3u);
    EXPECT_FLOAT_EQ(scene.vertex_lights[0].power, 4.0f * (1 + 5 / 32.0f));
    EXPECT_EQ(scene.vertex_lights[0].light_set, 0u);
}

TEST(VertexLighting, TheRastersFormOfALightSet) {
    Light specular_only = facing(0.5f);
    specular_only.diffuse_on = 0;
    specular_only.specular_on = 1;
    LightSet set;
    set.lights[0] = Light{};  // neither on: not written
    set.lights[1] = specular_only;
    set.count = 2;
    set.ambient[1] = 0.25f;
    set.overflow = 1;
    // Filled with -1 so that a zero found later was really written.
    std::vector<float> out(naomi2::rend::kLightSetFloats, -1.0f);
    naomi2::rend::light_set_floats(set, out.data());
    EXPECT_EQ(out[0], 1.0f);
    EXPECT_EQ(out[1], 1.0f);
    EXPECT_EQ(out[5], 0.25f);
    // Lights start at float 16 and take 20 floats each. The skipped light leaves no gap, so the
    // second light of the set fills the first block.
    EXPECT_EQ(out[16], 0.5f);
    EXPECT_EQ(out[16 + 6], 1.0f);      // direction z
    EXPECT_EQ(out[16 + 15], 1 + 4.0f);  // kind: directional, specular on
    // A kind of 0 in the next block ends the list.
    EXPECT_EQ(out[36 + 15], 0.0f);      // nothing after
}

// The builder lights on the CPU (pooled from 4,096 jobs); the same scene
// prepared for a raster that lights, then lit by light_scene_on_cpu
// (serial), must come out the same.
TEST(VertexLighting, PooledSerialAndRasterPathsAgreeAtTheThreshold) {
    // One job below the pool's threshold and one exactly on it.
    for (int n : {4095, 4096}) {
        GeometryList g = lit_model(n);
        Projection projection{};
        Scene cpu, gpu;
        {
            SceneBuilder b(cpu, &projection, 0);
            b.add_commands(g.bytes().data(), g.bytes().size());
            b.finish();
        }
        // Must be set before the builder runs, or it would light the vertices itself and
        // light_scene_on_cpu would have nothing left to do.
        gpu.lit_on_gpu = 1;
        {
            SceneBuilder b(gpu, &projection, 0);
            b.add_commands(g.bytes().data(), g.bytes().size());
            b.finish();
        }
        EXPECT_EQ(gpu.vertex_lights.size(), size_t(n));
        EXPECT_EQ(gpu.light_sets.size(), naomi2::rend::kLightSetFloats);
        naomi2::rend::light_scene_on_cpu(gpu);
        EXPECT_EQ(gpu.lit_on_gpu, 0);
        ASSERT_EQ(cpu.vertices.size(), size_t(n));
        // Both sizes must hold before the memcmp, which reads n vertices from each scene.
        ASSERT_EQ(gpu.vertices.size(), size_t(n));
        // Compared to the bit, without a tolerance: splitting the jobs over the pool must not
        // change any result.
        EXPECT_EQ(std::memcmp(cpu.vertices.data(), gpu.vertices.data(), cpu.vertices.size() * sizeof(Vertex)), 0)
            << n;
    }
}

}  // namespace
