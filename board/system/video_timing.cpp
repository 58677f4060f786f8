// Video timing: the line counter in scheduler slot 2, the VBlank and HBlank
// interrupt bits, SPG_STATUS, the field end at line 0, and the 32-bit PVR
// register writes (three of which change the timing).
#include "board/system/video_timing.h"

#include <cstring>

#include "base/event_slots.h"
#include "board/system/holly.h"
#include "cpu/scheduler.h"

namespace naomi2 {

namespace {
// Turns elapsed CPU cycles into scan lines and raises the display interrupts on the lines that the
// PVR registers name. set_line_timing derives the line and field lengths and arms the scheduler;
// line_event then catches up line by line and returns the delay that cycles_to_event_line works
// out. Register writes that change the timing restart the field or re-arm the slot. The registers
// must hold their values before set_line_timing runs, because it reads them.
constexpr int kLineSlot = slot::kLine;
constexpr uint32_t kPixelClock27 = 27000000;
constexpr uint32_t kPixelClock13 = 13500000;
constexpr uint64_t kCpuClock = 200000000;
constexpr uint32_t kFbPixelClock27 = 1u << 23;  // FB_R_CTRL
constexpr uint32_t kSpgInterlace = 1u << 4;     // SPG_CONTROL
constexpr uint32_t kStatusField = 1u << 10;     // SPG_STATUS
constexpr uint32_t kStatusVblank = 1u << 13;
// Keeps bits 0-9, 12-13 and 16-25; the line and mode fields used below lie inside them.
constexpr uint32_t kHblankStoreMask = 0x03FF33FF;
constexpr uint32_t kIstnrmVblankIn = 1u << 3;
constexpr uint32_t kIstnrmVblankOut = 1u << 4;
constexpr uint32_t kIstnrmHblank = 1u << 5;

// The two-bit mode field can also hold 1 or 3, for which line_event raises no HBlank interrupt.
enum HblankMode : uint32_t { kHblankAtLine = 0, kHblankEveryLine = 2 };

// lo10 and hi10 split a register into its two packed fields: 0x00150104 gives 260 and 21.
uint32_t lo10(uint32_t v) { return v & 0x3FF; }
uint32_t hi10(uint32_t v) { return (v >> 16) & 0x3FF; }

struct ResetWord {
    uint32_t offset;
    uint32_t value;
};

// Power-on PVR values (858 pixels x 263 lines at 13.5 MHz, VBlank 260-336,
// VBlank-in interrupt at line 260, VBlank-out at 21).
constexpr ResetWord kPvrReset[] = {
    {.offset = pvr::ID, .value = 0x17FD11DB},
    {.offset = pvr::REVISION, .value = 0x11},
    {.offset = 0x008, .value = 7},
    {.offset = 0x07C, .value = 0x0007DF77},
    {.offset = 0x080, .value = 7},
    {.offset = 0x098, .value = 0x00402000},
    {.offset = 0x0A0, .value = 0x20},
    {.offset = 0x0A4, .value = 0x1F},
    {.offset = 0x0A8, .value = 0x15F28997},
    {.offset = pvr::SPG_HBLANK_INT, .value = 0x031D0000},
    {.offset = pvr::SPG_VBLANK_INT, .value = 0x00150104},
    {.offset = 0x0D4, .value = 0x007E0345},
    {.offset = pvr::SPG_LOAD, .value = 0x01060359},
    {.offset = pvr::SPG_VBLANK, .value = 0x01500104},
    {.offset = 0x0E0, .value = 0x07F1933F},
    {.offset = 0x0E8, .value = 0x108},
    {.offset = 0x0EC, .value = 0x9D},
    {.offset = 0x0F0, .value = 0x00150015},
    {.offset = 0x0F4, .value = 0x400},
    {.offset = 0x110, .value = 0x00090639},
    {.offset = 0x11C, .value = 0xFF},
};
}  // namespace

// Stores straight through set_pvr_word, because write_pvr_register refuses ID and REVISION and
// would also run the hook and re-arm the line slot.
void reset_pvr_registers(Holly& holly) {
    std::memset(holly.pvr_regs, 0, sizeof holly.pvr_regs);
    for (const ResetWord& w : kPvrReset) holly.set_pvr_word(w.offset, w.value);
}

void Holly::write_pvr_register(uint32_t address, uint32_t value) {
    const uint32_t offset = address & 0x7FFF;
    if (offset == pvr::ID || offset == pvr::REVISION || offset == 0x150) return;
    if (pvr_write_hook && pvr_write_hook(offset, value)) return;
    switch (offset) {
    case pvr::FB_R_CTRL: {
        // The old value is read before the store, so that only a change of pixel clock restarts
        // the field.
        uint32_t old = pvr_word(offset);
        set_pvr_word(offset, value);
        if ((old ^ value) & kFbPixelClock27) set_line_timing();
        return;
    }
    case pvr::SPG_HBLANK_INT: {
        value &= kHblankStoreMask;
        if (value == pvr_word(offset)) return;
        set_pvr_word(offset, value);
        // Re-arming restarts the slot's clock at this slice boundary; credit
        // the cycles since the counter last ran first, or the current field
        // grows by them. The line stays where it is.
        const EventSlot& slot = scheduler->slots[kLineSlot];
        uint32_t now32 = static_cast<uint32_t>(scheduler->now());
        // Unsigned subtraction stays right when the 32-bit cycle count wraps.
        if (slot.last != -1) line_cycles += now32 - static_cast<uint32_t>(slot.last);
        uint32_t to_event = cycles_to_event_line();
        uint32_t delay = to_event > line_cycles ? to_event - line_cycles : 0;
        scheduler->arm(kLineSlot, static_cast<int32_t>(delay));
        return;
    }
    case pvr::SPG_CONTROL:
    case pvr::SPG_LOAD:
        if (value == pvr_word(offset)) return;
        set_pvr_word(offset, value);
        set_line_timing();
        return;
    default:
        set_pvr_word(offset, value);
        return;
    }
}

void Holly::set_line_timing() {
    uint32_t load = pvr_word(pvr::SPG_LOAD);
    uint64_t pixel_clock = (pvr_word(pvr::FB_R_CTRL) & kFbPixelClock27) ? kPixelClock27 : kPixelClock13;
    lines_per_field = hi10(load) + 1;
    // The reset SPG_LOAD gives 858 pixels, so 858 * 200000000 / 13500000 is 12711 cycles, rounded
    // down. The product needs 64 bits. Interlace halves the result to 6355.
    uint32_t cpl = static_cast<uint32_t>((lo10(load) + 1) * kCpuClock / pixel_clock);
    if (pvr_word(pvr::SPG_CONTROL) & kSpgInterlace) cpl >>= 1;
    cycles_per_line = cpl;
    cycles_per_field = lines_per_field * cycles_per_line;
    line = 0;
    line_cycles = 0;
    scheduler->arm(kLineSlot, static_cast<int32_t>(cycles_per_line));
}

uint32_t Holly::cycles_to_event_line() const {
    uint32_t hblank = pvr_word(pvr::SPG_HBLANK_INT);
    uint32_t mode = (hblank >> 12) & 3;
    if (mode == kHblankEveryLine) return cycles_per_line;
    uint32_t vbint = pvr_word(pvr::SPG_VBLANK_INT);
    uint32_t vblank = pvr_word(pvr::SPG_VBLANK);
    uint32_t next = line + 1;
    uint32_t target = lines_per_field;
    const uint32_t candidates[5] = {lo10(vbint), hi10(vbint), lo10(vblank), hi10(vblank), lo10(hblank)};
    int count = mode == kHblankAtLine ? 5 : 4;
    for (int i = 0; i < count; ++i)
        if (candidates[i] >= next && candidates[i] < target) target = candidates[i];
    uint32_t upto = target > next ? target : next;
    return (upto - line) * cycles_per_line;
}

int Holly::line_event(int interval, int late) {
    line_cycles += static_cast<uint32_t>(interval) + static_cast<uint32_t>(late);
    // One event may cover several lines: 25500 cycles at 12711 a line advance two lines and leave
    // 78 in line_cycles. The zero test prevents an endless loop when no timing is set.
    while (cycles_per_line != 0 && line_cycles >= cycles_per_line) {
        line = lines_per_field ? (line + 1) % lines_per_field : 0;
        line_cycles -= cycles_per_line;

        uint32_t vbint = pvr_word(pvr::SPG_VBLANK_INT);
        if (line == lo10(vbint)) {
            istnrm |= kIstnrmVblankIn;
            update_interrupts();
        }
        if (line == hi10(vbint)) {
            if (vblank_out_hook) vblank_out_hook();
            istnrm |= kIstnrmVblankOut;
            update_interrupts();
        }

        uint32_t vblank = pvr_word(pvr::SPG_VBLANK);
        uint32_t status = pvr_word(pvr::SPG_STATUS);
        if (line == lo10(vblank)) status |= kStatusVblank;
        if (line == hi10(vblank)) status &= ~kStatusVblank;  // the end wins
        status = (status & ~0x3FFu) | line;
        set_pvr_word(pvr::SPG_STATUS, status);

        uint32_t hblank = pvr_word(pvr::SPG_HBLANK_INT);
        uint32_t mode = (hblank >> 12) & 3;
        if (mode == kHblankEveryLine || (mode == kHblankAtLine && line == lo10(hblank))) {
            istnrm |= kIstnrmHblank;
            update_interrupts();
        }

        if (line == 0) {
            status = pvr_word(pvr::SPG_STATUS);
            if (pvr_word(pvr::SPG_CONTROL) & kSpgInterlace)
                status ^= kStatusField;
            else
                status &= ~kStatusField;
            set_pvr_word(pvr::SPG_STATUS, status);
            if (field_end_hook) field_end_hook();
        }
    }
    return static_cast<int>(cycles_to_event_line());
}

}  // namespace naomi2
