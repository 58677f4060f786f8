// The ARM7's record in a board snapshot: the registers, banks, flags and
// pc (r through the reserved words after fiq_take), the mode, the four
// state flags and the cycle budget.
#include <cstddef>

#include "sound/sound_snapshot.h"
#include "sound/arm7.h"

namespace naomi2::snap {

namespace {
constexpr size_t kRegisterBytes = offsetof(arm7::Cpu, mode);
static_assert(kRegisterBytes == 200);
static_assert(arm7::SNAPSHOT_BYTES == kRegisterBytes + 4 + 4 + 4);
// A slice leaves at most a few instructions' worth either way; anything
// far outside would make the next slice run for minutes.
constexpr int32_t kMaxBudget = 1 << 16;
}  // namespace

void save_arm7(Writer& w, const arm7::Cpu& arm) {
    w.bytes(&arm, kRegisterBytes);
    w.value(arm.mode);
    w.flag(arm.irq_enabled);
    w.flag(arm.fiq_enabled);
    w.flag(arm.running);
    w.flag(arm.fiq_line);
    w.value(arm.budget);
}

bool load_arm7(Reader& r, arm7::Cpu& arm) {
    return r.bytes(&arm, kRegisterBytes) && r.value(arm.mode) && r.flag(arm.irq_enabled) &&
           r.flag(arm.fiq_enabled) && r.flag(arm.running) && r.flag(arm.fiq_line) &&
           r.ranged(arm.budget, -kMaxBudget, kMaxBudget);
}

}  // namespace naomi2::snap
