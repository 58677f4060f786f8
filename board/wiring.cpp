// The devices' hooks: what each device needs from outside itself, bound to
// this board at construction. Devices never call the board directly.
#include <cstring>

#include "board/board.h"
#include "board/snapshot/snapshot_io.h"

namespace naomi2 {

namespace {
// Serial EEPROM A on port A: clock bit 2, data in bit 3, reset bit 4,
// select bit 5 (1 = deselected); the data-out pin reads back in bit 3 and
// bit 0 always reads 1.
uint32_t port_a_pins(const SerialEeprom& e) { return 1u | (e.data_out_pin() ? 8u : 0u); }

void drive_port_a(SerialEeprom& e, uint32_t value) { e.write_pins(value, SerialEeprom::kPortAPins); }
}  // namespace

void Board::wire_devices(const std::vector<uint8_t>& serial_eeprom) {
    // 9: Maple bus. A DMA sees exactly what the processor would see.
    maple.read_word = [this](uint32_t address) { return read32(address); };
    maple.host_pointer = [this](uint32_t address, uint32_t length) {
        return ram_span(address, length);
    };
    maple.dma_written = [this](uint32_t address, uint32_t length) {
        code_page_notice(address, length);
    };
    maple.init(&holly, &scheduler);

    // 10: a VBlank-triggered Maple DMA starts at the VBlank-out line.
    holly.vblank_out_hook = [this] { maple.vblank_out(); };

    // 11: serial EEPROM images.
    if (serial_eeprom.size() == SerialEeprom::kImageBytes) {
        std::memcpy(serial_eeprom_a.image, serial_eeprom.data(), SerialEeprom::kImageBytes);
        std::memcpy(serial_eeprom_b.image, serial_eeprom.data(), SerialEeprom::kImageBytes);
    }
    media.eeprom = &serial_eeprom_b;

    // 12: media board.
    media.irq = [this](bool level) {
        holly.istext = level ? (holly.istext | Holly::ISTEXT_MEDIA)
                             : (holly.istext & ~Holly::ISTEXT_MEDIA);
        holly.update_interrupts();
    };
    media.irq_pending = [this] { return (holly.istext & Holly::ISTEXT_MEDIA) != 0; };
    media.read32 = [this](uint32_t address) { return read32(address); };
    media.write32 = [this](uint32_t address, uint32_t value) { write32(address, value); };
    media.arm_network_event = [this](int32_t delay) { arm_event(kNetworkSlot, delay); };
    scheduler.slots[kNetworkSlot].callback = [this](int interval, int late) {
        return media.network_event(interval, late);
    };

    // 13: port A pins to serial EEPROM A, then the on-chip tables.
    onchip.pdtra_read_hook = [this] { return port_a_pins(serial_eeprom_a); };
    onchip.pdtra_write_hook = [this](uint32_t value) { drive_port_a(serial_eeprom_a, value); };
    onchip.init();

    // 14: the system block's register table (after the Maple entries).
    holly.init();

    // 15: tile accelerator memories.
    ta.texture_ram = texture_ram.data();
    ta.area10_ram = area10_ram.data();
    ta.system_ram = system_ram.data();

    // 16: snapshot page stamps and the direct paths that write them.
    system_ram_stamps.assign(kSystemRamBytes / kPageBytes, 0);
    wave_ram_stamps.assign(kWaveRamBytes / kPageBytes, 0);
    texture_ram_stamps.assign(kTextureRamBytes / kPageBytes, 0);
    area10_ram_stamps.assign(kArea10RamBytes / kPageBytes, 0);
    cpu.area10 = area10_ram.data();
    cpu.area10_stamps = area10_ram_stamps.data();
    cpu.area10_stamp = &snapshot_stamp;
    texture_snapshot_stamps = texture_ram_stamps.data();
    snapshot_counter = &snapshot_stamp;
    aica.wave_stamps = wave_ram_stamps.data();
    aica.stamp_counter = &snapshot_stamp;
    identity = new_board_identity();

    // 17: tile accelerator hooks and events.
    ta.stamp_texture = [this](uint32_t offset, uint32_t length) { stamp_texture_pages(offset, length); };
    ta.source_address = [this] { return onchip.sar2(); };
    ta.pvr_regs = holly.pvr_regs;
    ta.raise_interrupt = [this](int bit) {
        holly.raise_interrupt(static_cast<uint32_t>(bit), true);
    };
    ta.scheduler = &scheduler;
    ta.init();

    // 18: sound chip. Its interrupt is a level in istext bit 1.
    aica.wave_ram = &wave_ram;
    aica.irq = [this](bool level) {
        holly.istext = level ? (holly.istext | Holly::ISTEXT_SOUND)
                             : (holly.istext & ~Holly::ISTEXT_SOUND);
        holly.update_interrupts();
    };
    aica.irq_pending = [this] { return (holly.istext & Holly::ISTEXT_SOUND) != 0; };
    aica.init();

    // 19: PVR writes are offered to the tile accelerator first; the field
    // end stops the processor so that one run() is one field; the G1 DMA
    // registers and slot 7 belong to the media board.
    wire_media_board(*this);
    holly.pvr_write_hook = [this](uint32_t offset, uint32_t value) {
        return ta.pvr_write(offset, value);
    };
    holly.field_end_hook = [this] {
        if (field_hook) field_hook();
        cpu.running = 0;
        cpu.budget = 0;
    };
}

uint8_t* Board::ram_span(uint32_t address, uint32_t length) {
    if (!sh4::is_ram_address(address)) return nullptr;
    uint32_t offset = address & sh4::RAM_MASK;
    if (static_cast<uint64_t>(offset) + length > kSystemRamBytes) return nullptr;
    return system_ram.data() + offset;
}

void Board::code_page_notice(uint32_t address, uint32_t length) {
    // The last page is that of the last byte: a block ending on a page
    // boundary does not touch the next page (and length 0 checks the page
    // before the address).
    notice_ram_write(address & sh4::RAM_MASK, address + length - 1, length);
}

}  // namespace naomi2
