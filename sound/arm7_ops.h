#pragma once
// Internal to the ARM7 interpreter: the dispatch table, the handler
// declarations of every instruction group and the direct memory path the
// handlers share.
#include <array>
#include <cstdint>
#include <cstring>

#include "base/byte_order.h"
#include "sound/arm7.h"

namespace arm7 {

using Handler = void (*)(Cpu&, uint32_t);

// 4096 entries indexed by instruction bits 27-20, then bits 7-4.
extern const std::array<Handler, 4096> dispatch_table;
// The table the run slice calls through: dispatch_table with the block
// transfer's entries going straight to the variant for bits 24-20.
extern const std::array<Handler, 4096> run_table;

// The threaded run's entries (sound/arm7_step.h): the handler of run_table
// followed by the next fetch and dispatch.
using Step = void (*)(Cpu& c, uint32_t insn, int32_t budget, const uint8_t* fetch_base, uint32_t fetch_mask);
extern const std::array<Step, 4096> step_table;
// What a handler may change besides registers, flags, memory and its
// cycles: `any` (the flow, the mode, the FIQ request, running: a bus access
// reaches the chip's registers), `flow` (only where the next fetch is) or
// `none`. After a `none` or `flow` handler the boundary's FIQ request is
// still the one found clear before it, and the processor still runs.
enum class Effects { any, flow, none };
template <Handler H, Effects E = Effects::any>
void step(Cpu& c, uint32_t insn, int32_t budget, const uint8_t* fetch_base, uint32_t fetch_mask);
template <Handler H>
void step_dp(Cpu& c, uint32_t insn, int32_t budget, const uint8_t* fetch_base, uint32_t fetch_mask);

constexpr uint32_t dispatch_index(uint32_t insn) {
    return ((insn >> 16) & 0xFF0u) | ((insn >> 4) & 0xFu);
}

// Bit (flags >> 28) of the mask selected by the condition field says whether
// the instruction runs; NV never does.
inline constexpr uint16_t condition_masks[16] = {
    0xF0F0, 0x0F0F, 0xCCCC, 0x3333, 0xFF00, 0x00FF, 0xAAAA, 0x5555,
    0x0C0C, 0xF3F3, 0xAA55, 0x55AA, 0x0A05, 0xF5FA, 0xFFFF, 0x0000,
};

inline bool condition_passes(uint32_t flags, uint32_t insn) {
    return (condition_masks[insn >> 28] >> (flags >> 28)) & 1u;
}

constexpr uint32_t ror32(uint32_t v, uint32_t n) {
    n &= 31;
    return n ? (v >> n) | (v << (32 - n)) : v;
}

// ---- handler families -----------------------------------------------------
// Variant numbers pack the bits a family is specialised on:
//   data processing, register operand: bits 24-20 << 3 | shift type << 1 | by register
//   data processing, immediate:        bits 24-20
//   single transfer, immediate:        P U B W L (bits 24-20)
//   single transfer, register:         P U B W L << 2 | shift type
template <uint32_t V> void op_dp_reg(Cpu& c, uint32_t insn);
template <uint32_t V> void op_dp_imm(Cpu& c, uint32_t insn);
template <uint32_t V> void op_transfer_imm(Cpu& c, uint32_t insn);
template <uint32_t V> void op_transfer_reg(Cpu& c, uint32_t insn);
template <bool Link> void op_branch(Cpu& c, uint32_t insn);
template <uint32_t V> void block_transfer(Cpu& c, uint32_t insn);  // V = P U S W L

void op_block(Cpu& c, uint32_t insn);
void op_multiply(Cpu& c, uint32_t insn);
void op_mrs_cpsr(Cpu& c, uint32_t insn);
void op_mrs_spsr(Cpu& c, uint32_t insn);
void op_msr_cpsr_reg(Cpu& c, uint32_t insn);
void op_msr_spsr_reg(Cpu& c, uint32_t insn);
void op_msr_cpsr_imm(Cpu& c, uint32_t insn);
void op_msr_spsr_imm(Cpu& c, uint32_t insn);
void op_swp(Cpu& c, uint32_t insn);
void op_swpb(Cpu& c, uint32_t insn);
void op_load_signed(Cpu& c, uint32_t insn);
void op_swi(Cpu& c, uint32_t insn);
void op_undefined(Cpu& c, uint32_t insn);

// Explicit instantiation of a template family over consecutive variants.
#define ARM7_EACH2(F, b) F(b) F((b) + 1)
#define ARM7_EACH4(F, b) ARM7_EACH2(F, b) ARM7_EACH2(F, (b) + 2)
#define ARM7_EACH8(F, b) ARM7_EACH4(F, b) ARM7_EACH4(F, (b) + 4)
#define ARM7_EACH16(F, b) ARM7_EACH8(F, b) ARM7_EACH8(F, (b) + 8)
#define ARM7_EACH32(F, b) ARM7_EACH16(F, b) ARM7_EACH16(F, (b) + 16)
#define ARM7_EACH64(F, b) ARM7_EACH32(F, b) ARM7_EACH32(F, (b) + 32)
#define ARM7_EACH128(F, b) ARM7_EACH64(F, b) ARM7_EACH64(F, (b) + 64)
#define ARM7_EACH256(F, b) ARM7_EACH128(F, b) ARM7_EACH128(F, (b) + 128)

// ---- direct memory path ---------------------------------------------------
// With a = address & data_mask below data_limit the access goes straight into
// data_base; anything else is the bus's, with the unmasked address.

// The bus side of each access stays out of line, so the direct path needs
// no saved registers.
[[gnu::noinline, gnu::cold]] uint32_t bus_read32(Cpu& c, uint32_t address);
[[gnu::noinline, gnu::cold]] uint32_t bus_read8(Cpu& c, uint32_t address);
[[gnu::noinline, gnu::cold]] uint32_t bus_read16(Cpu& c, uint32_t address);
[[gnu::noinline, gnu::cold]] void bus_write32(Cpu& c, uint32_t address, uint32_t value);
[[gnu::noinline, gnu::cold]] void bus_write8(Cpu& c, uint32_t address, uint32_t value);

[[gnu::always_inline]] inline void stamp_page(const Bus& b, uint32_t a) {
    if (b.page_stamps) b.page_stamps[a >> 12] = *b.stamp_now;
}

[[gnu::always_inline]] inline uint32_t load32(Cpu& c, uint32_t address) {
    const Bus& b = *c.bus;
    const uint32_t a = address & b.data_mask;
    if (b.data_base && a < b.data_limit) [[likely]]
        return ror32(naomi2::load_le32(b.data_base + (a & ~3u)), 8 * (a & 3));
    return bus_read32(c, address);
}

[[gnu::always_inline]] inline uint32_t load8(Cpu& c, uint32_t address) {
    const Bus& b = *c.bus;
    const uint32_t a = address & b.data_mask;
    if (b.data_base && a < b.data_limit) [[likely]] return b.data_base[a];
    return bus_read8(c, address);
}

[[gnu::always_inline]] inline uint32_t load16(Cpu& c, uint32_t address) {
    const Bus& b = *c.bus;
    const uint32_t a = address & b.data_mask;
    if (b.data_base && a < b.data_limit) [[likely]] {
        const uint8_t* p = b.data_base + (a & ~1u);
        return p[0] | (uint32_t(p[1]) << 8);
    }
    return bus_read16(c, address);
}

[[gnu::always_inline]] inline void store32(Cpu& c, uint32_t address, uint32_t value) {
    const Bus& b = *c.bus;
    const uint32_t a = address & b.data_mask;
    if (b.data_base && a < b.data_limit) [[likely]] {
        naomi2::store_le32(b.data_base + (a & ~3u), value);
        stamp_page(b, a);
        return;
    }
    bus_write32(c, address, value);
}

[[gnu::always_inline]] inline void store8(Cpu& c, uint32_t address, uint32_t value) {
    const Bus& b = *c.bus;
    const uint32_t a = address & b.data_mask;
    if (b.data_base && a < b.data_limit) [[likely]] {
        b.data_base[a] = static_cast<uint8_t>(value);
        stamp_page(b, a);
        return;
    }
    bus_write8(c, address, value);
}

}  // namespace arm7
