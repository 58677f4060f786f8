// Native bodies of the FPU instructions in single precision (the build's
// guards have made sure FD is clear and, where it matters, PR or SZ as the
// variant expects), and the calls of the FPU routines that are not inline.
#include "cpu/fp_bits.h"
#include "cpu/rec/emit_groups.h"

namespace sh4rec {

using namespace cg;

namespace {

using native::fr;
using native::gpr;
using native::pair_word;

constexpr int64_t kDefaultNan = 0x7FC00000;

// FRn = the result in `r`; a NaN becomes the default NaN.
void store_canonical(Compiler& c, uint32_t n, FReg r) {
    Label nan = c.new_label();
    Label done = c.new_label();
    c.jump_if_nan(r, nan);
    c.fmov(fr(n), r);
    c.jump(done);
    c.bind(nan);
    c.mov(Mov::U32, fr(n), imm(kDefaultNan));
    c.bind(done);
}

// FRn = FRn op FRm on the host.
void arithmetic(Compiler& c, FOp o, uint32_t n, uint32_t m) {
    c.fmov(FReg::FR0, fr(n));
    c.fmov(FReg::FR1, fr(m));
    c.fop(o, FReg::FR0, FReg::FR1);
    store_canonical(c, n, FReg::FR0);
}

// FCMP/EQ and FCMP/GT: ordered, so a NaN operand gives T = 0.
void compare(Compiler& c, bool equal, uint32_t n, uint32_t m) {
    c.fmov(FReg::FR0, fr(n));
    c.fmov(FReg::FR1, fr(m));
    c.fcmp(FReg::FR0, FReg::FR1);
    if (!equal) {
        c.set_cond(Cond::GT_U, SH4REC_FIELD(t));  // above: ordered and greater
        return;
    }
    // Equal sets ZF; unordered sets ZF and CF together.
    Label done = c.new_label();
    c.set_cond(Cond::EQ, SH4REC_FIELD(t));
    c.jump_if(Cond::GE_U, done);
    c.mov(Mov::U32, SH4REC_FIELD(t), imm(0));
    c.bind(done);
}

// FRn (or the pair) = the word(s) read at the address in ADDRESS.
void fload(Emitter& e, uint32_t n, int variant) {
    Compiler& c = e.c;
    if (variant == 0) {
        c.mov(Mov::U32, reg(Reg::R1), ADDRESS);
        e.emit_read(4, false);
        c.mov(Mov::U32, fr(n), reg(Reg::R0));
        return;
    }
    for (uint32_t w = 0; w < 2; ++w) {
        c.op(Op::ADD, Width::W32, reg(Reg::R1), ADDRESS, imm(4 * w));
        e.emit_read(4, false);
        c.mov(Mov::U32, pair_word(n, w), reg(Reg::R0));
    }
}

// FRm (or the pair) written at the address in ADDRESS.
void fstore(Emitter& e, uint32_t m, int variant) {
    Compiler& c = e.c;
    if (variant == 0) {
        c.mov(Mov::U32, reg(Reg::R1), ADDRESS);
        c.mov(Mov::U32, reg(Reg::R2), fr(m));
        e.emit_write(4);
        return;
    }
    for (uint32_t w = 0; w < 2; ++w) {
        c.op(Op::ADD, Width::W32, reg(Reg::R1), ADDRESS, imm(4 * w));
        c.mov(Mov::U32, reg(Reg::R2), pair_word(m, w));
        e.emit_write(4);
    }
}

void fmov_forms(Emitter& e, uint16_t op, int variant) {
    Compiler& c = e.c;
    const uint32_t n = native::field_n(op), m = native::field_m(op);
    const int64_t step = variant == 0 ? 4 : 8;
    switch (op & 0xF) {
    case 0x6:  // FMOV @(R0,Rm),FRn
        c.op(Op::ADD, Width::W32, ADDRESS, gpr(0), gpr(m));
        fload(e, n, variant);
        return;
    case 0x7:  // FMOV FRm,@(R0,Rn)
        c.op(Op::ADD, Width::W32, ADDRESS, gpr(0), gpr(n));
        fstore(e, m, variant);
        return;
    case 0x8:  // FMOV @Rm,FRn
        c.mov(Mov::U32, ADDRESS, gpr(m));
        fload(e, n, variant);
        return;
    case 0x9:  // FMOV @Rm+,FRn
        c.mov(Mov::U32, ADDRESS, gpr(m));
        fload(e, n, variant);
        c.op(Op::ADD, Width::W32, gpr(m), gpr(m), imm(step));
        return;
    case 0xA:  // FMOV FRm,@Rn
        c.mov(Mov::U32, ADDRESS, gpr(n));
        fstore(e, m, variant);
        return;
    case 0xB:  // FMOV FRm,@-Rn: written before the register changes
        c.op(Op::SUB, Width::W32, ADDRESS, gpr(n), imm(step));
        fstore(e, m, variant);
        c.mov(Mov::U32, gpr(n), ADDRESS);
        return;
    case 0xC:  // FMOV FRm,FRn
        if (variant == 0) {
            c.mov(Mov::U32, fr(n), fr(m));
        } else {
            c.mov(Mov::U32, reg(Reg::R0), pair_word(m, 0));
            c.mov(Mov::U32, reg(Reg::R1), pair_word(m, 1));
            c.mov(Mov::U32, pair_word(n, 0), reg(Reg::R0));
            c.mov(Mov::U32, pair_word(n, 1), reg(Reg::R1));
        }
        return;
    default: return;
    }
}

// FRn = the sine of the angle in R0 (16 bits) from the half-turn table,
// negated for the second half; R0 is kept, R1-R3 clobbered.
void table_sine(Compiler& c, uint32_t n) {
    c.mov(Mov::P, reg(Reg::R3), imm(static_cast<int64_t>(reinterpret_cast<uintptr_t>(sh4::fsca_table))));
    c.op(Op::AND, Width::W32, reg(Reg::R1), reg(Reg::R0), imm(0x7FFF));
    c.mov(Mov::U32, reg(Reg::R1), mem(Reg::R3, Reg::R1, 2));
    c.op(Op::LSHR, Width::W32, reg(Reg::R2), reg(Reg::R0), imm(15));
    c.op(Op::SHL, Width::W32, reg(Reg::R2), reg(Reg::R2), imm(31));
    c.op(Op::XOR, Width::W32, fr(n), reg(Reg::R1), reg(Reg::R2));
}

// FSCA FPUL,DRn: sine into FRn, cosine (a quarter turn on) into FRn+1.
void fsca(Compiler& c, uint32_t n) {
    c.mov(Mov::U16, reg(Reg::R0), SH4REC_FIELD(fpul));
    table_sine(c, n);
    c.op(Op::ADD, Width::W32, reg(Reg::R0), reg(Reg::R0), imm(0x4000));
    c.mov(Mov::U16, reg(Reg::R0), reg(Reg::R0));
    table_sine(c, n + 1);
}

// 0xFnmD by its m field.
void fnmd(Emitter& e, uint16_t op) {
    Compiler& c = e.c;
    const uint32_t n = native::field_n(op);
    switch ((op >> 4) & 15) {
    case 0x0: c.mov(Mov::U32, fr(n), SH4REC_FIELD(fpul)); return;   // FSTS
    case 0x1: c.mov(Mov::U32, SH4REC_FIELD(fpul), fr(n)); return;   // FLDS
    case 0x2:                                                        // FLOAT
        c.fconv_from_s32(FReg::FR0, SH4REC_FIELD(fpul));
        c.fmov(fr(n), FReg::FR0);
        return;
    case 0x3:  // FTRC FRm,FPUL
        c.fmov(FReg::FR0, fr(n));
        c.fconv_to_s32_saturating(SH4REC_FIELD(fpul), FReg::FR0);
        return;
    case 0x4: c.op(Op::XOR, Width::W32, fr(n), fr(n), imm(0x80000000)); return;  // FNEG
    case 0x5: c.op(Op::AND, Width::W32, fr(n), fr(n), imm(0x7FFFFFFF)); return;  // FABS
    case 0x6: e.emit_helper_call(reinterpret_cast<const void*>(&fsqrt), op); return;
    case 0x7: e.emit_helper_call(reinterpret_cast<const void*>(&fsrra), op); return;
    case 0x8: c.mov(Mov::U32, fr(n), imm(0)); return;                // FLDI0
    case 0x9: c.mov(Mov::U32, fr(n), imm(0x3F800000)); return;       // FLDI1
    case 0xA: case 0xB: return;  // FCNVSD, FCNVDS: nothing with PR clear
    case 0xE: {  // FIPR FVm,FVn
        const uint32_t field = (op >> 8) & 15;
        const uint32_t fv_n = field & 0xC, fv_m = (field & 3) * 4;
        c.dot4(fr(fv_m), fr(fv_n), fr(fv_n + 3), sh4::ops::QNAN_S);
        return;
    }
    case 0xF:
        if (op == 0xF3FD) {  // FSCHG
            c.op(Op::XOR, Width::W32, SH4REC_FIELD(fpscr), SH4REC_FIELD(fpscr), imm(sh4::FPSCR_SZ));
        } else if (op == 0xFBFD) {
            e.call_pure(reinterpret_cast<const void*>(&frchg), {reg(CPU)});
        } else if ((op & 0x0100) == 0) {
            fsca(c, (op >> 8) & 0xE);
        } else {
            c.transform4(native::xf(0), fr((op >> 8) & 0xC), sh4::ops::QNAN_S);  // FTRV XMTRX,FVn
        }
        return;
    default: return;
    }
}

}  // namespace

void Emitter::emit_helper_call(const void* fn, uint16_t op) {
    call_pure(fn, {reg(CPU), imm((op >> 8) & 15)});
}

void Emitter::emit_fp(uint32_t, uint16_t op, int variant) {
    const uint32_t n = native::field_n(op), m = native::field_m(op);
    if (op < 0xF000) {
        switch (op & 0xF0FF) {
        case 0x005A: c.mov(Mov::U32, gpr(n), SH4REC_FIELD(fpul)); return;   // STS FPUL,Rn
        case 0x006A: c.mov(Mov::U32, gpr(n), SH4REC_FIELD(fpscr)); return;  // STS FPSCR,Rn
        case 0x405A: c.mov(Mov::U32, SH4REC_FIELD(fpul), gpr(n)); return;   // LDS Rm,FPUL
        case 0x4052:                                                        // STS.L FPUL,@-Rn
        case 0x4062:                                                        // STS.L FPSCR,@-Rn
            c.mov(Mov::U32, reg(Reg::R2), (op & 0x0020) ? SH4REC_FIELD(fpscr) : SH4REC_FIELD(fpul));
            native::emit_store_decrement(*this, n, 4);
            return;
        case 0x4056:  // LDS.L @Rm+,FPUL
            c.mov(Mov::U32, reg(Reg::R1), gpr(n));
            emit_read(4, false);
            c.mov(Mov::U32, SH4REC_FIELD(fpul), reg(Reg::R0));
            c.op(Op::ADD, Width::W32, gpr(n), gpr(n), imm(4));
            return;
        default: return;
        }
    }
    switch (op & 0xF) {
    case 0x0: arithmetic(c, FOp::ADD, n, m); return;
    case 0x1: arithmetic(c, FOp::SUB, n, m); return;
    case 0x2: arithmetic(c, FOp::MUL, n, m); return;
    case 0x3: arithmetic(c, FOp::DIV, n, m); return;
    case 0x4: compare(c, true, n, m); return;
    case 0x5: compare(c, false, n, m); return;
    case 0xD: fnmd(*this, op); return;
    case 0xE:  // FMAC FR0,FRm,FRn
        if (!Compiler::has_fused_multiply_add()) {
            call_pure(reinterpret_cast<const void*>(&fmac), {reg(CPU), imm(n), imm(m)});
            return;
        }
        c.fmov(FReg::FR0, fr(0));
        c.fmov(FReg::FR1, fr(m));
        c.fmov(FReg::FR2, fr(n));
        c.fmadd(FReg::FR2, FReg::FR0, FReg::FR1);
        store_canonical(c, n, FReg::FR2);
        return;
    default: fmov_forms(*this, op, variant); return;
    }
}

}  // namespace sh4rec
