#pragma once
// A board-less sh4::Bus for processor tests: 32 MB of flat system RAM in
// area 3, a sparse byte store for every other address, a log of the bus
// traffic and a tick counter with an optional hook.
#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <vector>

#include "cpu/sh4.h"
#include "tests/support/programs.h"

namespace qv {

class FakeBus : public sh4::Bus {
public:
    enum class Kind : uint8_t { FETCH, READ, WRITE };
    struct Access {
        Kind kind;
        uint32_t address;
        uint32_t size;   // bytes
        uint64_t value;  // value read or written
        bool operator==(const Access&) const = default;
    };
    struct Burst {
        uint32_t address;
        std::array<uint32_t, 8> words;
    };

    FakeBus();

    std::vector<uint8_t> ram;               // 32 MB, offset = address & 0x1FFFFFF
    std::map<uint32_t, uint8_t> other;      // everything outside area 3
    std::vector<Access> log;                // bus traffic while `logging`
    bool logging = false;
    std::vector<Burst> bursts;              // store-queue bursts
    uint64_t ticks = 0;
    std::function<void()> on_tick;

    // Points the processor at this bus (and at the RAM direct path when
    // `direct`), after a power-on reset.
    void attach(sh4::Cpu& cpu, bool direct = true);
    // Copies bytes to an address (area 3 or elsewhere).
    void load(uint32_t address, const void* data, size_t size);
    void load(const Program& p) { load(p.link_address, p.data, p.size); }
    uint8_t peek8(uint32_t address) const;
    uint32_t peek32(uint32_t address) const;
    void poke32(uint32_t address, uint32_t value);

    uint16_t fetch16(uint32_t address) override;
    uint8_t read8(uint32_t address) override;
    uint16_t read16(uint32_t address) override;
    uint32_t read32(uint32_t address) override;
    uint64_t read64(uint32_t address) override;
    void write8(uint32_t address, uint8_t value) override;
    void write16(uint32_t address, uint16_t value) override;
    void write32(uint32_t address, uint32_t value) override;
    void write64(uint32_t address, uint64_t value) override;
    void store_queue(uint32_t address, const uint32_t* queue) override;
    void tick() override;

private:
    uint64_t get(uint32_t address, uint32_t size) const;
    void put(uint32_t address, uint32_t size, uint64_t value);
    void note(Kind k, uint32_t address, uint32_t size, uint64_t value);
};

// Runs instructions one at a time through sh4::Cpu::step_at (no ticks) until
// pc reaches `stop` or `limit` instructions ran; returns the count.
uint64_t step_until(sh4::Cpu& cpu, uint32_t stop, uint64_t limit = 1000000);

}  // namespace qv
