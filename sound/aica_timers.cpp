// Timers A-C and the two interrupt controllers: the ARM's FIQ with its
// level and acknowledge, and the SH-4's sound interrupt line.
#include <algorithm>

#include "sound/aica.h"

namespace naomi2 {

namespace {

constexpr uint32_t TIMER_A = 0x2890;
constexpr uint32_t SCIEB = 0x289C;
constexpr uint32_t SCIPD = 0x28A0;
constexpr uint32_t SCILV0 = 0x28A8;
constexpr uint32_t MCIEB = 0x28B4;
constexpr uint32_t MCIPD = 0x28B8;
constexpr uint32_t INT_SAMPLE = 0x400;

}  // namespace

void Aica::run_timers() {
    uint32_t raised = INT_SAMPLE;
    for (int i = 0; i < 3; ++i) {
        Timer& t = timers[i];
        if (--t.countdown > 0) continue;
        t.countdown = t.period;
        uint8_t& count = regs[TIMER_A + 4 * i];
        count = static_cast<uint8_t>(count + 1);
        if (count == 0) raised |= 0x40u << i;
    }
    set_reg16(SCIPD, reg16(SCIPD) | raised);
    set_reg16(MCIPD, reg16(MCIPD) | raised);
}

// A timer write reloads the prescaler only when the prescale changes, so
// rewriting the same one keeps the countdown going.
void Aica::write_timer(int i) {
    const int32_t period = 1 << ((reg16(TIMER_A + 4 * i) >> 8) & 7);
    Timer& t = timers[i];
    if (period != t.period) {
        t.period = period;
        t.countdown = period;
    }
}

void Aica::update_arm_interrupt() {
    const uint32_t p = reg16(SCIPD) & reg16(SCIEB);
    if (p == 0) {
        irq_requested = 0;
    } else {
        uint32_t level = 0;
        if (p & 0x7FF) {
            // Interrupts 8-10 share the level bits of interrupt 7.
            const uint32_t s = std::min(static_cast<uint32_t>(__builtin_ctz(p)), 7u);
            for (uint32_t k = 0; k < 3; ++k) level |= ((reg16(SCILV0 + 4 * k) >> s) & 1) << k;
        }
        irq_requested = 1;
        irq_requested_level = level;
        if (!arm.fiq_line) {
            arm.fiq_line = 1;
            irq_latched_level = level;
        }
    }
    arm.fiq_take = (arm.fiq_line && arm.fiq_enabled) ? 1u : 0u;
}

void Aica::arm_acknowledge() {
    arm.fiq_line = 0;
    arm.fiq_take = 0;
    if (irq_requested) {
        arm.fiq_line = 1;
        irq_latched_level = irq_requested_level;
        arm.fiq_take = arm.fiq_enabled ? 1u : 0u;
    }
}

void Aica::update_sh4_line() {
    const bool want = (reg16(MCIPD) & reg16(MCIEB)) != 0;
    const bool have = irq_pending ? irq_pending() : sh4_line_;
    if (want == have) return;
    sh4_line_ = want;
    if (irq) irq(want);
}

}  // namespace naomi2
