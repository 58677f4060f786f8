// The ARM7's view of the sound chip: wave memory below address bit 23, the
// register window above it, with the interrupt level and acknowledge words.
#include "sound/aica.h"

#include "base/byte_order.h"

namespace naomi2 {

namespace {

// Routes each ARM7 data access by address bit 23: clear goes to wave memory, set to the 32 KB
// register window. Higher address bits are ignored, so both areas repeat. Without wave memory,
// reads give 0 and writes are dropped. Two register words are handled here before the general
// register code: the latched interrupt level, and the acknowledge word, where writing bit 0 calls
// arm_acknowledge().
constexpr uint32_t REGISTER_BIT = 0x800000;
constexpr uint32_t INT_LEVEL = 0x2D00;
constexpr uint32_t INT_ACK = 0x2D04;

// The test for 0 avoids a shift by 32, which is undefined.
inline uint32_t rotate_right(uint32_t v, uint32_t n) { return n ? (v >> n) | (v << (32 - n)) : v; }

}  // namespace

// Bit 23 is masked off, so a fetch comes from wave memory even at a register address.
uint32_t Aica::fetch32(uint32_t address) { return wave ? load_le32(wave + (address & 0x7FFFFC)) : 0; }

uint32_t Aica::read8(uint32_t address) {
    if (!(address & REGISTER_BIT)) return wave ? wave[address & 0xFFFFFF] : 0;
    const uint32_t r = address & 0x7FFF;
    // Byte 0x2D01 returns bits 15-8 of the level.
    if ((r & 0x7FFE) == INT_LEVEL) return (irq_latched_level >> (8 * (r & 1))) & 0xFF;
    if ((r & 0x7FFE) == INT_ACK) return irq_ack_word;
    return read_register8(r);
}

uint32_t Aica::read16(uint32_t address) {
    if (!(address & REGISTER_BIT)) {
        if (!wave) return 0;
        const uint32_t a = address & 0x7FFFFE;
        return load_le16(wave + a);
    }
    const uint32_t r = address & 0x7FFE;
    if (r == INT_LEVEL) return irq_latched_level & 0xFFFF;
    if (r == INT_ACK) return irq_ack_word;
    return read_register16(r);
}

uint32_t Aica::read32(uint32_t address) {
    // An unaligned read rotates the aligned word: 0x44332211 read at address 1 gives 0x11443322.
    if (!(address & REGISTER_BIT))
        return wave ? rotate_right(load_le32(wave + (address & 0x7FFFFC)), 8 * (address & 3)) : 0;
    return read16(address);
}

void Aica::write8(uint32_t address, uint32_t value) {
    if (!(address & REGISTER_BIT)) {
        if (!wave) return;
        const uint32_t a = address & 0xFFFFFF;
        wave[a] = static_cast<uint8_t>(value);
        // Marks the 4 KB page as changed; a write that bypasses this leaves its stamp old.
        stamp_wave(a);
        return;
    }
    const uint32_t r = address & 0x7FFF;
    if (r == INT_LEVEL) return;
    if (r == INT_ACK) {
        if (value & 1) arm_acknowledge();
        return;
    }
    write_register8(r, value);
}

void Aica::write16(uint32_t address, uint32_t value) {
    if (!(address & REGISTER_BIT)) {
        if (!wave) return;
        const uint32_t a = address & 0x7FFFFE;
        wave[a] = static_cast<uint8_t>(value);
        wave[a + 1] = static_cast<uint8_t>(value >> 8);
        stamp_wave(a);
        return;
    }
    const uint32_t r = address & 0x7FFE;
    if (r == INT_LEVEL) return;
    if (r == INT_ACK) {
        if (value & 1) arm_acknowledge();
        return;
    }
    write_register(r, value & 0xFFFF);
}

void Aica::write32(uint32_t address, uint32_t value) {
    if (!(address & REGISTER_BIT)) {
        if (!wave) return;
        const uint32_t a = address & 0x7FFFFC;
        wave[a] = static_cast<uint8_t>(value);
        wave[a + 1] = static_cast<uint8_t>(value >> 8);
        wave[a + 2] = static_cast<uint8_t>(value >> 16);
        wave[a + 3] = static_cast<uint8_t>(value >> 24);
        // The address is aligned to 4, so all four bytes share one page and one stamp is enough.
        stamp_wave(a);
        return;
    }
    // Registers are 16 bits wide: the upper half of value is dropped, as read32 returns it as
    // zero.
    write16(address, value);
}

}  // namespace naomi2
