#pragma once
// The SH-4 benchmarks' bus: RAM only; every other address reads 0 and
// ignores writes. Each tick counts a slice and ends the run at `stop_at`.
// With NoteWrites, stores to RAM pages the recompiler has code on are
// reported to it, as the board does.
#include <cstdint>
#include <cstring>
#include <vector>

#include "cpu/sh4.h"

namespace bench {

constexpr uint32_t RAM_BYTES = 0x2000000;

template <bool NoteWrites>
class RamBus : public sh4::Bus {
public:
    RamBus() : ram(RAM_BYTES, 0) {}
    std::vector<uint8_t> ram;
    sh4::Cpu* cpu = nullptr;
    uint64_t ticks = 0;
    uint64_t stop_at = 0;  // tick count that ends the run

    template <class T>
    T get(uint32_t a) {
        if (!sh4::is_ram_address(a)) return 0;
        uint32_t off = a & sh4::RAM_MASK;
        if (off > RAM_BYTES - sizeof(T)) return 0;
        T v;
        std::memcpy(&v, ram.data() + off, sizeof(T));
        return v;
    }
    template <class T>
    void put(uint32_t a, T v) {
        if (!sh4::is_ram_address(a)) return;
        uint32_t off = a & sh4::RAM_MASK;
        if (off > RAM_BYTES - sizeof(T)) return;
        std::memcpy(ram.data() + off, &v, sizeof(T));
        if constexpr (NoteWrites) {
            const sh4::Recompiler* rec = cpu->rec;
            if (rec != nullptr && rec->page_flags != nullptr && rec->page_flags[off >> 12] != 0)
                cpu->rec->note_write(off, sizeof(T));
        }
    }
    uint16_t fetch16(uint32_t a) override { return get<uint16_t>(a); }
    uint8_t read8(uint32_t a) override { return get<uint8_t>(a); }
    uint16_t read16(uint32_t a) override { return get<uint16_t>(a); }
    uint32_t read32(uint32_t a) override { return get<uint32_t>(a); }
    uint64_t read64(uint32_t a) override { return get<uint64_t>(a); }
    void write8(uint32_t a, uint8_t v) override { put(a, v); }
    void write16(uint32_t a, uint16_t v) override { put(a, v); }
    void write32(uint32_t a, uint32_t v) override { put(a, v); }
    void write64(uint32_t a, uint64_t v) override { put(a, v); }
    void store_queue(uint32_t, const uint32_t*) override {}
    void tick() override {
        if (++ticks >= stop_at) cpu->running = 0;
    }
};

}  // namespace bench
