#pragma once
// Pieces of the CHD reader shared by its files.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "board/chd/chd.h"

namespace chd {

inline uint64_t get_be(const uint8_t* p, int n) {
    uint64_t v = 0;
    for (int i = 0; i < n; ++i) v = v << 8 | p[i];
    return v;
}

// CRC-16/CCITT-FALSE, the checksum of map entries and hunks.
uint16_t crc16(const uint8_t* p, size_t n);
uint16_t crc16_update(uint16_t crc, const uint8_t* p, size_t n);

// Hunks larger than this are refused at open: no CD or disk image needs them, and
// a hostile header must not make us allocate gigabytes.
constexpr uint32_t max_hunk_bytes = 16u << 20;
// Likewise the map: 4M hunks cover 80 GB of CD frames, far beyond any disc.
constexpr uint32_t max_hunks = 4u << 20;

enum MapKind : uint8_t {
    kind_codec0 = 0,
    kind_codec3 = 3,
    kind_stored = 4,
    kind_self = 5,
    kind_parent = 6,
    kind_zero = 7,  // only in uncompressed maps: nothing stored
};

struct MapEntry {
    uint8_t kind = kind_zero;
    uint32_t length = 0;
    uint64_t offset = 0;
    uint16_t crc = 0;
};

// Decodes the compressed map that starts at the map offset; `bytes` is the
// 16-byte map header followed by the map's bitstream.
Error decode_compressed_map(const uint8_t* bytes, size_t size, const Header& h,
                            std::vector<MapEntry>& map);

}  // namespace chd
