#pragma once
// What a loop that only waits may do, shared by the interpreter's idle-loop
// skip and the recompiler's spin skip: the processor state it must leave
// as it found it, and the memory it may read.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "cpu/sh4.h"

namespace sh4 {

// A field of a saved copy of the processor record.
template <class T>
T field_at(const uint8_t* state, size_t offset) {
    T v;
    std::memcpy(&v, state + offset, sizeof v);
    return v;
}

// The bytes of the processor record a waiting loop is compared on.
inline constexpr size_t IDLE_STATE_BYTES = offsetof(Cpu, bus);

// r up to budget, the interrupt state words, INTEVT/EXPEVT/TRA and
// (optionally) last_group.
inline bool same_idle_state(const uint8_t* a, const uint8_t* b, bool with_group) {
    constexpr size_t budget = offsetof(Cpu, budget);
    constexpr size_t ipra = offsetof(Cpu, ipra);
    constexpr size_t after_effective = offsetof(Cpu, effective) + 4;
    constexpr size_t intevt = offsetof(Cpu, intevt);
    constexpr size_t group = offsetof(Cpu, last_group);
    if (std::memcmp(a, b, budget) != 0) return false;
    if (std::memcmp(a + ipra, b + ipra, after_effective - ipra) != 0) return false;
    if (std::memcmp(a + intevt, b + intevt, group - intevt) != 0) return false;
    return !with_group || std::memcmp(a + group, b + group, 4) == 0;
}

inline constexpr uint32_t MAPLE_STATUS = 0x005F6C18;  // SB_MDST
// SB_ISTNRM, SB_ISTEXT, SB_ISTERR (bit 25 picks the second bank of ISTNRM):
// set only by scheduled events, cleared only by writes.
inline constexpr uint32_t INTERRUPT_STATUS = 0x005F6900;

inline bool interrupt_status(uint32_t address) {
    const uint32_t a = address & 0x1DFFFFFF;
    return a >= INTERRUPT_STATUS && a <= INTERRUPT_STATUS + 0xB;
}

// System RAM, and SB_MDST and the interrupt status words for reads: nothing
// else a waiting loop touches stays put within a slice (a timer count, for
// one, follows the clock).
inline bool idle_watchable(uint32_t address, uint32_t write) {
    if (is_ram_address(address)) return true;
    return write == 0 && ((address & 0x1FFFFFFF) == MAPLE_STATUS || interrupt_status(address));
}

// The value at a watchable address, without side effects on RAM.
inline uint32_t read_watched(Cpu& cpu, uint32_t address, uint32_t size) {
    if (is_ram_address(address) && cpu.ram != nullptr) {
        const uint32_t off = address & RAM_MASK;
        uint32_t v = 0;
        if (off <= 0x2000000 - size) std::memcpy(&v, cpu.ram + off, size);
        return v;
    }
    if (size == 1) return cpu.bus->read8(address);
    if (size == 2) return cpu.bus->read16(address);
    return cpu.bus->read32(address);
}

// Tries to skip the idle loop the last slice ended in: runs to its head,
// interprets one iteration (two when the issue group alternates) under a
// memory observer, and when it left the state as it found it, touching
// only watchable memory, charges the whole iterations that still fit in
// the slice at once. Exact: nothing the loop reads changes within a slice
// and interrupts are taken only at slice ends.
enum class IdleSkip {
    USED_UP,   // the slice is used up
    GO_ON,     // not a waiting loop, or not tried
    WAITING,   // the whole iterations that fit were charged (maybe none):
               // less than one turn is left
};
IdleSkip skip_idle_loop(Cpu& c);

}  // namespace sh4
