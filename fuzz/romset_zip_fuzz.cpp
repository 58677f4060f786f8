// Fuzzes read_zip_member with whole zip files.
#include <cstdint>
#include <string>
#include <vector>

#include "board/romset/romset.h"
#include "fuzz/romset_fuzz_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string& path = fuzz_write(data, size);
    std::vector<uint8_t> out;
    std::string error;
    const struct {
        const char* name;
        size_t size;
    } members[] = {{"a", 16}, {"epr-23608c.ic27", 0x200000}, {"317-0314-com.pic", 16384}};
    for (const auto& m : members) {
        const ZipStatus got = read_zip_member(out, path, m.name, m.size, error);
        // Success gives exactly the size asked for and no message.
        if ((got == ZipStatus::ok) != error.empty()) __builtin_trap();
        if (got == ZipStatus::ok && out.size() != m.size) __builtin_trap();
        if (got != ZipStatus::ok && !out.empty()) __builtin_trap();
        error.clear();
    }
    // The reader keeps the last zip by path: drop it before the file changes.
    read_zip_member(out, path + ".none", "a", 1, error);
    return 0;
}
