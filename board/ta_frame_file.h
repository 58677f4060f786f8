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
#include <vector>

#include "board/ta.h"

namespace naomi2 {

std::vector<uint8_t> encode_ta_frame(const Ta::Frame& frame);
// False, with the frame untouched, unless the bytes are exactly one frame.
bool decode_ta_frame(const uint8_t* data, size_t size, Ta::Frame& frame);

// "frame-000001.qvta" and so on inside dir.
std::string ta_frame_file_name(const std::string& dir, uint32_t index);
// False and a message when the file cannot be written or read as a frame.
bool write_ta_frame_file(const std::string& path, const Ta::Frame& frame, std::string& error);
bool read_ta_frame_file(const std::string& path, Ta::Frame& frame, std::string& error);

}  // namespace naomi2
