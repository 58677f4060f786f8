// Power-on reset: memories cleared (their pages handed back until used), every device at its reset values, the
// processor at the reset vector and the free-running events armed. The
// loaded game, the BIOS, the front end's hooks and the wiring survive.
#include <algorithm>
#include <cstring>

#include "base/sparse_pages.h"
#include "board/board.h"
#include "board/system/video_timing.h"

namespace naomi2 {

void Board::reset() {
    ++reset_count;

    base::clear_sparse(system_ram.data(), system_ram.size());
    base::clear_sparse(wave_ram.data(), wave_ram.size());
    base::clear_sparse(texture_ram.data(), texture_ram.size());
    // Texture RAM is stamped so the frame sink recopies it; the others are
    // cleared silently (a snapshot after a reset is full anyway, because the
    // reset count differs).
    std::fill(vram_stamps.begin(), vram_stamps.end(), vram_stamp);
    std::fill(texture_ram_stamps.begin(), texture_ram_stamps.end(), snapshot_stamp);
    base::clear_sparse(area10_ram.data(), area10_ram.size());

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
