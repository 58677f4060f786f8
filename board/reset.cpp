// Power-on reset: memories cleared, every device at its reset values, the
// processor at the reset vector and the free-running events armed. The
// loaded game, the BIOS, the front end's hooks and the wiring survive.
#include <algorithm>
#include <cstring>

#include "board/board.h"
#include "board/system/video_timing.h"

namespace naomi2 {

void Board::reset() {
    ++reset_count;

    std::fill(system_ram.begin(), system_ram.end(), 0);
    std::fill(wave_ram.begin(), wave_ram.end(), 0);
    std::fill(texture_ram.begin(), texture_ram.end(), 0);
    // Texture RAM is stamped so the frame sink recopies it; the others are
    // cleared silently (a snapshot after a reset is full anyway, because the
    // reset count differs).
    std::fill(vram_stamps.begin(), vram_stamps.end(), vram_stamp);
    std::fill(texture_ram_stamps.begin(), texture_ram_stamps.end(), snapshot_stamp);
    std::fill(area10_ram.begin(), area10_ram.end(), 0);

    unbacked.clear();

    system_latch = kSystemLatchReset;
    geometry_word_a = 0;
    std::memset(sram, 0, sizeof sram);
    dropped_yuv_bursts = 0;
    geometry_word_b = kGeometryWordBReset;
    std::memset(oc_ram, 0, sizeof oc_ram);

    scheduler.reset();
    cpu.reset();
    onchip.reset();

    holly.reset();
    reset_pvr_registers(holly);

    maple.reset(nullptr);
    ta.reset();
    aica.reset();
    std::memcpy(maple.eeprom, main_eeprom, sizeof main_eeprom);

    media.reset();
    serial_eeprom_a.reset_protocol();
    serial_eeprom_b.reset_protocol();

    power_on_events();
}

void Board::power_on_events() {
    arm_event(kSampleSlot, kSampleDelay);
    arm_event(kClockSlot, kClockDelay);
    scheduler.slots[kLineSlot].callback = [this](int interval, int late) {
        return holly.line_event(interval, late);
    };
    // Works out the line length from the PVR registers, restarts the counter
    // at line 0 and arms slot 2 one line ahead.
    holly.set_line_timing();
}

}  // namespace naomi2
