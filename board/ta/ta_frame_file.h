#pragma once
// Captured TA frames as files, so the renderer's tests and tools can replay
// real frames. Layout, little-endian, packed:
//
//   offset  size  field
//   0       8     magic "QVTAFRM2" ("QVTAFRM1": the older layout, which
//                 ends after the geometry bytes and has no video memory)
//   8       4     register block length, always 0x8000
//   12      n     the PVR register block (Ta::Frame::regs)
//   12+n    4     FIFO length f
//   16+n    f     the FIFO bytes (32-byte TA parameters)
//   16+n+f  4     geometry length g
//   20+n+f  g     the geometry records (kind 1 byte, length 4, bytes)
//   20+n+f+g 4    compressed video memory length c
//   24+n+f+g c    the 16 MiB video memory image at the render (texture
//                 layout), one zstd frame
//
// The file ends right after the last field.
#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "board/ta/ta.h"

namespace naomi2 {

constexpr size_t kTaFrameVramBytes = 0x1000000;

// The older layout, without video memory.
std::vector<uint8_t> encode_ta_frame(const Ta::Frame& frame);
// The current layout; vram holds vram_size bytes (at most 16 MiB, the rest
// reads as zeros).
std::vector<uint8_t> encode_ta_frame(const Ta::Frame& frame, const uint8_t* vram, size_t vram_size);
// False, with the frame untouched, unless the bytes are exactly one frame
// of either layout. With vram given it receives the 16 MiB image, or is
// emptied for a file of the older layout.
bool decode_ta_frame(const uint8_t* data, size_t size, Ta::Frame& frame,
                     std::vector<uint8_t>* vram = nullptr);

// "frame-000001.qvta" and so on inside dir.
std::string ta_frame_file_name(const std::string& dir, uint32_t index);
// False and a message when the file cannot be written or read as a frame.
bool write_ta_frame_file(const std::string& path, const Ta::Frame& frame, std::string& error);
bool write_ta_frame_file(const std::string& path, const Ta::Frame& frame, const uint8_t* vram, size_t vram_size,
                         std::string& error);
bool read_ta_frame_file(const std::string& path, Ta::Frame& frame, std::string& error,
                        std::vector<uint8_t>* vram = nullptr);

// Writes every frame a unit delivers, with the unit's texture RAM as it
// stands at the render, to dir/frame-NNNNNN.qvta, numbered from 1. Must
// outlive the runs of the board it is installed on.
class TaFrameDumper {
public:
    explicit TaFrameDumper(std::string dir) : dir_(std::move(dir)) {}
    // Creates the folder, turns capture on and installs the frame sink;
    // false and a message when the folder cannot be made.
    bool install(Ta& ta, std::string& error);
    uint32_t written() const { return written_; }
    // The first write failure; empty while all went well. Nothing is written
    // after it.
    const std::string& error() const { return error_; }

private:
    std::string dir_;
    uint32_t written_ = 0;
    std::string error_;
};

}  // namespace naomi2
