// Fuzzes the frame file reader: any bytes are refused or read, never read
// past their end, and a video memory image is always exactly 16 MiB.
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "board/ta/ta_frame_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    naomi2::Ta::Frame frame;
    std::vector<uint8_t> vram;
    if (naomi2::decode_ta_frame(data, size, frame, &vram) && !vram.empty() &&
        vram.size() != naomi2::kTaFrameVramBytes)
        std::abort();
    return 0;
}
