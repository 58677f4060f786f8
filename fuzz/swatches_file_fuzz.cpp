// swatches.txt's reader on raw bytes (the first byte picks 16 or 20 colour
// choices); what it keeps must write out and read back to the same text.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "ui/cards/swatches.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (!size) return 0;
    const int choices = (data[0] & 1) ? 20 : 16;
    const std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
    swatches::FileLimits limits;
    limits.mask_bytes = 8u << 20;
    std::map<int, swatches::Set> sets;
    swatches::parse_swatch_text(text, choices, sets, limits);
    const std::string once = swatches::swatch_file_text(sets, choices);
    std::map<int, swatches::Set> again;
    swatches::parse_swatch_text(once, choices, again, limits);
    if (swatches::swatch_file_text(again, choices) != once) std::abort();
    return 0;
}
