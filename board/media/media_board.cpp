// The media board's register block at 0x005F7000: the programmed-I/O port
// into the game image, the G1 DMA's offset and count, the DIMM board's
// command registers and serial EEPROM B's pins.
#include "board/media/media_board.h"

#include <algorithm>

#include "base/byte_order.h"
#include "board/media/media_map.h"
#include "board/media/serial_eeprom.h"

namespace naomi2 {

namespace {
// Value read back from unhandled offsets, from the DIMM command registers on a cartridge, and from
// the data port when fewer than two image bytes are available.
constexpr uint16_t kUnlisted = 0xFFFF;
constexpr uint16_t kStatusPending = 0x0011;
constexpr uint16_t kStatusIdle = 0x0111;
constexpr uint16_t kCartridgeStatus = 0x7FFF;
constexpr uint32_t kAutoIncrement = 0x8000;
constexpr uint16_t kEepromHigh = 0x8000;
}  // namespace

// Callers must test `available` before using `address`: past the end the address may still be
// nonzero, while an empty DIMM image returns the zeroed span.
ImageSpan image_span(const MediaBoard& m, uint32_t offset, uint32_t linear_select) {
    const uint64_t size = m.rom.size();
    ImageSpan s;
    uint64_t address;
    uint64_t available;
    if (m.gdrom) {
        // The DIMM memory wraps at its (power-of-two) size; an empty image
        // has nothing anywhere.
        if (size == 0) return s;
        address = (offset & static_cast<uint32_t>(size - 1)) & 0x1FFFFFFFu;
        available = address < size ? size - address : 0;
    } else if (m.m2 && (linear_select & 0x20000000u) == 0) {
        // Program chip and 16 MB mask chips: each 4 MB page of the bus
        // address maps into the next 8 MB step of the image.
        address = (offset & 0x103FFFFFu) | ((offset & 0x07C00000u) << 1);
        // The span stops at the 4 MB page because neighbouring bus pages aren't neighbours in the
        // image. Offset 0x7FFFFF lands at 0xBFFFFF with one byte left, while 0x800000 lands at
        // 0x1000000. g1_dma_step therefore asks for a new span after each chunk.
        uint64_t page_left = 0x400000u - (offset & 0x3FFFFFu);
        available = address < size ? size - address : 0;
        if (page_left < available) available = page_left;
    } else {
        // The mask drops bit 29, so the bit that selects linear mode doesn't shift the address:
        // 0x20000500 reads image byte 0x500.
        address = offset & 0x1FFFFFFFu;
        available = address < size ? size - address : 0;
    }
    s.address = address;
    s.available = available;
    return s;
}

uint32_t MediaBoard::read(uint32_t address) {
    const uint32_t offset = address & 0xFF;
    switch (offset) {
    case PIO_OFFSET_HIGH: return (pio_offset >> 16) | (auto_increment ? kAutoIncrement : 0);
    case PIO_OFFSET_LOW: return pio_offset & 0xFFFF;
    case PIO_DATA: return read_data_port();
    case DMA_OFFSET_HIGH: return dma_offset >> 16;
    case DMA_OFFSET_LOW: return dma_offset & 0xFFFF;
    // Only a register value: g1_dma_step takes its length from SB_GDLEN, not from this count.
    case DMA_COUNT: return (!gdrom && m2) ? (dma_count & 0xFFFF) : 0;
    case DIMM_COMMAND: return gdrom ? dimm_command : kUnlisted;
    case DIMM_OFFSET: return gdrom ? dimm_offset : kUnlisted;
    case DIMM_PARAM_LOW: return gdrom ? dimm_param_low : kUnlisted;
    case DIMM_PARAM_HIGH: return gdrom ? dimm_param_high : kUnlisted;
    case DIMM_STATUS:
        if (!gdrom) return kCartridgeStatus;
        return (irq_pending && irq_pending()) ? kStatusPending : kStatusIdle;
    case 0x50:
    case 0x54:
    case EEPROM_PINS: return 1;
    case EEPROM_READ: return (eeprom && eeprom->data_out_pin()) ? kEepromHigh : 0;
    default: return kUnlisted;
    }
}

void MediaBoard::write(uint32_t address, uint32_t value, int width) {
    const uint32_t offset = address & 0xFF;
    switch (offset) {
    case PIO_OFFSET_HIGH:
        // Bit 15 is the auto-increment flag and the other 15 bits are the offset's upper half.
        // Writing 0xA000 turns auto-increment on and sets offset bit 29, which selects linear mode
        // on an m2 cartridge.
        auto_increment = (value & kAutoIncrement) != 0;
        pio_offset = (pio_offset & 0xFFFF) | ((value & 0x7FFF) << 16);
        return;
    case PIO_OFFSET_LOW: pio_offset = (pio_offset & 0xFFFF0000u) | value; return;
    case PIO_DATA: write_data_port(value, width); return;
    case DMA_OFFSET_HIGH: dma_offset = (dma_offset & 0xFFFF) | ((value & 0x7FFF) << 16); return;
    case DMA_OFFSET_LOW: dma_offset = (dma_offset & 0xFFFF0000u) | value; return;
    case DMA_COUNT: dma_count = value; return;
    case DIMM_COMMAND: dimm_command = static_cast<uint16_t>(value); return;
    case DIMM_OFFSET: dimm_offset = static_cast<uint16_t>(value); return;
    case DIMM_PARAM_LOW: dimm_param_low = static_cast<uint16_t>(value); return;
    case DIMM_PARAM_HIGH: dimm_param_high = static_cast<uint16_t>(value); return;
    case DIMM_STATUS:
        if (!gdrom) return;
        // The two bits act independently, with the interrupt lowered before the command runs:
        // 0x101 only lowers it, 0x100 does both, and 0 only runs the command.
        if (value & 0x100) raise(false);
        if ((value & 1) == 0) execute_dimm_command();
        return;
    case EEPROM_PINS:
        if (eeprom) eeprom->write_pins(value, SerialEeprom::kMediaPins);
        return;
    default: return;
    }
}

uint16_t MediaBoard::read_data_port() {
    ImageSpan s = image_span(*this, pio_offset, pio_offset);
    uint16_t v = kUnlisted;
    if (s.available >= 2)
        v = load_le16(rom.data() + s.address);
    // The offset advances even when nothing could be read, so a run of reads keeps its place.
    if (auto_increment) pio_offset += 2;
    return v;
}

void MediaBoard::write_data_port(uint32_t value, int width) {
    // Only the DIMM board's memory takes writes; a cartridge is ROM.
    if (gdrom && !rom.empty()) {
        uint64_t at = pio_offset & static_cast<uint32_t>(rom.size() - 1);
        // A write that crosses the end of the memory is cut off there; only its start address
        // wraps.
        for (int k = 0; k < width && at + k < rom.size(); ++k) {
            const uint64_t page = (at + k) / kDimmPageBytes;
            // The old bytes must be saved before the first change, since load_written_pages
            // restores them. The check is made per byte because a write can straddle pages: four
            // bytes at 0xFFE touch pages 0 and 1.
            if (!written_pages.count(uint32_t(page))) {
                const uint64_t from = page * kDimmPageBytes;
                const uint64_t to = std::min<uint64_t>(from + kDimmPageBytes, rom.size());
                written_pages.emplace(uint32_t(page), std::vector<uint8_t>(rom.begin() + from, rom.begin() + to));
            }
            // Low byte first, matching load_le16 in read_data_port.
            rom[at + k] = static_cast<uint8_t>(value >> (8 * k));
        }
    }
    if (auto_increment) pio_offset += 2;
}

// Leaves the image, its type flags and written_pages alone, so load_game_roms can call it once the
// image is in place.
void MediaBoard::reset() {
    pio_offset = 0;
    auto_increment = false;
    dma_count = 0xFFFF;
    dma_offset = 0x500;
    dimm_command = dimm_offset = dimm_param_low = dimm_param_high = 0;
    if (arm_network_event) arm_network_event(-1);
}

}  // namespace naomi2
