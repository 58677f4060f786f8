// Single data transfers (LDR, STR, LDRB, STRB with an immediate or a shifted
// register offset), the swaps (SWP, SWPB) and the signed loads (LDRSB, LDRSH).
#include "sound/arm7_step.h"

namespace arm7 {

uint32_t bus_read32(Cpu& c, uint32_t address) { return c.bus->read32(address); }
uint32_t bus_read8(Cpu& c, uint32_t address) { return c.bus->read8(address) & 0xFFu; }
uint32_t bus_read16(Cpu& c, uint32_t address) { return c.bus->read16(address) & 0xFFFFu; }
void bus_write32(Cpu& c, uint32_t address, uint32_t value) { c.bus->write32(address, value); }
void bus_write8(Cpu& c, uint32_t address, uint32_t value) { c.bus->write8(address, value & 0xFFu); }

namespace {

// The offset shifter of the register forms; it changes no flag.
template <uint32_t T>
[[gnu::always_inline]] inline uint32_t shifted_offset(uint32_t rm, uint32_t n, uint32_t flags) {
    if constexpr (T == 0) return rm << n;
    if constexpr (T == 1) return n ? rm >> n : 0u;
    if constexpr (T == 2) return uint32_t(int32_t(rm) >> (n ? n : 31));
    if constexpr (T == 3) return n ? ror32(rm, n) : (((flags >> 29) & 1u) << 31) | (rm >> 1);
}

// PUBWL = bits 24-20. REGISTER_FORM only matters for the one load into R15
// that does not branch.
template <uint32_t PUBWL, bool REGISTER_FORM>
[[gnu::always_inline]] inline void transfer(Cpu& c, uint32_t insn, uint32_t offset) {
    constexpr bool P = (PUBWL >> 4) & 1u;
    constexpr bool U = (PUBWL >> 3) & 1u;
    constexpr bool B = (PUBWL >> 2) & 1u;
    constexpr bool W = (PUBWL >> 1) & 1u;
    constexpr bool L = PUBWL & 1u;
    const uint32_t rn = (insn >> 16) & 15u;
    const uint32_t rd = (insn >> 12) & 15u;
    const uint32_t base = c.r[rn];
    const uint32_t updated = U ? base + offset : base - offset;
    const uint32_t address = P ? updated : base;

    if constexpr (L) {
        c.budget += 4;
        const uint32_t value = B ? load8(c, address) : load32(c, address);
        c.r[rd] = value;
        if ((!P || W) && rd != rn) c.r[rn] = updated;
        // Byte loads and the immediate post-indexed word loads with W set
        // write R15 without branching: the processor this mirrors does so.
        constexpr bool branches = !B && !(!P && W && !REGISTER_FORM);
        if constexpr (branches) {
            if (rd == 15) {
                c.pc = value & ~3u;
                c.r[15] = c.pc + 4;
                c.budget += 2;
            }
        }
    } else {
        c.budget += 3;
        if constexpr (!P) {
            const uint32_t value = c.r[rd];
            if constexpr (B) store8(c, base, value); else store32(c, base, value);
            c.r[rn] = updated;
        } else if constexpr (W) {
            // Write-back first: STR Rn, [Rn, #x]! stores the new address.
            c.r[rn] = updated;
            const uint32_t value = c.r[rd];
            if constexpr (B) store8(c, updated, value); else store32(c, updated, value);
        } else {
            const uint32_t value = c.r[rd];
            if constexpr (B) store8(c, updated, value); else store32(c, updated, value);
        }
    }
}

}  // namespace

// LDR/STR/LDRB/STRB Rd, [Rn, #offset12]; V = P U B W L.
template <uint32_t V>
void op_transfer_imm(Cpu& c, uint32_t insn) {
    transfer<V, false>(c, insn, insn & 0xFFFu);
}

// LDR/STR/LDRB/STRB Rd, [Rn, Rm, shift #n]; V = P U B W L << 2 | shift type.
template <uint32_t V>
void op_transfer_reg(Cpu& c, uint32_t insn) {
    const uint32_t offset = shifted_offset<V & 3u>(c.r[insn & 15u], (insn >> 7) & 31u, c.flags);
    transfer<(V >> 2), true>(c, insn, offset);
}

#define ARM7_XFER_IMM(v) template void op_transfer_imm<v>(Cpu&, uint32_t);
#define ARM7_XFER_REG(v) template void op_transfer_reg<v>(Cpu&, uint32_t);
ARM7_EACH32(ARM7_XFER_IMM, 0)
ARM7_EACH128(ARM7_XFER_REG, 0)

// SWP Rd, Rm, [Rn]: load, then read Rm, so SWP R0, R0, [R1] exchanges.
void op_swp(Cpu& c, uint32_t insn) {
    const uint32_t address = c.r[(insn >> 16) & 15u];
    const uint32_t old = load32(c, address);
    store32(c, address, c.r[insn & 15u]);
    c.r[(insn >> 12) & 15u] = old;
}

// SWPB Rd, Rm, [Rn]: the byte form, zero-extended.
void op_swpb(Cpu& c, uint32_t insn) {
    const uint32_t address = c.r[(insn >> 16) & 15u];
    const uint32_t old = load8(c, address);
    store8(c, address, c.r[insn & 15u]);
    c.r[(insn >> 12) & 15u] = old;
}

// LDRSB/LDRSH Rd, [Rn, offset]: every addressing mode in one handler. A
// post-indexed form always writes back, whatever W says.
void op_load_signed(Cpu& c, uint32_t insn) {
    const bool P = insn & (1u << 24);
    const bool U = insn & (1u << 23);
    const bool I = insn & (1u << 22);
    const bool W = insn & (1u << 21);
    const bool H = insn & (1u << 5);
    const uint32_t rn = (insn >> 16) & 15u;
    const uint32_t rd = (insn >> 12) & 15u;
    const uint32_t raw = I ? (((insn >> 4) & 0xF0u) | (insn & 0xFu)) : c.r[insn & 15u];
    const uint32_t offset = U ? raw : 0u - raw;
    const uint32_t base = c.r[rn];
    const uint32_t address = P ? base + offset : base;
    c.budget += 4;
    const uint32_t value = H ? uint32_t(int32_t(int16_t(load16(c, address))))
                             : uint32_t(int32_t(int8_t(load8(c, address))));
    c.r[rd] = value;
    if (rd == rn) return;
    if (!P)
        c.r[rn] = base + offset;
    else if (W)
        c.r[rn] = address;
}

#define ARM7_STEP_XFER_IMM(v) ARM7_STEP_OF(&op_transfer_imm<v>)
#define ARM7_STEP_XFER_REG(v) ARM7_STEP_OF(&op_transfer_reg<v>)
ARM7_EACH32(ARM7_STEP_XFER_IMM, 0)
ARM7_EACH128(ARM7_STEP_XFER_REG, 0)
ARM7_STEP_OF(&op_swp)
ARM7_STEP_OF(&op_swpb)
ARM7_STEP_OF(&op_load_signed)

}  // namespace arm7
