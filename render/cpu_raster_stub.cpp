// Until the CPU raster lands a picture is the border colour alone, which the
// picture drawer has already filled in.
#include "render/cpu_raster.h"

namespace naomi2::rend {

void cpu_raster_picture(const Scene&, const uint8_t*, const uint8_t*, TextureCache&, uint32_t*, uint32_t,
                        uint32_t, const RasterParams&) {}

}  // namespace naomi2::rend
