/*
 * Turns a byte buffer into a SHA-1, HMAC-SHA-1, MD5 or CRC-32 value in one call. SHA-1 wraps the
 * base library's Sha1, and the HMAC runs that wrapper over an inner and then an outer buffer; MD5
 * and CRC-32 are computed here in full. Nothing is kept between calls, so they need no order.
 */
#include "net/digest.h"

#include "base/sha1.h"

#include <cstring>
#include <vector>

namespace vfnet {

namespace {

// n must lie in 1 to 31, since n = 0 would shift right by 32, which is undefined; md5 passes 4 to
// 23.
uint32_t rotl(uint32_t x, int n) { return (x << n) | (x >> (32 - n)); }

// Pads the message into whole 64-byte blocks with its bit length at the end,
// little-endian as MD5 wants it.
std::vector<uint8_t> padded(const void* data, size_t length) {
    std::vector<uint8_t> m(static_cast<const uint8_t*>(data), static_cast<const uint8_t*>(data) + length);
    m.push_back(0x80);
    // The 0x80 marker is already in, so 55 bytes stop at 56 and fit one block, while 56 bytes run
    // on to 120 and take two.
    while (m.size() % 64 != 56)
        m.push_back(0);
    uint64_t bits = uint64_t(length) * 8;
    for (int i = 0; i < 8; ++i)
        m.push_back(uint8_t(bits >> (8 * i)));
    return m;
}

}  // namespace

std::array<uint8_t, 20> sha1(const void* data, size_t length) {
    Sha1 h;
    h.update(data, length);
    std::array<uint8_t, 20> out;
    h.final(out.data());
    return out;
}

std::array<uint8_t, 20> hmac_sha1(const void* key, size_t key_length, const void* data, size_t length) {
    uint8_t k[64] = {};
    // A key over 64 bytes is replaced by its 20-byte digest; a shorter one keeps the zeros behind
    // it.
    if (key_length > 64) {
        auto d = sha1(key, key_length);
        std::memcpy(k, d.data(), d.size());
    } else if (key_length > 0) {
        std::memcpy(k, key, key_length);
    }
    std::vector<uint8_t> inner(64 + length);
    for (int i = 0; i < 64; ++i)
        inner[i] = k[i] ^ 0x36;
    // An empty message may come with a null pointer, which memcpy must not get even for zero
    // bytes.
    if (length > 0)
        std::memcpy(inner.data() + 64, data, length);
    auto ih = sha1(inner.data(), inner.size());
    uint8_t outer[84];
    for (int i = 0; i < 64; ++i)
        outer[i] = k[i] ^ 0x5C;
    std::memcpy(outer + 64, ih.data(), 20);
    return sha1(outer, sizeof outer);
}

std::array<uint8_t, 16> md5(const void* data, size_t length) {
    static const uint32_t K[64] = {
        0xd76aa478, 0xe8c7b756, 0x242070db, 0xc1bdceee, 0xf57c0faf, 0x4787c62a, 0xa8304613, 0xfd469501,
        0x698098d8, 0x8b44f7af, 0xffff5bb1, 0x895cd7be, 0x6b901122, 0xfd987193, 0xa679438e, 0x49b40821,
        0xf61e2562, 0xc040b340, 0x265e5a51, 0xe9b6c7aa, 0xd62f105d, 0x02441453, 0xd8a1e681, 0xe7d3fbc8,
        0x21e1cde6, 0xc33707d6, 0xf4d50d87, 0x455a14ed, 0xa9e3e905, 0xfcefa3f8, 0x676f02d9, 0x8d2a4c8a,
        0xfffa3942, 0x8771f681, 0x6d9d6122, 0xfde5380c, 0xa4beea44, 0x4bdecfa9, 0xf6bb4b60, 0xbebfbc70,
        0x289b7ec6, 0xeaa127fa, 0xd4ef3085, 0x04881d05, 0xd9d4d039, 0xe6db99e5, 0x1fa27cf8, 0xc4ac5665,
        0xf4292244, 0x432aff97, 0xab9423a7, 0xfc93a039, 0x655b59c3, 0x8f0ccc92, 0xffeff47d, 0x85845dd1,
        0x6fa87e4f, 0xfe2ce6e0, 0xa3014314, 0x4e0811a1, 0xf7537e82, 0xbd3af235, 0x2ad7d2bb, 0xeb86d391};
    static const int S[16] = {7, 12, 17, 22, 5, 9, 14, 20, 4, 11, 16, 23, 6, 10, 15, 21};
    uint32_t h[4] = {0x67452301, 0xefcdab89, 0x98badcfe, 0x10325476};
    std::vector<uint8_t> m = padded(data, length);
    for (size_t at = 0; at < m.size(); at += 64) {
        uint32_t w[16];
        // Built byte by byte, low byte first, so the host's byte order doesn't matter.
        for (int i = 0; i < 16; ++i)
            w[i] = uint32_t(m[at + 4 * i]) | uint32_t(m[at + 4 * i + 1]) << 8 | uint32_t(m[at + 4 * i + 2]) << 16 |
                   uint32_t(m[at + 4 * i + 3]) << 24;
        uint32_t a = h[0], b = h[1], c = h[2], d = h[3];
        for (int i = 0; i < 64; ++i) {
            uint32_t f;
            int g;
            switch (i / 16) {
                case 0:
                    f = (b & c) | (~b & d);
                    g = i;
                    break;
                case 1:
                    f = (d & b) | (~d & c);
                    // Step 16 reads word 81 % 16 = 1, step 17 word 86 % 16 = 6.
                    g = (5 * i + 1) % 16;
                    break;
                case 2:
                    f = b ^ c ^ d;
                    g = (3 * i + 5) % 16;
                    break;
                default:
                    f = c ^ (b | ~d);
                    g = (7 * i) % 16;
                    break;
            }
            uint32_t t = d;
            d = c;
            c = b;
            // a still holds its old value here; the old b has just been saved in c. Step 17
            // rotates by S[1 * 4 + 1] = 9.
            b = b + rotl(a + f + K[i] + w[g], S[(i / 16) * 4 + i % 4]);
            a = t;
        }
        h[0] += a;
        h[1] += b;
        h[2] += c;
        h[3] += d;
    }
    std::array<uint8_t, 16> out;
    // Low byte first: a word 0x67452301 goes out as 01 23 45 67.
    for (int i = 0; i < 16; ++i)
        out[i] = uint8_t(h[i / 4] >> (8 * (i % 4)));
    return out;
}

uint32_t crc32(const void* data, size_t length) {
    auto* p = static_cast<const uint8_t*>(data);
    uint32_t c = 0xFFFFFFFF;
    for (size_t i = 0; i < length; ++i) {
        c ^= p[i];
        // 0u - (c & 1) is all ones when the low bit is set and zero otherwise, so the polynomial
        // is applied without a branch.
        for (int k = 0; k < 8; ++k)
            c = (c >> 1) ^ (0xEDB88320 & (0u - (c & 1)));
    }
    return ~c;
}

}  // namespace vfnet
