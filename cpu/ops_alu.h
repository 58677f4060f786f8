#pragma once
// Integer arithmetic, logic, shifts, compares and register moves.
// Internal to cpu/: defined inline so that the run loop can dispatch the
// common instructions without a call.
#include "cpu/interp.h"

namespace sh4::ops {

#define OP(name) inline void name([[maybe_unused]] Cpu& c, [[maybe_unused]] uint32_t op)
#define RN c.r[fn(op)]
#define RM c.r[fm(op)]

// CLRT 0000000000001000 / SETT 0000000000011000
OP(op_clrt) { c.t = 0; }
OP(op_sett) { c.t = 1; }
// NOP 0000000000001001; opcode 0x0000 does nothing as well.
OP(op_nop) {}

// TST Rm,Rn 0010nnnnmmmm1000: T = (Rn & Rm) == 0
OP(op_tst) { c.t = (RN & RM) == 0; }
// CMP/STR Rm,Rn 0010nnnnmmmm1100: T = 1 when any byte is equal
OP(op_cmp_str) {
    uint32_t x = RN ^ RM;
    c.t = (x & 0xFF000000) == 0 || (x & 0x00FF0000) == 0 || (x & 0x0000FF00) == 0 ||
          (x & 0x000000FF) == 0;
}
OP(op_cmp_eq) { c.t = RN == RM; }
OP(op_cmp_hs) { c.t = RN >= RM; }
OP(op_cmp_ge) { c.t = static_cast<int32_t>(RN) >= static_cast<int32_t>(RM); }
OP(op_cmp_hi) { c.t = RN > RM; }
OP(op_cmp_gt) { c.t = static_cast<int32_t>(RN) > static_cast<int32_t>(RM); }
OP(op_cmp_pz) { c.t = static_cast<int32_t>(RN) >= 0; }
OP(op_cmp_pl) { c.t = static_cast<int32_t>(RN) > 0; }
// MOV Rm,Rn 0110nnnnmmmm0011
OP(op_mov) { RN = RM; }
// CMP/EQ #imm,R0 10001000iiiiiiii (imm sign-extended)
OP(op_cmp_eq_imm) { c.t = c.r[0] == static_cast<uint32_t>(simm8(op)); }
// TST #imm,R0 11001000iiiiiiii (imm zero-extended)
OP(op_tst_imm) { c.t = (c.r[0] & uimm8(op)) == 0; }

// DIV0U 0000000000011001: M = Q = T = 0
OP(op_div0u) {
    c.sr &= ~(SR_M | SR_Q);
    c.t = 0;
}
// MOVT Rn 0000nnnn00101001
OP(op_movt) { RN = c.t; }
// DIV0S Rm,Rn 0010nnnnmmmm0111: Q = Rn[31], M = Rm[31], T = Q ^ M
OP(op_div0s) {
    uint32_t q = RN >> 31, m = RM >> 31;
    c.sr = (c.sr & ~(SR_M | SR_Q)) | (q << 8) | (m << 9);
    c.t = q ^ m;
}
OP(op_and) { RN &= RM; }
OP(op_xor) { RN ^= RM; }
OP(op_or) { RN |= RM; }
// XTRCT Rm,Rn 0010nnnnmmmm1101: middle 32 bits of Rm:Rn
OP(op_xtrct) { RN = (RM << 16) | (RN >> 16); }

// DIV1 Rm,Rn 0011nnnnmmmm0100: one step of non-restoring division.
OP(op_div1) {
    uint32_t& rn = RN;
    const uint32_t divisor = RM;
    const uint32_t old_q = (c.sr >> 8) & 1;
    const uint32_t m = (c.sr >> 9) & 1;
    uint32_t q = rn >> 31;
    rn = (rn << 1) | c.t;
    const uint32_t before = rn;
    uint32_t carry;
    if (old_q == m) {
        rn -= divisor;
        carry = rn > before;
    } else {
        rn += divisor;
        carry = rn < before;
    }
    // The new Q is the shifted-out bit combined with the carry or borrow.
    q = q ^ carry ^ m;
    c.sr = (c.sr & ~SR_Q) | (q << 8);
    c.t = q == m;
}

OP(op_sub) { RN -= RM; }
// SUBC Rm,Rn 0011nnnnmmmm1010: Rn - Rm - T, T = borrow
OP(op_subc) {
    uint64_t d = static_cast<uint64_t>(RN) - RM - c.t;
    RN = static_cast<uint32_t>(d);
    c.t = (d >> 32) & 1;
}
// SUBV Rm,Rn 0011nnnnmmmm1011: T = signed overflow
OP(op_subv) {
    uint32_t a = RN, b = RM, d = a - b;
    RN = d;
    c.t = ((a ^ b) & (a ^ d)) >> 31;
}
OP(op_add) { RN += RM; }
// ADDC Rm,Rn 0011nnnnmmmm1110: Rn + Rm + T, T = carry
OP(op_addc) {
    uint64_t s = static_cast<uint64_t>(RN) + RM + c.t;
    RN = static_cast<uint32_t>(s);
    c.t = static_cast<uint32_t>(s >> 32);
}
// ADDV Rm,Rn 0011nnnnmmmm1111: T = signed overflow
OP(op_addv) {
    uint32_t a = RN, b = RM, s = a + b;
    RN = s;
    c.t = ((a ^ s) & (b ^ s)) >> 31;
}

// Shifts and rotates by one: T takes the bit shifted out.
OP(op_shll) {
    c.t = RN >> 31;
    RN <<= 1;
}
OP(op_dt) {
    RN -= 1;
    c.t = RN == 0;
}
OP(op_shlr) {
    c.t = RN & 1;
    RN >>= 1;
}
OP(op_shar) {
    c.t = RN & 1;
    RN = static_cast<uint32_t>(static_cast<int32_t>(RN) >> 1);
}
OP(op_rotl) {
    c.t = RN >> 31;
    RN = (RN << 1) | c.t;
}
OP(op_rotcl) {
    uint32_t out = RN >> 31;
    RN = (RN << 1) | c.t;
    c.t = out;
}
OP(op_rotr) {
    c.t = RN & 1;
    RN = (RN >> 1) | (c.t << 31);
}
OP(op_rotcr) {
    uint32_t out = RN & 1;
    RN = (RN >> 1) | (c.t << 31);
    c.t = out;
}
OP(op_shll2) { RN <<= 2; }
OP(op_shll8) { RN <<= 8; }
OP(op_shll16) { RN <<= 16; }
OP(op_shlr2) { RN >>= 2; }
OP(op_shlr8) { RN >>= 8; }
OP(op_shlr16) { RN >>= 16; }

// SHAD Rm,Rn 0100nnnnmmmm1100: left by Rm mod 32, or arithmetic right by
// (-Rm) mod 32; a negative count of 0 mod 32 leaves only sign bits.
OP(op_shad) {
    const uint32_t s = RM;
    uint32_t& rn = RN;
    if (static_cast<int32_t>(s) >= 0)
        rn <<= (s & 31);
    else if ((s & 31) == 0)
        rn = static_cast<uint32_t>(static_cast<int32_t>(rn) >> 31);
    else
        rn = static_cast<uint32_t>(static_cast<int32_t>(rn) >> ((0u - s) & 31));
}
// SHLD Rm,Rn 0100nnnnmmmm1101: as SHAD but logical; 0 mod 32 right gives 0.
OP(op_shld) {
    const uint32_t s = RM;
    uint32_t& rn = RN;
    if (static_cast<int32_t>(s) >= 0)
        rn <<= (s & 31);
    else if ((s & 31) == 0)
        rn = 0;
    else
        rn >>= ((0u - s) & 31);
}

OP(op_not) { RN = ~RM; }
OP(op_swap_b) {
    uint32_t v = RM;
    RN = (v & 0xFFFF0000) | ((v & 0xFF) << 8) | ((v >> 8) & 0xFF);
}
OP(op_swap_w) {
    uint32_t v = RM;
    RN = (v << 16) | (v >> 16);
}
// NEGC Rm,Rn 0110nnnnmmmm1010: 0 - Rm - T, T = borrow
OP(op_negc) {
    uint64_t d = 0 - static_cast<uint64_t>(RM) - c.t;
    RN = static_cast<uint32_t>(d);
    c.t = (d >> 32) & 1;
}
OP(op_neg) { RN = 0 - RM; }
OP(op_extu_b) { RN = RM & 0xFF; }
OP(op_extu_w) { RN = RM & 0xFFFF; }
OP(op_exts_b) { RN = static_cast<uint32_t>(static_cast<int8_t>(RM)); }
OP(op_exts_w) { RN = static_cast<uint32_t>(static_cast<int16_t>(RM)); }
// ADD #imm,Rn 0111nnnniiiiiiii (imm sign-extended)
OP(op_add_imm) { RN += static_cast<uint32_t>(simm8(op)); }
// MOVA @(disp,PC),R0 11000111dddddddd: ((address + 4) & ~3) + 4 * disp
OP(op_mova) { c.r[0] = ((c.pc + 2) & ~3u) + (uimm8(op) << 2); }
OP(op_and_imm) { c.r[0] &= uimm8(op); }
OP(op_xor_imm) { c.r[0] ^= uimm8(op); }
OP(op_or_imm) { c.r[0] |= uimm8(op); }
// MOV #imm,Rn 1110nnnniiiiiiii (imm sign-extended)
OP(op_mov_imm) { RN = static_cast<uint32_t>(simm8(op)); }

// Multiplies: MUL.L, MULU.W, MULS.W write MACL; DMULU.L, DMULS.L MACH:MACL.
OP(op_mul_l) { c.macl = RN * RM; }
// MAC and PR moves.
OP(op_clrmac) { c.mach = c.macl = 0; }
OP(op_sts_mach) { RN = c.mach; }
OP(op_sts_macl) { RN = c.macl; }
OP(op_sts_pr) { RN = c.pr; }
OP(op_lds_mach) { c.mach = RN; }
OP(op_lds_macl) { c.macl = RN; }
OP(op_lds_pr) { c.pr = RN; }
OP(op_mulu_w) { c.macl = (RN & 0xFFFF) * (RM & 0xFFFF); }
OP(op_muls_w) {
    c.macl = static_cast<uint32_t>(static_cast<int32_t>(static_cast<int16_t>(RN)) *
                                   static_cast<int32_t>(static_cast<int16_t>(RM)));
}
OP(op_dmulu_l) {
    uint64_t p = static_cast<uint64_t>(RN) * RM;
    c.mach = static_cast<uint32_t>(p >> 32);
    c.macl = static_cast<uint32_t>(p);
}
OP(op_dmuls_l) {
    int64_t p = static_cast<int64_t>(static_cast<int32_t>(RN)) * static_cast<int32_t>(RM);
    c.mach = static_cast<uint32_t>(static_cast<uint64_t>(p) >> 32);
    c.macl = static_cast<uint32_t>(p);
}

#undef OP
#undef RN
#undef RM

}  // namespace sh4::ops
