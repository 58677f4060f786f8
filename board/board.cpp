// Board construction, destruction and the scheduler entry points.
#include "board/board.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace naomi2 {

Board::Board(std::vector<uint8_t> bios_image, const std::vector<uint8_t>& serial_eeprom,
             const std::vector<uint8_t>& main_eeprom_image) {
    // 1-4: the processor record and the scheduler start zeroed and empty by
    // their own initialisers; the devices get their references here.
    onchip.cpu = &cpu;
    onchip.scheduler = &scheduler;
    holly.cpu = &cpu;
    holly.scheduler = &scheduler;
    aica.scheduler = &scheduler;

    // 5: serial EEPROMs preset, main EEPROM image zero.
    serial_eeprom_a.preset();
    serial_eeprom_b.preset();
    std::memset(main_eeprom, 0, sizeof main_eeprom);

    // 6: memories.
    bios = std::move(bios_image);
    // Zero without a write (base/zeroed_bytes.h).
    system_ram.resize(kSystemRamBytes);
    wave_ram.resize(kWaveRamBytes);
    texture_ram.resize(kTextureRamBytes);
    area10_ram.resize(kArea10RamBytes);
    vram_stamps.assign(kTextureRamBytes / kPageBytes, 1);

    // 7.
    cpu.bus = this;
    cpu.ram = system_ram.data();
    cpu.rom = bios.data();
    cpu.rom_bytes = static_cast<uint32_t>(std::min<size_t>(bios.size(), kBiosBytes));
    map_fetch_blocks();

    // 8: the file holds 16-bit words byte-swapped relative to what the I/O
    // board's EEPROM serves.
    if (main_eeprom_image.size() == kEepromBytes) {
        for (uint32_t i = 0; i < kEepromBytes; i += 2) {
            main_eeprom[i] = main_eeprom_image[i + 1];
            main_eeprom[i + 1] = main_eeprom_image[i];
        }
    }

    // 9-19: the devices' hooks and initialisation.
    wire_devices(serial_eeprom);
    // The board is not reset here: the caller loads the game first.
}

Board::~Board() = default;

void Board::tick() { scheduler.tick(); }

void Board::reschedule() { scheduler.reschedule(); }

void Board::arm_event(int slot, int32_t delay) { scheduler.arm(slot, delay); }

void Board::write_texture_ram(uint32_t offset, const uint8_t* data, uint32_t length) {
    if (length == 0 || offset >= kTextureRamBytes || length > kTextureRamBytes - offset) return;
    std::memcpy(texture_ram.data() + offset, data, length);
    stamp_texture_pages(offset, length);
}

// For the frame sink (what to recopy) and the snapshot (what changed).
void Board::stamp_texture_pages(uint32_t offset, uint32_t length) {
    if (length == 0 || offset >= kTextureRamBytes) return;
    const uint64_t end = static_cast<uint64_t>(offset) + length - 1;
    const uint32_t last =
        end >= kTextureRamBytes ? kTextureRamBytes / kPageBytes - 1 : static_cast<uint32_t>(end >> 12);
    for (uint32_t p = offset >> 12; p <= last; ++p) {
        vram_stamps[p] = vram_stamp;
        texture_snapshot_stamps[p] = *snapshot_counter;
    }
}

void Board::stamp_texture_page(uint32_t index) { stamp_texture_pages(index & (kTextureRamBytes - 1), 1); }

}  // namespace naomi2

