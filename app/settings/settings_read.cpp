#include <cstdio>

#include "app/settings/settings.h"
#include "app/settings/settings_line.h"

namespace {

// Longer lines keep their first bytes and lose the rest, so that the tail of
// a long value can never be read as a setting of its own.
constexpr std::size_t max_line = 1023;
// A pad_mapping line is kept whole up to this, to be written back as it was
// (its mapping is the player's; the pads skip one too long for them). The
// value's own bound leaves room for the written key, so it reads back whole.
constexpr std::size_t max_kept_line = 65536;
constexpr std::size_t max_kept_value = max_kept_line - 64;

}  // namespace

std::string settings_path(const std::string& data_folder, std::string_view name) {
    std::string path = data_folder;
    if (!path.empty() && path.back() != '/')
        path += '/';
    path += name;
    return path;
}

SettingsMap read_settings_lines(std::FILE* f, std::vector<std::string>& pad_mapping, std::vector<std::string>* notes) {
    SettingsMap map;
    std::string line;
    bool cut = false;
    while (read_settings_line(f, line, max_kept_line, &cut)) {
        while (!line.empty() && (line.back() == '\r' || line.back() == '\n'))
            line.pop_back();
        std::size_t eq = std::string_view(line).substr(0, max_line).find('=');
        if (eq == std::string::npos || line[0] == '#')
            continue;
        std::string key = trim_value(std::string_view(line).substr(0, eq));
        if (key != "pad_mapping" && line.size() > max_line)
            line.resize(max_line);
        // A value ends where the writer would end it (a CR or a NUL), so that
        // what is read is what the next save writes.
        std::string value = trim_value(one_line(std::string_view(line).substr(eq + 1)));
        if (key == "pad_mapping") {
            if (cut || value.size() > max_kept_value) {
                if (notes)
                    notes->push_back("a pad_mapping line longer than " + std::to_string(max_kept_value) +
                                     " bytes dropped");
            } else if (!value.empty()) {
                pad_mapping.push_back(std::move(value));
            }
            continue;
        }
        map[std::move(key)] = std::move(value);
    }
    return map;
}

bool read_settings_file(const std::string& path, Settings& s, std::string* refused,
                        std::vector<std::string>* notes) {
    std::FILE* f = open_settings_file(path, refused);
    if (!f)
        return false;
    SettingsMap map = read_settings_lines(f, s.pad_mapping, notes);
    std::fclose(f);
    s.online.first_start = false;
    s.online.first_start_online = false;
    fill_settings(map, s);
    return true;
}

bool read_settings(const std::string& data_folder, Settings& s, std::string* refused,
                   std::vector<std::string>* notes) {
    return read_settings_file(settings_path(data_folder, "settings.ini"), s, refused, notes);
}
