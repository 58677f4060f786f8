#pragma once
// The widescreen repairs of pictures wider than 640 columns. They come
// later; the picture flow calls them where they belong.
#include <cstdint>

#include "board/ta/ta.h"
#include "render/renderer.h"
#include "render/scene.h"

namespace naomi2::rend {

// What the repair found, for the picture drawer's side fill.
struct WideFlags {
    uint8_t full_cover = 0;   // the 2D layer covers the screen
    uint8_t sides_shown = 0;  // the sides show the picture's own content
};

// On the picture scene, after the picture size is set; W is the picture's
// width in arcade pixels, side the width of each side band.
WideFlags widescreen_repair(Renderer& r, Scene& scene, const Ta::Frame* frame, const uint8_t* vram,
                            uint32_t W, uint32_t side, int32_t scale);
// The side repairs that run after the raster parameters are filled.
void side_repairs(Renderer& r, Scene& scene, RasterParams& params, const Ta::Frame* frame, const uint8_t* vram);

}  // namespace naomi2::rend
