#pragma once
// Synthetic texture memory for the renderer's tests: a 16 MiB image and a
// register block, with texels stored in twiddled order straight from the
// bit-interleave definition of that order.
#include <cstdint>
#include <vector>

namespace qvtest {

// Twiddled index of texel (x, y) of a 2^a by 2^c level: below the smaller
// side's bit count, bit i of y goes to bit 2i and bit i of x to bit 2i + 1;
// the larger side's other bits follow in order.
uint32_t twiddle_index(uint32_t x, uint32_t y, uint32_t a, uint32_t c);

struct TextureMemory {
    std::vector<uint8_t> vram = std::vector<uint8_t>(0x1000000, 0);
    std::vector<uint8_t> regs = std::vector<uint8_t>(0x8000, 0);

    void put8(uint32_t address, uint8_t v) { vram[address & 0xFFFFFF] = v; }
    void put16(uint32_t address, uint16_t v);
    void put32_reg(uint32_t offset, uint32_t v);
    void palette(uint32_t entry, uint32_t v) { put32_reg(0x1000 + 4 * entry, v); }
    void palette_format(uint32_t f) { put32_reg(0x108, f); }
    void stride(uint32_t s) { put32_reg(0xE4, s); }

    // A level of w x h 16-bit texels (row-major `texels`) at `address`,
    // twiddled or in rows of `pitch` texels.
    void twiddled16(uint32_t address, uint32_t w, uint32_t h, const std::vector<uint16_t>& texels);
    void scan16(uint32_t address, uint32_t w, uint32_t h, uint32_t pitch,
                const std::vector<uint16_t>& texels);
    // Palette indices (4 or 8 bits) of a twiddled level; for 4 bits the
    // address is counted in nibbles from `nibble_base`.
    void twiddled8(uint32_t address, uint32_t w, uint32_t h, const std::vector<uint8_t>& index);
    void twiddled4(uint32_t address, uint32_t nibble_base, uint32_t w, uint32_t h,
                   const std::vector<uint8_t>& index);
};

// Texture control word from its fields.
struct Tcw {
    uint32_t address = 0;  // byte address (multiple of 8)
    uint32_t format = 0;
    bool scan = false, stride = false, vq = false, mip = false;
    uint32_t bank = 0;  // bits 21-26
    uint32_t word() const;
};
// TSP size bits for a width and height of 8 << n.
uint32_t tsp_size(uint32_t width, uint32_t height);

}  // namespace qvtest
