#pragma once
// Little-endian loads and stores at any alignment: the board's memories and
// every file format it reads (zip, ISO 9660, the game headers, frame files)
// are little-endian, like the host.
#include <bit>
#include <cstdint>
#include <cstring>

namespace naomi2 {

static_assert(std::endian::native == std::endian::little, "loads and stores assume a little-endian host");

inline uint16_t load_le16(const void* p) {
    uint16_t v;
    std::memcpy(&v, p, sizeof v);
    return v;
}
inline uint32_t load_le32(const void* p) {
    uint32_t v;
    std::memcpy(&v, p, sizeof v);
    return v;
}
inline uint64_t load_le64(const void* p) {
    uint64_t v;
    std::memcpy(&v, p, sizeof v);
    return v;
}
inline void store_le16(void* p, uint16_t v) { std::memcpy(p, &v, sizeof v); }
inline void store_le32(void* p, uint32_t v) { std::memcpy(p, &v, sizeof v); }
inline void store_le64(void* p, uint64_t v) { std::memcpy(p, &v, sizeof v); }

}  // namespace naomi2
