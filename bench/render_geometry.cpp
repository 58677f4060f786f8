// Geometry-chip speed: 100 models of 500 vertices under 4 lights, built
// and lit serially (one model a command stream, lit as a raster-lit scene
// by light_scene_on_cpu) and pooled (one stream: 100 batches on the pool,
// 50,000 light jobs on the pool); and one in-between picture of the
// 50,000 tween vertices (scene copy and SceneBuilder::between).
//   geometry_us=T          pooled
//   geometry_serial_us=T
//   between_us=T
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

#include "render/geometry/lighting.h"
#include "bench/best_time.h"
#include "render/scene/scene_builder.h"
#include "tests/support/geometry_builder.h"

namespace {

using naomi2::rend::MatchTable;
using naomi2::rend::Projection;
using naomi2::rend::Scene;
using naomi2::rend::SceneBuilder;
using naomi2::rend::Tween;
using qvtest::GeometryList;

GeometryList lights() {
    GeometryList g;
    g.projection(-320, 320, -240, 240).light_header(0, 0xF, 0x3, 0x202020);
    g.directional_light(0, 0xFFFFFF, 0, 0, 1).directional_light(1, 0x804020, 0.5f, 0.5f, 0.7f);
    g.directional_light(2, 0x208040, -0.5f, 0.2f, 0.8f).directional_light(3, 0x404080, 0, -1, 0.3f);
    g.material(0x0404, 0, 0, 0);
    return g;
}

// Puts model i on a grid of ten columns by the translation in the matrix's last four values: i =
// 37 gives x = 7 * 30 - 150 = 60 plus shift, y = 3 * 3 - 15 = -6 and z = -20. Appends to g, so the
// lights must already be in the stream.
void add_model(GeometryList& g, int i, float shift) {
    const float eye[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, float(i % 10) * 30 - 150 + shift, float(i / 10) * 3 - 15, -20, 1};
    std::vector<qvtest::ModelVertex> v;
    for (int s = 0; s < 5; ++s) {
        std::vector<qvtest::ModelVertex> strip = qvtest::grid_strip(100, -float(s) * 0.1f, 0, float(s));
        // The same nx and nz on all vertices of the model, in place of what the strip came with.
        for (qvtest::ModelVertex& m : strip) m.nx = 0.3f, m.nz = 0.9f;
        v.insert(v.end(), strip.begin(), strip.end());
    }
    g.matrix(eye, 0.1f).model(2, v, {.command = 1u << 1});
}

// One set of lights at the head, then the 100 models. Two calls with different shifts give the
// same models in the same order, moved only in x, which the tween below relies on to pair them.
GeometryList whole(float shift) {
    GeometryList g = lights();
    for (int i = 0; i < 100; ++i) add_model(g, i, shift);
    return g;
}

}  // namespace

void print_geometry_figures() {
    Projection projection{};
    Scene scene;
    GeometryList pooled = whole(0);
    std::vector<GeometryList> one_each;
    for (int i = 0; i < 100; ++i) {
        // Each stream carries its own lights, as it is handed to the builder by a separate
        // add_commands call.
        GeometryList g = lights();
        add_model(g, i, 0);
        one_each.push_back(g);
    }
    double pooled_us = best_us(30, [&] {
        // Cleared in every run, or the vertices of earlier runs would pile up and each build would
        // be larger than the last.
        scene.clear();
        scene.lit_on_gpu = 0;
        SceneBuilder b(scene, &projection, 0);
        b.add_commands(pooled.bytes().data(), pooled.bytes().size());
        b.finish();
    });
    double serial_us = best_us(30, [&] {
        scene.clear();
        scene.lit_on_gpu = 1;
        {
            SceneBuilder b(scene, &projection, 0);
            for (const GeometryList& g : one_each) b.add_commands(g.bytes().data(), g.bytes().size());
            b.finish();
        }
        naomi2::rend::light_scene_on_cpu(scene);
    });

    MatchTable previous, current;
    Tween tween;
    Scene base, out;
    GeometryList before = whole(0), after = whole(0.5f);
    {
        Scene s;
        SceneBuilder b(s, &projection, 0);
        b.set_matching(&previous, nullptr);
        b.add_commands(before.bytes().data(), before.bytes().size());
        b.finish();
    }
    {
        SceneBuilder b(base, &projection, 0);
        b.set_matching(&current, &previous);
        b.set_tween(&tween);
        b.add_commands(after.bytes().data(), after.bytes().size());
        b.finish();
    }
    double between_us = best_us(30, [&] {
        // A fresh copy each run, since between() writes into out and base has to stay as built.
        base.copy_to(out);
        SceneBuilder::between(out, tween, 0.5f, projection);
    });
    // The scene as the last serial run left it, since both timed builds share it.
    std::printf("geometry_vertices=%zu\n", scene.vertices.size());
    std::printf("geometry_us=%.1f\n", pooled_us);
    std::printf("geometry_serial_us=%.1f\n", serial_us);
    std::printf("tween_vertices=%zu\n", tween.vertices.size());
    std::printf("between_us=%.1f\n", between_us);
}
