#pragma once
// Floating-point instructions. Arithmetic runs on the host SSE unit under
// the control word set from FPSCR (rounding, flush-to-zero); NaN results
// of arithmetic are replaced by the SH-4's canonical NaN.
// Internal to cpu/: defined inline so that the run loop can dispatch the
// common instructions without a call.
#include <immintrin.h>
#include <cmath>
#include "cpu/fp_bits.h"
#include "cpu/fp_ops.h"
#include "cpu/interp.h"

namespace sh4::ops {

#define OP(name) inline void name([[maybe_unused]] Cpu& c, [[maybe_unused]] uint32_t op)

inline bool pr(const Cpu& c) { return (c.fpscr & FPSCR_PR) != 0; }
inline bool sz(const Cpu& c) { return (c.fpscr & FPSCR_SZ) != 0; }

inline float frf(const Cpu& c, uint32_t i) { return as_f(c.fr[i]); }
inline void set_frf(Cpu& c, uint32_t i, float f) { c.fr[i] = canon_s(f); }
// DRn: entry n is the high half, n + 1 the low half.
inline double drf(const Cpu& c, uint32_t n) {
    n &= 14;
    return as_d((static_cast<uint64_t>(c.fr[n]) << 32) | c.fr[n + 1]);
}
inline void set_dr_bits(Cpu& c, uint32_t n, uint64_t v) {
    n &= 14;
    c.fr[n] = static_cast<uint32_t>(v >> 32);
    c.fr[n + 1] = static_cast<uint32_t>(v);
}
inline void set_drf(Cpu& c, uint32_t n, double d) {
    set_dr_bits(c, n, std::isnan(d) ? QNAN_D : bits_d(d));
}

// With SZ = 1 an even number names a pair of fr, an odd one a pair of xf.
inline uint32_t* pair(Cpu& c, uint32_t n) { return (n & 1) != 0 ? &c.xf[n & 14] : &c.fr[n]; }

// Bus paths for FMOV memory forms (no observer, no RAM direct path).
inline void fload(Cpu& c, uint32_t n, uint32_t a) {
    if (sz(c)) {
        uint64_t v = c.bus->read64(a);
        uint32_t* p = pair(c, n);
        p[0] = static_cast<uint32_t>(v);
        p[1] = static_cast<uint32_t>(v >> 32);
    } else {
        c.fr[n] = c.bus->read32(a);
    }
}
inline void fstore(Cpu& c, uint32_t m, uint32_t a) {
    if (sz(c)) {
        const uint32_t* p = pair(c, m);
        c.bus->write64(a, p[0] | (static_cast<uint64_t>(p[1]) << 32));
    } else {
        c.bus->write32(a, c.fr[m]);
    }
}
inline uint32_t fsize(const Cpu& c) { return sz(c) ? 8 : 4; }

// FMOV FRm,FRn 1111nnnnmmmm1100 (pairs with SZ = 1)
OP(op_fmov) {
    uint32_t n = fn(op), m = fm(op);
    if (sz(c)) {
        const uint32_t* s = pair(c, m);
        uint32_t lo = s[0], hi = s[1];
        uint32_t* d = pair(c, n);
        d[0] = lo;
        d[1] = hi;
    } else {
        c.fr[n] = c.fr[m];
    }
}
// FMOV @(R0,Rm),FRn / FRm,@(R0,Rn) / @Rm,FRn / @Rm+,FRn / FRm,@Rn / FRm,@-Rn
OP(op_fmov_ld_r0) { fload(c, fn(op), c.r[0] + c.r[fm(op)]); }
OP(op_fmov_st_r0) { fstore(c, fm(op), c.r[0] + c.r[fn(op)]); }
OP(op_fmov_ld) { fload(c, fn(op), c.r[fm(op)]); }
OP(op_fmov_ld_inc) {
    uint32_t m = fm(op);
    fload(c, fn(op), c.r[m]);
    c.r[m] += fsize(c);
}
OP(op_fmov_st) { fstore(c, fm(op), c.r[fn(op)]); }
OP(op_fmov_st_dec) {
    uint32_t n = fn(op);
    uint32_t a = c.r[n] - fsize(c);
    fstore(c, fm(op), a);
    c.r[n] = a;
}

OP(op_fsts) { c.fr[fn(op)] = c.fpul; }
OP(op_flds) { c.fpul = c.fr[fn(op)]; }
OP(op_sts_fpul) { c.r[fn(op)] = c.fpul; }
OP(op_lds_fpul) { c.fpul = c.r[fn(op)]; }
OP(op_sts_fpscr) { c.r[fn(op)] = c.fpscr; }
OP(op_lds_fpscr) { c.set_fpscr(c.r[fn(op)]); }
OP(op_sts_l_fpul) {
    uint32_t& rn = c.r[fn(op)];
    write32(c, rn - 4, c.fpul);
    rn -= 4;
}
OP(op_sts_l_fpscr) {
    uint32_t& rn = c.r[fn(op)];
    write32(c, rn - 4, c.fpscr);
    rn -= 4;
}
OP(op_lds_l_fpul) {
    uint32_t& rn = c.r[fn(op)];
    c.fpul = read32(c, rn);
    rn += 4;
}
OP(op_lds_l_fpscr) {
    uint32_t& rn = c.r[fn(op)];
    uint32_t v = read32(c, rn);
    rn += 4;
    c.set_fpscr(v);
}

// FNEG flips the sign of FRn (the high half of DRn in double mode).
OP(op_fneg) { c.fr[fn(op)] ^= 0x80000000u; }
OP(op_fabs) {
    uint32_t n = pr(c) ? (fn(op) & 14) : fn(op);
    c.fr[n] &= 0x7FFFFFFFu;
}
OP(op_fldi0) {
    if (!pr(c)) c.fr[fn(op)] = 0x00000000;
}
OP(op_fldi1) {
    if (!pr(c)) c.fr[fn(op)] = 0x3F800000;
}

// FADD, FSUB, FMUL, FDIV 1111nnnnmmmm000x: FRn op= FRm (DRn with PR = 1)
OP(op_fadd) {
    uint32_t n = fn(op), m = fm(op);
    if (pr(c)) set_drf(c, n, drf(c, n) + drf(c, m));
    else set_frf(c, n, frf(c, n) + frf(c, m));
}
OP(op_fsub) {
    uint32_t n = fn(op), m = fm(op);
    if (pr(c)) set_drf(c, n, drf(c, n) - drf(c, m));
    else set_frf(c, n, frf(c, n) - frf(c, m));
}
OP(op_fmul) {
    uint32_t n = fn(op), m = fm(op);
    if (pr(c)) set_drf(c, n, drf(c, n) * drf(c, m));
    else set_frf(c, n, frf(c, n) * frf(c, m));
}
OP(op_fdiv) {
    uint32_t n = fn(op), m = fm(op);
    if (pr(c)) set_drf(c, n, drf(c, n) / drf(c, m));
    else set_frf(c, n, frf(c, n) / frf(c, m));
}
// FCMP/EQ, FCMP/GT: ordered, so a NaN operand gives T = 0.
OP(op_fcmp_eq) {
    uint32_t n = fn(op), m = fm(op);
    c.t = pr(c) ? drf(c, n) == drf(c, m) : frf(c, n) == frf(c, m);
}
OP(op_fcmp_gt) {
    uint32_t n = fn(op), m = fm(op);
    c.t = pr(c) ? drf(c, n) > drf(c, m) : frf(c, n) > frf(c, m);
}
// FMAC FR0,FRm,FRn 1111nnnnmmmm1110: FRn = FR0 * FRm + FRn, one rounding.
OP(op_fmac) {
    if (pr(c)) return;
    fmac_single(c, fn(op), fm(op));
}
// FLOAT FPUL,FRn 1111nnnn00101101
OP(op_float) {
    int32_t v = static_cast<int32_t>(c.fpul);
    if (pr(c)) set_drf(c, fn(op), static_cast<double>(v));
    else c.fr[fn(op)] = bits_f(static_cast<float>(v));
}
// FTRC FRm,FPUL 1111mmmm00111101: toward zero, saturating; NaN -> 0x80000000.
OP(op_ftrc) {
    c.fpul = ftrc_value(pr(c) ? drf(c, fn(op)) : static_cast<double>(frf(c, fn(op))));
}
// FSQRT FRn 1111nnnn01101101: the host's own result, NaN included.
OP(op_fsqrt) {
    uint32_t n = fn(op);
    if (pr(c)) {
        double d = drf(c, n);
        set_dr_bits(c, n, bits_d(_mm_cvtsd_f64(_mm_sqrt_sd(_mm_set_sd(d), _mm_set_sd(d)))));
    } else {
        fsqrt_single(c, n);
    }
}
// FSRRA FRn 1111nnnn01111101: 1 / sqrt(FRn), square root then division.
OP(op_fsrra) {
    if (pr(c)) return;
    fsrra_single(c, fn(op));
}
// FCNVSD FPUL,DRn (PR = 1): exact widening.
OP(op_fcnvsd) {
    if (!pr(c)) return;
    set_dr_bits(c, fn(op), bits_d(static_cast<double>(as_f(c.fpul))));
}
// FCNVDS DRm,FPUL (PR = 1): rounded to single under the host control.
OP(op_fcnvds) {
    if (!pr(c)) return;
    c.fpul = bits_f(static_cast<float>(drf(c, fn(op))));
}
// FIPR FVm,FVn 1111nnmm11101101: products and sum in double, one rounding.
OP(op_fipr) {
    if (pr(c)) return;
    fipr_single(c, ((op >> 10) & 3) * 4, ((op >> 8) & 3) * 4);
}
// FTRV XMTRX,FVn 1111nn0111111101: XMTRX is XF0-XF15 in column order.
OP(op_ftrv) {
    if (pr(c)) return;
    ftrv_single(c, ((op >> 10) & 3) * 4);
}
// FSCA FPUL,DRn 1111nnn011111101
OP(op_fsca) {
    if (pr(c)) return;
    fsca_single(c, (op >> 8) & 14);
}
// FRCHG: bank exchange through the FPSCR write. FSCHG: SZ flips directly.
OP(op_frchg) { c.set_fpscr(c.fpscr ^ FPSCR_FR); }
OP(op_fschg) { c.fpscr ^= FPSCR_SZ; }

#undef OP

}  // namespace sh4::ops
