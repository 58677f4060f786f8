// The supported game sets, the GD-ROM set table, and identification of a file
// the user chose: is it one of the sets, and is everything it needs beside it.
#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <mutex>

#include "base/regular_file.h"
#include "board/romset/romset.h"

namespace {

struct GameRow {
    const char* set;
    const char* title;
    bool gdrom;
};

constexpr GameRow game_rows[] = {
    {.set = "vf4evoct", .title = "Virtua Fighter 4 Evolution", .gdrom = false},
    {.set = "vf4evo", .title = "Virtua Fighter 4 Evolution (GD-ROM)", .gdrom = true},
    {.set = "vf4tuned", .title = "Virtua Fighter 4 Final Tuned", .gdrom = true},
    {.set = "vf4cart", .title = "Virtua Fighter 4", .gdrom = false},
    {.set = "vf4", .title = "Virtua Fighter 4 (GD-ROM)", .gdrom = true},
};

constexpr GdromSet gdrom_rows[] = {
    {.set = "vf4tuned", .disc = "gds-0036f", .pic = "317-0387-com.pic"},
    {.set = "vf4tunedd", .disc = "gds-0036d", .pic = "317-0387-com.pic"},
    {.set = "vf4tuneda", .disc = "gds-0036a", .pic = "317-0387-com.pic"},
    {.set = "vf4evo", .disc = "gds-0024c", .pic = "317-0338-jpn.pic"},
    {.set = "vf4evob", .disc = "gds-0024b", .pic = "317-0338-jpn.pic"},
    {.set = "vf4evoa", .disc = "gds-0024a", .pic = "317-0338-jpn.pic"},
    {.set = "vf4", .disc = "gds-0012c", .pic = "317-0314-com.pic"},
    {.set = "vf4b", .disc = "gds-0012b", .pic = "317-0314-com.pic"},
    {.set = "vf4o", .disc = "gds-0012", .pic = "317-0314-com.pic"},
};

std::once_flag game_list_once;
std::vector<GameSet> game_sets;

// Only a regular file counts: a folder is never usable, and a FIFO would
// block a plain open until something writes to it.
// On failure the reason is left in `reason`.
bool can_open(const std::string& path, std::string& reason) {
    std::FILE* f = open_regular_file(path, reason);
    if (!f) return false;
    std::fclose(f);
    return true;
}

bool absent(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) != 0 && errno == ENOENT;
}

}  // namespace

const char* rom_status_name(RomStatus s) {
    switch (s) {
        case RomStatus::ok: return "ok";
        case RomStatus::not_found: return "not_found";
        case RomStatus::not_a_set: return "not_a_set";
        case RomStatus::no_bios: return "no_bios";
        case RomStatus::no_disc: return "no_disc";
    }
    return "unknown";
}

void init_game_list() {
    std::call_once(game_list_once, [] {
        for (const GameRow& r : game_rows) game_sets.push_back({r.set, r.title, r.gdrom});
    });
}

const std::vector<GameSet>& game_list() {
    init_game_list();
    return game_sets;
}

const GameSet* find_game_set(const std::string& name) {
    init_game_list();
    for (const GameSet& g : game_sets)
        if (g.set == name) return &g;
    return nullptr;
}

std::string set_name_of_path(const std::string& path) {
    size_t slash = path.find_last_of("/\\");
    std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    if (name.size() >= 5) {
        std::string ext = name.substr(name.size() - 4);
        if (ext == ".zip" || ext == ".ZIP") name.resize(name.size() - 4);
    }
    return name;
}

const GdromSet* find_gdrom_set(const std::string& name) {
    for (const GdromSet& g : gdrom_rows)
        if (name == g.set) return &g;
    return nullptr;
}

std::string path_directory(const std::string& path, const std::string& none) {
    size_t slash = path.find_last_of("/\\");
    return slash == std::string::npos ? none : path.substr(0, slash + 1);
}

RomCheck identify_rom_file(const std::string& path, const GameSet*& found) {
    RomCheck r;
    const std::string name = set_name_of_path(path);
    found = find_game_set(name);
    if (!found) {
        r.status = RomStatus::not_a_set;
        r.detail = name + ".zip";
        return r;
    }
    if (!can_open(path, r.reason)) {
        r.status = RomStatus::not_found;
        r.detail = found->set + ".zip";
        return r;
    }
    const std::string dir = path_directory(path, "./");
    if (!can_open(dir + "naomi2.zip", r.reason)) {
        r.status = RomStatus::no_bios;
        r.detail = "naomi2.zip";
        return r;
    }
    if (found->gdrom) {
        const GdromSet* g = find_gdrom_set(found->set);
        const std::string disc = std::string(g->disc) + ".chd";
        if (!can_open(dir + name + "/" + disc, r.reason) && !can_open(dir + disc, r.reason)) {
            r.status = RomStatus::no_disc;
            r.detail = disc;
            return r;
        }
    }
    r.status = RomStatus::ok;
    r.path = path;
    r.reason.clear();
    return r;
}

bool try_rom_file(const std::string& path, RomCheck& result, bool& failure_kept) {
    std::string reason;
    if (!can_open(path, reason)) {
        // Only a file that is there but unusable is worth telling about.
        if (!failure_kept && result.reason.empty() && !absent(path)) result.reason = reason;
        return false;
    }
    const GameSet* found = nullptr;
    RomCheck r = identify_rom_file(path, found);
    if (r.status == RomStatus::ok) {
        result = r;
        return true;
    }
    if (!failure_kept) {
        result = r;
        failure_kept = true;
    }
    return false;
}

RomCheck scan_rom_files(const GameSet& game, const std::vector<std::string>& dirs,
                        const std::string& explicit_path) {
    RomCheck result;
    result.status = RomStatus::not_found;
    bool failure_kept = false;
    if (!explicit_path.empty() && try_rom_file(explicit_path, result, failure_kept)) return result;
    for (std::string dir : dirs) {
        if (dir.empty()) continue;
        if (dir.back() != '/') dir += '/';
        if (try_rom_file(dir + game.set + ".zip", result, failure_kept)) return result;
    }
    if (!failure_kept) {
        result.status = RomStatus::not_found;
        result.path.clear();
        result.detail = game.set + ".zip";
    }
    return result;
}
