#pragma once
// Vertex lighting as the geometry chip lights model vertices. The lighting
// itself comes later; these are the records the scene builder carries.
#include <cstdint>

#include "render/scene.h"

namespace naomi2::rend {

// One model vertex to light.
struct LightJob {
    uint32_t vertex = 0;
    uint32_t light_set = 0;
    float position[3] = {0, 0, 0};
    float normal[3] = {0, 0, 0};
    float power = 0;
    uint8_t lit = 0;            // to be lit at all
    uint8_t keep_offset = 0;    // the offset colour stays apart
    uint8_t textured = 0;
};

// Lights a scene whose lit_on_gpu is 1 on the CPU, then clears lit_on_gpu
// and vertex_lights.
void light_scene_on_cpu(Scene& scene);

}  // namespace naomi2::rend
