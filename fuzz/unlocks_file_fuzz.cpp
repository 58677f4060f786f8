// An unlocks.ini of any bytes: reading keeps every value in range, and
// what is written from the store reads back as the same store.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "ui/profile/unlocks.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 64 * 1024)
        return 0;
    const std::string path = "/tmp/unlocks_file_fuzz_" + std::to_string(::getpid()) + ".ini";
    if (std::FILE* f = std::fopen(path.c_str(), "wb")) {
        std::fwrite(data, 1, size, f);
        std::fclose(f);
    }
    unlocks::Store first;
    unlocks::read_unlocks_file(first, path);
    for (const auto& p : first.fighters)
        for (const auto& f : p)
            if (f.points < 0 || f.wins < 0 || f.losses < 0 || f.titles.levels[0] > 7)
                std::abort();
    if (!unlocks::write_unlocks_file(first, path))
        std::abort();
    unlocks::Store second;
    unlocks::read_unlocks_file(second, path);
    if (!(first == second))
        std::abort();
    std::remove(path.c_str());
    return 0;
}
