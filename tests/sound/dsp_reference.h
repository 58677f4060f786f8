/*
 * Executes the effect program held in a chip's register image one step at a time, and loads the
 * same random program into several chips so that their runs can be compared. literal_run decodes
 * the instruction words again on each run, so a register write needs no rebuild before it; it
 * changes the chip's own TEMP, MEMS, EFREG, ring memory and ring counter. random_program sends its
 * words through the chips' register writes, then sets TEMP and MEMS directly and leaves MIXS to
 * the caller.
 */
#pragma once
// The effect DSP's references for tests: the literal 128-step run straight
// from the register image, and random programs of every variant.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <random>

#include "sound/dsp.h"
#include "tests/sound/aica_harness.h"

namespace aica_test {

using naomi2::Aica;
namespace dsp = naomi2::dsp;

// The program executed step by step, straight from the register image.
inline void literal_run(Aica& a) {
    // A program of zeros ends the run here with nothing changed, the ring counter included.
    bool any = false;
    for (uint32_t s = 0; s < 128 && !any; ++s)
        for (uint32_t k = 0; k < 4; ++k) any |= a.reg16(dsp::MPRO + 16 * s + 4 * k) != 0;
    if (!any) return;
    Aica::Dsp& d = a.dsp;
    const uint32_t t = d.mdec_ct;
    int32_t acc = 0, frc = 0, yreg = 0, adrs = 0;
    // A read at odd step s goes to slot (s & 3) ^ 2, the slot that IWT looks at two steps later:
    // step 1 fills slot 3, step 3 stores it. Slots 0 and 2 stay zero, so IWT at an even step
    // stores zero.
    int32_t reads[4] = {0, 0, 0, 0};
    for (uint32_t s = 0; s < 128; ++s) {
        const uint32_t w0 = a.reg16(dsp::MPRO + 16 * s), w1 = a.reg16(dsp::MPRO + 16 * s + 4);
        const uint32_t w2 = a.reg16(dsp::MPRO + 16 * s + 8), w3 = a.reg16(dsp::MPRO + 16 * s + 12);
        const uint32_t tra = (w0 >> 9) & 0x7F, twt = (w0 >> 8) & 1, twa = (w0 >> 1) & 0x7F;
        const uint32_t xsel = w1 >> 15, ysel = (w1 >> 13) & 3, ira = (w1 >> 7) & 0x3F;
        const uint32_t iwt = (w1 >> 6) & 1, iwa = (w1 >> 1) & 0x1F;
        const uint32_t table = w2 >> 15, mwt = (w2 >> 14) & 1, mrd = (w2 >> 13) & 1, ewt = (w2 >> 12) & 1;
        const uint32_t ewa = (w2 >> 8) & 0xF, adrl = (w2 >> 7) & 1, frcl = (w2 >> 6) & 1, shift = (w2 >> 4) & 3;
        const uint32_t yrl = (w2 >> 3) & 1, negb = (w2 >> 2) & 1, zero = (w2 >> 1) & 1, bsel = w2 & 1;
        const uint32_t masa = (w3 >> 9) & 0x3F, adreb = (w3 >> 8) & 1, nxadr = (w3 >> 7) & 1;
        const int32_t p = acc;

        int32_t inputs = 0;
        if (ira < 0x20)
            inputs = d.mems[ira];
        else if (ira < 0x30)
            inputs = d.mixs[ira - 0x20] * 16;
        else if (ira < 0x32)
            inputs = static_cast<int16_t>(a.reg16(dsp::EXTS + 4 * (ira - 0x30))) * 256;
        // Stored after inputs was picked, so a step with ira equal to iwa still works on the old
        // entry.
        if (iwt) d.mems[iwa] = reads[s & 3];

        // Shifts 0 and 1 saturate to 24 bits, 2 and 3 do not: with p = 0x500000, shift 1 gives
        // 0x7FFFFF and shift 2 gives 0xA00000.
        int64_t sh = (shift == 1 || shift == 2) ? static_cast<int32_t>(static_cast<uint32_t>(p) * 2u) : p;
        if (shift < 2) sh = std::min<int64_t>(std::max<int64_t>(sh, -0x800000), 0x7FFFFF);
        const int32_t shifted = static_cast<int32_t>(sh);

        const int32_t tv = d.temp[(tra + t) & 0x7F];
        const int32_t x = xsel ? inputs : tv;
        int32_t y;
        switch (ysel) {
        case 0: y = frc; break;
        case 1: y = static_cast<int16_t>(a.reg16(dsp::COEF + 4 * s)) >> 3; break;
        case 2: y = yreg >> 11; break;
        default: y = (yreg >> 4) & 0xFFF; break;
        }
        int64_t b = zero ? 0 : (bsel ? p : tv);
        if (negb) b = -b;
        acc = static_cast<int32_t>(static_cast<uint64_t>(b + ((static_cast<int64_t>(x) * y) >> 12)));

        if (twt) d.temp[(twa + t) & 0x7F] = shifted;
        if ((s & 1) && (mrd || mwt)) {
            uint32_t ad = a.reg16(dsp::MADRS + 4 * masa) + nxadr + (adreb ? (static_cast<uint32_t>(adrs) & 0xFFF) : 0);
            ad = table ? (ad & 0xFFFF) : ((ad + t) & d.ring_mask);
            const uint32_t byte = (2 * ad + d.ring_base) & 0x7FFFFF;
            // The read comes before the write, so a step with both MRD and MWT fetches the old
            // word.
            if (mrd) reads[(s & 3) ^ 2] = dsp::float_decode(a.wave[byte] | (a.wave[byte + 1] << 8));
            if (mwt) {
                const uint32_t f = dsp::float_encode(shifted);
                a.wave[byte] = static_cast<uint8_t>(f);
                a.wave[byte + 1] = static_cast<uint8_t>(f >> 8);
                if (a.wave_stamps && a.stamp_counter) a.wave_stamps[byte >> 12] = *a.stamp_counter;
            }
        }
        // The registers load after the product was formed, so a new FRC, Y or ADRS first counts in
        // the next step.
        if (frcl) frc = shift == 3 ? (shifted & 0xFFF) : (shifted >> 11);
        if (yrl) yreg = inputs;
        if (adrl) adrs = shift == 3 ? (shifted >> 12) : (inputs >> 16);
        if (ewt) {
            const uint32_t v = static_cast<uint32_t>(shifted >> 8);
            std::memcpy(a.regs + dsp::EFREG + 4 * ewa, &v, 4);
        }
    }
    d.mdec_ct -= 1;
    // The counter goes from 1 to the ring length, a multiple of 128, so TEMP's rotation runs on
    // unbroken: t & 0x7F goes 1, 0, 127.
    if (d.mdec_ct == 0) d.mdec_ct = d.ring_mask + 1;
}

// A random program of the given variant (bits: FRC_REG, Y_REG, ADRS_REG
// loaded somewhere), with runs of zero steps, written into every chip; with
// `fill_ring` the wave memory gets random words where the program can reach.
inline void random_program(std::mt19937& rng, uint32_t variant, std::initializer_list<Chip*> chips,
                           bool fill_ring = true) {
    auto all16 = [&](uint32_t r, uint32_t v) {
        for (Chip* c : chips) c->w16(r, v);
    };
    std::uniform_int_distribution<uint32_t> word(0, 0xFFFF);
    uint32_t words[128][4];
    const uint32_t zero_chance = rng() % 70;
    const uint32_t last = 64 + rng() % 64;
    for (uint32_t s = 0; s < 128; ++s) {
        const bool zero = s > last || rng() % 100 < zero_chance;
        for (uint32_t k = 0; k < 4; ++k) words[s][k] = zero ? 0 : word(rng);
        if (!zero && rng() % 3) words[s][2] &= ~0x6000u;  // fewer memory accesses
        if (!(variant & 1)) words[s][2] &= ~0x40u;
        if (!(variant & 2)) words[s][2] &= ~0x08u;
        if (!(variant & 4)) words[s][2] &= ~0x80u;
    }
    const uint32_t loads[3] = {0x40, 0x08, 0x80};
    // The masks above clear the loads a variant lacks; this puts each wanted one in at least once,
    // perhaps into a zero step.
    for (int k = 0; k < 3; ++k)
        if (variant & (1u << k)) words[rng() % (last + 1)][2] |= loads[k];
    for (uint32_t s = 0; s < 128; ++s)
        for (uint32_t k = 0; k < 4; ++k) all16(dsp::MPRO + 16 * s + 4 * k, words[s][k]);
    for (uint32_t s = 0; s < 128; ++s) all16(dsp::COEF + 4 * s, word(rng));
    for (uint32_t n = 0; n < 64; ++n) all16(dsp::MADRS + 4 * n, word(rng));
    all16(0x2804, word(rng) & 0x6FFF);
    std::uniform_int_distribution<int32_t> v24(-0x800000, 0x7FFFFF);
    for (int i = 0; i < 128; ++i) {
        const int32_t v = v24(rng);
        for (Chip* c : chips) (*c)->dsp.temp[i] = v;
    }
    for (int i = 0; i < 32; ++i) {
        const int32_t v = v24(rng);
        for (Chip* c : chips) (*c)->dsp.mems[i] = v;
    }
    if (!fill_ring) return;
    // The ring register was written above, so the base is already the new one and the same in each
    // chip.
    const uint32_t base = (*chips.begin())->aica->dsp.ring_base;
    for (uint32_t i = 0; i < 0x20000; i += 2) {
        const uint16_t w = static_cast<uint16_t>(word(rng));
        for (Chip* c : chips) c->put16((base + i) & 0x7FFFFF, static_cast<int16_t>(w));
    }
}

}  // namespace aica_test
