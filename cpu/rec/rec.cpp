// The recompiler object: seed bitmaps, pacing of discovery attempts, the
// current and kept builds, take-back, and write notices.
#include "cpu/rec/rec.h"

#include <atomic>

#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <cstring>

#include "cpu/rec/codegen.h"
#include "cpu/rec/switches.h"

namespace sh4rec {

namespace {

// Decides when guest code runs through compiled builds and when the interpreter keeps it. run()
// takes an offered pc and enters the current build, takes back a kept one whose opcodes are again
// in RAM, or attempts a new one; slice_end() lets compiled code go on across a tick. note_write()
// counts compiled half-words that differ from their build-time copy, and run() and slice_end() use
// the build only while that count is zero. When the build or the seed lists change, the offer
// bitmap is renewed to match.
constexpr size_t kBitmapBytes = 0x200000;

// One bit stands for one half-word, and address bits above 24 drop out, so mirrors of RAM share a
// bit: 0x0C010006 gives byte 0x1000, bit 3. The 0x200000 bytes thus cover 32 MB.
inline void set_bit(std::vector<uint8_t>& bits, uint32_t a) {
    bits[(a >> 4) & 0x1FFFFF] |= static_cast<uint8_t>(1u << ((a >> 1) & 7));
}
inline bool bit(const std::vector<uint8_t>& bits, uint32_t a) {
    return ((bits[(a >> 4) & 0x1FFFFF] >> ((a >> 1) & 7)) & 1) != 0;
}

inline uint16_t ram16(const uint8_t* ram, uint32_t off) {
    uint16_t v;
    std::memcpy(&v, ram + off, 2);
    return v;
}

}  // namespace

Rec::Rec(const Config& config)
    : config_(&config),
      entry_bits(kBitmapBytes, 0),
      boot_bits(kBitmapBytes, 0),
      offer_bits(kBitmapBytes, 0),
      recorded_boot(kBitmapBytes, 0),
      recorded_entry(kBitmapBytes, 0),
      runtime_(std::make_unique<cg::Runtime>()) {
    set_lists(std::vector<uint32_t>(config.entries, config.entries + config.entry_count),
              std::vector<uint32_t>(config.boot_entries, config.boot_entries + config.boot_count));
    // A raw pointer into the vector: offer_bits may be refilled in place but not reallocated.
    run_bits = offer_bits.data();
    point_recording();
}

// The counter is shared by all recompiler objects, so a number is not handed out twice before 32
// bits wrap. Zero is skipped on the wrap. Relaxed order is enough, as only the number itself has
// to be unique.
void Rec::new_maps_epoch() {
    static std::atomic<uint32_t> last{0};
    uint32_t e;
    do e = last.fetch_add(1, std::memory_order_relaxed) + 1;
    while (e == 0);
    maps_epoch = e;
}

// Resets the bitmap bytes [first, last) to what the lists and the entry point give, which also
// wipes the bits of a build folded in there.
void Rec::seed_offers(size_t first, size_t last) {
    new_maps_epoch();
    // entry_bits | boot_bits: boot_bits holds the boot list's bits only
    // (set_lists), so they are set one by one over a copy of entry_bits
    // rather than or-ing 2 MB byte by byte, which instrumented builds (the
    // fuzzer makes a recompiler per input) pay for dearly.
    std::memcpy(offer_bits.data() + first, entry_bits.data() + first, last - first);
    for (uint32_t a : boot_list) {
        const size_t byte = (a >> 4) & 0x1FFFFF;
        if (byte >= first && byte < last) set_bit(offer_bits, a);
    }
    const size_t at = (entry_point >> 4) & 0x1FFFFF;
    if (entry_point != 0 && at >= first && at < last) set_bit(offer_bits, entry_point);
}

// Adds the current build's instructions to the offers and remembers the bytes touched, so that
// offer_current() can undo just those. A build from 0x10000 to 0x10024 covers bytes 0x1000 up to,
// not including, 0x1003. Without an active build the ranges become empty.
void Rec::fold_current() {
    new_maps_epoch();
    folded_first_ = folded_last_ = 0;
    run_start = run_end = 0;
    if (current.active == 0 || current.end <= current.start) return;
    for (size_t i = 0; i < current.compiled.size(); ++i)
        if (current.compiled[i] != 0) set_bit(offer_bits, current.start + 2 * static_cast<uint32_t>(i));
    folded_first_ = current.start >> 4;
    folded_last_ = ((current.end - 1) >> 4) + 1;
    run_start = current.start;
    run_end = current.end;
}

void Rec::refresh_offers() {
    seed_offers(0, kBitmapBytes);
    fold_current();
}

// The seeding has to come first: it needs the byte range of the previous build, which
// fold_current() then overwrites.
void Rec::offer_current() {
    seed_offers(folded_first_, folded_last_);
    fold_current();
}

// Targets seen before a configured entry point is reached go to the boot bitmap, later ones to the
// entry bitmap. With no entry point (0) they are entries from the start.
void Rec::point_recording() {
    new_maps_epoch();
    record_bits = entry_point == 0 || entry_seen != 0 ? recorded_entry.data() : recorded_boot.data();
}

void Rec::set_entry_point(uint32_t address) {
    entry_point = address;
    refresh_offers();
    point_recording();
}

Rec::~Rec() {
    free_code(current);
    for (KeptBuild& k : kept) free_code(k);
}

// Clearing the pointers makes a second call harmless, and stash() reads a null code as "no build
// to keep".
void Rec::free_code(KeptBuild& b) {
    if (b.code != nullptr) runtime_->free_code(b.code);
    b.code = nullptr;
    b.entry = nullptr;
}

void Rec::watch_all_pages() {
    for (uint8_t& f : flags) f |= PAGE_WATCH;
    page_flags = flags;
}

// A null page_flags stands for "no page has a flag"; it must be pointed again whenever the flags
// are rebuilt.
void Rec::point_page_flags() {
    page_flags = nullptr;
    for (uint8_t f : flags)
        if (f != 0) {
            page_flags = flags;
            return;
        }
}

std::vector<uint32_t> Rec::seeds(const sh4::Cpu& cpu) const {
    std::vector<uint32_t> s;
    if (entry_point == 0 || entry_seen != 0) s = entry_list;
    if (cpu.executed < config_->boot_limit && !sw::is_set("VF4_REC_NOBOOT"))
        s.insert(s.end(), boot_list.begin(), boot_list.end());
    return s;
}

// Every compiled instruction of the build still holds its opcode in RAM.
bool Rec::present(const KeptBuild& k) const {
    if (processor == nullptr || processor->ram == nullptr) return k.compiled.empty();
    const uint8_t* ram = processor->ram;
    for (size_t i = 0; i < k.compiled.size(); ++i)
        if (k.compiled[i] != 0 && ram16(ram, k.start + 2 * static_cast<uint32_t>(i)) != k.copy[i]) return false;
    return true;
}

// Clears the watch marks along with the old code marks, then flags each 4 KB page that holds a
// compiled instruction: offset 0x10FFE marks page 0x10, 0x11000 page 0x11.
void Rec::rebuild_page_flags(const KeptBuild& b) {
    std::memset(flags, 0, sizeof flags);
    ++generation;
    for (size_t i = 0; i < b.compiled.size(); ++i)
        if (b.compiled[i] != 0) flags[(b.start + 2 * i) >> 12] = PAGE_CODE;
    point_page_flags();
}

// Leaves no current build. At most two are kept, oldest first, and one with the same hash is
// replaced. Builds made before the entry point is seen are freed instead.
void Rec::stash() {
    if (current.code == nullptr) {
        current = Build{};
        offer_current();
        return;
    }
    if (entry_point == 0 || entry_seen != 0) {
        for (size_t i = 0; i < kept.size(); ++i) {
            if (kept[i].hash == current.hash) {
                free_code(kept[i]);
                kept.erase(kept.begin() + static_cast<std::ptrdiff_t>(i));
                break;
            }
        }
        KeptBuild k = std::move(static_cast<KeptBuild&>(current));
        kept.push_back(std::move(k));
        if (kept.size() > 2) {
            free_code(kept.front());
            kept.erase(kept.begin());
        }
    } else {
        free_code(current);
    }
    // Resetting without free_code() leaves the moved code to its kept copy.
    current = Build{};
    offer_current();
}

void Rec::take_back(size_t index, sh4::Cpu& cpu) {
    // Moved out before stash(), which may erase or free entries of `kept` and would make the index
    // stale.
    KeptBuild k = std::move(kept[index]);
    kept.erase(kept.begin() + static_cast<std::ptrdiff_t>(index));
    stash();
    static_cast<KeptBuild&>(current) = std::move(k);
    // Starting with no changes is right only because run() has just checked present() on this
    // build.
    current.changed.assign(current.compiled.size(), 0);
    current.changed_count = 0;
    rebuild_page_flags(current);
    current.active = 1;
    // Must follow the setting of `active`: fold_current() ignores an inactive build.
    offer_current();
    for (auto& r : current.spins) {
        r->slots[0].valid = 0;
        r->slots[1].valid = 0;
    }
    if (sw::log())
        std::fprintf(stderr, "rec: build of program %016llX taken back at instruction %llu\n",
                     static_cast<unsigned long long>(current.hash), static_cast<unsigned long long>(cpu.executed));
    probe_interval = FIRST_PROBE_INTERVAL;
    last_hash = 0;
}

// The host address for pc, or 0 when the build has none. The half-word's mask, indexed by the last
// issue group, picks between its two table entries: with mask 4, group 2 gives the "alone" entry
// 2i + 1, group 1 the paired entry 2i. Callers check first that the build is active and unchanged.
[[gnu::always_inline]] inline uint64_t Rec::entry_address(const sh4::Cpu& cpu) const {
    const uint32_t pc = cpu.pc;
    if (!is_program_address(pc) || (pc & 1) != 0) return 0;
    const uint32_t off = pc & 0x1FFFFFF;
    if (off < current.start || off >= current.end) return 0;
    const size_t i = (off - current.start) / 2;
    const uint32_t alone = (current.alone_mask[i] >> (static_cast<uint32_t>(cpu.last_group) & 31)) & 1;
    return current.entry_table[2 * i + alone];
}

bool Rec::enter(sh4::Cpu& cpu) {
    // Compiled code takes a budget above zero on entry (an instruction
    // that pairs does not test it again); a slice begun below it runs its
    // one instruction in the interpreter.
    if (cpu.budget < 1) return false;
    const uint64_t host = entry_address(cpu);
    if (host == 0) return false;
    const uint64_t before = cpu.executed, handed = fallbacks;
    current.entry(&cpu, host);
    // Instructions handed to the interpreter count in `executed` too and are taken off: 500
    // executed with 20 fallbacks adds 480.
    compiled_run += (cpu.executed - before) - (fallbacks - handed);
    return true;
}

// Returns the host address to continue at, or 0 when compiled code has to leave.
uint64_t Rec::slice_end(sh4::Cpu& cpu) {
    // `running` is set only inside run(), until a tick clears it.
    if (cpu.budget >= 1 || cpu.running == 0) return 0;
    // The run loop's slice end, up to its tick.
    cpu.budget += sh4::SLICE_CYCLES;
    // The tick can change the processor state and RAM, so the conditions below are tested after
    // it, not before.
    cpu.bus->tick();
    cpu.transfer |= sh4::TRANSFER_TICKED;
    // Then it takes an interrupt or returns, or its next slice tries an
    // idle-loop skip, or offers pc (the telling of the last transfer
    // cleared: pc is inside the build) to run(), which may drop the builds
    // at the entry point, or enters the build as enter() does.
    if (cpu.effective != 0 || cpu.running == 0 || cpu.loop_head != 0 || cpu.rec != this) return 0;
    if (entry_point != 0 && cpu.pc == entry_point && entry_seen == 0) return 0;
    if (current.active == 0 || current.changed_count != 0 || cpu.budget < 1) return 0;
    const uint64_t host = entry_address(cpu);
    // Cleared only when compiled code goes on; with 0 returned, the ticked bit stays set.
    if (host != 0) cpu.transfer = 0;
    return host;
}

bool Rec::run(sh4::Cpu& cpu) {
    const uint32_t pc = cpu.pc;
    const uint64_t n = cpu.executed;

    if (entry_point != 0 && pc == entry_point && entry_seen == 0) {
        entry_seen = 1;
        point_recording();
        // The code is freed before the list is cleared, while its pointers are still at hand.
        for (KeptBuild& k : kept) free_code(k);
        kept.clear();
        free_code(current);
        current.active = 0;
        offer_current();
        last_attempt = 0;
        last_hash = 0;
    }
    if (current.active != 0 && current.changed_count == 0) return enter(cpu);

    // Tests the seed bitmaps, not the offers: those also hold compiled half-words, which should
    // not start an attempt.
    if (!is_program_address(pc) || (!bit(entry_bits, pc) && !bit(boot_bits, pc)) || cpu.ram == nullptr)
        return false;

    const uint64_t since = n - last_attempt;
    // Between attempts only a kept build can be taken back. The cheap present() check comes before
    // the costly discovery, and the interval doubles after each discovery that matches none, up to
    // ATTEMPT_INTERVAL.
    if (since < ATTEMPT_INTERVAL) {
        if (kept.empty() || n - last_probe < probe_interval) return false;
        last_probe = n;
        processor = &cpu;
        bool any = false;
        for (const KeptBuild& k : kept) any = any || present(k);
        if (!any) return false;
    } else {
        last_probe = n;
        merge_recorded();
    }

    processor = &cpu;
    const std::vector<uint32_t> program = discover_code(cpu.ram, pc & 0xEE000000, seeds(cpu));
    const uint64_t h = program_hash(program, cpu.ram);
    for (size_t i = 0; i < kept.size(); ++i) {
        if (kept[i].hash == h && present(kept[i])) {
            take_back(i, cpu);
            return enter(cpu);
        }
    }
    probe_interval = std::min(2 * probe_interval, ATTEMPT_INTERVAL);
    if (since < ATTEMPT_INTERVAL) return false;
    last_attempt = n;
    // A build needs the same hash at two attempts in a row, so code still being loaded is not
    // compiled. If build() fails, the hash stays and the next attempt may try again.
    if (h == last_hash) {
        last_hash = h;
        if (!build(cpu)) return false;
        last_hash = 0;
        return enter(cpu);
    }
    last_hash = h;
    return false;
}

// Must be called once the new bytes are in RAM, since it compares RAM with the build's copy.
void Rec::note_write(uint32_t offset, uint32_t length) {
    // With offset 0, the last page computed below would otherwise wrap to a huge number.
    if (length == 0) return;
    if (page_stamps != nullptr && stamp_now != nullptr) {
        const uint64_t last = (static_cast<uint64_t>(offset) + length - 1) >> 12;
        for (uint64_t p = offset >> 12; p <= last && p < PAGE_COUNT; ++p) {
            if ((flags[p] & PAGE_WATCH) != 0) {
                // Dropping the mark means only the first write after watch_all_pages() stamps the
                // page.
                flags[p] &= static_cast<uint8_t>(~PAGE_WATCH);
                page_stamps[p] = *stamp_now;
            }
        }
    }
    if (current.active == 0 || processor == nullptr || processor->ram == nullptr) return;
    const uint8_t* ram = processor->ram;
    const uint64_t stop = static_cast<uint64_t>(offset) + length;
    // Rounding down catches a half-word written only in its upper byte: offset 0x1003, length 2
    // checks 0x1002 and 0x1004.
    for (uint64_t a = offset & ~1u; a < stop; a += 2) {
        if (a < current.start || a >= current.end) continue;
        const size_t i = (a - current.start) / 2;
        if (current.compiled[i] == 0) continue;
        const uint8_t differs = ram16(ram, static_cast<uint32_t>(a)) != current.copy[i] ? 1 : 0;
        if (differs == current.changed[i]) continue;
        current.changed[i] = differs;
        // Writing the old opcode back undoes the change; at a count of zero run() enters the build
        // again.
        if (differs == 0) {
            --current.changed_count;
        } else {
            if (current.changed_count == 0 && sw::log())
                std::fprintf(stderr, "rec: off at instruction %llu (write to %08X, PC %08X)\n",
                             static_cast<unsigned long long>(processor->executed),
                             static_cast<uint32_t>(a) | static_cast<uint32_t>(config_->base), processor->pc);
            ++current.changed_count;
        }
        if (differs != 0 && sw::log_written_code() && sw::claim_written_code_line())
            std::fprintf(stderr, "rec: compiled code at %08X written (instruction %llu, PC %08X)\n",
                         static_cast<uint32_t>(a) | static_cast<uint32_t>(config_->base),
                         static_cast<unsigned long long>(processor->executed), processor->pc);
    }
}

}  // namespace sh4rec
