#pragma once
// Small helpers shared by the geometry-chip list files.
#include <cmath>
#include <cstdint>
#include <cstring>

#include "render/scene/scene.h"

namespace naomi2::rend::geo {

inline uint32_t word(const uint8_t* p, int i) {
    uint32_t v;
    std::memcpy(&v, p + 4 * i, 4);
    return v;
}

inline float flt(const uint8_t* p, int i) {
    float v;
    std::memcpy(&v, p + 4 * i, 4);
    return v;
}

// Bytes a vertex takes in each model format; 0: not drawn.
inline uint32_t vertex_size(uint32_t format) {
    switch (format) {
    case 2: return 16;
    case 10: return 24;
    case 66: return 24;
    case 74: return 32;
    case 266: return 40;
    default: return 0;
    }
}

inline bool format_has_uv(uint32_t format) { return format == 10 || format == 74 || format == 266; }

// Column-major 4 x 4 applied to a point.
inline void transform_point(const float* m, const float* in, float* out) {
    for (int r = 0; r < 3; ++r) out[r] = m[r] * in[0] + m[4 + r] * in[1] + m[8 + r] * in[2] + m[12 + r];
}

inline void normalise(float* v) {
    float len = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
    if (len > 0)
        for (int i = 0; i < 3; ++i) v[i] /= len;
}

// The point's place in eye space as the batch's matrices give it.
inline void eye_position(const uint8_t* v, bool has_matrix, const float* m, float* out) {
    float raw[3] = {flt(v, 1), flt(v, 2), flt(v, 3)};
    if (has_matrix)
        transform_point(m, raw, out);
    else
        std::memcpy(out, raw, sizeof raw);
}

inline void unpack_argb(uint32_t c, float* out) {
    out[0] = float((c >> 16) & 0xFF) / 255.0f;
    out[1] = float((c >> 8) & 0xFF) / 255.0f;
    out[2] = float(c & 0xFF) / 255.0f;
    out[3] = float(c >> 24) / 255.0f;
}

// An eye-space point to the screen; z is its depth, already limited by
// the caller where a limit applies.
inline void project(const Projection& pr, const float* p, float z, float& x, float& y, float& depth) {
    float inv = -1.0f / z;
    x = pr.x_centre - pr.x_scale * p[0] * inv;
    y = pr.y_scale * p[1] * inv + pr.y_centre;
    depth = inv;
}

inline uint64_t mix(uint64_t h, uint64_t v) {
    h ^= v + 0x9E3779B97F4A7C15ull + (h << 6) + (h >> 2);
    h ^= h >> 31;
    h *= 0xBF58476D1CE4E5B9ull;
    return h ^ (h >> 29);
}

}  // namespace naomi2::rend::geo
