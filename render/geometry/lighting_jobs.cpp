// The scene builder's light jobs: lit on the CPU at the end of a build, or
// handed with the raster's form of each light set to a raster that lights.
#include <cstring>

#include "render/scene/scene_builder.h"

namespace naomi2::rend {

void SceneBuilder::light_job_range(uint64_t begin, uint64_t end) {
    light_job_list(scene_, light_jobs_->data(), begin, end, light_set_records_->data(), light_set_records_->size());
}

void SceneBuilder::append_light_sets_for_gpu() {
    const std::vector<LightSet>& sets = *light_set_records_;
    size_t floats = scene_.light_sets.size();
    scene_.light_sets.resize(floats + kLightSetFloats * sets.size());
    for (size_t i = 0; i < sets.size(); ++i) light_set_floats(sets[i], scene_.light_sets.data() + floats + kLightSetFloats * i);
    size_t bytes = scene_.light_set_records.size();
    scene_.light_set_records.resize(bytes + sizeof(LightSet) * sets.size());
    if (!sets.empty()) std::memcpy(scene_.light_set_records.data() + bytes, sets.data(), sizeof(LightSet) * sets.size());
}

}  // namespace naomi2::rend
