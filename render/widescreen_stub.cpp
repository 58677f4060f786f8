// Until the widescreen repairs land the sides of a wide picture show what
// the scene itself reaches, and the border colour elsewhere.
#include "render/widescreen.h"

namespace naomi2::rend {

WideFlags widescreen_repair(Renderer&, Scene&, const Ta::Frame*, const uint8_t*, uint32_t, uint32_t, int32_t) {
    return {};
}

void side_repairs(Renderer&, Scene&, RasterParams&, const Ta::Frame*, const uint8_t*) {}

}  // namespace naomi2::rend
