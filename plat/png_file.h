#pragma once
// Pictures as PNG files through libpng, written whole through the safe file
// replacement.
#include <cstdint>
#include <string>

#include "base/safe_file.h"

// RGBA pixels (R in the low byte) as a PNG file; false and a message when
// it cannot be written.
bool write_png(const std::string& path, const uint32_t* pixels, uint32_t width, uint32_t height,
               std::string& error, const SaveFileOps& ops = {});
