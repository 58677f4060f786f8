#pragma once
// The CPU raster: draws a built scene into the renderer's frame buffer,
// which the picture drawer has filled with the border colour.
#include <cstdint>
#include <vector>

#include "render/renderer.h"
#include "render/scene/scene.h"

namespace naomi2::rend {

class TextureCache;

// regs: the frame's register block; vram: the 16 MiB texture memory image;
// pixels: width x height. Reads params.threads, volumes, x_offset, scale,
// and fill_border, fill_sides, opaque_output and border_colour: with
// fill_border the raster fills the pixels with the border colour itself
// (else the caller has), and the other two are the GPU rasters' read-back
// steps, each band doing them to its own rows.
void cpu_raster_picture(const Scene& scene, const uint8_t* regs, const uint8_t* vram, TextureCache& textures,
                        uint32_t* pixels, uint32_t width, uint32_t height, const RasterParams& params);

}  // namespace naomi2::rend
