#pragma once
// A flat ARM7 test bus: 1 MB of plain memory on the direct path; addresses
// past it (after the 24-bit mask) reach the virtual operations, which log
// the access and answer with a pattern of the address mixed with Salt.
#include <cstdint>
#include <cstring>
#include <vector>

#include "sound/arm7.h"

namespace arm7_test {

template <uint32_t Salt>
class FlatBusOf : public arm7::Bus {
public:
    static constexpr uint32_t SIZE = 0x100000;

    struct Access {
        char kind;  // 'f' fetch, 'r' read, 'w' write
        int size;   // bytes
        uint32_t address;
        uint32_t value;
        bool operator==(const Access&) const = default;
    };

    std::vector<uint8_t> mem = std::vector<uint8_t>(SIZE, 0);
    std::vector<uint32_t> stamps = std::vector<uint32_t>(SIZE >> 12, 0);
    uint32_t stamp = 1;
    std::vector<Access> log;

    FlatBusOf() {
        fetch_base = mem.data();
        fetch_mask = SIZE - 4;
        data_base = mem.data();
        data_limit = SIZE;
        data_mask = 0xFFFFFF;
        page_stamps = stamps.data();
        stamp_now = &stamp;
    }

    // What the register space answers.
    static uint32_t pattern(uint32_t address) { return address * 0x9E3779B1u ^ Salt; }

    uint32_t fetch32(uint32_t a) override {
        log.push_back({'f', 4, a, 0});
        return word(a & (SIZE - 4));
    }
    uint32_t read8(uint32_t a) override {
        log.push_back({'r', 1, a, 0});
        return pattern(a) & 0xFF;
    }
    uint32_t read16(uint32_t a) override {
        log.push_back({'r', 2, a, 0});
        return pattern(a) & 0xFFFF;
    }
    uint32_t read32(uint32_t a) override {
        log.push_back({'r', 4, a, 0});
        return pattern(a);
    }
    void write8(uint32_t a, uint32_t v) override { log.push_back({'w', 1, a, v}); }
    void write16(uint32_t a, uint32_t v) override { log.push_back({'w', 2, a, v}); }
    void write32(uint32_t a, uint32_t v) override { log.push_back({'w', 4, a, v}); }

    uint32_t word(uint32_t a) const {
        uint32_t v;
        std::memcpy(&v, &mem[a], 4);
        return v;
    }
    void set_word(uint32_t a, uint32_t v) { std::memcpy(&mem[a], &v, 4); }
    void load(uint32_t a, const std::vector<uint32_t>& words) {
        for (size_t i = 0; i < words.size(); ++i) set_word(a + 4 * uint32_t(i), words[i]);
    }
};

}  // namespace arm7_test
