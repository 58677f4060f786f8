// The processor part of a board snapshot: the SH-4 record from r through
// executed, the bank selectors and the event scheduler's times.
#include <cstddef>

#include "cpu/cpu_snapshot.h"
#include "cpu/scheduler.h"
#include "cpu/sh4.h"

namespace naomi2::snap {

namespace {
constexpr size_t kRecordBytes = offsetof(sh4::Cpu, executed) + sizeof(uint64_t);
static_assert(kRecordBytes == 712);
// Below zero by at most what one compiled block or exception entry charges
// past a slice end; far lower would tick once per instruction for ages, and
// the next charge could wrap the counter.
constexpr int32_t kMinBudget = -(1 << 24);
}  // namespace

void save_cpu(Writer& w, const sh4::Cpu& cpu, const Scheduler& scheduler) {
    w.bytes(&cpu, kRecordBytes);
    w.value(cpu.bank_rb);
    w.value(cpu.bank_fr);
    w.value(scheduler.delta);
    w.value(scheduler.next_time);
    for (const EventSlot& s : scheduler.slots) {
        w.value(s.last);
        w.value(s.due);
    }
}

bool load_cpu(Reader& r, sh4::Cpu& cpu, Scheduler& scheduler) {
    if (!r.bytes(&cpu, kRecordBytes)) return false;
    cpu.pad0 = 0;
    // T is a carry and a bit of SR: a flag. The budget is what is left of
    // one slice; more would run for seconds without an event.
    if (cpu.t > 1) {
        cpu.t = 0;
        return r.fail();
    }
    if (cpu.budget > sh4::SLICE_CYCLES || cpu.budget < kMinBudget) {
        cpu.budget = 0;
        return r.fail();
    }
    // The FP unit works under the host's rounding and denormal modes.
    cpu.apply_host_fp_control();
    // The bank selectors decide which half of a register swap is current.
    if (!r.ranged(cpu.bank_rb, 0, 1) || !r.ranged(cpu.bank_fr, 0, 1)) return false;
    if (!r.value(scheduler.delta) || !r.value(scheduler.next_time)) return false;
    for (EventSlot& s : scheduler.slots)
        if (!r.value(s.last) || !r.value(s.due)) return false;
    return true;
}

}  // namespace naomi2::snap
