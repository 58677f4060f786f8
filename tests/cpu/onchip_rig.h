#pragma once
// A reset processor record, a scheduler and the on-chip peripherals wired
// together without a board. Time is driven by hand: tick() ends a slice that
// used exactly its 448 cycles; at(k) places the next accesses k cycles into
// the current slice.
#include <cstdint>

#include "cpu/onchip.h"
#include "cpu/scheduler.h"
#include "cpu/sh4.h"

namespace qv {

struct OnChipRig {
    sh4::Cpu cpu;
    naomi2::Scheduler sched;
    naomi2::OnChip oc;

    OnChipRig() {
        oc.cpu = &cpu;
        oc.scheduler = &sched;
        oc.init();
        reset();
    }
    // The board's order: scheduler, processor, then the on-chip modules.
    void reset() {
        sched.reset();
        cpu.reset();
        oc.reset();
    }
    uint64_t now() const { return sched.now(); }
    uint64_t exact() const { return sched.exact_now(cpu.budget); }
    void at(int k) { cpu.budget = sh4::SLICE_CYCLES - k; }
    void tick() {
        cpu.budget = sh4::SLICE_CYCLES;
        sched.tick();
    }
    void ticks(int n) {
        for (int i = 0; i < n; ++i) tick();
    }
    // Opens interrupts: privileged, BL = 0, IMASK = 0.
    void open_interrupts() {
        cpu.set_sr(0x40000000);
        cpu.update_accept();
    }

    uint32_t r8(uint32_t a) { return oc.read(a, 1); }
    uint32_t r16(uint32_t a) { return oc.read(a, 2); }
    uint32_t r32(uint32_t a) { return oc.read(a, 4); }
    void w8(uint32_t a, uint32_t v) { oc.write(a, v, 1); }
    void w16(uint32_t a, uint32_t v) { oc.write(a, v, 2); }
    void w32(uint32_t a, uint32_t v) { oc.write(a, v, 4); }
};

}  // namespace qv
