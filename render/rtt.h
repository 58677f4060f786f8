#pragma once
// Render to texture: the records the renderer keeps, and the steps of the
// picture flow that belong to it. The drawing itself comes later; until
// then a render to a texture is built and then dropped.
#include <cstdint>
#include <vector>

#include "board/ta/ta.h"

namespace naomi2::rend {

class Renderer;

// A picture rendered to a texture that stands over video memory.
struct RttImage {
    uint32_t address = 0;  // byte address in texture memory
    uint32_t tcw = 0;
    uint32_t width = 0, height = 0;
    uint32_t age = 0;
    std::vector<uint8_t> bytes;
};

// A render to a texture still in flight on a GPU raster.
struct PendingRtt {
    uint8_t pending = 0;
    uint32_t queued_after = 0;  // pictures queued behind it
};

// The render-to-texture path of draw_picture (after the scene is built).
void draw_rtt(Renderer& r, const Ta::Frame* frame, const uint8_t* vram);
// After a finished picture's preparation.
void watch_rtt_memory(Renderer& r, const Ta::Frame* frame, const uint8_t* vram);
// Every RttImage one picture older.
void age_rtt_images(Renderer& r);
// VF4_RTTLOG, read once per run.
bool rtt_log_on();

}  // namespace naomi2::rend
