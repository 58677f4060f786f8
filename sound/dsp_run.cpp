// The effect DSP's run over the lowered step list, once per output sample.
// Every entry runs one straight-line body; only memory access, EFREG and
// the working-register loads are taken by a branch.
#include <algorithm>
#include <bit>
#include <cstring>

#include "sound/aica.h"
#include "sound/dsp.h"
#include "sound/dsp_float.h"

namespace naomi2 {

static_assert(std::endian::native == std::endian::little, "wave words are read as host words");

// Memory: wave memory is there; Stamped: its pages take snapshot stamps.
template <bool Memory, bool Stamped>
void Aica::dsp_run_ops() {
    Dsp& d = dsp;
    const uint32_t t = d.mdec_ct;
    int32_t acc = 0, adrs = 0;
    int32_t reads[4] = {0, 0, 0, 0};
    // Y by slot: the coefficient's empty slot, FRC_REG, Y_REG >> 11, (Y_REG >> 4) & 0xFFF.
    int32_t y_values[4] = {0, 0, 0, 0};
    // INPUTS by IRA: MEMS, MIXS << 4, EXTS << 8, zeros; then the spare slot
    // IWT writes when its bit is clear. MEMS lives here during the run.
    alignas(16) int32_t inputs_block[0x44];
    std::memcpy(inputs_block, d.mems, sizeof d.mems);
    std::fill(inputs_block + 0x30, inputs_block + 0x44, 0);
    for (int i = 0; i < 16; ++i) inputs_block[0x20 + i] = d.mixs[i] * 16;
    for (uint32_t i = 0; i < 2; ++i) inputs_block[0x30 + i] = static_cast<int16_t>(reg16(dsp::EXTS + 4 * i)) * 256;
    // The arrays never overlap; saying so keeps the byte stores into wave
    // memory and EFREG from forcing every TEMP value to be reloaded.
    int32_t* __restrict const temp = d.temp;
    int32_t* __restrict const in = inputs_block;
    uint8_t* __restrict const efreg = regs + dsp::EFREG;
    uint8_t* __restrict const w = wave;
    const uint32_t ring_mask = d.ring_mask;
    const uint32_t ring_base = d.ring_base;
    uint32_t* __restrict const stamps = wave_stamps;
    const uint32_t stamp = Stamped ? *stamp_counter : 0;

    const DspOp* const end = dsp_ops_ + dsp_op_count_;
    for (const DspOp* op = dsp_ops_; op != end; ++op) {
        const int32_t p = acc;
        const int32_t inputs = in[op->input];
        in[op->iwt_slot] = reads[op->read_slot];
        const int32_t shifted =
            std::clamp(static_cast<int32_t>(static_cast<uint32_t>(p) << op->shift_amount), op->low, op->high);
        const int32_t tv = temp[(op->tra + t) & 0x7F];
        const int32_t x = op->xsel ? inputs : tv;
        const int32_t y = op->coef + y_values[op->y_slot];
        // Negation and ZERO as one wrapping multiply.
        const int32_t b = static_cast<int32_t>(static_cast<uint32_t>(op->bsel ? p : tv) *
                                               static_cast<uint32_t>(static_cast<int32_t>(op->b_scale)));
        acc = dsp::mac(b, x, y);

        const uint32_t flags = op->flags;
        if (flags & OP_TWT) temp[(op->twa + t) & 0x7F] = shifted;
        if (Memory && (flags & OP_MEM)) {
            uint32_t a = op->address + (static_cast<uint32_t>(adrs) & op->adreb_mask);
            a = (flags & OP_TABLE) ? (a & 0xFFFF) : ((a + t) & ring_mask);
            const uint32_t byte = (2 * a + ring_base) & 0x7FFFFF;
            // Little-endian words at an even byte address; the host is little-endian too.
            if (flags & OP_MRD) {
                uint16_t word;
                std::memcpy(&word, w + byte, 2);
                reads[op->mrd_slot] = dsp::float_decode_fast(word);
            }
            if (flags & OP_MWT) {
                const uint32_t v = dsp::float_encode_fast(shifted);
                const uint16_t word = static_cast<uint16_t>(v);
                std::memcpy(w + byte, &word, 2);
                if constexpr (Stamped) stamps[byte >> 12] = stamp;
            }
        }
        if (flags & OP_LOADS) {
            // FRC_REG and Y_REG are only ever read as Y values.
            const uint32_t loads = op->loads;
            if (loads & LOAD_FRC) y_values[1] = (shifted >> op->frc_shift) & op->frc_mask;
            if (loads & LOAD_Y) {
                y_values[2] = inputs >> 11;
                y_values[3] = (inputs >> 4) & 0xFFF;
            }
            if (loads & LOAD_ADRS) adrs = ((loads & LOAD_SHIFT3) ? shifted : inputs) >> op->adrs_shift;
        }
        if (flags & OP_EWT) {
            const uint32_t v = static_cast<uint32_t>(shifted >> 8);
            std::memcpy(efreg + 4u * op->ewa, &v, 4);
        }
    }
    std::memcpy(d.mems, inputs_block, sizeof d.mems);
}

void Aica::dsp_run() {
    if (dsp.changed) dsp_rebuild();
    if (dsp.empty) return;
    // The native code when there is some; without wave memory no step
    // reaches it.
    if (!(wave && dsp_native_ && dsp_run_native())) {
        if (!wave)
            dsp_run_ops<false, false>();
        else if (stamp_counter && wave_stamps)
            dsp_run_ops<true, true>();
        else
            dsp_run_ops<true, false>();
    }
    dsp.mdec_ct -= 1;
    if (dsp.mdec_ct == 0) dsp.mdec_ct = dsp.ring_mask + 1;
}

}  // namespace naomi2
