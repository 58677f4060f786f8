// The effect DSP's step-list compiler: the 128-step program becomes run
// entries for stretches of zero steps and pre-decoded instruction entries,
// with ACC kept only where a later step reads it.
#include "sound/aica.h"
#include "sound/dsp.h"

namespace naomi2 {

// Works in two passes over one entry list. The forward pass reads each step's four 16-bit words
// from the register image and decodes them; the backward pass then drops results nobody reads.
// dsp_lower() comes last, once the flags are final.
void Aica::dsp_rebuild() {
    Dsp& d = dsp;
    // Entries must start zeroed: run == 0 marks an instruction, coef 0 stands for an unloaded
    // register, and run entries only OR into flags.
    for (DspStep& e : d.steps) e = DspStep{};
    d.count = 0;
    d.trailing = 0;
    d.variant = 0;
    d.changed = 0;

    bool frc_loaded = false, y_loaded = false, any = false;
    uint32_t run_start = 0, run_length = 0;
    for (uint32_t s = 0; s < 128; ++s) {
        const uint32_t base = dsp::MPRO + 16 * s;
        const uint32_t w0 = reg16(base), w1 = reg16(base + 4), w2 = reg16(base + 8), w3 = reg16(base + 12);
        if ((w0 | w1 | w2 | w3) == 0) {
            if (run_length == 0) run_start = s;
            ++run_length;
            continue;
        }
        any = true;
        // The pending run goes out before the instruction that ends it, keeping program order:
        // zero steps 5 to 7 before step 8 give step = 5, run = 3.
        if (run_length) {
            DspStep& r = d.steps[d.count++];
            r.step = static_cast<uint8_t>(run_start);
            r.run = static_cast<uint8_t>(run_length);
            if (!frc_loaded) r.flags |= DSP_FRC_ZERO;
            run_length = 0;
        }
        DspStep& e = d.steps[d.count++];
        e.step = static_cast<uint8_t>(s);
        e.tra = (w0 >> 9) & 0x7F;
        e.twa = (w0 >> 1) & 0x7F;
        e.iwa = (w1 >> 1) & 0x1F;
        e.ewa = (w2 >> 8) & 0xF;
        e.shift = (w2 >> 4) & 3;
        // SHIFT splits into two independent switches: 0 saturates, 1 doubles and saturates, 2 only
        // doubles, 3 does neither.
        e.shift_amount = (e.shift == 1 || e.shift == 2) ? 1 : 0;
        e.saturate = e.shift < 2 ? 1 : 0;
        e.ysel = (w1 >> 13) & 3;
        // The index is rebased within its range, so 0x31 becomes kind 2, index 1; 0x32 and up
        // select no indexed input.
        const uint32_t ira = (w1 >> 7) & 0x3F;
        if (ira < 0x20) {
            e.input_kind = 0;
            e.input_index = static_cast<uint8_t>(ira);
        } else if (ira < 0x30) {
            e.input_kind = 1;
            e.input_index = static_cast<uint8_t>(ira - 0x20);
        } else if (ira < 0x32) {
            e.input_kind = 2;
            e.input_index = static_cast<uint8_t>(ira - 0x30);
        } else {
            e.input_kind = 3;
        }
        uint32_t f = 0;
        if (w0 & 0x100) f |= DSP_TWT;
        if (w1 & 0x40) f |= DSP_IWT;
        if (w1 & 0x8000) f |= DSP_XSEL;
        if (w2 & 0x2) f |= DSP_ZERO;
        if (w2 & 0x1) f |= DSP_BSEL;
        if (w2 & 0x4) f |= DSP_NEGB;
        if (w2 & 0x8) f |= DSP_YRL;
        if (w2 & 0x40) f |= DSP_FRCL;
        if (w2 & 0x2000) f |= DSP_MRD;
        if (w2 & 0x4000) f |= DSP_MWT;
        // Memory access counts only on odd steps; a write bit on an even step therefore asks for
        // no SHIFTED below.
        if ((w2 & 0x6000) && (s & 1)) f |= DSP_MEM;
        if (w2 & 0x8000) f |= DSP_TABLE;
        if (w3 & 0x100) f |= DSP_ADREB;
        if (w3 & 0x80) f |= DSP_NXADR;
        if (w2 & 0x80) f |= DSP_ADRL;
        if (w2 & 0x1000) f |= DSP_EWT;
        if ((f & (DSP_TWT | DSP_EWT | DSP_FRCL)) || ((f & DSP_MWT) && (f & DSP_MEM)) ||
            ((f & DSP_ADRL) && e.shift == 3))
            f |= DSP_NEEDS_SHIFTED;
        e.madrs = reg16(dsp::MADRS + 4 * ((w3 >> 9) & 0x3F));

        // A register that no earlier step loads is still 0 here: a zero
        // coefficient stands in for it.
        switch (e.ysel) {
        case 1:
            e.ysource = 0;
            // Signed 13-bit factor: 0x8000 gives -4096, which is -1 after the product's shift by
            // 12.
            e.coef = static_cast<int16_t>(reg16(dsp::COEF + 4 * s)) >> 3;
            break;
        case 0: e.ysource = frc_loaded ? 1 : 0; break;
        default: e.ysource = y_loaded ? e.ysel : 0; break;
        }
        e.flags = f;
        // Noted after the Y source is chosen, since a load serves later steps only.
        if (f & DSP_FRCL) {
            frc_loaded = true;
            d.variant |= DSP_USES_FRC;
        }
        if (f & DSP_YRL) {
            y_loaded = true;
            d.variant |= DSP_USES_Y;
        }
        if (f & DSP_ADRL) d.variant |= DSP_USES_ADRS;
    }
    // Zero steps at the end get no entry; an all-zero program leaves trailing = 128 and count = 0.
    d.trailing = run_length;
    d.empty = any ? 0 : 1;

    // Backward: an entry keeps ACC only when the next one reads it.
    for (uint32_t i = d.count; i-- > 0;) {
        DspStep& e = d.steps[i];
        // Going backward, the next entry's DSP_ACC is already settled. A B operand taken from ACC
        // matters only if that entry's own result is kept; the last entry keeps none.
        if (i + 1 < d.count) {
            const DspStep& next = d.steps[i + 1];
            if (next.run == 0 && ((next.flags & DSP_NEEDS_SHIFTED) ||
                                  ((next.flags & DSP_ACC) && (next.flags & DSP_BSEL) && !(next.flags & DSP_ZERO))))
                e.flags |= DSP_ACC;
        }
        // Tested after DSP_ACC is decided, because an X input is needed only when the product is
        // kept.
        if (e.run == 0 && ((e.flags & DSP_YRL) || ((e.flags & DSP_ADRL) && e.shift != 3) ||
                           ((e.flags & DSP_XSEL) && (e.flags & DSP_ACC))))
            e.flags |= DSP_NEEDS_INPUTS;
    }
    dsp_lower();
}

}  // namespace naomi2
