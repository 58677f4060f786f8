// settings.txt: the older "key=number" file, read while settings.ini does
// not exist yet.
#include <cstdio>

#include "app/settings/settings.h"
#include "app/settings/settings_line.h"

namespace {

// Bytes past this are dropped before the line is parsed, so they cannot form a setting of their
// own.
constexpr std::size_t max_line = 255;
constexpr std::size_t max_key = 63;

std::int32_t clamp(std::int64_t v, std::int32_t lo, std::int32_t hi) {
    return static_cast<std::int32_t>(v < lo ? lo : v > hi ? hi : v);
}

// "key=number": the key is every byte before the "=", spaces included.
bool parse_line(const std::string& line, std::string& key, std::int64_t& number) {
    // An "=" at position 0 means an empty key. As the key is not trimmed, " scale=2" matches no
    // setting.
    std::size_t eq = line.find('=');
    if (eq == std::string::npos || eq == 0 || eq > max_key)
        return false;
    std::int64_t n[1];
    // Text after the number is ignored, so "3x" gives 3, while a value without leading digits
    // rejects the line. Both outputs are written only on success.
    if (settings_numbers(std::string_view(line).substr(eq + 1), n, 1) != 1)
        return false;
    key = line.substr(0, eq);
    number = n[0];
    return true;
}

}  // namespace

// Lines apply as they are read, so a repeated key's last valid line wins. True means the file was
// opened, even if no line was usable.
bool read_legacy_settings_file(const std::string& path, Settings& s, std::string* refused) {
    std::FILE* f = open_settings_file(path, refused);
    if (!f)
        return false;
    std::string line, key;
    std::int64_t n = 0;
    while (read_settings_line(f, line, max_line)) {
        if (!parse_line(line, key, n))
            continue;
        if (key == "scale") {
            // The lower limit is 1, so a stored 0 does not count as "none chosen yet".
            s.scale = clamp(n, 1, 6);
        } else if (key == "metal") {
            // Both fields change together, keeping metal true exactly when renderer3d is not 0.
            s.metal = n != 0;
            s.renderer3d = n != 0 ? 2 : 0;
        } else if (key == "volume") {
            s.volume = clamp(n, 0, 100);
        } else if (key == "widescreen") {
            s.shape = n == 0 ? shape_4_3 : shape_16_9;
        } else if (key == "fullscreen") {
            s.fullscreen = n != 0;
        }
    }
    std::fclose(f);
    return true;
}

bool read_legacy_settings(const std::string& data_folder, Settings& s, std::string* refused) {
    return read_legacy_settings_file(settings_path(data_folder, "settings.txt"), s, refused);
}
