// Flat-RAM bus for processor tests.
#include "tests/support/fake_bus.h"

#include <cstring>

namespace qv {

namespace {
// Bits 26-28 pick the area, so 0x0C000000, 0x8C000000 and 0xAC000000 all reach the same byte. Bit
// 25 is ignored too: 0x0E000000 mirrors 0x0C000000. From 0xE0000000 up the bits may match, as in
// 0xEC000000, but those addresses go to the sparse store.
bool in_ram(uint32_t a) { return (a & 0x1C000000u) == 0x0C000000u && a < 0xE0000000u; }
}  // namespace

FakeBus::FakeBus() : ram(0x2000000, 0) {}

void FakeBus::attach(sh4::Cpu& cpu, bool direct) {
    cpu.bus = this;
    // This points into the vector's storage, so `ram` must not be resized while a processor is
    // attached. Accesses made through it bypass the methods below and leave nothing in the log.
    cpu.ram = direct ? ram.data() : nullptr;
    cpu.reset();
}

void FakeBus::load(uint32_t address, const void* data, size_t size) {
    const auto* p = static_cast<const uint8_t*>(data);
    for (size_t i = 0; i < size; ++i) put(address + static_cast<uint32_t>(i), 1, p[i]);
}

uint8_t FakeBus::peek8(uint32_t address) const { return static_cast<uint8_t>(get(address, 1)); }
uint32_t FakeBus::peek32(uint32_t address) const {
    return static_cast<uint32_t>(get(address, 4));
}
void FakeBus::poke32(uint32_t address, uint32_t value) { put(address, 4, value); }

// Each byte is placed by its own address, so an access may straddle the edge of RAM.
uint64_t FakeBus::get(uint32_t address, uint32_t size) const {
    uint64_t v = 0;
    for (uint32_t i = 0; i < size; ++i) {
        uint32_t a = address + i;
        uint8_t b = 0;
        if (in_ram(a)) {
            b = ram[a & 0x1FFFFFF];
        } else {
            // A lookup with find adds no entry; bytes never written read as 0.
            auto it = other.find(a);
            if (it != other.end()) b = it->second;
        }
        // Little-endian: bytes 78 56 34 12 in memory give 0x12345678.
        v |= static_cast<uint64_t>(b) << (8 * i);
    }
    return v;
}

void FakeBus::put(uint32_t address, uint32_t size, uint64_t value) {
    for (uint32_t i = 0; i < size; ++i) {
        uint32_t a = address + i;
        uint8_t b = static_cast<uint8_t>(value >> (8 * i));
        if (in_ram(a)) ram[a & 0x1FFFFFF] = b;
        else other[a] = b;
    }
}

void FakeBus::note(Kind k, uint32_t address, uint32_t size, uint64_t value) {
    if (logging) log.push_back({k, address, size, value});
}

uint16_t FakeBus::fetch16(uint32_t a) {
    uint16_t v = static_cast<uint16_t>(get(a, 2));
    note(Kind::FETCH, a, 2, v);
    return v;
}
uint8_t FakeBus::read8(uint32_t a) {
    uint8_t v = static_cast<uint8_t>(get(a, 1));
    note(Kind::READ, a, 1, v);
    return v;
}
uint16_t FakeBus::read16(uint32_t a) {
    uint16_t v = static_cast<uint16_t>(get(a, 2));
    note(Kind::READ, a, 2, v);
    return v;
}
uint32_t FakeBus::read32(uint32_t a) {
    uint32_t v = static_cast<uint32_t>(get(a, 4));
    note(Kind::READ, a, 4, v);
    return v;
}
uint64_t FakeBus::read64(uint32_t a) {
    uint64_t v = get(a, 8);
    note(Kind::READ, a, 8, v);
    return v;
}
void FakeBus::write8(uint32_t a, uint8_t v) {
    note(Kind::WRITE, a, 1, v);
    put(a, 1, v);
}
void FakeBus::write16(uint32_t a, uint16_t v) {
    note(Kind::WRITE, a, 2, v);
    put(a, 2, v);
}
void FakeBus::write32(uint32_t a, uint32_t v) {
    note(Kind::WRITE, a, 4, v);
    put(a, 4, v);
}
void FakeBus::write64(uint32_t a, uint64_t v) {
    note(Kind::WRITE, a, 8, v);
    put(a, 8, v);
}
// Bursts are kept even with `logging` off, and they change neither RAM nor the log.
void FakeBus::store_queue(uint32_t address, const uint32_t* queue) {
    Burst b{address, {}};
    std::memcpy(b.words.data(), queue, 32);
    bursts.push_back(b);
}
void FakeBus::tick() {
    ++ticks;
    // The hook sees a count that already includes this tick.
    if (on_tick) on_tick();
}

// The stop address is tested before the fetch, so the instruction there does not run. A return
// equal to `limit` does not tell whether `stop` was reached; compare pc for that.
uint64_t step_until(sh4::Cpu& cpu, uint32_t stop, uint64_t limit) {
    uint64_t n = 0;
    while (cpu.pc != stop && n < limit) {
        uint16_t op = cpu.bus->fetch16(cpu.pc);
        cpu.step_at(cpu.pc, op);
        ++n;
    }
    return n;
}

}  // namespace qv
