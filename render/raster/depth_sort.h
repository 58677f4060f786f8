#pragma once
// The stable depth sort of triangles that every raster uses for the
// translucent list: ascending keys, so the farthest triangle comes first.
#include <cstdint>
#include <vector>

#include "render/scene/scene.h"

namespace naomi2::rend {

// The unsigned key whose order is the float order of `depth`; both zeros
// count as +0.
inline uint32_t depth_sort_key(float depth) {
    if (depth == 0.0f) depth = 0.0f;
    uint32_t k;
    __builtin_memcpy(&k, &depth, 4);
    return (k & 0x80000000u) ? ~k : (k | 0x80000000u);
}

// Sorts in place, stable; `scratch` is reused between calls. The
// histograms are per thread, so any thread may call it.
void sort_by_depth(std::vector<Triangle>& triangles, std::vector<Triangle>& scratch);

}  // namespace naomi2::rend
