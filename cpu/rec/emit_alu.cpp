// Native bodies of the register-only integer instructions: moves, logic,
// arithmetic with carry, compares into T, shifts and rotates, multiplies
// into MACL or MACH:MACL and the MACH/MACL/PR transfers. Operands are read
// from and results written to the processor record, or to the host
// registers that cache the most used general registers (see
// Emitter::cached).
#include "cpu/rec/emit_groups.h"

namespace sh4rec::native {

using namespace cg;

namespace {

Operand t_bit() { return SH4REC_FIELD(t); }

// T = condition of comparing Rn with the second operand.
void compare(Compiler& c, Cond cond, Operand a, Operand b) {
    c.cmp(Width::W32, a, b);
    c.set_cond(cond, t_bit());
}

// Rn = Rn op Rm (or op imm): Rm goes to a host register first, so the
// operation is one read-modify-write of Rn.
void binary(Compiler& c, Op o, uint32_t n, Operand b) {
    if (b.kind == Operand::Kind::MEM) {
        c.mov(Mov::U32, reg(Reg::R0), b);
        b = reg(Reg::R0);
    }
    c.op(o, Width::W32, gpr(n), gpr(n), b);
}

// 64-bit arithmetic on zero-extended operands with T from bit 32:
// ADDC, SUBC, NEGC.
void with_carry(Compiler& c, Op o, uint32_t n, Operand left, uint32_t m) {
    c.mov(Mov::U32, reg(Reg::R0), left);
    c.mov(Mov::U32, reg(Reg::R1), gpr(m));
    c.mov(Mov::U32, reg(Reg::R2), t_bit());
    c.op(o, Width::W64, reg(Reg::R0), reg(Reg::R0), reg(Reg::R1));
    c.op(o, Width::W64, reg(Reg::R0), reg(Reg::R0), reg(Reg::R2));
    c.mov(Mov::U32, gpr(n), reg(Reg::R0));
    c.op(Op::LSHR, Width::W64, reg(Reg::R0), reg(Reg::R0), imm(32));
    c.op(Op::AND, Width::W32, t_bit(), reg(Reg::R0), imm(1));
}

// ROTCL and ROTCR: through T, the bit rotated out goes to T.
void rotate_with_t(Compiler& c, uint32_t n, bool left) {
    c.mov(Mov::U32, reg(Reg::R0), gpr(n));
    c.mov(Mov::U32, reg(Reg::R2), t_bit());
    if (left) {
        c.op(Op::LSHR, Width::W32, reg(Reg::R1), reg(Reg::R0), imm(31));
        c.op(Op::SHL, Width::W32, reg(Reg::R0), reg(Reg::R0), imm(1));
    } else {
        c.op(Op::AND, Width::W32, reg(Reg::R1), reg(Reg::R0), imm(1));
        c.op(Op::LSHR, Width::W32, reg(Reg::R0), reg(Reg::R0), imm(1));
        c.op(Op::SHL, Width::W32, reg(Reg::R2), reg(Reg::R2), imm(31));
    }
    c.op(Op::OR, Width::W32, gpr(n), reg(Reg::R0), reg(Reg::R2));
    c.mov(Mov::U32, t_bit(), reg(Reg::R1));
}

// DMULU.L and DMULS.L: the 64-bit product of the zero- or sign-extended
// registers into MACH:MACL.
void multiply_wide(Compiler& c, uint32_t n, uint32_t m, bool is_signed) {
    c.mov(is_signed ? Mov::S32 : Mov::U32, reg(Reg::R0), gpr(n));
    c.mov(is_signed ? Mov::S32 : Mov::U32, reg(Reg::R1), gpr(m));
    c.op(Op::MUL, Width::W64, reg(Reg::R0), reg(Reg::R0), reg(Reg::R1));
    c.mov(Mov::U32, SH4REC_FIELD(macl), reg(Reg::R0));
    c.op(Op::LSHR, Width::W64, reg(Reg::R0), reg(Reg::R0), imm(32));
    c.mov(Mov::U32, SH4REC_FIELD(mach), reg(Reg::R0));
}

// SHAD and SHLD: left by Rm & 31 for Rm >= 0; right by (-Rm) & 31
// otherwise, where a count of 0 means 32 (all sign bits, or 0).
void dynamic_shift(Compiler& c, uint32_t n, uint32_t m, bool arithmetic) {
    Label right = c.new_label();
    Label full = c.new_label();
    Label done = c.new_label();
    c.mov(Mov::U32, reg(Reg::R1), gpr(m));
    c.mov(Mov::U32, reg(Reg::R0), gpr(n));
    c.jump_if(Cond::LT_S, Width::W32, reg(Reg::R1), imm(0), right);
    c.op(Op::AND, Width::W32, reg(Reg::R1), reg(Reg::R1), imm(31));
    c.op(Op::SHL, Width::W32, gpr(n), reg(Reg::R0), reg(Reg::R1));
    c.jump(done);
    c.bind(right);
    c.op(Op::SUB, Width::W32, reg(Reg::R1), imm(0), reg(Reg::R1));
    c.op(Op::AND, Width::W32, reg(Reg::R1), reg(Reg::R1), imm(31));
    c.jump_if(Cond::EQ, Width::W32, reg(Reg::R1), imm(0), full);
    c.op(arithmetic ? Op::ASHR : Op::LSHR, Width::W32, gpr(n), reg(Reg::R0), reg(Reg::R1));
    c.jump(done);
    c.bind(full);
    if (arithmetic) c.op(Op::ASHR, Width::W32, gpr(n), reg(Reg::R0), imm(31));
    else c.mov(Mov::U32, gpr(n), imm(0));
    c.bind(done);
}

bool emit_group0(Compiler& c, uint16_t op, uint32_t n, uint32_t m) {
    switch (op) {
    case 0x0008: c.mov(Mov::U32, t_bit(), imm(0)); return true;   // CLRT
    case 0x0018: c.mov(Mov::U32, t_bit(), imm(1)); return true;   // SETT
    case 0x0009: return true;                                     // NOP
    default: break;
    }
    switch (op & 0xF0FF) {
    case 0x0029: c.mov(Mov::U32, gpr(n), t_bit()); return true;                // MOVT
    case 0x000A: c.mov(Mov::U32, gpr(n), SH4REC_FIELD(mach)); return true;     // STS MACH
    case 0x001A: c.mov(Mov::U32, gpr(n), SH4REC_FIELD(macl)); return true;     // STS MACL
    case 0x002A: c.mov(Mov::U32, gpr(n), SH4REC_FIELD(pr)); return true;       // STS PR
    default: break;
    }
    if ((op & 0xF00F) == 0x0007) {  // MUL.L
        c.op(Op::MUL, Width::W32, SH4REC_FIELD(macl), gpr(n), gpr(m));
        return true;
    }
    return false;
}

bool emit_group2(Compiler& c, uint16_t op, uint32_t n, uint32_t m) {
    switch (op & 0xF) {
    case 0x8: c.test(Width::W32, gpr(n), gpr(m)); c.set_cond(Cond::EQ, t_bit()); return true;  // TST
    case 0x9: binary(c, Op::AND, n, gpr(m)); return true;
    case 0xA: binary(c, Op::XOR, n, gpr(m)); return true;
    case 0xB: binary(c, Op::OR, n, gpr(m)); return true;
    case 0xE:  // MULU.W
    case 0xF:  // MULS.W
        c.mov((op & 1) ? Mov::S16 : Mov::U16, reg(Reg::R0), gpr(n));
        c.mov((op & 1) ? Mov::S16 : Mov::U16, reg(Reg::R1), gpr(m));
        c.op(Op::MUL, Width::W32, SH4REC_FIELD(macl), reg(Reg::R0), reg(Reg::R1));
        return true;
    default: return false;
    }
}

bool emit_group3(Compiler& c, uint16_t op, uint32_t n, uint32_t m) {
    switch (op & 0xF) {
    case 0x0: compare(c, Cond::EQ, gpr(n), gpr(m)); return true;
    case 0x2: compare(c, Cond::GE_U, gpr(n), gpr(m)); return true;
    case 0x3: compare(c, Cond::GE_S, gpr(n), gpr(m)); return true;
    case 0x6: compare(c, Cond::GT_U, gpr(n), gpr(m)); return true;
    case 0x7: compare(c, Cond::GT_S, gpr(n), gpr(m)); return true;
    case 0x5: multiply_wide(c, n, m, false); return true;          // DMULU.L
    case 0x8: binary(c, Op::SUB, n, gpr(m)); return true;
    case 0xA: with_carry(c, Op::SUB, n, gpr(n), m); return true;   // SUBC
    case 0xC: binary(c, Op::ADD, n, gpr(m)); return true;
    case 0xD: multiply_wide(c, n, m, true); return true;           // DMULS.L
    case 0xE: with_carry(c, Op::ADD, n, gpr(n), m); return true;   // ADDC
    default: return false;
    }
}

bool emit_group4(Compiler& c, uint16_t op, uint32_t n, uint32_t m) {
    switch (op & 0xF0FF) {
    case 0x4000:  // SHLL
    case 0x4020:  // SHAL
        c.op(Op::LSHR, Width::W32, t_bit(), gpr(n), imm(31));
        binary(c, Op::SHL, n, imm(1));
        return true;
    case 0x4001:  // SHLR
    case 0x4021:  // SHAR
        c.op(Op::AND, Width::W32, t_bit(), gpr(n), imm(1));
        binary(c, (op & 0x20) ? Op::ASHR : Op::LSHR, n, imm(1));
        return true;
    case 0x4004:  // ROTL: the carry is the bit rotated round
    case 0x4005:  // ROTR
        c.op((op & 1) ? Op::ROTR : Op::ROTL, Width::W32, gpr(n), gpr(n), imm(1));
        c.set_cond(Cond::CARRY, t_bit());
        return true;
    case 0x4024: rotate_with_t(c, n, true); return true;   // ROTCL
    case 0x4025: rotate_with_t(c, n, false); return true;  // ROTCR
    case 0x4008: binary(c, Op::SHL, n, imm(2)); return true;
    case 0x4018: binary(c, Op::SHL, n, imm(8)); return true;
    case 0x4028: binary(c, Op::SHL, n, imm(16)); return true;
    case 0x4009: binary(c, Op::LSHR, n, imm(2)); return true;
    case 0x4019: binary(c, Op::LSHR, n, imm(8)); return true;
    case 0x4029: binary(c, Op::LSHR, n, imm(16)); return true;
    case 0x400A: c.mov(Mov::U32, SH4REC_FIELD(mach), gpr(n)); return true;  // LDS Rm,MACH
    case 0x401A: c.mov(Mov::U32, SH4REC_FIELD(macl), gpr(n)); return true;
    case 0x402A: c.mov(Mov::U32, SH4REC_FIELD(pr), gpr(n)); return true;
    case 0x4010:  // DT: the host flags of the subtraction give T
        binary(c, Op::SUB, n, imm(1));
        c.set_cond(Cond::EQ, t_bit());
        return true;
    case 0x4011: compare(c, Cond::GE_S, gpr(n), imm(0)); return true;  // CMP/PZ
    case 0x4015: compare(c, Cond::GT_S, gpr(n), imm(0)); return true;  // CMP/PL
    default: break;
    }
    if ((op & 0xF00E) == 0x400C) {  // SHAD, SHLD
        dynamic_shift(c, n, m, (op & 1) == 0);
        return true;
    }
    return false;
}

bool emit_group6(Compiler& c, uint16_t op, uint32_t n, uint32_t m) {
    switch (op & 0xF) {
    case 0x3: c.mov(Mov::U32, gpr(n), gpr(m)); return true;                          // MOV
    case 0x7: c.op(Op::XOR, Width::W32, gpr(n), gpr(m), imm(0xFFFFFFFF)); return true;  // NOT
    case 0x9:  // SWAP.W
        c.mov(Mov::U32, reg(Reg::R0), gpr(m));
        c.op(Op::SHL, Width::W32, reg(Reg::R1), reg(Reg::R0), imm(16));
        c.op(Op::LSHR, Width::W32, reg(Reg::R0), reg(Reg::R0), imm(16));
        c.op(Op::OR, Width::W32, gpr(n), reg(Reg::R0), reg(Reg::R1));
        return true;
    case 0xA: with_carry(c, Op::SUB, n, imm(0), m); return true;                     // NEGC
    case 0xB: c.op(Op::SUB, Width::W32, gpr(n), imm(0), gpr(m)); return true;          // NEG
    case 0xC: c.mov(Mov::U8, reg(Reg::R0), gpr(m)); break;                           // EXTU.B
    case 0xD: c.mov(Mov::U16, reg(Reg::R0), gpr(m)); break;                          // EXTU.W
    case 0xE: c.mov(Mov::S8, reg(Reg::R0), gpr(m)); break;                           // EXTS.B
    case 0xF: c.mov(Mov::S16, reg(Reg::R0), gpr(m)); break;                          // EXTS.W
    default: return false;
    }
    c.mov(Mov::U32, gpr(n), reg(Reg::R0));
    return true;
}

// R0 with an 8-bit immediate, and ADD/MOV #imm,Rn.
bool emit_immediate(Compiler& c, uint16_t op, uint32_t n) {
    const int64_t s = sext8(op);
    const int64_t u = op & 0xFF;
    if ((op & 0xF000) == 0x7000) {
        binary(c, Op::ADD, n, imm(s));
        return true;
    }
    if ((op & 0xF000) == 0xE000) {
        c.mov(Mov::U32, gpr(n), imm(static_cast<uint32_t>(s)));
        return true;
    }
    switch (op & 0xFF00) {
    case 0x8800: compare(c, Cond::EQ, gpr(0), imm(s)); return true;  // CMP/EQ #imm,R0
    case 0xC800: c.test(Width::W32, gpr(0), imm(u)); c.set_cond(Cond::EQ, t_bit()); return true;
    case 0xC900: binary(c, Op::AND, 0, imm(u)); return true;
    case 0xCA00: binary(c, Op::XOR, 0, imm(u)); return true;
    case 0xCB00: binary(c, Op::OR, 0, imm(u)); return true;
    default: return false;
    }
}

}  // namespace

bool emit_alu(Emitter& e, uint16_t op) {
    Compiler& c = e.c;
    const uint32_t n = field_n(op), m = field_m(op);
    switch (op >> 12) {
    case 0x0: return emit_group0(c, op, n, m);
    case 0x2: return emit_group2(c, op, n, m);
    case 0x3: return emit_group3(c, op, n, m);
    case 0x4: return emit_group4(c, op, n, m);
    case 0x6: return emit_group6(c, op, n, m);
    default: return emit_immediate(c, op, n);
    }
}

}  // namespace sh4rec::native
