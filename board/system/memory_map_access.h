#pragma once
// Little-endian loads and stores shared by the memory-map files. Accesses
// that would run past the end of a memory (an unaligned word at its last
// bytes) wrap inside it instead of touching the host's neighbouring bytes.
#include <cstdint>
#include <cstring>

namespace naomi2::mm {

inline uint32_t cut(uint32_t value, int size) {
    return size == 4 ? value : value & ((1u << (8 * size)) - 1);
}

// `bytes` is a power of two.
inline uint32_t load(const uint8_t* mem, uint32_t bytes, uint32_t index, int size) {
    if (index + static_cast<uint32_t>(size) <= bytes) {
        if (size == 4) {
            uint32_t v;
            std::memcpy(&v, mem + index, 4);
            return v;
        }
        if (size == 2) {
            uint16_t v;
            std::memcpy(&v, mem + index, 2);
            return v;
        }
        return mem[index];
    }
    uint32_t v = 0;
    for (int k = 0; k < size; ++k) v |= static_cast<uint32_t>(mem[(index + k) & (bytes - 1)]) << (8 * k);
    return v;
}

inline void store(uint8_t* mem, uint32_t bytes, uint32_t index, uint32_t value, int size) {
    if (index + static_cast<uint32_t>(size) <= bytes) {
        if (size == 4) {
            std::memcpy(mem + index, &value, 4);
        } else if (size == 2) {
            uint16_t v = static_cast<uint16_t>(value);
            std::memcpy(mem + index, &v, 2);
        } else {
            mem[index] = static_cast<uint8_t>(value);
        }
        return;
    }
    for (int k = 0; k < size; ++k) mem[(index + k) & (bytes - 1)] = static_cast<uint8_t>(value >> (8 * k));
}

}  // namespace naomi2::mm
