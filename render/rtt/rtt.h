#pragma once
// Render to texture: a captured render into video memory is drawn into an
// RGBA target, packed into the game's 16-bit format and kept as an image
// that the texture cache lays over video memory, for as long as the memory
// under it stays (nearly) as it was.
#include <cstdint>
#include <vector>

#include "board/ta/ta.h"

namespace naomi2::rend {

class Renderer;

// One kept render, in the renderer's list, oldest first.
struct RttImage {
    uint32_t address = 0;        // byte address in video memory
    std::vector<uint8_t> image;  // packed pixels over the span, with the game's stride
    std::vector<uint8_t> prior;  // video memory over the span when the render was set up
    int32_t age = 0;             // pictures drawn since it was finished
};

// The render under way (exactly one record).
struct PendingRtt {
    std::vector<uint32_t> target;  // width x height RGBA, R in the low byte
    uint8_t pending = 0;           // drawn and not yet finished
    int32_t width = 0, height = 0;
    uint32_t format = 0;  // FB_W_CTRL
    uint32_t stride = 0;  // bytes from one row to the next
    uint32_t address = 0;
    std::vector<uint8_t> image, prior;
    int32_t age = 0;
    int32_t queued_after = 0;  // GPU pictures queued after it, not delivered by the hook
};

// The render-to-texture path of draw_picture (after the scene is built).
void draw_rtt(Renderer& r, const Ta::Frame* frame, const uint8_t* vram);
// Decides whether the pending render is finished now and which images
// stay; rebuilds the texture cache's overlay list. after_picture is true
// when called once a picture's preparation is done.
void watch_rtt_memory(Renderer& r, const Ta::Frame* frame, const uint8_t* vram, bool after_picture = true);
// Every RttImage one picture older.
void age_rtt_images(Renderer& r);
// VF4_RTTLOG, VF4_RTTDBG and VF4_RTT_WAIT, each read once per run.
bool rtt_log_on();
bool rtt_debug_on();
bool rtt_wait_on();

// One target pixel (bytes R, G, B, A) as a 16-bit value by FB_W_CTRL.
uint16_t rtt_pack(uint32_t rgba, uint32_t fb_w_ctrl);
// Packs width x height target pixels into `image`, rows `stride` bytes apart.
void rtt_pack_rows(const uint32_t* target, int32_t width, int32_t height, uint32_t fb_w_ctrl, uint32_t stride,
                   std::vector<uint8_t>& image);
// The checksum of VF4_RTTDBG's image line.
uint64_t rtt_checksum(const uint8_t* bytes, size_t size);

}  // namespace naomi2::rend
