#pragma once
// The board's event scheduler: 18 slots of timed events counted in SH-4
// cycles, advanced one 448-cycle slice per tick. The board owns one and
// delegates its tick, reschedule and arm_event to it.
#include <cstdint>
#include <functional>

#include "base/event_slots.h"

namespace naomi2 {

struct EventSlot {
    // (interval = due - last before firing, late = now - due) -> delay to the
    // next firing measured from the due time; <= 0 leaves the slot as the
    // callback left it.
    std::function<int(int interval, int late)> callback;
    int32_t last = -1;  // time last armed or fired
    int32_t due = -1;   // -1 = not armed
};

class Scheduler {
public:
    static constexpr int SLOT_COUNT = slot::kCount;
    static constexpr int32_t SLICE = 448;
    static constexpr int32_t IDLE_DELTA = 200000000;

    int32_t delta = 0;       // cycles from the current slice boundary to the next due event
    uint64_t next_time = 0;  // absolute time of the next due event
    EventSlot slots[SLOT_COUNT];

    // Time of the current slice boundary.
    uint64_t now() const { return next_time - static_cast<int64_t>(delta); }
    // Exact time inside a slice from the processor's remaining budget.
    uint64_t exact_now(int32_t budget) const { return now() + SLICE - budget; }

    // Once per slice; the common case is one subtraction.
    void tick() {
        int32_t old = delta;
        delta = static_cast<int32_t>(static_cast<uint32_t>(delta) - SLICE);
        if (old >= SLICE) return;
        fire_due();
    }
    // Recomputes delta and next_time; now() is unchanged.
    void reschedule();
    // last = now; due = now + delay (-1 disarms); then reschedule.
    void arm(int slot, int32_t delay);
    void disarm(int slot) { arm(slot, -1); }
    bool armed(int slot) const { return slots[slot].due != -1; }
    // delta = next_time = 0, every slot disarmed; callbacks kept.
    void reset();

private:
    void fire_due();
};

}  // namespace naomi2
