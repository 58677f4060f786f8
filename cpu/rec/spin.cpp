// Spin skipping: a short backward loop that only polls memory is learned
// once by interpreting one iteration under a memory observer, and later
// arrivals in the same state skip whole iterations at once, charging their
// cycles, instructions and memory-access counts.
#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstring>

#include "cpu/idle.h"
#include "cpu/rec/rec.h"
#include "cpu/rec/switches.h"

namespace sh4rec {

namespace {

constexpr uint32_t kMaxWatch = 64;
constexpr int kMaxProbe = 127;

using sh4::field_at;
using sh4::same_idle_state;

uint32_t read_sized(sh4::Cpu& cpu, uint32_t address, uint32_t size) { return sh4::read_watched(cpu, address, size); }

// Skips as many learned iterations as the slice allows, leaving at least
// one cycle for the iteration that then runs normally. mem_count saturates
// as the interpreter's does.
uint32_t skip(Rec& rec, sh4::Cpu& cpu, const SpinRecord::Slot& s) {
    const int64_t c = s.cycles;
    if (c < 1) return 0;
    int64_t k = (static_cast<int64_t>(cpu.budget) - 1) / c;
    if (s.mem_step > 0) {
        if ((cpu.mem_count < 3) != (s.low_count != 0)) return 0;
        if (s.low_count != 0)
            k = std::min<int64_t>(k, (2 - static_cast<int64_t>(cpu.mem_count) + 1) / static_cast<int64_t>(s.mem_step));
    }
    if (k > 0) {
        cpu.budget -= static_cast<int32_t>(c * k);
        cpu.executed += s.instructions * static_cast<uint64_t>(k);
        rec.skipped += s.instructions * static_cast<uint64_t>(k);
        const int64_t mc = static_cast<int64_t>(cpu.mem_count) + static_cast<int64_t>(s.mem_step) * k;
        cpu.mem_count = static_cast<int32_t>(std::min<int64_t>(mc, INT32_MAX));
    }
    return 0;
}

void describe_failure(const SpinRecord& r, const char* why, int count, const sh4::Cpu& cpu, const uint8_t* before,
                      bool state_changed) {
    std::fprintf(stderr, "spin %08X: %s after %d instructions, PC %08X\n", r.loop_address, why, count, cpu.pc);
    if (!state_changed) return;
    const uint8_t* now = reinterpret_cast<const uint8_t*>(&cpu);
    for (size_t off = 0; off + 4 <= offsetof(sh4::Cpu, last_group) + 4; off += 4) {
        const uint32_t a = field_at<uint32_t>(before, off), b = field_at<uint32_t>(now, off);
        if (a != b) std::fprintf(stderr, "  byte offset %zu: %08X -> %08X\n", off, a, b);
    }
}

}  // namespace

void spin_observer(void* ctx_ptr, uint32_t address, uint32_t size, uint32_t write, uint32_t value) {
    auto* ctx = static_cast<SpinObserverContext*>(ctx_ptr);
    if (ctx->recording == 0) return;
    sh4::Cpu& cpu = *ctx->cpu;
    if (!sh4::idle_watchable(address, write)) {
        ctx->recording = 0;
        return;
    }
    const uint32_t current = read_sized(cpu, address, size);
    if (write != 0) {
        const uint32_t mask = size >= 4 ? 0xFFFFFFFFu : ((1u << (8 * size)) - 1);
        if ((value & mask) != current) {
            ctx->recording = 0;
            return;
        }
    }
    if (ctx->watch->size() >= kMaxWatch) {
        ctx->recording = 0;
        return;
    }
    ctx->watch->push_back({address, size, current});
}

uint32_t spin_skip(Rec* rec, SpinRecord* record) {
    SpinRecord& r = *record;
    if (r.disabled != 0) return 0;
    sh4::Cpu& cpu = *rec->processor;
    cpu.pc = r.loop_address;
    const uint8_t* live = reinterpret_cast<const uint8_t*>(&cpu);
    const bool no_skip = sw::no_skip() || cpu.idle_skip == 0;

    if (!no_skip) {
        for (SpinRecord::Slot& s : r.slots) {
            if (s.valid == 0 || field_at<int32_t>(s.state, offsetof(sh4::Cpu, last_group)) != cpu.last_group)
                continue;
            bool unchanged = true;
            for (const WatchEntry& w : s.watch)
                if (read_sized(cpu, w.address, w.size) != w.value) unchanged = false;
            if (!unchanged) {
                s.valid = 0;
                continue;
            }
            if (!same_idle_state(live, s.state, true)) continue;
            ++r.hits;
            return skip(*rec, cpu, s);
        }
    }

    // Probe: one iteration (two when it ends in the other issue group)
    // interpreted under the observer.
    SpinRecord::Slot probe;
    std::memcpy(probe.state, live, CPU_STATE_BYTES);
    SpinObserverContext ctx{&cpu, 1, &probe.watch};
    cpu.mem_observer = &spin_observer;
    cpu.mem_observer_ctx = &ctx;
    int count = 0;
    bool extra = false;
    bool success = false;
    bool state_changed = false;
    for (;;) {
        if (cpu.budget < 1 || count > kMaxProbe || !rec->is_program_address(cpu.pc)) {
            ctx.recording = 0;
            break;
        }
        uint16_t op;
        std::memcpy(&op, cpu.ram + (cpu.pc & 0x1FFFFFE), 2);
        if ((op >> 12) == 0xF && (op & 0xF) >= 0x6 && (op & 0xF) <= 0xB) ctx.recording = 0;
        cpu.step_at(cpu.pc, op);
        ++count;
        if (cpu.pc != r.loop_address) continue;
        if (ctx.recording == 0) break;
        if (!same_idle_state(live, probe.state, false)) {
            state_changed = true;
            break;
        }
        if (!same_idle_state(live, probe.state, true) && !extra) {
            extra = true;
            continue;
        }
        success = same_idle_state(live, probe.state, true);
        state_changed = !success;
        break;
    }
    cpu.mem_observer = nullptr;
    cpu.mem_observer_ctx = nullptr;

    if (!success) {
        const uint32_t dbg = sw::spin_debug_address();
        if (dbg != 0 && dbg == r.loop_address && r.failures < 12)
            describe_failure(r, state_changed ? "state changed" : "watch or flow refused", count, cpu, probe.state,
                             state_changed);
        ++r.failures;
        if (r.failures >= (static_cast<uint64_t>(r.learned) + r.hits) * 4 + 8) r.disabled = 1;
        return 1;
    }

    ++r.learned;
    const int64_t c = static_cast<int64_t>(field_at<int32_t>(probe.state, offsetof(sh4::Cpu, budget))) - cpu.budget;
    if (c <= 0) return 1;
    const int32_t snap_mc = field_at<int32_t>(probe.state, offsetof(sh4::Cpu, mem_count));
    const uint32_t s = static_cast<uint32_t>(cpu.mem_count) - static_cast<uint32_t>(snap_mc);
    if (s != 0 && (static_cast<int64_t>(snap_mc) + s > 0x80000000ll ||
                   (snap_mc < 3) == (static_cast<int64_t>(snap_mc) + s > 3)))
        return 1;
    const int32_t group = field_at<int32_t>(probe.state, offsetof(sh4::Cpu, last_group));
    auto fits = [&](const SpinRecord::Slot& sl) {
        return sl.valid != 0 && field_at<int32_t>(sl.state, offsetof(sh4::Cpu, last_group)) == group;
    };
    SpinRecord::Slot* slot;
    if (fits(r.slots[0])) slot = &r.slots[0];
    else if (fits(r.slots[1])) slot = &r.slots[1];
    else if (r.slots[0].valid == 0) slot = &r.slots[0];
    else if (r.slots[1].valid == 0) slot = &r.slots[1];
    else {
        slot = &r.slots[r.toggle & 1];
        r.toggle ^= 1;
    }
    slot->valid = 1;
    slot->low_count = snap_mc < 3 ? 1 : 0;
    std::memcpy(slot->state, probe.state, CPU_STATE_BYTES);
    slot->watch = std::move(probe.watch);
    slot->cycles = c;
    slot->mem_step = s;
    slot->instructions = cpu.executed - field_at<uint64_t>(probe.state, offsetof(sh4::Cpu, executed));
    if (!no_skip) skip(*rec, cpu, *slot);
    return 1;
}

}  // namespace sh4rec
