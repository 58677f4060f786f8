#pragma once
// The steps of draw_picture that shape the picture scene after it is built:
// the background plane, hiding the 2D layer, the picture size and the
// game's widened 3D brought back to 4:3. Also the polygon pick.
#include <cstdint>
#include <cstdio>

#include "render/scene/scene.h"

namespace naomi2::rend {

// Register offsets in the frame's register block.
namespace reg {
constexpr uint32_t VO_BORDER_COL = 0x040;
constexpr uint32_t FB_W_SOF1 = 0x060;
constexpr uint32_t FB_X_CLIP = 0x068;
constexpr uint32_t PARAM_BASE = 0x020;
constexpr uint32_t FPU_SHAD_SCALE = 0x074;
constexpr uint32_t ISP_BACKGND_D = 0x088;
constexpr uint32_t ISP_BACKGND_T = 0x08C;
}  // namespace reg

uint32_t reg32(const uint8_t* regs, uint32_t offset);
// A 32-bit word at parameter address a of the 16 MiB video memory image.
uint32_t vram32(const uint8_t* vram, uint32_t a);

// Puts the background plane first in the opaque list.
void add_background_plane(Scene& scene, const uint8_t* regs, const uint8_t* vram);
// Removes the game's 2D layer (textured polygons not from the geometry
// chip that do not span the width). Without a camera it stays when it
// covers 480 or more of the 40 x 30 cells of 16 x 16 pixels.
void hide_2d_layer(Scene& scene, bool has_camera);
// Picture width in arcade pixels for Renderer::aspect.
uint32_t aspect_width(int32_t aspect, float fit);
// x = 320 + f (x - 320) for the geometry chip's triangles of lists 0, 2, 4
// (each vertex once) and the volume triangles from volume_from on.
void narrow_wide_3d(Scene& scene, float f, uint64_t volume_from);

// VF4_PICK read once: false when unset.
bool pick_point(float& x, float& y);
// Prints every drawn triangle under (x, y).
void print_pick(const Scene& scene, float x, float y, std::FILE* to);

}  // namespace naomi2::rend
