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
    for (const char* member : {"a", "epr-23608c.ic27", "317-0314-com.pic"}) {
        read_zip_member(out, path, member, error);
        if (out.empty() == error.empty() && !out.empty()) __builtin_trap();
        error.clear();
    }
    // The reader keeps the last zip by path: drop it before the file changes.
    read_zip_member(out, path + ".none", "a", error);
    return 0;
}
