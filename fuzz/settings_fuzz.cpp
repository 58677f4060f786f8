// Fuzzes settings.ini (its current keys and the legacy ones, the look keys
// included) and the older settings.txt: any text reads into a record within
// its ranges, and a record read from settings.ini writes out as a file that
// reads back as the same record.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include <unistd.h>

#include "app/settings/settings.h"

namespace {

// A folder of this process's own for the files written, in memory where
// there is such a file system (a save syncs its file).
const std::string& folder() {
    static const std::string dir = [] {
        char shm[] = "/dev/shm/qv-settings-fuzz-XXXXXX", tmp[] = "/tmp/qv-settings-fuzz-XXXXXX";
        const char* made = mkdtemp(shm);
        if (!made) made = mkdtemp(tmp);
        if (!made) std::abort();
        return std::string(made);
    }();
    return dir;
}

bool write_file(const std::string& path, const uint8_t* data, size_t size) {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    bool ok = std::fwrite(data, 1, size, f) == size;
    return std::fclose(f) == 0 && ok;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string ini = folder() + "/settings.ini", txt = folder() + "/settings.txt";
    if (!write_file(ini, data, size) || !write_file(txt, data, size)) std::abort();

    Settings legacy;
    if (!read_legacy_settings_file(txt, legacy)) std::abort();
    if (legacy.scale < 0 || legacy.scale > 6 || legacy.volume < 0 || legacy.volume > 100) std::abort();

    Settings s;
    if (!read_settings_file(ini, s)) std::abort();
    (void)has_legacy_looks(s);
    if (s.window_w < 0 || s.window_w > 65535 || s.volume < 0 || s.volume > 100 || s.scale < 0 || s.scale > 6)
        std::abort();

    // What was read and written reads back the same.
    if (!write_settings(s, ini)) std::abort();
    Settings back;
    if (!read_settings_file(ini, back)) std::abort();
    back.looks = s.looks;  // migrated into the cards, not written back
    if (!(back == s)) std::abort();
    return 0;
}
