#pragma once
// Line and number reading shared by the looks and unlocks files.
#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <string_view>

namespace looks {

// Calls `line` for each line of `f` (without its line feed). A line is at
// most 511 bytes; the rest of a longer one is dropped, never read as a line
// of its own, so text at its end cannot pass for a key.
void for_each_line(std::FILE* f, const std::function<void(std::string_view)>& line);

// A cursor over one line's words.
struct Scan {
    std::string_view text;
    size_t pos = 0;

    void skip_spaces();
    bool at_end();
    // A whole decimal number (optional sign) after spaces, saturated to 32
    // bits so a huge value cannot wrap into range.
    bool number(int32_t& out);
    // Up to `max_digits` hexadecimal digits after spaces; `used` counts them.
    bool hex(uint32_t& out, int max_digits, int& used);
    std::string_view rest() const { return text.substr(pos); }
};

inline int32_t clamp_to(int32_t v, int32_t lo, int32_t hi) { return v < lo ? lo : v > hi ? hi : v; }

}  // namespace looks
