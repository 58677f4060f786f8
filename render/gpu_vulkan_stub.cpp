// Until the Vulkan raster lands no SDL-style GPU raster can be made; the
// raster choice then falls back to the CPU with its message.
#include "render/gpu_raster.h"

namespace naomi2::rend {

std::unique_ptr<GpuRaster> make_sdl_gpu_raster(void*) { return nullptr; }

}  // namespace naomi2::rend
