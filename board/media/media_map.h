#pragma once
// Where an offset of the media board's bus lands in the game image: shared
// by the programmed-I/O port and the G1 DMA.
#include <cstdint>

namespace naomi2 {

class MediaBoard;

struct ImageSpan {
    uint64_t address = 0;    // byte offset in the image
    uint64_t available = 0;  // bytes readable from there (0: past the end)
};

// `linear_select` is the port offset whose bit 29 switches an m2
// cartridge from its chip mapping to the linear one (the DMA passes the
// port offset too, as the hardware does).
ImageSpan image_span(const MediaBoard& m, uint32_t offset, uint32_t linear_select);

}  // namespace naomi2
