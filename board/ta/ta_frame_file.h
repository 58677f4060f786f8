#pragma once
// Captured TA frames as files, so the renderer's tests and tools can replay
// real frames. Layout, little-endian, packed:
//
//   offset  size  field
//   0       8     magic "QVTAFRM1"
//   8       4     register block length, always 0x8000
//   12      n     the PVR register block (Ta::Frame::regs)
//   12+n    4     FIFO length f
//   16+n    f     the FIFO bytes (32-byte TA parameters)
//   16+n+f  4     geometry length g
//   20+n+f  g     the geometry records (kind 1 byte, length 4, bytes)
//
// The file ends right after the geometry bytes.
#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "board/ta/ta.h"

namespace naomi2 {

std::vector<uint8_t> encode_ta_frame(const Ta::Frame& frame);
// False, with the frame untouched, unless the bytes are exactly one frame.
bool decode_ta_frame(const uint8_t* data, size_t size, Ta::Frame& frame);

// "frame-000001.qvta" and so on inside dir.
std::string ta_frame_file_name(const std::string& dir, uint32_t index);
// False and a message when the file cannot be written or read as a frame.
bool write_ta_frame_file(const std::string& path, const Ta::Frame& frame, std::string& error);
bool read_ta_frame_file(const std::string& path, Ta::Frame& frame, std::string& error);

// Writes every frame a unit delivers to dir/frame-NNNNNN.qvta, numbered
// from 1. Must outlive the runs of the board it is installed on.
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
