// The system area (areas 0-3) by offset: BIOS, SRAM, media board, system
// block, PVR registers, sound chip, clock, wave RAM and the system latch;
// and the geometry unit's register window in area 8.
#include "board/board.h"
#include "board/system/memory_map_access.h"

namespace naomi2 {

using mm::cut;
using mm::load;
using mm::store;

namespace {
// Decodes CPU accesses to the system area and passes each to the array or device that owns the
// address. The 2 MB block number picks a case and ranges inside it pick the device; in blocks 1 to
// 3, addresses that no device claims go to read_unbacked and write_unbacked. The geometry pair
// reaches the same holly registers through a second window. Reads can have side effects: reading
// the system latch changes it.
constexpr uint32_t kBit25 = 0x02000000;
constexpr uint32_t kSramEnd = 0x0207FFF;
constexpr uint32_t kMediaBase = 0x05F7000, kMediaEnd = 0x05F70FF;
constexpr uint32_t kHollyBase = 0x05F6800, kHollyEnd = 0x05F7CFF;
constexpr uint32_t kPvrBase = 0x05F8000, kPvrEnd = 0x05F9FFF;
constexpr uint32_t kSoundBase = 0x0700000, kSoundEnd = 0x0707FFF;
constexpr uint32_t kClockBase = 0x0710000, kClockEnd = 0x071000B;
constexpr uint32_t kSystemLatch = 0x1018000;
constexpr uint32_t kArmResetReg = 0x2C00;  // sound register offset

// Wraps the address into 8 MB and clears the low bits according to the access size. A 4-byte
// access at 0x00800006 gives index 4, so it cannot run over the end of wave RAM.
uint32_t wave_index(uint32_t a, int size) {
    return a & (size == 1 ? 0x7FFFFFu : size == 2 ? 0x7FFFFEu : 0x7FFFFCu);
}

uint32_t pvr_word(const Holly& h, uint32_t a) {
    return load(h.pvr_regs, sizeof h.pvr_regs, a & 0x1FFC, 4);
}
}  // namespace

uint32_t Board::read_system_area(uint32_t a, int size) {
    // o drops bit 25 along with the upper address bits, so both mirrors share a case and bit25 is
    // tested separately where they differ. For 0xA05F6900, o is 0x05F6900, which is block 2, and
    // masked is 0x005F6900.
    const uint32_t o = a & 0x1FFFFFF;
    const uint32_t masked = a & 0x1FFFFFFF;
    const bool bit25 = (a & kBit25) != 0;
    switch (o >> 21) {
    case 0: {
        if (bit25) return 0;
        uint32_t end = o + static_cast<uint32_t>(size);
        if (end <= bios.size() && end <= kBiosBytes) return load(bios.data(), kBiosBytes, o, size);
        // A BIOS image shorter than 2 MB reads as 0 past its end.
        uint32_t v = 0;
        // Bytes are joined lowest address first. With two bytes of image left, a 4-byte read
        // returns them in bits 0-15 and zeros above.
        for (int k = 0; k < size; ++k) {
            uint32_t i = o + k;
            if (i < bios.size() && i < kBiosBytes) v |= static_cast<uint32_t>(bios[i]) << (8 * k);
        }
        return v;
    }
    case 1:
        if (!bit25 && o <= kSramEnd) {
            uint32_t v = 0;
            // Each byte's index is masked on its own, so an access that runs over the last byte
            // wraps to the start of SRAM.
            for (int k = 0; k < size; ++k) v |= static_cast<uint32_t>(sram[(a + k) & (kSramBytes - 1)]) << (8 * k);
            return v;
        }
        return read_unbacked(masked, size);
    case 2:
        if (o >= kMediaBase && o <= kMediaEnd) return cut(media.read(o), size);
        if (o >= kHollyBase && o <= kHollyEnd) return cut(holly.read_register(masked), size);
        // PVR registers answer 32-bit accesses only; narrower reads give 0 and narrower writes are
        // dropped.
        if (o >= kPvrBase && o <= kPvrEnd) return size == 4 ? pvr_word(holly, a) : 0;
        return read_unbacked(masked, size);
    case 3:
        if (o >= kSoundBase && o <= kSoundEnd) return read_sound(a, size);
        if (o >= kClockBase && o <= kClockEnd) return cut(aica.clock_read(a & 0xFF, size), size);
        return read_unbacked(masked, size);
    case 4: case 5: case 6: case 7:
        return load(wave_ram.data(), kWaveRamBytes, wave_index(a, size), size);
    default:
        if (o == kSystemLatch) {
            // The value is taken before bit 0 is set, so the first read after a write sees the bit
            // clear and later reads see it set.
            uint32_t v = system_latch;
            system_latch |= 1;
            return cut(v, size);
        }
        return 0;
    }
}

void Board::write_system_area(uint32_t a, uint32_t value, int size) {
    const uint32_t o = a & 0x1FFFFFF;
    const uint32_t masked = a & 0x1FFFFFFF;
    const bool bit25 = (a & kBit25) != 0;
    switch (o >> 21) {
    case 0:
        // The BIOS is read-only; its bit-25 mirror only remembers.
        if (bit25) write_unbacked(masked, value, size);
        return;
    case 1:
        if (!bit25 && o <= kSramEnd) {
            for (int k = 0; k < size; ++k) sram[(a + k) & (kSramBytes - 1)] = static_cast<uint8_t>(value >> (8 * k));
            return;
        }
        write_unbacked(masked, value, size);
        return;
    case 2:
        if (o >= kMediaBase && o <= kMediaEnd) {
            media.write(o, value, size);
        } else if (o >= kHollyBase && o <= kHollyEnd) {
            holly.write_register(masked, value);
        } else if (o >= kPvrBase && o <= kPvrEnd) {
            if (size == 4) holly.write_pvr_register(masked, value);
        } else {
            write_unbacked(masked, value, size);
        }
        return;
    case 3:
        if (o >= kSoundBase && o <= kSoundEnd) {
            write_sound(a, value, size);
        } else if (o >= kClockBase && o <= kClockEnd) {
            aica.clock_write(a & 0xFF, value, size);
        } else {
            write_unbacked(masked, value, size);
        }
        return;
    case 4: case 5: case 6: case 7: {
        uint32_t i = wave_index(a, size);
        store(wave_ram.data(), kWaveRamBytes, i, value, size);
        // The aligned store stays inside one 4 KB page, so one stamp is enough. Address 0x00803010
        // marks page 3.
        wave_ram_stamps[(a >> 12) & 0x7FF] = snapshot_stamp;
        return;
    }
    default:
        // Any write clears the latch's bit 0; the value does not matter.
        if (o == kSystemLatch) system_latch &= ~1u;
        return;
    }
}

// The sound chip's register window. The ARM reset register is the board's
// to decode: its two bytes are the video-mode byte and the ARM reset bit.
uint32_t Board::read_sound(uint32_t a, int size) {
    // Reads wider than a byte at 0x2C00 join both fields: video mode 3 with ARM reset 1 reads as
    // 0x0301. The result has at most 16 bits, even for size 4.
    uint32_t r = a & 0x7FFF;
    if (size == 1) {
        if (r == kArmResetReg) return aica.arm_reset;
        if (r == kArmResetReg + 1) return aica.video_mode;
        return aica.read_register8(r) & 0xFF;
    }
    if ((r & 0x7FFE) == kArmResetReg) return (static_cast<uint32_t>(aica.video_mode) << 8) | aica.arm_reset;
    return aica.read_register16(r) & 0xFFFF;
}

void Board::write_sound(uint32_t a, uint32_t value, int size) {
    // A byte write to either half passes the other field's current value back to set_arm_reset, so
    // that half is kept. A wider write of 0x0301 sets video mode 3 and reset bit 1 together.
    uint32_t r = a & 0x7FFF;
    if (size == 1) {
        if (r == kArmResetReg)
            aica.set_arm_reset(aica.video_mode, value & 1);
        else if (r == kArmResetReg + 1)
            aica.set_arm_reset(static_cast<uint8_t>(value), aica.arm_reset);
        else
            aica.write_register8(r, value & 0xFF);
        return;
    }
    if ((r & 0x7FFE) == kArmResetReg) {
        aica.set_arm_reset(static_cast<uint8_t>(value >> 8), value & 1);
        return;
    }
    // Only the low half of a 32-bit write reaches the 16-bit registers.
    aica.write_register(r, value & 0xFFFF);
}

uint32_t Board::read_geometry(uint32_t a) {
    uint32_t o = a & 0x1FFFFFF;
    switch (o >> 16) {
    case 0x80:
        return ta.register_read(a, geometry_word_a, geometry_word_b);
    case 0x5F:
        if (o >= kHollyBase && o <= kHollyEnd) return holly.read_register(a);
        if ((a & 0x1FFE000) == kPvrBase) return pvr_word(holly, a);
        return 0;
    default:
        return 0;
    }
}

void Board::write_geometry(uint32_t a, uint32_t value) {
    uint32_t o = a & 0x1FFFFFF;
    switch (o >> 16) {
    case 0x80:
        // The two words go by reference, because register_write stores into them directly.
        ta.register_write(a, value, geometry_word_a, geometry_word_b);
        return;
    case 0x5F:
        if (o >= kHollyBase && o <= kHollyEnd)
            holly.write_register(a, value);
        else if ((a & 0x1FFE000) == kPvrBase)
            holly.write_pvr_register(a, value);
        return;
    default:
        return;
    }
}

}  // namespace naomi2
