// Floating-point instructions. Arithmetic runs on the host SSE unit under
// the control word set from FPSCR (rounding, flush-to-zero); NaN results
// of arithmetic are replaced by the SH-4's canonical NaN.
#include "cpu/ops_fpu.h"

#include <immintrin.h>

namespace sh4 {

namespace ops {

namespace {

__attribute__((target("fma"))) float fma_hw(float a, float b, float x) {
    return _mm_cvtss_f32(_mm_fmadd_ss(_mm_set_ss(a), _mm_set_ss(b), _mm_set_ss(x)));
}
}  // namespace

float fma_soft(float a, float b, float x) {
    // The product of two singles is exact in double; summing with round to
    // odd and then rounding to single gives the correctly rounded result.
    const double p = static_cast<double>(a) * static_cast<double>(b);
    const unsigned saved = _mm_getcsr();
    _mm_setcsr((saved & ~0x603Fu) | 0x6000u);
    double s = p + static_cast<double>(x);
    const unsigned flags = _mm_getcsr();
    _mm_setcsr(saved);
    if ((flags & 0x20) != 0) s = as_d(bits_d(s) | 1);
    return static_cast<float>(s);
}

float fused(float a, float b, float x) {
    static const bool have_fma = __builtin_cpu_supports("fma");
    return have_fma ? fma_hw(a, b, x) : fma_soft(a, b, x);
}

}  // namespace ops

const OpBinding fpu_ops[] = {
    {"sts fpul,rn", ops::op_sts_fpul},
    {"lds rn,fpul", ops::op_lds_fpul},
    {"sts fpscr,rn", ops::op_sts_fpscr},
    {"lds rn,fpscr", ops::op_lds_fpscr},
    {"sts.l fpul,@-rn", ops::op_sts_l_fpul},
    {"sts.l fpscr,@-rn", ops::op_sts_l_fpscr},
    {"lds.l @rn+,fpul", ops::op_lds_l_fpul},
    {"lds.l @rn+,fpscr", ops::op_lds_l_fpscr},
    {"fmov fm,fn", ops::op_fmov},
    {"fsts fpul,fn", ops::op_fsts},
    {"flds fn,fpul", ops::op_flds},
    {"fneg fn", ops::op_fneg},
    {"fabs fn", ops::op_fabs},
    {"fldi0 fn", ops::op_fldi0},
    {"fldi1 fn", ops::op_fldi1},
    {"fmov @(r0,rm),fn", ops::op_fmov_ld_r0},
    {"fmov fm,@(r0,rn)", ops::op_fmov_st_r0},
    {"fmov @rm,fn", ops::op_fmov_ld},
    {"fmov @rm+,fn", ops::op_fmov_ld_inc},
    {"fmov fm,@rn", ops::op_fmov_st},
    {"fmov fm,@-rn", ops::op_fmov_st_dec},
    {"fadd", ops::op_fadd},
    {"fsub", ops::op_fsub},
    {"fmul", ops::op_fmul},
    {"fdiv", ops::op_fdiv},
    {"fcmp/eq", ops::op_fcmp_eq},
    {"fcmp/gt", ops::op_fcmp_gt},
    {"fmac", ops::op_fmac},
    {"float fpul,fn", ops::op_float},
    {"ftrc fn,fpul", ops::op_ftrc},
    {"fsqrt fn", ops::op_fsqrt},
    {"fsrra fn", ops::op_fsrra},
    {"fcnvsd fpul,dn", ops::op_fcnvsd},
    {"fcnvds dn,fpul", ops::op_fcnvds},
    {"fipr", ops::op_fipr},
    {"fsca", ops::op_fsca},
    {"ftrv", ops::op_ftrv},
    {"frchg", ops::op_frchg},
    {"fschg", ops::op_fschg},
};
const size_t fpu_ops_count = sizeof(fpu_ops) / sizeof(fpu_ops[0]);

}  // namespace sh4
