#pragma once
// Single-precision FPU operations that the interpreter and the recompiler's
// run-time routines both perform; one definition so the two cannot drift.
// Register arguments are indices into fr.
#include <immintrin.h>

#include <cmath>
#include <cstdint>

#include "cpu/fp_bits.h"
#include "cpu/sh4.h"

namespace sh4::ops {

// One fused multiply-add with a single rounding under the host control.
float fused(float a, float b, float x);
// The same without the host's FMA instruction (hosts that lack it).
float fma_soft(float a, float b, float x);

// FTRC: toward zero, saturating; NaN -> 0x80000000.
inline uint32_t ftrc_value(double v) {
    if (std::isnan(v)) return 0x80000000u;
    if (v >= 2147483648.0) return 0x7FFFFFFFu;
    if (v < -2147483648.0) return 0x80000000u;
    return static_cast<uint32_t>(static_cast<int32_t>(v));
}

inline float host_sqrt(float f) { return _mm_cvtss_f32(_mm_sqrt_ss(_mm_set_ss(f))); }

// FSQRT FRn: the host's own result, NaN included.
inline void fsqrt_single(Cpu& c, uint32_t n) { c.fr[n] = bits_f(host_sqrt(as_f(c.fr[n]))); }

// FSRRA FRn: 1 / sqrt(FRn), square root then division.
inline void fsrra_single(Cpu& c, uint32_t n) { c.fr[n] = canon_s(1.0f / host_sqrt(as_f(c.fr[n]))); }

// FMAC FR0,FRm,FRn: FRn = FR0 * FRm + FRn, one rounding.
inline void fmac_single(Cpu& c, uint32_t n, uint32_t m) {
    c.fr[n] = canon_s(fused(as_f(c.fr[0]), as_f(c.fr[m]), as_f(c.fr[n])));
}

// FIPR FVm,FVn (n, m first registers of the vectors): products and sum in
// double, one rounding, into FR(n + 3).
inline void fipr_single(Cpu& c, uint32_t n, uint32_t m) {
    double s = static_cast<double>(as_f(c.fr[m])) * as_f(c.fr[n]);
    s = s + static_cast<double>(as_f(c.fr[m + 1])) * as_f(c.fr[n + 1]);
    s = s + static_cast<double>(as_f(c.fr[m + 2])) * as_f(c.fr[n + 2]);
    s = s + static_cast<double>(as_f(c.fr[m + 3])) * as_f(c.fr[n + 3]);
    c.fr[n + 3] = canon_s(static_cast<float>(s));
}

// FTRV XMTRX,FVn (n first register): XMTRX is XF0-XF15 in column order.
inline void ftrv_single(Cpu& c, uint32_t n) {
    const double v0 = as_f(c.fr[n]), v1 = as_f(c.fr[n + 1]), v2 = as_f(c.fr[n + 2]), v3 = as_f(c.fr[n + 3]);
    float out[4];
    for (int i = 0; i < 4; ++i) {
        double s = static_cast<double>(as_f(c.xf[i])) * v0;
        s = s + static_cast<double>(as_f(c.xf[4 + i])) * v1;
        s = s + static_cast<double>(as_f(c.xf[8 + i])) * v2;
        s = s + static_cast<double>(as_f(c.xf[12 + i])) * v3;
        out[i] = static_cast<float>(s);
    }
    for (int i = 0; i < 4; ++i) c.fr[n + i] = canon_s(out[i]);
}

// FSCA FPUL,DRn (n even): sine and cosine from the table, 65536 steps per
// turn.
inline uint32_t fsca_sin(uint32_t a) {
    return a < 0x8000 ? bits_f(fsca_table[a]) : (bits_f(fsca_table[a - 0x8000]) ^ 0x80000000u);
}
inline void fsca_single(Cpu& c, uint32_t n) {
    const uint32_t a = c.fpul & 0xFFFF;
    c.fr[n] = fsca_sin(a);
    c.fr[n + 1] = fsca_sin((a + 0x4000) & 0xFFFF);
}

}  // namespace sh4::ops
