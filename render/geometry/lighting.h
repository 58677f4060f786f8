#pragma once
// Vertex lighting as the geometry chip lights model vertices: up to 16
// directional or point lights a set, spot and distance attenuation,
// diffuse and specular terms into the base or offset colour.
#include <atomic>
#include <cstdint>
#include <vector>

#include "render/scene/scene.h"

namespace naomi2 {
// Process-wide: set at start from the soft_highlights setting and flipped
// by the menu; read at every lit vertex.
std::atomic<bool>& soft_highlights_switch();
}  // namespace naomi2

namespace naomi2::rend {

// One model vertex to light.
struct LightJob {
    uint32_t vertex = 0;
    uint32_t light_set = 0;
    float position[3] = {0, 0, 0};  // eye space
    float normal[3] = {0, 0, 0};
    float power = 0;
    float power2 = 0;  // first power of two-volume models, else 0
    uint8_t two = 0;
    uint8_t unlit = 0;  // keeps its colours
    uint8_t bit10 = 0;
    uint8_t textured = 0;  // offset colour stays apart from the base
};

struct Light {
    uint8_t type = 1;  // 1 directional, 0 point
    float colour[3] = {0, 0, 0};
    float axis[3] = {0, 0, 0};
    float position[3] = {0, 0, 0};
    float direction[3] = {0, 0, 0};
    // Bit 0 specular to offset, 1 diffuse to offset, 2 term to alpha, 3 negative.
    int32_t flags = 0;
    int32_t diffuse_mode = 0;   // 0 clamped, 1 two-sided, other: no angle term
    int32_t specular_mode = 0;
    uint8_t diffuse_on = 0;
    uint8_t second_low = 0;
    uint8_t specular_on = 0;
    uint8_t second_high = 0;
    float a = 1, b = 0;  // distance attenuation
    float c = 1, d = 0;  // spot attenuation
    int32_t distance_form = 0;  // 1 the distance, 0 its inverse
};

struct LightSet {
    Light lights[16];
    int32_t count = 0;
    float ambient[3] = {0, 0, 0};
    float colour6[3] = {0, 0, 0};
    float ambient_offset[3] = {0, 0, 0};
    float colour7[3] = {0, 0, 0};
    uint8_t ambient_times_base = 0;
    uint8_t bit7 = 0;
    uint8_t ambient_times_offset = 0;
    uint8_t bit8 = 0;
    uint8_t overflow = 0;
};

// The raster's form of a light set.
constexpr size_t kLightSetFloats = 336;
void light_set_floats(const LightSet& set, float* out);

// Lights one vertex in place: base and offset colours R, G, B, A.
void light_vertex(const LightSet& set, float* base, float* offset, const float* position,
                  const float* normal, float power);

// Lights a scene whose lit_on_gpu is 1 on the CPU, then clears lit_on_gpu
// and vertex_lights.
void light_scene_on_cpu(Scene& scene);

// Lights jobs [begin, end) of a scene's vertices with the given sets; a
// lit vertex gets its offset added into its base unless textured.
void light_job_list(Scene& scene, const LightJob* jobs, uint64_t begin, uint64_t end, const LightSet* sets,
                size_t set_count);

}  // namespace naomi2::rend
