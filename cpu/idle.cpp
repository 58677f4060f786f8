// The interpreter's idle-loop skip (see cpu/idle.h).
#include "cpu/idle.h"

#include <algorithm>
#include <climits>

#include "cpu/interp.h"

namespace sh4 {

namespace {

constexpr int kMaxRun = 128;       // instructions to reach the head, or per iteration
constexpr uint32_t kMaxWatch = 64;

struct Watch {
    Cpu* cpu;
    bool ok;
    uint32_t accesses;
};

void watch_access(void* ctx, uint32_t address, uint32_t size, uint32_t write, uint32_t value) {
    Watch& w = *static_cast<Watch*>(ctx);
    if (!w.ok) return;
    if (!idle_watchable(address, write) || ++w.accesses > kMaxWatch) {
        w.ok = false;
        return;
    }
    if (write != 0) {
        // Rewriting the value already there changes nothing.
        const uint32_t mask = size >= 4 ? 0xFFFFFFFFu : ((1u << (8 * size)) - 1);
        if ((value & mask) != read_watched(*w.cpu, address, size)) w.ok = false;
    }
}

// Memory the observer does not see: FMOV's bus path, PREF's burst; and
// SLEEP, which ticks the board.
bool unobserved(uint16_t op) {
    if ((op >> 12) == 0xF && (op & 0xF) >= 0x6 && (op & 0xF) <= 0xB) return true;
    return (op & 0xF0FF) == 0x0083 || op == 0x001B;
}

IdleSkip left(const Cpu& c) { return c.budget >= 1 ? IdleSkip::GO_ON : IdleSkip::USED_UP; }

// One instruction as the run loop executes it (pc even).
void step(Cpu& c) {
    const uint32_t a = c.pc;
    c.pc = a + 2;
    c.execute_timed(fetch(c, a));
}

enum class Walk { AT_HEAD, NOT_A_LOOP, USED_UP, TAKEN };

// To the head as the slice would go, the recompiler (if any) offered every
// boundary its map holds. The map covers RAM only, so the recompiler is
// looked at only in the fetch's RAM branch: code outside RAM (a BIOS's
// loops in boot ROM) walks as it does without one. `a` is pc, off the head.
[[gnu::always_inline]] inline Walk walk_to_head(Cpu& c, uint32_t head, uint32_t a) {
    int n = 0;
    do {
        if (n++ >= kMaxRun || (a & 1) != 0) return Walk::NOT_A_LOOP;
        uint16_t op;
        if (is_ram_address(a)) {
            const uint32_t off = a & RAM_MASK;
            Recompiler* rec = c.rec;
            if (rec != nullptr && rec->run_bits != nullptr && (rec->run_bits[off >> 4] & offer_bit(off)) != 0 &&
                rec->run(c))
                return Walk::TAKEN;
            if (c.ram != nullptr) std::memcpy(&op, c.ram + (off & ~1u), 2);
            else op = fetch_outside_ram(c, a);
        } else {
            op = fetch_outside_ram(c, a);
        }
        c.pc = a + 2;
        c.execute_timed(op);
        if (c.budget < 1) return Walk::USED_UP;
        a = c.pc;
    } while (a != head);
    return Walk::AT_HEAD;
}

// The walk for a recompiler without a map: offered every boundary.
[[gnu::noinline]] Walk walk_offering_all(Cpu& c, uint32_t head, Recompiler& rec) {
    for (int n = 0; c.pc != head; ++n) {
        const uint32_t a = c.pc;
        if (n >= kMaxRun || (a & 1) != 0) return Walk::NOT_A_LOOP;
        if (rec.run(c)) return Walk::TAKEN;
        step(c);
        if (c.budget < 1) return Walk::USED_UP;
    }
    return Walk::AT_HEAD;
}

struct ObserverScope {
    Cpu& c;
    ObserverScope(Cpu& cpu, Watch& w) : c(cpu) {
        c.mem_observer = &watch_access;
        c.mem_observer_ctx = &w;
    }
    ~ObserverScope() {
        c.mem_observer = nullptr;
        c.mem_observer_ctx = nullptr;
    }
};

// One or two iterations from the head; true when they left the state as
// they found it.
bool probe(Cpu& c, uint32_t head, const uint8_t* before) {
    Watch w{&c, true, 0};
    ObserverScope scope(c, w);
    const uint8_t* now = reinterpret_cast<const uint8_t*>(&c);
    bool extra = false;
    for (int n = 0; n < 2 * kMaxRun && c.budget >= 1 && (c.pc & 1) == 0; ++n) {
        // One fetch, as the run loop makes it; code outside RAM and the boot
        // ROM is not watched.
        const uint32_t a = c.pc;
        const uint16_t op = fetch(c, a);
        if (unobserved(op) || !(is_ram_address(a) || is_rom_fetch(c, a))) w.ok = false;
        c.pc = a + 2;
        c.execute_timed(op);
        if (c.pc != head) continue;
        if (!w.ok || !same_idle_state(now, before, false)) return false;
        if (same_idle_state(now, before, true)) return true;
        if (extra) return false;
        extra = true;
    }
    return false;
}

}  // namespace

IdleSkip skip_idle_loop(Cpu& c) {
    const uint32_t head = c.loop_head;
    c.loop_head = 0;
    if (c.idle_skip == 0 || c.mem_observer != nullptr) return IdleSkip::GO_ON;
    IdleLoop& entry = c.idle_loops[(head >> 1) & 63];
    if (entry.address != head) entry = {head, 0, 0};
    if (entry.failures >= static_cast<uint32_t>(entry.skips) * 4 + 8) return IdleSkip::GO_ON;
    // Compiled code has its own spin skip. The flags are null while nothing
    // is compiled. A loop outside RAM (the boot ROM's) takes the same steps
    // with a recompiler as without.
    Recompiler* rec = c.rec;
    if (is_ram_address(head) && rec != nullptr) {
        const uint8_t* flags = rec->page_flags;
        if (flags != nullptr && (flags[(head & RAM_MASK) >> 12] & 1) != 0) return IdleSkip::GO_ON;
    }
    // Most slices of a waiting board end at the head: no walk.
    Walk walk = Walk::AT_HEAD;
    if (const uint32_t pc = c.pc; pc != head)
        walk = rec != nullptr && rec->run_bits == nullptr ? walk_offering_all(c, head, *rec) : walk_to_head(c, head, pc);
    if (walk == Walk::TAKEN) return left(c);
    if (walk == Walk::USED_UP) return IdleSkip::USED_UP;
    if (walk == Walk::NOT_A_LOOP) {
        // Not a loop the slice ends in: counts against the head too.
        if (entry.failures != UINT16_MAX) ++entry.failures;
        return IdleSkip::GO_ON;
    }

    uint8_t before[IDLE_STATE_BYTES];
    std::memcpy(before, &c, IDLE_STATE_BYTES);
    const bool idle = probe(c, head, before);
    if (!idle) {
        if (entry.failures != UINT16_MAX) ++entry.failures;
        return left(c);
    }
    const int32_t mem_count = field_at<int32_t>(before, offsetof(Cpu, mem_count));
    const int64_t cycles = static_cast<int64_t>(field_at<int32_t>(before, offsetof(Cpu, budget))) - c.budget;
    const uint32_t mem_step = static_cast<uint32_t>(c.mem_count) - static_cast<uint32_t>(mem_count);
    // The first three memory accesses cost more: skip only past them.
    if (cycles <= 0 || c.budget < 1 || (mem_step != 0 && mem_count < 3)) return left(c);
    const int64_t k = (static_cast<int64_t>(c.budget) - 1) / cycles;
    const uint64_t instructions = c.executed - field_at<uint64_t>(before, offsetof(Cpu, executed));
    c.budget -= static_cast<int32_t>(k * cycles);
    c.executed += instructions * static_cast<uint64_t>(k);
    c.idle_skipped += instructions * static_cast<uint64_t>(k);
    const int64_t mc = static_cast<int64_t>(c.mem_count) + static_cast<int64_t>(mem_step) * k;
    c.mem_count = static_cast<int32_t>(std::min<int64_t>(mc, INT32_MAX));
    if (entry.skips != UINT16_MAX) ++entry.skips;
    return IdleSkip::WAITING;
}

}  // namespace sh4
