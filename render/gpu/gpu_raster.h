#pragma once
// The interface of the GPU rasters. The renderer owns at most one, chosen
// once by Renderer::choose_raster. What every GPU raster does alike lives
// in gpu_prep.h (the per-picture preparation) and gpu_slots.h (the three
// in-flight slots and the hand-back of pictures).
#include <cstdint>
#include <functional>
#include <memory>

#include "render/renderer.h"
#include "render/scene/scene.h"

namespace naomi2::rend {

class TextureCache;

class GpuRaster {
public:
    double gpu_ms = 0;  // the last finished picture's GPU time
    std::function<void(unsigned long long)> on_done;
    uint64_t picture_key = 0;

    // Finishes or drops the work in flight and releases the GPU objects.
    virtual ~GpuRaster() = default;
    virtual void draw(const Scene& scene, const uint8_t* regs, const uint8_t* vram, TextureCache& textures,
                      uint32_t* pixels, int32_t width, int32_t height, const RasterParams& params) = 0;
    virtual void finish_oldest() = 0;
    virtual uint32_t in_flight() = 0;
    virtual bool is_idle() = 0;
    virtual void drain() = 0;
    virtual bool can_deliver_async() = 0;
    virtual bool lights_vertices() = 0;
    virtual bool shares_device() = 0;

protected:
    GpuRaster() = default;
};

}  // namespace naomi2::rend

namespace naomi2::rend {

// The two GPU rasters; null when one cannot be made (Metal never exists
// on this platform).
// With graphics_card_only the SDL raster takes no software device of its own.
std::unique_ptr<GpuRaster> make_sdl_gpu_raster(void* shared_device, bool graphics_card_only = false);
std::unique_ptr<GpuRaster> make_metal_raster();

}  // namespace naomi2::rend
