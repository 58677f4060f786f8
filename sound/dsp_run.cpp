// The effect DSP's run over the compiled step list, once per output sample.
// Eight specialisations leave out the working registers (FRC_REG, Y_REG,
// ADRS_REG) that the program never loads.
#include "sound/aica.h"
#include "sound/dsp.h"

namespace naomi2 {

template <bool FRC, bool YREG, bool ADRS>
void Aica::dsp_run_variant() {
    Dsp& d = dsp;
    const uint32_t t = d.mdec_ct;
    int32_t acc = 0, frc = 0, yreg = 0, adrs = 0;
    int32_t reads[4] = {0, 0, 0, 0};
    int32_t* const temp = d.temp;
    const DspStep* const end = d.steps + d.count;
    for (const DspStep* e = d.steps; e != end; ++e) {
        const uint32_t f = e->flags;
        if (e->run) {
            if (f & DSP_ACC) {
                const int32_t x = temp[t & 0x7F];
                if (FRC && !(f & DSP_FRC_ZERO))
                    acc = dsp::mac(x, x, frc);
                else
                    acc = x;
            }
            continue;
        }
        const int32_t p = acc;
        int32_t inputs = 0;
        if (f & DSP_NEEDS_INPUTS) {
            switch (e->input_kind) {
            case 0: inputs = d.mems[e->input_index]; break;
            case 1: inputs = d.mixs[e->input_index] * 16; break;
            case 2: inputs = static_cast<int16_t>(reg16(dsp::EXTS + 4u * e->input_index)) * 256; break;
            default: break;
            }
        }
        if (f & DSP_IWT) d.mems[e->iwa] = reads[e->step & 3];
        const int32_t shifted = (f & DSP_NEEDS_SHIFTED) ? dsp::shifted_of(p, e->shift) : 0;
        if (f & DSP_ACC) {
            const int32_t tv = temp[(e->tra + t) & 0x7F];
            const int32_t x = (f & DSP_XSEL) ? inputs : tv;
            int32_t y;
            switch (e->ysource) {
            case 1: y = FRC ? frc : e->coef; break;
            case 2: y = YREG ? (yreg >> 11) : e->coef; break;
            case 3: y = YREG ? ((yreg >> 4) & 0xFFF) : e->coef; break;
            default: y = e->coef; break;
            }
            int32_t b = 0;
            if (!(f & DSP_ZERO)) {
                b = (f & DSP_BSEL) ? p : tv;
                if (f & DSP_NEGB) b = dsp::negate(b);
            }
            acc = dsp::mac(b, x, y);
        }
        if (f & DSP_TWT) temp[(e->twa + t) & 0x7F] = shifted;
        if ((f & DSP_MEM) && wave) {
            uint32_t a = e->madrs + ((f & DSP_NXADR) ? 1 : 0);
            if (ADRS && (f & DSP_ADREB)) a += static_cast<uint32_t>(adrs) & 0xFFF;
            a = (f & DSP_TABLE) ? (a & 0xFFFF) : ((a + t) & d.ring_mask);
            const uint32_t byte = (2 * a + d.ring_base) & 0x7FFFFF;
            if (f & DSP_MRD)
                reads[(e->step & 3) ^ 2] = dsp::float_decode(wave[byte] | (wave[byte + 1] << 8));
            if (f & DSP_MWT) {
                const uint32_t v = dsp::float_encode(shifted);
                wave[byte] = static_cast<uint8_t>(v);
                wave[byte + 1] = static_cast<uint8_t>(v >> 8);
                stamp_wave(byte);
            }
        }
        if (FRC && (f & DSP_FRCL)) frc = e->shift == 3 ? (shifted & 0xFFF) : (shifted >> 11);
        if (YREG && (f & DSP_YRL)) yreg = inputs;
        if (ADRS && (f & DSP_ADRL)) adrs = e->shift == 3 ? (shifted >> 12) : (inputs >> 16);
        if (f & DSP_EWT) {
            const uint32_t v = static_cast<uint32_t>(shifted >> 8);
            uint8_t* out = regs + dsp::EFREG + 4u * e->ewa;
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
