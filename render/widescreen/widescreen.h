#pragma once
// The widescreen repairs of pictures wider than 640 columns: heuristics over
// what the game draws for a 4:3 screen that decide what fills the two new
// side bands, then the shift of the whole picture into the wide frame.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <vector>

#include "board/ta/ta.h"
#include "render/renderer.h"
#include "render/scene/scene.h"
#include "render/texture/texture_cache.h"

namespace naomi2::rend {

// What the repair found, for the side repairs and the picture drawer's
// side fill.
struct WideFlags {
    uint8_t full_cover = 0;   // the 2D layer covers the whole 4:3 screen
    uint8_t sides_shown = 0;  // full cover, and the sides were filled
    uint8_t sides_filled = 0; // made sides or edge panels were added
    float picture_depth = 1e30f;  // farthest 2D polygon of the cover grid
    size_t background = ~size_t(0);  // background-plane polygon
    int32_t side = 0;         // side width M in arcade pixels
};

// The switches, each read once per process; tests pass their own.
struct WideSwitches {
    bool no_rows = false, no_backdrop = false, no_oval = false, no_flat = false, no_edge = false,
         no_card = false, rims = false, no_smear = false, black_sides = false;
    int debug = 0;  // 0 absent, else the number (at least 1 when present)
};
const WideSwitches& wide_switches();

// Kept by the renderer across pictures.
struct WideState {
    uint64_t oval_key = 0, no_oval_key = 0;
    bool have_oval_key = false, have_no_oval_key = false;
    uint64_t analyses = 0;  // layer analyses run (for tests and the bench)
};

struct WideInput {
    uint32_t W = 640;              // picture width in arcade pixels
    int32_t aspect = 0;            // the renderer's shape
    float fit = 16.0f / 9.0f;      // the fit aspect
    uint8_t game_wide = 0;
    float game_aspect = 0;
    size_t background = ~size_t(0);  // at or past the polygon count: none
    uint64_t volume_from = 0;      // first volume triangle of the geometry chip
    const uint8_t* vram = nullptr; // for texture decodes
    const uint8_t* regs = nullptr;
    const WideSwitches* switches = nullptr;  // null: the process's
    std::FILE* log = stderr;
};

// Steps 1 to 10 on a scene in 640 x 480 picture space.
WideFlags widen_scene(Scene& scene, const WideInput& in, TextureCache& cache, WideState& state,
                      uint8_t& edges_jumpy);
// Step 11, after the shift and the scale step: sides that show the
// background plane, in frame-buffer pixels.
void show_background_sides(Scene& scene, WideFlags& flags, int32_t scale, const WideSwitches* switches = nullptr,
                           std::FILE* log = stderr);

// One point the oval goes through, and the fitted oval.
struct OvalPoint {
    float x = 0, y = 0;
};
struct Oval {
    float cx = 320, cy = 240;
    float theta = 0;  // radians
    float q = 1;      // width/height of the radius scale, 1..4
};
// Tilt and ratio at the centre guess, the centre refined, then tilt and
// ratio again; fewer than 40 points keep a circle at the guess.
Oval fit_oval(const std::vector<OvalPoint>& points, float cx, float cy);

// On the picture scene, after the picture size is set; W is the picture's
// width in arcade pixels, side the width of each side band.
WideFlags widescreen_repair(Renderer& r, Scene& scene, const Ta::Frame* frame, const uint8_t* vram,
                            uint32_t W, uint32_t side, int32_t scale);
// The side repairs that run after the raster parameters are filled.
void side_repairs(Renderer& r, Scene& scene, RasterParams& params, const Ta::Frame* frame, const uint8_t* vram,
                  WideFlags& wide);

}  // namespace naomi2::rend
