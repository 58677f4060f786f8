#pragma once
// The renderer's working state (internal to the renderer).
#include <cstdint>
#include <memory>
#include <vector>

#include "render/gpu/gpu_raster.h"
#include "render/renderer.h"
#include "render/rtt/rtt.h"
#include "render/scene/scene.h"
#include "render/texture/texture_cache.h"
#include "render/geometry/tween.h"
#include "render/widescreen/widescreen.h"

namespace naomi2::rend {

// 579.4112, -320, -579.4112, -240 as bit patterns.
Projection initial_projection();

struct Renderer::Impl {
    Scene picture;          // the scene the raster draws
    Projection projection = initial_projection();
    TextureCache textures;
    std::vector<RttImage> rtt_images;
    uint32_t previous_rtt_count = 0;
    PendingRtt pending_rtt;
    MatchTable match_previous;  // of the last whole picture
    MatchTable match_current;   // being filled
    uint8_t tween_ready = 0;
    Scene built;  // a frame's scene kept for its later pictures
    Projection built_projection = initial_projection();
    Tween tween;
    const Ta::Frame* last_built = nullptr;  // whose scene `built` holds
    uint64_t built_volume_triangles = 0;    // after its display lists were read
    uint64_t built_polygons = 0;
    uint64_t built_models = 0;
    std::unique_ptr<GpuRaster> raster;
    uint8_t raster_chosen = 0;
    WideState wide;  // the widescreen repairs' oval keys
};

}  // namespace naomi2::rend
