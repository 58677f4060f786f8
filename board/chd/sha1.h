#pragma once
// SHA-1, to check a CHD's expanded data against the digests in its header.
#include <cstddef>
#include <cstdint>
#include <string>

namespace chd {

class Sha1 {
public:
    Sha1();
    void update(const void* data, size_t n);
    void final(uint8_t digest[20]);

private:
    void block(const uint8_t* p);
    uint32_t h_[5];
    uint8_t buf_[64];
    size_t used_ = 0;
    uint64_t bytes_ = 0;
};

std::string hex(const uint8_t* p, size_t n);

}  // namespace chd
