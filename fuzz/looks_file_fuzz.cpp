// A looks.ini of any bytes (after a first byte that is even): reading keeps
// every value in range, and what is written from the store reads back as
// the same store. With the first byte odd the bytes after it are a
// settings.ini and there is no looks.ini:
// the profiles are loaded as at start-up, the settings' legacy looks taken
// into the store, which keeps its ranges, is due to be written when a
// legacy look was set, and once saved loads back the same.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "app/frontend/frontend_profiles.h"
#include "app/settings/settings.h"
#include "ui/profile/looks_file.h"

namespace {

bool same(const looks::Store& a, const looks::Store& b) {
    if (a.player1 != b.player1 || a.player2 != b.player2)
        return false;
    for (int p = 0; p < looks::kProfiles; ++p) {
        const auto &x = a.profiles[p], &y = b.profiles[p];
        if (x.name != y.name || x.team != y.team || x.comment != y.comment || x.emblem != y.emblem ||
            x.title != y.title || x.active != y.active)
            return false;
        for (int f = 0; f < looks::kFighters; ++f)
            for (int s = 0; s < looks::kSlots; ++s)
                if (x.slots[f][s].name != y.slots[f][s].name || !looks::look_equal(x.slots[f][s].look, y.slots[f][s].look))
                    return false;
    }
    return true;
}

void in_range(const looks::Store& s) {
    if (s.player1 < 0 || s.player1 > 3 || s.player2 < 0 || s.player2 > 3)
        std::abort();
    for (const auto& p : s.profiles) {
        if (p.name.size() > 12 || p.team.size() > 16 || p.comment.size() > 24 || p.emblem < 0 || p.emblem > 174 ||
            p.title < 0 || p.title > 8)
            std::abort();
        for (uint8_t a : p.active)
            if (a > 5)
                std::abort();
        for (const auto& f : p.slots)
            for (const auto& slot : f)
                if (slot.name.size() > 12 || slot.look.hair > 2 || slot.look.eyes > 3 || slot.look.colours[0] > 19)
                    std::abort();
    }
}

// A folder of this process's own, in memory where there is such a file
// system (the program's writers sync their files).
const std::string& folder() {
    static const std::string path = [] {
        char shm[] = "/dev/shm/qv-looks-fuzz-XXXXXX", tmp[] = "/tmp/qv-looks-fuzz-XXXXXX";
        const char* made = mkdtemp(shm);
        if (!made)
            made = mkdtemp(tmp);
        if (!made)
            std::abort();
        return std::string(made);
    }();
    return path;
}

void legacy(const uint8_t* data, size_t size) {
    const std::string ini = folder() + "/settings.ini";
    if (std::FILE* f = std::fopen(ini.c_str(), "wb")) {
        std::fwrite(data, 1, size, f);
        std::fclose(f);
    } else {
        std::abort();
    }
    std::remove((folder() + "/looks.ini").c_str());
    Settings s;
    if (!read_settings_file(ini, s))
        std::abort();
    frontend::Profiles p;
    bool changed = false;
    frontend::load_profiles(p, folder(), s, changed);
    in_range(p.looks);
    if (has_legacy_looks(s) && !p.looks_changed)
        std::abort();
    if (!frontend::save_profiles(p, folder()))
        std::abort();
    // Saved, the store loads back from looks.ini whatever settings.ini says.
    frontend::Profiles again;
    frontend::load_profiles(again, folder(), s, changed);
    if (!same(p.looks, again.looks) || again.looks_changed)
        std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 64 * 1024)
        return 0;
    if (size == 0)
        return 0;
    if (data[0] & 1) {
        legacy(data + 1, size - 1);
        return 0;
    }
    ++data;
    --size;
    const std::string path = "/tmp/looks_file_fuzz_" + std::to_string(::getpid()) + ".ini";
    if (std::FILE* f = std::fopen(path.c_str(), "wb")) {
        std::fwrite(data, 1, size, f);
        std::fclose(f);
    }
    looks::Store first;
    looks::looks_store_reset(first);
    looks::read_looks_file(first, path, {});
    in_range(first);
    if (!looks::write_looks_file(first, path))
        std::abort();
    looks::Store second;
    looks::looks_store_reset(second);
    looks::read_looks_file(second, path, {});
    if (!same(first, second))
        std::abort();
    std::remove(path.c_str());
    return 0;
}
