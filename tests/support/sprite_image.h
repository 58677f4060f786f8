#pragma once
// A made-up game image holding the card sprite files: 256-byte headers
// (size at +12, name at +128) each followed by its file's data, and pixels
// put in by their place in the decoded, row-flipped picture. The twiddle
// here is written out on its own so the code under test is not its judge.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace qv {

// y in the even bits, x in the odd bits.
inline std::uint32_t interleave_yx(std::uint32_t x, std::uint32_t y) {
    std::uint32_t out = 0, bit = 1;
    while (x || y) {
        if (y & 1)
            out |= bit;
        bit <<= 1;
        if (x & 1)
            out |= bit;
        bit <<= 1;
        x >>= 1, y >>= 1;
    }
    return out;
}

struct SpriteImage {
    std::vector<std::uint8_t> bytes;

    // A header at the next 256-byte step and room for `room` bytes of data
    // (the header says `size`); the data's offset.
    std::size_t add_file(const std::string& name, std::uint32_t size, std::size_t room) {
        const std::size_t at = (bytes.size() + 255) / 256 * 256;
        bytes.resize(at + 256 + (room + 255) / 256 * 256, 0);
        for (int i = 0; i < 4; ++i)
            bytes[at + 12 + std::size_t(i)] = std::uint8_t(size >> (8 * i));
        std::memcpy(&bytes[at + 128], name.c_str(), name.size() + 1);
        return at + 256;
    }
    std::size_t add_file(const std::string& name, std::uint32_t size) { return add_file(name, size, size); }

    void put16(std::size_t at, std::uint16_t v) {
        bytes[at] = std::uint8_t(v);
        bytes[at + 1] = std::uint8_t(v >> 8);
    }
    // A twiddled 16-bit sheet's texel at (x, y) of the decoded picture.
    void texel(std::size_t sheet, int w, int h, int x, int y, std::uint16_t v) {
        const std::uint32_t src_y = std::uint32_t(h - 1 - y), m = std::uint32_t(w < h ? w : h);
        const std::uint32_t q = w > h ? std::uint32_t(x) / m : src_y / m;
        put16(sheet + 2 * (q * m * m + interleave_yx(std::uint32_t(x) % m, src_y % m)), v);
    }
    void rect(std::size_t sheet, int w, int h, int x0, int y0, int x1, int y1, std::uint16_t v) {
        for (int y = y0; y <= y1; ++y)
            for (int x = x0; x <= x1; ++x)
                texel(sheet, w, h, x, y, v);
    }
    // A VQ sheet's codebook entry: texels (0,0), (0,1), (1,0), (1,1) of its block.
    void vq_entry(std::size_t sheet, int e, std::uint16_t a, std::uint16_t b, std::uint16_t c, std::uint16_t d) {
        put16(sheet + std::size_t(e) * 8, a);
        put16(sheet + std::size_t(e) * 8 + 2, b);
        put16(sheet + std::size_t(e) * 8 + 4, c);
        put16(sheet + std::size_t(e) * 8 + 6, d);
    }
    // The block holding decoded pixels (2bx.., 2by..) of a w x h VQ sheet.
    void vq_block(std::size_t sheet, int w, int h, int bx, int by, std::uint8_t e) {
        const std::uint32_t src_by = std::uint32_t(h / 2 - 1 - by), bw = std::uint32_t(w / 2), bh = std::uint32_t(h / 2);
        const std::uint32_t m = bw < bh ? bw : bh, q = bw > bh ? std::uint32_t(bx) / m : src_by / m;
        bytes[sheet + 2048 + q * m * m + interleave_yx(std::uint32_t(bx) % m, src_by % m)] = e;
    }
};

}  // namespace qv
