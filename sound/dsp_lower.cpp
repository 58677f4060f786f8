// The effect DSP's step list lowered into the form the per-sample run
// takes: each entry's decisions become slots, masks and bounds, so one
// straight-line body serves every instruction.
#include "sound/aica.h"
#include "sound/dsp.h"

namespace naomi2 {

namespace {

// INPUTS slots of the run's input block: MEMS 0-31, MIXS 0x20-0x2F,
// EXTS 0x30-0x31, zeros from 0x32; IWT without its bit writes the spare.
constexpr uint8_t INPUT_NONE = 0x32;
constexpr uint8_t IWT_SPARE = 0x40;

}  // namespace

void Aica::dsp_lower() {
    const Dsp& d = dsp;
    dsp_op_count_ = 0;
    const uint32_t count = d.count < 128 ? d.count : 128;
    for (uint32_t i = 0; i < count; ++i) {
        const DspStep& e = d.steps[i];
        const uint32_t f = e.flags;
        DspOp op{};
        op.b_scale = 1;
        if (e.run) {
            // A stretch of zero steps leaves only ACC behind, the same from
            // each: TEMP[MDEC_CT] + TEMP[MDEC_CT] x FRC_REG. Nothing reads it
            // unless the entry is marked.
            if (!(f & DSP_ACC)) continue;
            op.input = 0;
            op.iwt_slot = IWT_SPARE;
            op.y_slot = 1;
            op.low = -0x800000;
            op.high = 0x7FFFFF;
            dsp_ops_[dsp_op_count_++] = op;
            continue;
        }
        static constexpr uint8_t kind_base[4] = {0x00, 0x20, 0x30, INPUT_NONE};
        op.input = e.input_kind >= 3 ? INPUT_NONE
                                     : static_cast<uint8_t>(kind_base[e.input_kind] + (e.input_index & 31));
        if (op.input > INPUT_NONE) op.input = INPUT_NONE;
        op.iwt_slot = (f & DSP_IWT) ? (e.iwa & 31) : IWT_SPARE;
        op.read_slot = e.step & 3;
        op.mrd_slot = (e.step & 3) ^ 2;
        op.tra = e.tra & 0x7F;
        op.twa = e.twa & 0x7F;
        op.shift_amount = e.shift_amount & 1;
        op.low = e.saturate ? -0x800000 : INT32_MIN;
        op.high = e.saturate ? 0x7FFFFF : INT32_MAX;
        // The literal Y choice: the coefficient is an addend to an empty slot.
        switch (e.ysel & 3) {
        case 0: op.y_slot = 1; break;
        case 1:
            op.y_slot = 0;
            op.coef = e.coef;
            break;
        default: op.y_slot = e.ysel & 3; break;
        }
        op.xsel = (f & DSP_XSEL) ? 1 : 0;
        op.bsel = (f & DSP_BSEL) ? 1 : 0;
        op.b_scale = (f & DSP_ZERO) ? 0 : (f & DSP_NEGB) ? -1 : 1;
        op.address = e.madrs + ((f & DSP_NXADR) ? 1 : 0);
        op.adreb_mask = (f & DSP_ADREB) ? 0xFFF : 0;
        op.ewa = e.ewa & 15;
        uint8_t flags = 0;
        if (f & DSP_TWT) flags |= OP_TWT;
        if (f & DSP_MEM) flags |= OP_MEM;
        if (f & DSP_MRD) flags |= OP_MRD;
        if (f & DSP_MWT) flags |= OP_MWT;
        if (f & DSP_TABLE) flags |= OP_TABLE;
        if (f & DSP_EWT) flags |= OP_EWT;
        uint8_t loads = 0;
        if (f & DSP_FRCL) loads |= LOAD_FRC;
        if (f & DSP_YRL) loads |= LOAD_Y;
        if (f & DSP_ADRL) loads |= LOAD_ADRS;
        if (loads) {
            flags |= OP_LOADS;
            if (e.shift == 3) loads |= LOAD_SHIFT3;
        }
        op.frc_shift = e.shift == 3 ? 0 : 11;
        op.frc_mask = e.shift == 3 ? 0xFFF : -1;
        op.adrs_shift = e.shift == 3 ? 12 : 16;
        op.flags = flags;
        op.loads = loads;
        dsp_ops_[dsp_op_count_++] = op;
    }
    dsp_build_native();
}

}  // namespace naomi2
