// Making the GPU rasters. Metal exists only on Apple's systems, so it can
// never be made here; the Vulkan raster is made by its own file once it
// exists.
#include "render/gpu/gpu_raster.h"

namespace naomi2::rend {

std::unique_ptr<GpuRaster> make_metal_raster() { return nullptr; }

}  // namespace naomi2::rend
