#pragma once
// Sync pattern and P/Q parity of Mode 1 CD sectors (ECMA-130 product code).
#include <cstdint>

namespace chd {

constexpr int cd_sector_bytes = 2352;
constexpr int cd_subcode_bytes = 96;
constexpr int cd_frame_bytes = cd_sector_bytes + cd_subcode_bytes;

// Writes the sync pattern and recomputes P, then Q, over bytes 12 to 2351.
void cd_regenerate_sector(uint8_t* sector);
// True when the sector has the sync pattern and right P and Q parity: the form
// a CD codec stores without them.
bool cd_sector_has_ecc(const uint8_t* sector);

}  // namespace chd
