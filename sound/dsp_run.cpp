// The effect DSP's run over the compiled step list, once per output sample.
// Eight specialisations leave out the working registers (FRC_REG, Y_REG,
// ADRS_REG) that the program never loads.
#include <algorithm>

#include "sound/aica.h"
#include "sound/dsp.h"

namespace naomi2 {

template <bool FRC, bool YREG, bool ADRS>
void Aica::dsp_run_variant() {
    Dsp& d = dsp;
    const uint32_t t = d.mdec_ct;
    int32_t acc = 0, frc = 0, yreg = 0, adrs = 0;
    int32_t reads[4] = {0, 0, 0, 0};
    // The arrays never overlap; saying so keeps the byte stores into wave
    // memory and EFREG from forcing every TEMP and MEMS value to be reloaded.
    int32_t* __restrict const temp = d.temp;
    int32_t* __restrict const mems = d.mems;
    uint8_t* __restrict const efreg = regs + dsp::EFREG;
    const uint32_t ring_mask = d.ring_mask;
    const uint32_t ring_base = d.ring_base;
    uint32_t* __restrict const stamps = stamp_counter ? wave_stamps : nullptr;
    const uint32_t stamp = stamp_counter ? *stamp_counter : 0;
    // INPUTS sources by kind, each already scaled: MEMS, MIXS << 4, EXTS << 8, none.
    // Each source is 32 entries so that any index a loaded step list holds stays inside.
    int32_t mixs[32] = {}, exts[32] = {}, none[32] = {};
    for (int i = 0; i < 16; ++i) mixs[i] = d.mixs[i] * 16;
    for (uint32_t i = 0; i < 2; ++i) exts[i] = static_cast<int16_t>(reg16(dsp::EXTS + 4 * i)) * 256;
    const int32_t* const sources[4] = {mems, mixs, exts, none};
    uint8_t* __restrict const w = wave;
    const DspStep* const end = d.steps + std::min<uint32_t>(d.count, 128);
    for (const DspStep* e = d.steps; e != end; ++e) {
        const uint32_t f = e->flags;
        if (e->run) {
            if (f & DSP_ACC) {
                const int32_t x = temp[t & 0x7F];
                acc = (FRC && !(f & DSP_FRC_ZERO)) ? dsp::mac(x, x, frc) : x;
            }
            continue;
        }
        const int32_t p = acc;
        const int32_t inputs = sources[e->input_kind & 3][e->input_index & 31];
        if (f & DSP_IWT) mems[e->iwa & 31] = reads[e->step & 3];
        int32_t shifted = static_cast<int32_t>(static_cast<uint32_t>(p) << e->shift_amount);
        if (e->saturate) shifted = std::clamp(shifted, -0x800000, 0x7FFFFF);
        if (f & DSP_ACC) {
            const int32_t tv = temp[(e->tra + t) & 0x7F];
            const int32_t x = (f & DSP_XSEL) ? inputs : tv;
            const uint32_t ys = e->ysource;
            int32_t y = e->coef;
            if (FRC) y = ys == 1 ? frc : y;
            if (YREG) {
                y = ys == 2 ? (yreg >> 11) : y;
                y = ys == 3 ? ((yreg >> 4) & 0xFFF) : y;
            }
            int32_t b = (f & DSP_BSEL) ? p : tv;
            b = (f & DSP_NEGB) ? dsp::negate(b) : b;
            b = (f & DSP_ZERO) ? 0 : b;
            acc = dsp::mac(b, x, y);
        }
        if (f & DSP_TWT) temp[(e->twa + t) & 0x7F] = shifted;
        if ((f & DSP_MEM) && w) {
            uint32_t a = e->madrs + ((f >> 13) & 1);  // NXADR
            if (ADRS && (f & DSP_ADREB)) a += static_cast<uint32_t>(adrs) & 0xFFF;
            a = (f & DSP_TABLE) ? (a & 0xFFFF) : ((a + t) & ring_mask);
            const uint32_t byte = (2 * a + ring_base) & 0x7FFFFF;
            if (f & DSP_MRD) reads[(e->step & 3) ^ 2] = dsp::float_decode(w[byte] | (w[byte + 1] << 8));
            if (f & DSP_MWT) {
                const uint32_t v = dsp::float_encode(shifted);
                w[byte] = static_cast<uint8_t>(v);
                w[byte + 1] = static_cast<uint8_t>(v >> 8);
                if (stamps) stamps[byte >> 12] = stamp;
            }
        }
        if (FRC && (f & DSP_FRCL)) frc = e->shift == 3 ? (shifted & 0xFFF) : (shifted >> 11);
        if (YREG && (f & DSP_YRL)) yreg = inputs;
        if (ADRS && (f & DSP_ADRL)) adrs = e->shift == 3 ? (shifted >> 12) : (inputs >> 16);
        if (f & DSP_EWT) {
            const uint32_t v = static_cast<uint32_t>(shifted >> 8);
            uint8_t* out = efreg + 4u * (e->ewa & 15);
            out[0] = static_cast<uint8_t>(v);
            out[1] = static_cast<uint8_t>(v >> 8);
            out[2] = static_cast<uint8_t>(v >> 16);
            out[3] = static_cast<uint8_t>(v >> 24);
        }
    }
}

void Aica::dsp_run() {
    if (dsp.changed) dsp_rebuild();
    if (dsp.empty) return;
    switch (dsp.variant & 7) {
    case 0: dsp_run_variant<false, false, false>(); break;
    case 1: dsp_run_variant<true, false, false>(); break;
    case 2: dsp_run_variant<false, true, false>(); break;
    case 3: dsp_run_variant<true, true, false>(); break;
    case 4: dsp_run_variant<false, false, true>(); break;
    case 5: dsp_run_variant<true, false, true>(); break;
    case 6: dsp_run_variant<false, true, true>(); break;
    default: dsp_run_variant<true, true, true>(); break;
    }
    dsp.mdec_ct -= 1;
    if (dsp.mdec_ct == 0) dsp.mdec_ct = dsp.ring_mask + 1;
}

}  // namespace naomi2
