// Native bodies of the FPU instructions in single precision (the build's
// guards have made sure FD is clear and, where it matters, PR or SZ as the
// variant expects), and the calls of the FPU routines that are not inline.
#include <algorithm>
#include <cstring>

#include "cpu/fp_bits.h"
#include "cpu/rec/emit_groups.h"

namespace sh4rec {

using namespace cg;

namespace {

using native::fr;
using native::gpr;
using native::pair_word;

constexpr uint32_t kDefaultNan = sh4::ops::QNAN_S;

// Where FRn lives in this build: its kept host register or the record.
FLoc loc(const Emitter& e, uint32_t n) {
    const int8_t k = e.fcached[n & 15];
    return k >= 0 ? floc(kept_freg(k)) : floc(fr(n));
}

// Word `word` of the pair a register field names with FPSCR.SZ set.
FLoc pair_loc(const Emitter& e, uint32_t r, uint32_t word) {
    return (r & 1) != 0 ? floc(pair_word(r, word)) : loc(e, (r & 14) + word);
}

// FRn in a register for reading: its own when kept, else loaded into `scratch`.
FReg read(Emitter& e, uint32_t n, FReg scratch) {
    const FLoc l = loc(e, n);
    if (l.in_reg) return l.r;
    e.c.fmov(scratch, l.m);
    return scratch;
}

void to_gp(Compiler& c, Reg r, const FLoc& l) {
    if (l.in_reg) c.fmov(reg(r), l.r);
    else c.mov(Mov::U32, reg(r), l.m);
}

void from_gp(Compiler& c, const FLoc& l, Reg r) {
    if (l.in_reg) c.fmov(l.r, reg(r));
    else c.mov(Mov::U32, l.m, reg(r));
}

// A 32-bit copy between any two places (FPUL included).
void copy(Compiler& c, const FLoc& dst, const FLoc& src) {
    if (src.in_reg) c.fmov(dst, src.r);
    else if (dst.in_reg) c.fmov(dst.r, src.m);
    else c.mov(Mov::U32, dst.m, src.m);
}

void set_bits(Compiler& c, const FLoc& dst, uint32_t bits) {
    if (dst.in_reg) c.fset(dst.r, bits);
    else c.mov(Mov::U32, dst.m, imm(bits));
}

// Out-of-line code that makes the NaNs among `dst` the default NaN; bind
// the result's `back` where the code goes on.
Emitter::FixUp fixup(Emitter& e, std::initializer_list<FLoc> dst) {
    Emitter::FixUp f{e.c.new_label(), e.c.new_label(), {}, 0};
    for (const FLoc& d : dst) f.dst[f.count++] = d;
    e.fixups.push_back(f);
    return e.fixups.back();
}

// `dst` = the result in `r`; a NaN becomes the default NaN out of line.
void store_canonical(Emitter& e, const FLoc& dst, FReg r) {
    Compiler& c = e.c;
    c.fmov(dst, r);
    const Emitter::FixUp f = fixup(e, {dst});
    c.jump_if_nan(r, f.entry);
    c.bind(f.back);
}

// FRn = FRn op FRm on the host, in FRn's own register when it is kept.
void arithmetic(Emitter& e, FOp o, uint32_t n, uint32_t m) {
    const FLoc dn = loc(e, n);
    const FReg acc = dn.in_reg ? dn.r : FReg::FR0;
    if (!dn.in_reg) e.c.fmov(acc, dn.m);
    e.c.fop(o, acc, read(e, m, FReg::FR1));
    store_canonical(e, dn, acc);
}

// FCMP/EQ and FCMP/GT: ordered, so a NaN operand gives T = 0.
void compare(Emitter& e, bool equal, uint32_t n, uint32_t m) {
    Compiler& c = e.c;
    c.fcmp(read(e, n, FReg::FR0), read(e, m, FReg::FR1));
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
        from_gp(c, loc(e, n), Reg::R0);
        return;
    }
    for (uint32_t w = 0; w < 2; ++w) {
        c.op(Op::ADD, Width::W32, reg(Reg::R1), ADDRESS, imm(4 * w));
        e.emit_read(4, false);
        from_gp(c, pair_loc(e, n, w), Reg::R0);
    }
}

// FRm (or the pair) written at the address in ADDRESS.
void fstore(Emitter& e, uint32_t m, int variant) {
    Compiler& c = e.c;
    if (variant == 0) {
        c.mov(Mov::U32, reg(Reg::R1), ADDRESS);
        to_gp(c, Reg::R2, loc(e, m));
        e.emit_write(4);
        return;
    }
    for (uint32_t w = 0; w < 2; ++w) {
        c.op(Op::ADD, Width::W32, reg(Reg::R1), ADDRESS, imm(4 * w));
        to_gp(c, Reg::R2, pair_loc(e, m, w));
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
    case 0xC:  // FMOV FRm,FRn; pairs are whole and never half-overlap
        if (variant == 0) {
            copy(c, loc(e, n), loc(e, m));
        } else {
            for (uint32_t w = 0; w < 2; ++w) copy(c, pair_loc(e, n, w), pair_loc(e, m, w));
        }
        return;
    default: return;
    }
}

// FRn = the sine of the angle in R0 (16 bits) from the half-turn table
// (its address in R3), negated for the second half; R0 and R3 are kept,
// R1 and R2 clobbered.
void table_sine(Emitter& e, uint32_t n) {
    Compiler& c = e.c;
    c.op(Op::AND, Width::W32, reg(Reg::R1), reg(Reg::R0), imm(0x7FFF));
    c.mov(Mov::U32, reg(Reg::R1), mem(Reg::R3, Reg::R1, 2));
    c.op(Op::LSHR, Width::W32, reg(Reg::R2), reg(Reg::R0), imm(15));
    c.op(Op::SHL, Width::W32, reg(Reg::R2), reg(Reg::R2), imm(31));
    c.op(Op::XOR, Width::W32, reg(Reg::R1), reg(Reg::R1), reg(Reg::R2));
    from_gp(c, loc(e, n), Reg::R1);
}

// FSCA FPUL,DRn: sine into FRn, cosine (a quarter turn on) into FRn+1.
void fsca(Emitter& e, uint32_t n) {
    Compiler& c = e.c;
    c.mov(Mov::U16, reg(Reg::R0), SH4REC_FIELD(fpul));
    c.mov(Mov::P, reg(Reg::R3), imm(static_cast<int64_t>(reinterpret_cast<uintptr_t>(sh4::fsca_table))));
    table_sine(e, n);
    c.op(Op::ADD, Width::W32, reg(Reg::R0), reg(Reg::R0), imm(0x4000));
    c.mov(Mov::U16, reg(Reg::R0), reg(Reg::R0));
    table_sine(e, n + 1);
}

// 0xFnmD by its m field.
void fnmd(Emitter& e, uint16_t op) {
    Compiler& c = e.c;
    const uint32_t n = native::field_n(op);
    const FLoc dn = loc(e, n);
    const FLoc fpul = floc(SH4REC_FIELD(fpul));
    switch ((op >> 4) & 15) {
    case 0x0: copy(c, dn, fpul); return;   // FSTS
    case 0x1: copy(c, fpul, dn); return;   // FLDS
    case 0x2:                              // FLOAT
        c.fconv_from_s32(dn.in_reg ? dn.r : FReg::FR0, SH4REC_FIELD(fpul));
        if (!dn.in_reg) c.fmov(dn.m, FReg::FR0);
        return;
    case 0x3:  // FTRC FRm,FPUL
        c.fconv_to_s32_saturating(SH4REC_FIELD(fpul), read(e, n, FReg::FR0));
        return;
    case 0x4:  // FNEG
        if (dn.in_reg) c.fneg(dn.r);
        else c.op(Op::XOR, Width::W32, dn.m, dn.m, imm(0x80000000));
        return;
    case 0x5:  // FABS
        if (dn.in_reg) c.fabs(dn.r);
        else c.op(Op::AND, Width::W32, dn.m, dn.m, imm(0x7FFFFFFF));
        return;
    case 0x6: e.emit_helper_call(reinterpret_cast<const void*>(&fsqrt), op); return;
    case 0x7: e.emit_helper_call(reinterpret_cast<const void*>(&fsrra), op); return;
    case 0x8: set_bits(c, dn, 0); return;           // FLDI0
    case 0x9: set_bits(c, dn, 0x3F800000); return;  // FLDI1
    case 0xA: case 0xB: return;  // FCNVSD, FCNVDS: nothing with PR clear
    case 0xE: {  // FIPR FVm,FVn
        const uint32_t field = (op >> 8) & 15;
        const uint32_t fv_n = field & 0xC, fv_m = (field & 3) * 4;
        FLoc a[4], b[4];
        for (uint32_t i = 0; i < 4; ++i) {
            a[i] = loc(e, fv_m + i);
            b[i] = loc(e, fv_n + i);
        }
        const Emitter::FixUp f = fixup(e, {loc(e, fv_n + 3)});
        c.dot4(a, b, f.dst[0], f.entry);
        c.bind(f.back);
        return;
    }
    case 0xF:
        if (op == 0xF3FD) {  // FSCHG
            c.op(Op::XOR, Width::W32, SH4REC_FIELD(fpscr), SH4REC_FIELD(fpscr), imm(sh4::FPSCR_SZ));
        } else if (op == 0xFBFD) {
            e.call_pure(reinterpret_cast<const void*>(&frchg), {reg(CPU)});
        } else if ((op & 0x0100) == 0) {
            fsca(e, (op >> 8) & 0xE);
        } else {  // FTRV XMTRX,FVn
            const uint32_t fv_n = (op >> 8) & 0xC;
            const Emitter::FixUp f =
                fixup(e, {loc(e, fv_n), loc(e, fv_n + 1), loc(e, fv_n + 2), loc(e, fv_n + 3)});
            const FLoc v[4] = {f.dst[0], f.dst[1], f.dst[2], f.dst[3]};
            c.transform4(native::xf(0), v, f.entry);
            c.bind(f.back);
        }
        return;
    default: return;
    }
}

// Uses of each FP register by an instruction, for the choice of the kept ones.
void count_fr_uses(uint16_t op, uint64_t (&uses)[16]) {
    const uint32_t n = native::field_n(op), m = native::field_m(op);
    switch (op & 0xF) {
    case 0x0: case 0x1: case 0x2: case 0x3: case 0x4: case 0x5: case 0xC:
        ++uses[n];
        ++uses[m];
        return;
    case 0xE:
        ++uses[n];
        ++uses[m];
        ++uses[0];
        return;
    case 0x6: case 0x8: case 0x9: ++uses[n]; return;
    case 0x7: case 0xA: case 0xB: ++uses[m]; return;
    case 0xD: break;
    default: return;
    }
    switch (m) {
    case 0xE:
        for (uint32_t i = 0; i < 4; ++i) {
            ++uses[(n & 0xC) + i];
            ++uses[(n & 3) * 4 + i];
        }
        return;
    case 0xF:
        if (op == 0xF3FD || op == 0xFBFD) return;
        if ((op & 0x0100) == 0) {
            uses[n & 0xE] += 1;
            uses[(n & 0xE) + 1] += 1;
        } else {
            for (uint32_t i = 0; i < 4; ++i) ++uses[(n & 0xC) + i];
        }
        return;
    case 0xA: case 0xB: return;
    default: ++uses[n]; return;
    }
}

}  // namespace

void Emitter::choose_fcached(const std::vector<uint32_t>& program) {
    fcached.fill(-1);
    if (switches.no_fp) return;
    uint64_t uses[16] = {};
    for (uint32_t off : program) {
        uint16_t op;
        std::memcpy(&op, ram + off, 2);
        if (op >= 0xF000 && fp_class(op) != 0) count_fr_uses(op, uses);
    }
    int order[16];
    for (int i = 0; i < 16; ++i) order[i] = i;
    std::stable_sort(order, order + 16, [&](int x, int y) { return uses[x] > uses[y]; });
    for (int k = 0; k < FREG_KEPT; ++k)
        if (uses[order[k]] != 0) fcached[order[k]] = static_cast<int8_t>(k);
}

void Emitter::save_fcached() {
    for (uint32_t n = 0; n < 16; ++n)
        if (fcached[n] >= 0) c.fmov(fr(n), kept_freg(fcached[n]));
}

void Emitter::load_fcached() {
    for (uint32_t n = 0; n < 16; ++n)
        if (fcached[n] >= 0) c.fmov(kept_freg(fcached[n]), fr(n));
}

void Emitter::emit_fixups() {
    for (const FixUp& f : fixups) {
        c.bind(f.entry);
        if (f.count == 1) set_bits(c, f.dst[0], kDefaultNan);
        else
            for (int i = 0; i < f.count; ++i) c.fix_nan(f.dst[i], kDefaultNan);
        c.jump(f.back);
    }
    fixups.clear();
}

void Emitter::emit_guard_failed(uint32_t off, uint16_t op) {
    if (fp_class(op) == 3) {
        // The guard may also have tested PR for the instructions after it.
        const Label fallback = emit_fpu_guard(op, Label{}, false);
        const Label pairs = c.new_label();
        c.test(Width::W32, SH4REC_FIELD(fpscr), imm(sh4::FPSCR_SZ));
        c.jump_if(Cond::NE, pairs);
        for (int variant = 0; variant < 2; ++variant) {
            if (variant == 1) c.bind(pairs);
            emit_fp(off, op, variant);
            emit_timing(op);
            emit_transfer(off + 2, false, writes_memory(op));
        }
        c.bind(fallback);
    }
    emit_fallback(off, op, false);
}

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
    case 0x0: arithmetic(*this, FOp::ADD, n, m); return;
    case 0x1: arithmetic(*this, FOp::SUB, n, m); return;
    case 0x2: arithmetic(*this, FOp::MUL, n, m); return;
    case 0x3: arithmetic(*this, FOp::DIV, n, m); return;
    case 0x4: compare(*this, true, n, m); return;
    case 0x5: compare(*this, false, n, m); return;
    case 0xD: fnmd(*this, op); return;
    case 0xE:  // FMAC FR0,FRm,FRn
        if (!Compiler::has_fused_multiply_add()) {
            call_pure(reinterpret_cast<const void*>(&fmac), {reg(CPU), imm(n), imm(m)});
            return;
        }
        {
            const FLoc dn = loc(*this, n);
            const FReg acc = dn.in_reg ? dn.r : FReg::FR2;
            if (!dn.in_reg) c.fmov(acc, dn.m);
            c.fmadd(acc, read(*this, 0, FReg::FR0), read(*this, m, FReg::FR1));
            store_canonical(*this, dn, acc);
        }
        return;
    default: fmov_forms(*this, op, variant); return;
    }
}

}  // namespace sh4rec
