// Event scheduler: slot firing and the next-event computation.
#include "cpu/scheduler.h"

namespace naomi2 {

namespace {
// Slot times keep the low 32 bits of the clock; -1 means "not armed", so a
// computed time that lands on -1 is stored as 0.
int32_t slot_time(uint32_t t) {
    return t == 0xFFFFFFFFu ? 0 : static_cast<int32_t>(t);
}
}  // namespace

void Scheduler::reschedule() {
    uint32_t now32 = static_cast<uint32_t>(now());
    uint32_t m = 0xFFFFFFFFu;
    for (const EventSlot& s : slots) {
        uint32_t v = s.due == -1 ? 0xFFFFFFFFu : static_cast<uint32_t>(s.due) - now32;
        m = v < m ? v : m;
    }
    uint64_t base = now();
    delta = m == 0xFFFFFFFFu ? IDLE_DELTA : static_cast<int32_t>(m);
    next_time = base + static_cast<int64_t>(delta);
}

void Scheduler::arm(int slot, int32_t delay) {
    EventSlot& s = slots[slot];
    uint32_t now32 = static_cast<uint32_t>(now());
    s.last = static_cast<int32_t>(now32);
    s.due = delay == -1 ? -1 : slot_time(now32 + static_cast<uint32_t>(delay));
    reschedule();
}

void Scheduler::reset() {
    delta = 0;
    next_time = 0;
    for (EventSlot& s : slots) {
        s.last = -1;
        s.due = -1;
    }
}

void Scheduler::fire_due() {
    const uint32_t now32 = static_cast<uint32_t>(now());
    for (EventSlot& s : slots) {
        if (s.due == -1) continue;
        // Due within the slice that just ended (0 to 448 cycles ago).
        if (static_cast<uint32_t>(s.due) - now32 + SLICE > static_cast<uint32_t>(SLICE)) continue;
        uint32_t prev = static_cast<uint32_t>(s.last);
        uint32_t d0 = static_cast<uint32_t>(s.due);
        s.last = static_cast<int32_t>(now32);
        s.due = -1;
        if (!s.callback) continue;
        int32_t late = static_cast<int32_t>(now32 - d0);
        int r = s.callback(static_cast<int32_t>(d0 - prev), late);
        if (r > 0) {
            int64_t wait = static_cast<int64_t>(r) - late;
            if (wait < 0) wait = 0;
            s.last = static_cast<int32_t>(now32);
            s.due = slot_time(now32 + static_cast<uint32_t>(wait));
            reschedule();
        }
    }
    reschedule();
}

}  // namespace naomi2
