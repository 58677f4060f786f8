#pragma once
// SHA-1 (FIPS 180-4): the CHD reader's data digests and the WebSocket
// handshake's accept token.
#include <cstddef>
#include <cstdint>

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
