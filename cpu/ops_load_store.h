#pragma once
// Integer loads and stores, the GBR byte operations, MAC, TAS.B, PREF.
// Internal to cpu/: defined inline so that the run loop can dispatch the
// common instructions without a call.
#include "cpu/interp.h"

namespace sh4::ops {

#define OP(name) inline void name([[maybe_unused]] Cpu& c, [[maybe_unused]] uint32_t op)
#define RN c.r[fn(op)]
#define RM c.r[fm(op)]

inline uint32_t sx8(uint8_t v) { return static_cast<uint32_t>(static_cast<int8_t>(v)); }
inline uint32_t sx16(uint16_t v) { return static_cast<uint32_t>(static_cast<int16_t>(v)); }
inline uint32_t disp4(uint32_t op) { return op & 15; }

// @(R0,Rn) and @(R0,Rm) forms.
OP(op_mov_b_st_r0) { write8(c, c.r[0] + RN, static_cast<uint8_t>(RM)); }
OP(op_mov_w_st_r0) { write16(c, c.r[0] + RN, static_cast<uint16_t>(RM)); }
OP(op_mov_l_st_r0) { write32(c, c.r[0] + RN, RM); }
OP(op_mov_b_ld_r0) { RN = sx8(read8(c, c.r[0] + RM)); }
OP(op_mov_w_ld_r0) { RN = sx16(read16(c, c.r[0] + RM)); }
OP(op_mov_l_ld_r0) { RN = read32(c, c.r[0] + RM); }

// MOV.L Rm,@(disp,Rn) 0001nnnnmmmmdddd
OP(op_mov_l_st_disp) { write32(c, RN + (disp4(op) << 2), RM); }
// MOV.L @(disp,Rm),Rn 0101nnnnmmmmdddd
OP(op_mov_l_ld_disp) { RN = read32(c, RM + (disp4(op) << 2)); }

// @Rn stores.
OP(op_mov_b_st) { write8(c, RN, static_cast<uint8_t>(RM)); }
OP(op_mov_w_st) { write16(c, RN, static_cast<uint16_t>(RM)); }
OP(op_mov_l_st) { write32(c, RN, RM); }
// @-Rn stores: the value is Rm from before the decrement (the old Rn when
// n = m); Rn changes after the write.
OP(op_mov_b_st_dec) {
    uint32_t v = RM, a = RN - 1;
    write8(c, a, static_cast<uint8_t>(v));
    RN = a;
}
OP(op_mov_w_st_dec) {
    uint32_t v = RM, a = RN - 2;
    write16(c, a, static_cast<uint16_t>(v));
    RN = a;
}
OP(op_mov_l_st_dec) {
    uint32_t v = RM, a = RN - 4;
    write32(c, a, v);
    RN = a;
}
// @Rm loads.
OP(op_mov_b_ld) { RN = sx8(read8(c, RM)); }
OP(op_mov_w_ld) { RN = sx16(read16(c, RM)); }
OP(op_mov_l_ld) { RN = read32(c, RM); }
// @Rm+ loads: with n = m the loaded value stays and nothing is added.
OP(op_mov_b_ld_inc) {
    uint32_t m = fm(op), n = fn(op);
    uint32_t v = sx8(read8(c, c.r[m]));
    if (n != m) c.r[m] += 1;
    c.r[n] = v;
}
OP(op_mov_w_ld_inc) {
    uint32_t m = fm(op), n = fn(op);
    uint32_t v = sx16(read16(c, c.r[m]));
    if (n != m) c.r[m] += 2;
    c.r[n] = v;
}
OP(op_mov_l_ld_inc) {
    uint32_t m = fm(op), n = fn(op);
    uint32_t v = read32(c, c.r[m]);
    if (n != m) c.r[m] += 4;
    c.r[n] = v;
}

// R0 with @(disp,Rn): the register is in bits 7-4.
OP(op_mov_b_st_r0_disp) { write8(c, RM + disp4(op), static_cast<uint8_t>(c.r[0])); }
OP(op_mov_w_st_r0_disp) { write16(c, RM + (disp4(op) << 1), static_cast<uint16_t>(c.r[0])); }
OP(op_mov_b_ld_r0_disp) { c.r[0] = sx8(read8(c, RM + disp4(op))); }
OP(op_mov_w_ld_r0_disp) { c.r[0] = sx16(read16(c, RM + (disp4(op) << 1))); }

// MOV.W @(disp,PC),Rn 1001nnnndddddddd: address + 4 + 2 * disp
OP(op_mov_w_ld_pc) { RN = sx16(read16(c, c.pc + 2 + (uimm8(op) << 1))); }
// MOV.L @(disp,PC),Rn 1101nnnndddddddd: ((address + 4) & ~3) + 4 * disp
OP(op_mov_l_ld_pc) { RN = read32(c, ((c.pc + 2) & ~3u) + (uimm8(op) << 2)); }

// GBR-relative R0 forms.
OP(op_mov_b_st_gbr) { write8(c, c.gbr + uimm8(op), static_cast<uint8_t>(c.r[0])); }
OP(op_mov_w_st_gbr) { write16(c, c.gbr + (uimm8(op) << 1), static_cast<uint16_t>(c.r[0])); }
OP(op_mov_l_st_gbr) { write32(c, c.gbr + (uimm8(op) << 2), c.r[0]); }
OP(op_mov_b_ld_gbr) { c.r[0] = sx8(read8(c, c.gbr + uimm8(op))); }
OP(op_mov_w_ld_gbr) { c.r[0] = sx16(read16(c, c.gbr + (uimm8(op) << 1))); }
OP(op_mov_l_ld_gbr) { c.r[0] = read32(c, c.gbr + (uimm8(op) << 2)); }

// TST.B / AND.B / XOR.B / OR.B #imm,@(R0,GBR)
OP(op_tst_b_gbr) { c.t = (read8(c, c.gbr + c.r[0]) & uimm8(op)) == 0; }
OP(op_and_b_gbr) {
    uint32_t a = c.gbr + c.r[0];
    write8(c, a, static_cast<uint8_t>(read8(c, a) & uimm8(op)));
}
OP(op_xor_b_gbr) {
    uint32_t a = c.gbr + c.r[0];
    write8(c, a, static_cast<uint8_t>(read8(c, a) ^ uimm8(op)));
}
OP(op_or_b_gbr) {
    uint32_t a = c.gbr + c.r[0];
    write8(c, a, static_cast<uint8_t>(read8(c, a) | uimm8(op)));
}
// TAS.B @Rn 0100nnnn00011011: T = (byte == 0), then bit 7 is set.
OP(op_tas_b) {
    uint32_t a = RN;
    uint8_t v = read8(c, a);
    c.t = v == 0;
    write8(c, a, static_cast<uint8_t>(v | 0x80));
}

// MAC.W @Rm+,@Rn+ 0100nnnnmmmm1111: Rn's operand first; never saturates.
OP(op_mac_w) {
    uint32_t n = fn(op), m = fm(op);
    int16_t a = static_cast<int16_t>(read16(c, c.r[n]));
    c.r[n] += 2;
    int16_t b = static_cast<int16_t>(read16(c, c.r[m]));
    c.r[m] += 2;
    uint64_t acc = (static_cast<uint64_t>(c.mach) << 32) | c.macl;
    acc += static_cast<uint64_t>(static_cast<int64_t>(static_cast<int32_t>(a) * b));
    c.mach = static_cast<uint32_t>(acc >> 32);
    c.macl = static_cast<uint32_t>(acc);
}
// MAC.L @Rm+,@Rn+ 0000nnnnmmmm1111: Rm's operand first; wraps in 64 bits.
OP(op_mac_l) {
    uint32_t n = fn(op), m = fm(op);
    int32_t a = static_cast<int32_t>(read32(c, c.r[m]));
    c.r[m] += 4;
    int32_t b = static_cast<int32_t>(read32(c, c.r[n]));
    c.r[n] += 4;
    uint64_t acc = (static_cast<uint64_t>(c.mach) << 32) | c.macl;
    acc += static_cast<uint64_t>(static_cast<int64_t>(a) * b);
    c.mach = static_cast<uint32_t>(acc >> 32);
    c.macl = static_cast<uint32_t>(acc);
}

// MOVCA.L R0,@Rn 0000nnnn11000011: a plain store.
OP(op_movca) { write32(c, RN, c.r[0]); }
// PREF @Rn 0000nnnn10000011: a store-queue address bursts its queue.
OP(op_pref) {
    uint32_t a = RN;
    if ((a & 0xFC000000) == 0xE0000000) c.bus->store_queue(a, c.sq[(a >> 5) & 1]);
}

#undef OP
#undef RN
#undef RM

}  // namespace sh4::ops
