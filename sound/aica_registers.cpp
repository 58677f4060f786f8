// The sound chip's register window: write and read rules, the voice-register
// side effects and the status words.
#include "sound/aica.h"

namespace naomi2 {

namespace {

// Accesses are routed by address range, with the byte array regs holding the stored image. A plain
// write lands in regs first, and the working state is then derived from it: voice fields by
// key_on_off, the ring by derive_ring, timers and DMA by their own calls. Interrupt registers and
// the DSP arrays skip that store and go through write_pending and write_dsp_array. For the status
// range, read_status first computes the word into regs, so a read can change state.
constexpr uint32_t RING = 0x2804;
constexpr uint32_t MIDI = 0x2808;
constexpr uint32_t MSLC = 0x280C;
constexpr uint32_t MONITOR = 0x2810;
constexpr uint32_t CURRENT_ADDRESS = 0x2814;
constexpr uint32_t DMA_CONTROL = 0x288C;
constexpr uint32_t SCIEB = 0x289C;
constexpr uint32_t SCIPD = 0x28A0;
constexpr uint32_t SCIRE = 0x28A4;
constexpr uint32_t MCIEB = 0x28B4;
constexpr uint32_t MCIPD = 0x28B8;
constexpr uint32_t MCIRE = 0x28BC;
constexpr uint32_t DSP_ARRAYS = 0x4000;
constexpr uint32_t DSP_ARRAYS_END = 0x457F;

int32_t sext16(uint32_t v) { return static_cast<int16_t>(static_cast<uint16_t>(v)); }
int32_t sext8(uint32_t v) { return static_cast<int8_t>(static_cast<uint8_t>(v)); }

}  // namespace

// Ring buffer length and base from register 0x2804 (RBL bits 14-13, RBP
// bits 11-0); the step list holds ring-dependent values, so it is rebuilt.
static void derive_ring(Aica& a) {
    uint32_t v = a.reg16(RING);
    // The two length bits pick 8192, 16384, 32768 or 65536, less one to form a mask: a field of 3
    // gives 0xFFFF.
    a.dsp.ring_mask = (8192u << ((v >> 13) & 3)) - 1;
    a.dsp.ring_base = ((v & 0xFFF) << 11) & 0x7FFFFF;
    a.dsp.changed = 1;
}

void Aica::write_register8(uint32_t r, uint32_t value) {
    r &= 0x7FFF;
    value &= 0xFF;
    if (r <= 0x1FFF) {
        regs[r] = static_cast<uint8_t>(value);
        // A voice owns 0x80 bytes, so 0x0A8 is voice 1, offset 0x28. The byte must already be
        // stored, because key_on_off reads its values back from regs.
        key_on_off(static_cast<int>(r >> 7), r & 0x7F, 1);
        return;
    }
    if (r <= 0x27FF) {
        regs[r] = static_cast<uint8_t>(value);
        return;
    }
    if (r <= 0x2817) {
        regs[r] = static_cast<uint8_t>(value);
        // Clearing bit 0 lets a write to either byte match; the ring is then derived from the
        // whole word.
        if ((r & 0x3FFE) == RING) derive_ring(*this);
        return;
    }
    if (r <= 0x2FFF) {
        switch (r) {
        case DMA_CONTROL:
            regs[r] = static_cast<uint8_t>(value);
            // A start bit written while in_dma_ is set is stored but does not enter run_dma again.
            if ((value & 1) && !in_dma_) run_dma();
            return;
        case 0x2890:
        case 0x2894:
        case 0x2898:
            regs[r] = static_cast<uint8_t>(value);
            write_timer(static_cast<int>((r - 0x2890) >> 2));
            return;
        case SCIEB:
        case SCIPD:
        case SCIRE:
        case MCIEB:
        case MCIPD:
        case MCIRE:
            write_pending(r, value, 1);
            return;
        default:
            regs[r] = static_cast<uint8_t>(value);
            return;
        }
    }
    if (r & 2) return;  // upper half of a DSP-area slot
    if (r >= DSP_ARRAYS && r <= DSP_ARRAYS_END) {
        write_dsp_array(r, value, 1);
        return;
    }
    regs[r] = static_cast<uint8_t>(value);
    // Only the area up to 0x3BFF feeds the step list, so writes above it leave the list valid.
    if (r <= 0x3BFF) dsp.changed = 1;
}

void Aica::write_register(uint32_t r, uint32_t value) {
    // Bit 0 is dropped, so a halfword sent to an odd address lands on the even word below it.
    r &= 0x7FFE;
    value &= 0xFFFF;
    if (r <= 0x1FFF) {
        set_reg16(r, value);
        key_on_off(static_cast<int>(r >> 7), r & 0x7F, 2);
        return;
    }
    if (r <= 0x27FF) {
        set_reg16(r, value);
        return;
    }
    if (r <= 0x2817) {
        set_reg16(r, value);
        if (r == RING) derive_ring(*this);
        return;
    }
    if (r <= 0x2FFF) {
        switch (r) {
        case DMA_CONTROL:
            set_reg16(r, value);
            if ((value & 1) && !in_dma_) run_dma();
            return;
        case 0x2890:
        case 0x2894:
        case 0x2898:
            set_reg16(r, value);
            write_timer(static_cast<int>((r - 0x2890) >> 2));
            return;
        case SCIEB:
        case SCIPD:
        case SCIRE:
        case MCIEB:
        case MCIPD:
        case MCIRE:
            write_pending(r, value, 2);
            return;
        default:
            set_reg16(r, value);
            return;
        }
    }
    if (r & 2) return;
    if (r >= DSP_ARRAYS && r <= DSP_ARRAYS_END) {
        write_dsp_array(r, value, 2);
        return;
    }
    set_reg16(r, value);
    if (r <= 0x3BFF) dsp.changed = 1;
}

// Enable, pending and reset registers of both interrupt controllers.
void Aica::write_pending(uint32_t r, uint32_t value, int size) {
    const bool arm_side = r < MCIEB;
    // Both controllers lay out enable, pending and reset at +0, +4 and +8, so one switch serves
    // both: 0x28BC less 0x28B4 is 8, a reset.
    const uint32_t base = arm_side ? SCIEB : MCIEB;
    const uint32_t pending_reg = base + 4;
    switch (r - base) {
    case 0:  // enable: the whole word
        // A byte write replaces the word too, leaving bits 10-8 zero.
        set_reg16(base, size == 1 ? (value & 0xFF) : (value & 0x7FF));
        break;
    case 4:  // pending: only the software request can be raised
        // The bit is ORed in, so writing 0 here does not withdraw a request; that takes a write to
        // the reset register.
        if (value & 0x20) set_reg16(pending_reg, reg16(pending_reg) | 0x20);
        break;
    default:  // reset: write 1 to clear
        set_reg16(pending_reg, reg16(pending_reg) & ~(size == 1 ? (value & 0xFF) : value));
        break;
    }
    if (arm_side)
        update_arm_interrupt();
    else
        update_sh4_line();
}

// Slots are 8 bytes apart: bit 2 of the address picks the low or high half and bit 0 the byte
// within it. Thus 0x4404 is the high half of mems[0]. Callers must have limited r to 0x4000-0x457F
// and rejected addresses with bit 1 set, as neither is checked here.
void Aica::write_dsp_array(uint32_t r, uint32_t value, int size) {
    int32_t* slot;
    bool mixs = false;
    if (r < 0x4400) {
        slot = &dsp.temp[(r - 0x4000) >> 3];
    } else if (r < 0x4500) {
        slot = &dsp.mems[(r - 0x4400) >> 3];
    } else {
        slot = &dsp.mixs[(r - 0x4500) >> 3];
        mixs = true;
    }
    const bool high = r & 4;
    const bool odd = r & 1;
    uint32_t x = static_cast<uint32_t>(*slot);
    // TEMP and MEMS: low slot bits 7-0, high slot bits 23-8 (sign upward).
    // MIXS: low slot bits 3-0, high slot bits 19-4.
    const int lo_bits = mixs ? 4 : 8;
    const uint32_t lo_mask = (1u << lo_bits) - 1;
    // A high half carries the sign, which is extended to bit 31 so the slot stays a valid signed
    // number: 0x8000 written to a TEMP high half gives 0xFF8000 in bits 31-8.
    if (size == 2) {
        if (!high)
            x = (x & ~lo_mask) | (value & lo_mask);
        else
            x = (x & lo_mask) | (static_cast<uint32_t>(sext16(value)) << lo_bits);
    } else if (!high) {
        // The low half has at most 8 bits, all in its even byte, so the odd byte has nowhere to
        // go.
        if (odd) return;
        x = (x & ~lo_mask) | (value & lo_mask);
    } else if (!odd) {
        // The middle byte is replaced alone; the bits above it, sign included, stay.
        const uint32_t m = 0xFFu << lo_bits;
        x = (x & ~m) | ((value & 0xFF) << lo_bits);
    } else {
        // The top byte sets the sign again: 0x80 into TEMP gives 0xFF80 in bits 31-16 and keeps
        // bits 15-0.
        const int sh = lo_bits + 8;
        x = (x & ((1u << sh) - 1)) | (static_cast<uint32_t>(sext8(value)) << sh);
    }
    *slot = static_cast<int32_t>(x);
}

// Splits a slot the way write_dsp_array joins it. The extended sign bits above bit 23 (bit 19 for
// MIXS) are cut off, so a halfword written to a high half reads back unchanged.
uint32_t Aica::read_dsp_array(uint32_t r) const {
    if (r & 2) return 0;
    const bool high = r & 4;
    if (r < 0x4500) {
        int32_t v = r < 0x4400 ? dsp.temp[(r - 0x4000) >> 3] : dsp.mems[(r - 0x4400) >> 3];
        return high ? (static_cast<uint32_t>(v) >> 8) & 0xFFFF : static_cast<uint32_t>(v) & 0xFF;
    }
    int32_t v = dsp.mixs[((r - 0x4500) >> 3) & 15];
    return high ? (static_cast<uint32_t>(v) >> 4) & 0xFFFF : static_cast<uint32_t>(v) & 0xF;
}

uint32_t Aica::read_register16(uint32_t r) {
    r &= 0x7FFF;
    // This must come before the fetch below, which returns whatever regs holds.
    if (r >= 0x2800 && r <= 0x2817) read_status(r, false);
    if (r >= DSP_ARRAYS && r <= DSP_ARRAYS_END) return read_dsp_array(r & 0x7FFE);
    return reg16(r);
}

uint32_t Aica::read_register8(uint32_t r) {
    r &= 0x7FFF;
    if (r >= 0x2800 && r <= 0x2817) read_status(r, true);
    if (r >= DSP_ARRAYS && r <= DSP_ARRAYS_END)
        return (read_dsp_array(r & 0x7FFE) >> (8 * (r & 1))) & 0xFF;
    return regs[r];
}

void Aica::read_status(uint32_t r, bool byte) {
    switch (r & 0x7FFE) {
    case MIDI:
        // The MIDI FIFOs always read empty: bits 12-8 = 0b01001.
        set_reg16(MIDI, (reg16(MIDI) & ~0x1F00u) | 0x0900u);
        break;
    case MONITOR: {
        // Bits 13-8 of MSLC choose the voice being watched, here and for CURRENT_ADDRESS.
        Voice& v = voices[(reg16(MSLC) >> 8) & 0x3F];
        uint32_t level = static_cast<uint32_t>(v.level >> 16) & 0x3FF;
        // From 960 up the level reads as thirteen ones, not as its own value; 959 still reads as
        // 959.
        uint32_t status = (static_cast<uint32_t>(v.looped) << 15) |
                          (static_cast<uint32_t>(v.eg_state & 3) << 13) |
                          (level < 960 ? level : 0x1FFFu);
        set_reg16(MONITOR, status);
        // The loop flag sits in bit 15, in the odd byte. A byte read of the even address does not
        // show it and so must not clear it.
        if (!(byte && r == MONITOR)) v.looped = 0;
        break;
    }
    case CURRENT_ADDRESS: {
        const Voice& v = voices[(reg16(MSLC) >> 8) & 0x3F];
        uint32_t a = v.position & 0xFFFF;
        // Near the end of a valid loop the address is held at loop_end - 3: with an end of 100,
        // position 98 reads as 97. The test for 4 keeps that subtraction above zero.
        if (v.loop_start < v.loop_end && v.loop_end >= 4 && v.position >= v.loop_end - 3)
            a = (v.loop_end - 3) & 0xFFFF;
        set_reg16(CURRENT_ADDRESS, a);
        break;
    }
    default: break;
    }
}

// Brings voice n's derived fields in line with a register write at offset o, of 1 or 2 bytes. It
// takes no value, since regs must already hold it.
void Aica::key_on_off(int n, uint32_t o, int size) {
    Voice& v = voices[n];
    const uint32_t base = static_cast<uint32_t>(n) * 0x80;
    auto derive_format = [&] {
        uint32_t r0 = reg16(base);
        // Noise overrides the two format bits. The link bit comes from the word at 0x14, which is
        // why a write there runs this as well.
        v.format = (r0 & 0x400) ? FMT_NOISE : static_cast<uint8_t>((r0 >> 7) & 3);
        v.loop = (r0 >> 9) & 1;
        v.loop_link = (reg16(base + 0x14) >> 14) & 1;
        classify_voice(n);
    };
    auto derive_start = [&] {
        uint32_t r0 = reg16(base);
        uint32_t s = ((r0 & 0x7F) << 16) | reg16(base + 4);
        // With format bits 0 the start is forced even: high bits 0x12 and low word 0x3457 give
        // 0x123456.
        if (((r0 >> 7) & 3) == 0) s &= ~1u;
        v.start = s;
    };
    switch (o & 0x7E) {
    case 0x00:
        derive_format();
        if (size == 2 || o == 0x00) derive_start();
        // Bit 15 is a trigger, not a state: it is cleared and then the key bits of all voices are
        // applied together. The format and start are derived above, so a voice keyed on by this
        // same write has its new ones.
        if ((size == 2 || o == 0x01) && (reg16(base) & 0x8000)) {
            set_reg16(base, reg16(base) & ~0x8000u);
            key_on_off_all();
        }
        break;
    case 0x04: derive_start(); break;
    case 0x08:
    case 0x0C:
        v.loop_start = reg16(base + 0x08);
        v.loop_end = reg16(base + 0x0C);
        // Rounded up to a multiple of 4: 101 becomes 104.
        v.loop_end4 = (v.loop_end + 3) & ~3u;
        break;
    case 0x10: set_envelope_rates(n); break;
    case 0x14:
        derive_format();
        set_envelope_rates(n);
        break;
    case 0x18:
        set_pitch(n);
        set_envelope_rates(n);
        set_filter(n);
        break;
    case 0x1C: set_lfo(n); break;
    case 0x20:
        v.send_slot = regs[base + 0x20] & 0xF;
        set_levels(n);
        break;
    case 0x24: set_levels(n); break;
    case 0x28:
        if (size == 2 || o == 0x28) set_filter(n);
        set_levels(n);
        break;
    case 0x2C:
    case 0x30:
    case 0x34:
    case 0x38:
    case 0x3C:
    case 0x40:
    case 0x44: set_filter(n); break;
    default: break;
    }
}

void Aica::key_on_off_all() {
    for (int n = 0; n < VOICE_COUNT; ++n) {
        const bool kyonb = reg16(static_cast<uint32_t>(n) * 0x80) & 0x4000;
        // Only voices whose key bit disagrees with their envelope state are touched, so a sounding
        // voice with its bit still set is not restarted.
        const bool released = voices[n].eg_state == EG_RELEASE;
        if (kyonb && released)
            key_on(n);
        else if (!kyonb && !released)
            key_off(n);
    }
}

}  // namespace naomi2
