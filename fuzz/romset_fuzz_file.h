#pragma once
// The readers take paths: each input is written to one scratch file per process.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

inline const std::string& fuzz_scratch_path() {
    static const std::string path = [] {
        char t[] = "/tmp/qv-romset-fuzz-XXXXXX";
        int fd = mkstemp(t);
        if (fd < 0) std::abort();
        ::close(fd);
        return std::string(t);
    }();
    return path;
}

inline const std::string& fuzz_write(const uint8_t* data, size_t size) {
    const std::string& p = fuzz_scratch_path();
    std::FILE* f = std::fopen(p.c_str(), "wb");
    if (!f) std::abort();
    if (size) std::fwrite(data, 1, size, f);
    std::fclose(f);
    return p;
}
