#pragma once
// Internal to cpu/: the interpreter's dispatch table, operand fields and the
// data-access paths with the RAM direct path.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "cpu/sh4.h"

namespace sh4 {

using Handler = void (*)(Cpu& c, uint32_t op);

struct OpBinding {
    const char* mnemonic;  // as in opcode_patterns
    Handler fn;
};

// One list per instruction group (ops_*.cpp), matched to the patterns by
// mnemonic when the tables are built.
extern const OpBinding alu_ops[];
extern const size_t alu_ops_count;
extern const OpBinding branch_ops[];
extern const size_t branch_ops_count;
extern const OpBinding load_store_ops[];
extern const size_t load_store_ops_count;
extern const OpBinding fpu_ops[];
extern const size_t fpu_ops_count;
extern const OpBinding system_ops[];
extern const size_t system_ops_count;

// Handler and info per opcode, side by side for the run loop; undecodable
// opcodes get op_illegal.
struct OpEntry {
    Handler fn;
    InstrInfo info;
    uint32_t kind;  // case of the run loop's inline dispatch; 0 = call fn
};
extern OpEntry op_table[65536];
// The inline-dispatch case for a handler, or 0 when it is called.
uint32_t inline_kind(Handler h);
void op_illegal(Cpu& c, uint32_t op);
// The handler bound to a mnemonic, or null.
Handler find_handler(const char* mnemonic);

inline uint32_t fn(uint32_t op) { return (op >> 8) & 15; }
inline uint32_t fm(uint32_t op) { return (op >> 4) & 15; }
inline int32_t simm8(uint32_t op) { return static_cast<int8_t>(op & 0xFF); }
inline uint32_t uimm8(uint32_t op) { return op & 0xFF; }

// Address of the instruction being executed (pc holds it + 2).
inline uint32_t cur_pc(const Cpu& c) { return c.pc - 2; }

[[noreturn]] inline void raise(uint32_t pc, uint32_t code) { throw Raise{pc, code}; }

// --- transfers with a recompiler installed ---------------------------------

// The bit of a RAM offset in the recompiler's maps.
inline uint8_t offer_bit(uint32_t off) { return static_cast<uint8_t>(1u << ((off >> 1) & 7)); }
// Whether the offer map holds the RAM offset.
inline bool is_offered(const TransferOffers& o, uint32_t off) {
    return (o.offer[off >> 4] & offer_bit(off)) != 0;
}
// Records a computed-transfer target at a RAM offset outside the current
// build. Stores only the first time: the maps lie at the same offsets in
// their pages, and a store into one would hold up the next load from the
// other.
inline void record_target(const TransferOffers& o, uint32_t off) {
    const uint8_t bit = offer_bit(off);
    if (o.record != nullptr && off - o.start >= o.span && (o.record[off >> 4] & bit) == 0)
        o.record[off >> 4] |= bit;
}

// --- data access ---------------------------------------------------------

inline constexpr uint32_t RAM_SIZE = 0x2000000;

// Direct path offset, or -1 when the access must go through the bus. An
// unaligned access that would run past the end of RAM goes to the bus
// instead of reading beyond the buffer.
inline int64_t ram_offset(const Cpu& c, uint32_t a, uint32_t size) {
    if (c.ram == nullptr || !is_ram_address(a)) return -1;
    uint32_t off = a & RAM_MASK;
    if (off > RAM_SIZE - size) return -1;
    return off;
}

inline void observe(Cpu& c, uint32_t a, uint32_t size, uint32_t write, uint32_t value) {
    if (c.mem_observer != nullptr) [[unlikely]]
        c.mem_observer(c.mem_observer_ctx, a, size, write, value);
}

inline void note_ram_write(Cpu& c, uint32_t off, uint32_t size) {
    if (uint32_t* stamps = c.ram_stamps) {
        const uint32_t now = *c.area10_stamp;
        stamps[off >> 12] = now;
        stamps[(off + size - 1) >> 12] = now;
    }
    Recompiler* rec = c.rec;
    if (rec == nullptr || rec->page_flags == nullptr) return;
    const uint8_t* f = rec->page_flags;
    if ((f[off >> 12] | f[(off + size - 1) >> 12]) != 0) rec->note_write(off, size);
}

inline uint8_t read8(Cpu& c, uint32_t a) {
    observe(c, a, 1, 0, 0);
    int64_t off = ram_offset(c, a, 1);
    if (off >= 0) return c.ram[off];
    return c.bus->read8(a);
}
inline uint16_t read16(Cpu& c, uint32_t a) {
    observe(c, a, 2, 0, 0);
    int64_t off = ram_offset(c, a, 2);
    if (off >= 0) {
        uint16_t v;
        std::memcpy(&v, c.ram + off, 2);
        return v;
    }
    return c.bus->read16(a);
}
inline uint32_t read32(Cpu& c, uint32_t a) {
    observe(c, a, 4, 0, 0);
    int64_t off = ram_offset(c, a, 4);
    if (off >= 0) {
        uint32_t v;
        std::memcpy(&v, c.ram + off, 4);
        return v;
    }
    return c.bus->read32(a);
}
inline void write8(Cpu& c, uint32_t a, uint8_t v) {
    observe(c, a, 1, 1, v);
    int64_t off = ram_offset(c, a, 1);
    if (off >= 0) {
        c.ram[off] = v;
        note_ram_write(c, static_cast<uint32_t>(off), 1);
        return;
    }
    c.bus->write8(a, v);
}
inline void write16(Cpu& c, uint32_t a, uint16_t v) {
    observe(c, a, 2, 1, v);
    int64_t off = ram_offset(c, a, 2);
    if (off >= 0) {
        std::memcpy(c.ram + off, &v, 2);
        note_ram_write(c, static_cast<uint32_t>(off), 2);
        return;
    }
    c.bus->write16(a, v);
}
inline void write32(Cpu& c, uint32_t a, uint32_t v) {
    observe(c, a, 4, 1, v);
    int64_t off = ram_offset(c, a, 4);
    if (off >= 0) {
        std::memcpy(c.ram + off, &v, 4);
        note_ram_write(c, static_cast<uint32_t>(off), 4);
        return;
    }
    c.bus->write32(a, v);
}

// Boot ROM half-word: area 0 below 2 MB, in any region but P4, inside the
// image.
inline bool is_rom_fetch(const Cpu& c, uint32_t a) {
    return a < 0xE0000000u && (a & 0x1FE00000u) == 0 && (a & 0x1FFFFFu) + 2 <= c.rom_bytes;
}

// Instruction fetch (a even) outside RAM: the boot ROM directly, anything
// else through the bus.
uint16_t fetch_outside_ram(Cpu& c, uint32_t a);

// Instruction fetch (a even): RAM inline. The rest stays out of line: inlined
// into the run loop, it grows the loop past the size up to which the compiler
// inlines the common handlers in its switch.
[[gnu::always_inline]] inline uint16_t fetch(Cpu& c, uint32_t a) {
    if (c.ram != nullptr && is_ram_address(a)) {
        uint16_t v;
        std::memcpy(&v, c.ram + (a & 0x1FFFFFE), 2);
        return v;
    }
    return fetch_outside_ram(c, a);
}

}  // namespace sh4
