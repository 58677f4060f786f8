// Fuzzes the scene builder with random parameter and command streams: it
// must never fail, and every index it leaves must point inside the scene.
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "render/scene/scene_builder.h"

namespace {

void check(const naomi2::rend::Scene& s) {
    for (const auto& list : s.triangles)
        for (const auto& t : list) {
            for (uint32_t v : t.v)
                if (v >= s.vertices.size()) std::abort();
            if (t.polygon < 0 || size_t(t.polygon) >= s.polygons.size()) std::abort();
        }
    for (const auto* volumes : {&s.opaque_volumes, &s.translucent_volumes})
        for (const auto& v : *volumes)
            if (size_t(v.first) + v.count > s.volume_triangles.size()) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    // The first byte cuts the rest: parameters before, commands after.
    size_t cut = size_t(data[0]) * (size - 1) / 255;
    const uint8_t* rest = data + 1;
    naomi2::rend::Scene scene;
    naomi2::rend::Projection projection{};
    {
        naomi2::rend::SceneBuilder b(scene, &projection, 0);
        b.add_polygons(rest, cut / 2);
        b.add_polygons(rest + cut / 2, cut - cut / 2);
        b.add_commands(rest + cut, size - 1 - cut);
        b.finish();
    }
    check(scene);
    return 0;
}
