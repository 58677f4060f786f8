// Fuzzes a whole picture from a frame file on the CPU raster: the reader,
// the scene builder, the texture decoding from the video memory image and
// the raster. A frame that is read draws a picture of the size the renderer
// states, or a render to a texture. Seeds come from qv_frame_seeds.
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "board/ta/ta_frame_file.h"
#include "render/renderer.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    naomi2::Ta::Frame frame;
    std::vector<uint8_t> vram;
    if (!naomi2::decode_ta_frame(data, size, frame, &vram)) return 0;
    if (vram.empty()) vram.assign(naomi2::kTaFrameVramBytes, 0);
    // A fresh renderer each time, so that a finding replays alone.
    naomi2::rend::Renderer r;
    r.draw_picture(&frame, vram.data(), 0);
    if (!r.is_rtt && r.pixels.size() != size_t(r.width) * r.height) std::abort();
    return 0;
}
