// Fuzzes the pad mappings: the text read as a gamecontrollerdb.txt and,
// line by line, as settings.ini's pad_mapping lines, then handed to SDL for
// the GUIDs the text names. Lines past the length limit never reach SDL.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "app/frontend/pad_mappings.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    std::vector<std::string> lines;
    std::vector<std::string_view> guids;
    for (std::string_view rest = text; !rest.empty();) {
        const size_t end = std::min(rest.find('\n'), rest.size());
        lines.emplace_back(rest.substr(0, end));
        guids.push_back(rest.substr(0, std::min(rest.find(','), size_t(32))));
        rest.remove_prefix(std::min(end + 1, rest.size()));
    }
    frontend::PadMappings m;
    m.add_file_text(text, "gamecontrollerdb.txt");
    m.add_settings_lines(lines);
    if (m.size() > 2 * lines.size()) std::abort();
    // A few GUIDs only: SDL keeps every mapping it is given for the process.
    size_t asked = 0;
    for (std::string_view g : guids) {
        uint8_t guid[16];
        if (asked < 4 && frontend::parse_pad_guid(g, guid)) {
            ++asked;
            m.give(guid);
            if (m.give(guid) != 0) std::abort();  // each mapping once
        }
    }
    return 0;
}
