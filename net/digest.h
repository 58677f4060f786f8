#pragma once
// The digests the relay client needs: SHA-1 and its HMAC for
// MESSAGE-INTEGRITY, MD5 for the long-term credential key, CRC-32 for
// FINGERPRINT. The board's CHD SHA-1 lives in the board library, which the
// netplay library does not link.

#include <array>
#include <cstddef>
#include <cstdint>

namespace vfnet {

std::array<uint8_t, 20> sha1(const void* data, size_t length);
std::array<uint8_t, 20> hmac_sha1(const void* key, size_t key_length, const void* data, size_t length);
std::array<uint8_t, 16> md5(const void* data, size_t length);
uint32_t crc32(const void* data, size_t length);

}  // namespace vfnet
