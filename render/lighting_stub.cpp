// Until vertex lighting lands, light jobs leave their vertices' colours as
// the lists gave them.
#include "render/lighting.h"
#include "render/scene_builder.h"

namespace naomi2::rend {

void light_scene_on_cpu(Scene& scene) {
    scene.lit_on_gpu = 0;
    scene.vertex_lights.clear();
}

void SceneBuilder::light_job_range(uint64_t, uint64_t) {}

void SceneBuilder::append_light_sets_for_gpu() {}

}  // namespace naomi2::rend
