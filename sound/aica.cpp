// The sound chip object: construction, board reset, the real-time clock and
// the ARM reset register.
#include "sound/aica.h"

#include <cassert>
#include <cstring>
#include <ctime>

#include "cpu/scheduler.h"
#include "sound/aica_tables.h"

namespace naomi2 {

// Builds the chip, puts it in its board-reset state and keeps its real-time clock. init() only
// stores the two callbacks and reset() arms their slots, so init() has to come before an armed
// slot fires. Each reset copies clock_seed into clock, clock_event() then counts up, and
// clock_read() and clock_write() reach the same counter in 16-bit halves.
Aica::Aica() {
    arm.bus = this;
    tables_ = &aica::tables();
    set_vector_output(true);
    voice_records_loaded();
}

Aica::~Aica() = default;

void Aica::init() {
    if (!scheduler) return;
    scheduler->slots[CLOCK_SLOT].callback = [this](int, int) { return clock_event(); };
    scheduler->slots[SAMPLE_SLOT].callback = [this](int, int) { return sample_event(); };
}

void Aica::reset() {
    std::memset(regs, 0, sizeof regs);
    // The ARM's direct paths and the masks below assume the full 8 MB; a
    // wave memory of any other size is treated as none rather than read
    // past its end.
    if (wave_ram && wave_ram->size() == WAVE_BYTES) {
        wave = wave_ram->data();
        // The size is a power of two, so size - 1 = 0x7FFFFF serves as an address mask.
        wave_mask = static_cast<uint32_t>(wave_ram->size() - 1);
    } else {
        wave = nullptr;
        wave_mask = WAVE_BYTES - 1;
    }
    for (Voice& v : voices) v = Voice{};
    voice_records_loaded();
    active_mask = 0;
    dsp = Dsp{};
    dsp.ring_mask = 0x7FFF;
    dsp.mdec_ct = 1;
    dsp.changed = 1;
    for (int n = 0; n < VOICE_COUNT; ++n) {
        // Runs the side effects of a write at each 16-bit offset 0 to 0x7E, so fields derived from
        // the zeroed registers match them. The silent state is forced afterwards so that it has
        // the last word.
        for (uint32_t o = 0; o < 0x80; o += 2) key_on_off(n, o, 2);
        Voice& v = voices[n];
        v.active = 0;
        // Must mirror active == 0 for voice n.
        inactive_voices_ |= 1ull << n;
        v.eg_state = EG_RELEASE;
        v.level = LEVEL_SILENT;
        v.position = 0;
        set_reg16(n * 0x80, reg16(n * 0x80) & ~0x4000u);
    }
    active_mask = 0;
    for (Timer& t : timers) t = Timer{};
    clock = clock_seed;
    clock_write_enable = 0;
    video_mode = 0;
    arm_reset = 0;
    irq_requested = 0;
    irq_requested_level = 0;
    irq_latched_level = 0;
    irq_ack_word = 0;
    arm.reset();
    fetch_base = wave;
    data_base = wave;
    fetch_mask = 0x7FFFFC;
    data_limit = WAVE_BYTES;
    // Keeps bit 23, so a register address such as 0x802D00 stays above data_limit.
    data_mask = 0xFFFFFF;
    page_stamps = wave_stamps;
    stamp_now = stamp_counter;
    sample_count = 0;
    last_left = 0;
    last_right = 0;
    music_left = 0;
    music_right = 0;
    in_dma_ = false;
    if (scheduler) {
        scheduler->arm(SAMPLE_SLOT, SAMPLE_CYCLES);
        scheduler->arm(CLOCK_SLOT, CLOCK_CYCLES);
    }
}

int Aica::clock_event() {
    clock += 1;
    return CLOCK_CYCLES;
}

uint32_t Aica::seed_rtc() {
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    // The board's clock keeps local time: the local calendar read as UTC.
    std::time_t as_utc = timegm(&local);
    // Catches timegm's -1 on failure as well as local times before 1970.
    if (as_utc < 0) return CLOCK_EPOCH_1970;
    return static_cast<uint32_t>(static_cast<int64_t>(as_utc) + CLOCK_EPOCH_1970);
}

void Aica::set_arm_reset(uint8_t mode_byte, uint8_t reset_bit) {
    video_mode = mode_byte;
    arm_reset = reset_bit & 1;
    if (arm_reset) {
        arm.write_reset(true);
        return;
    }
    // Writing 0 again while the ARM runs only updates the two fields, so a new mode byte does not
    // restart it.
    if (!arm.running) {
        // A release from reset starts the ARM with a clean interrupt state.
        arm.write_reset(false);
        irq_requested = 0;
        irq_requested_level = 0;
        irq_latched_level = 0;
    }
}

uint32_t Aica::clock_read(uint32_t offset, int size) const {
    uint32_t half;
    switch (offset & 0xFF) {
    case 0: half = clock >> 16; break;
    case 4: half = clock & 0xFFFF; break;
    default: return 0;
    }
    // With clock 0x259E9D80, offset 0 gives 0x259E, or 0x9E as a byte.
    return size == 1 ? (half & 0xFF) : half;
}

void Aica::clock_write(uint32_t offset, uint32_t value, int size) {
    uint32_t half = size == 1 ? (value & 0xFF) : (value & 0xFFFF);
    switch (offset & 0xFF) {
    case 8: clock_write_enable = value & 1; break;
    case 4:
        if (clock_write_enable) clock = (clock & 0xFFFF0000u) | half;
        break;
    case 0:
        if (clock_write_enable) {
            clock = (clock & 0xFFFFu) | (half << 16);
            // The high half ends the sequence: enable at 8, low half at 4, high half at 0. A low
            // half written after this is ignored until enabled again.
            clock_write_enable = 0;
        }
        break;
    default: break;
    }
}

}  // namespace naomi2
