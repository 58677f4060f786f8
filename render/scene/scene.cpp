// Emptying and copying scenes without giving up their storage.
#include "render/scene/scene.h"

namespace naomi2::rend {

// Empties, copies and counts a scene's lists; clear and copy_to name each member by hand, so a
// list added to Scene must be added to both, or stale entries outlive the picture.
void Scene::clear() {
    vertices.clear();
    polygons.clear();
    for (auto& list : triangles) list.clear();
    volume_triangles.clear();
    opaque_volumes.clear();
    translucent_volumes.clear();
    vertex_lights.clear();
    light_sets.clear();
    light_set_records.clear();
}

// `to` must be a different scene: vector assign does not allow iterators into the vector being
// assigned.
void Scene::copy_to(Scene& to) const {
    to.vertices.assign(vertices.begin(), vertices.end());
    to.polygons.assign(polygons.begin(), polygons.end());
    for (int i = 0; i < 5; ++i) to.triangles[i].assign(triangles[i].begin(), triangles[i].end());
    to.volume_triangles.assign(volume_triangles.begin(), volume_triangles.end());
    to.opaque_volumes.assign(opaque_volumes.begin(), opaque_volumes.end());
    to.translucent_volumes.assign(translucent_volumes.begin(), translucent_volumes.end());
    to.lit_on_gpu = lit_on_gpu;
    to.vertex_lights.assign(vertex_lights.begin(), vertex_lights.end());
    to.light_sets.assign(light_sets.begin(), light_sets.end());
    to.light_set_records.assign(light_set_records.begin(), light_set_records.end());
}

size_t Scene::triangle_count() const {
    size_t n = 0;
    // Volume triangles are held apart from these five lists and are not counted.
    for (const auto& list : triangles) n += list.size();
    return n;
}

}  // namespace naomi2::rend
