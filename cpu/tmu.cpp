// Timer unit: three down-counters that are never ticked. Each count is a
// function of the processor clock (base minus the clock shifted by the
// prescaler), so the only scheduled work is one event per channel near its
// underflow.
#include <algorithm>

#include "cpu/onchip.h"
#include "cpu/scheduler.h"
#include "cpu/sh4.h"

namespace naomi2 {

namespace {

constexpr int TSTR = 1;
constexpr int TCOR[3] = {2, 5, 8};
constexpr int TCNT[3] = {3, 6, 9};
constexpr int TCR[3] = {4, 7, 10};
constexpr uint32_t TCR_MASK[3] = {0x13F, 0x13F, 0x3FF};
constexpr uint32_t TCR_UNF = 1u << 8;
constexpr uint32_t TCR_UNIE = 1u << 5;
constexpr int32_t MAX_DELAY = 200000000;
// The clocks TPSC 5-7 name (RTC output, external pin) do not exist here;
// such a channel runs four times slower than before, up to this bound.
constexpr int32_t MAX_SHIFT = 40;

sh4::IntSource tuni(int c) { return static_cast<sh4::IntSource>(static_cast<int>(sh4::IntSource::TUNI0) + c); }

}  // namespace

uint64_t OnChip::exact_time() const { return scheduler->exact_now(cpu->budget); }

int64_t OnChip::tmu_count(int c) const {
    const uint64_t ticks = (exact_time() >> tmu_shift[c]) & tmu_running[c];
    return tmu_base[c] - static_cast<int64_t>(ticks);
}

// Arms the channel's slot for the moment its count reaches 0; the slot is
// counted from the slice boundary, so the event may come a little early and
// then re-arms for the rest.
void OnChip::rearm_tmu(int c) {
    if (tmu_running[c] == 0) {
        scheduler->arm(SLOT_TMU0 + c, -1);
        return;
    }
    int64_t v = std::max<int64_t>(tmu_count(c), 0);
    int32_t delay = v > (MAX_DELAY >> tmu_shift[c]) ? MAX_DELAY : static_cast<int32_t>(v << tmu_shift[c]);
    scheduler->arm(SLOT_TMU0 + c, std::min(delay, MAX_DELAY));
}

uint32_t OnChip::read_tmu_count(int c) {
    const int64_t v = tmu_count(c);
    if (v < 0) return static_cast<uint32_t>(tmu_underflow(c, v));
    return static_cast<uint32_t>(v);
}

void OnChip::write_tmu_count(int c, uint32_t w) {
    tmu_base[c] = static_cast<int64_t>(w) +
                  static_cast<int64_t>((exact_time() >> tmu_shift[c]) & tmu_running[c]);
    rearm_tmu(c);
}

void OnChip::write_tmu_control(int c) {
    const uint32_t tcr = modules[TMU].words[TCR[c]];
    cpu->set_pending(tuni(c), (tcr & TCR_UNF) != 0);
    cpu->set_enabled(tuni(c), (tcr & TCR_UNIE) != 0);
    const int32_t tpsc = static_cast<int32_t>(tcr & 7);
    if (tpsc == tmu_tpsc[c]) return;
    tmu_tpsc[c] = tpsc;
    const int64_t v = tmu_count(c);
    tmu_shift[c] = tpsc < 5 ? 4 + 2 * tpsc : std::min(tmu_shift[c] + 2, MAX_SHIFT);
    // Re-based under the new shift so the count does not jump.
    tmu_base[c] = v + static_cast<int64_t>((exact_time() >> tmu_shift[c]) & tmu_running[c]);
    rearm_tmu(c);
}

void OnChip::write_tmu_start(uint32_t value) {
    modules[TMU].words[TSTR] = value & 7;
    for (int c = 0; c < 3; ++c) {
        const int64_t v = tmu_count(c);
        tmu_running[c] = (value >> c) & 1 ? ~uint64_t{0} : 0;
        tmu_base[c] = v + static_cast<int64_t>((exact_time() >> tmu_shift[c]) & tmu_running[c]);
        rearm_tmu(c);
    }
}

int64_t OnChip::tmu_underflow(int c, int64_t v) {
    modules[TMU].words[TCR[c]] |= TCR_UNF;
    cpu->set_pending(tuni(c), true);
    // A count more than one period overdue reloads to 0 instead of wrapping
    // again; the next event then comes at once.
    int64_t next = static_cast<int64_t>(modules[TMU].words[TCOR[c]]) + v;
    if (next <= 0) next = 0;
    tmu_base[c] = next + static_cast<int64_t>((exact_time() >> tmu_shift[c]) & tmu_running[c]);
    rearm_tmu(c);
    return next;
}

int OnChip::tmu_event(int c) {
    if (tmu_running[c] == 0) return 0;
    const int64_t v = tmu_count(c);
    if (v < 0) {
        tmu_underflow(c, v);
    } else {
        rearm_tmu(c);
    }
    // The channel arms its own slot.
    return 0;
}

void OnChip::init_tmu() {
    Reg* r = modules[TMU].regs;
    r[TSTR].on_write = [this](uint32_t v) { write_tmu_start(v); };
    for (int c = 0; c < 3; ++c) {
        r[TCNT[c]].on_read = [this, c] { return read_tmu_count(c); };
        r[TCNT[c]].on_write = [this, c](uint32_t v) { write_tmu_count(c, v); };
        r[TCR[c]].on_write = [this, c](uint32_t v) {
            modules[TMU].words[TCR[c]] = v & TCR_MASK[c];
            write_tmu_control(c);
        };
        scheduler->slots[SLOT_TMU0 + c].callback = [this, c](int, int) { return tmu_event(c); };
    }
}

void OnChip::reset_tmu() {
    for (int c = 0; c < 3; ++c) {
        tmu_shift[c] = 0;
        tmu_tpsc[c] = -1;
        tmu_running[c] = 0;
        tmu_base[c] = 0;
    }
    for (int c = 0; c < 3; ++c) {
        modules[TMU].words[TCR[c]] = 0;
        write_tmu_control(c);
    }
    write_tmu_start(0);
    for (int c = 0; c < 3; ++c) write_tmu_count(c, 0xFFFFFFFFu);
}

}  // namespace naomi2
