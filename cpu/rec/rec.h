#pragma once
// The recompiler: finds the game's program in system RAM, builds all of it
// into one native routine once it has stayed the same, runs that routine in
// place of the interpreter, and keeps up to two earlier builds to take back
// when their code returns to RAM.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "cpu/sh4.h"

namespace sh4rec {

namespace cg {
class Runtime;
}

// Seed lists of one ROM set. Both lists are sorted, even, inside system RAM
// and disjoint; every entry list begins 0x0C000600, 0x0C000620.
struct Config {
    uint64_t base;                 // low 32 bits compared
    const uint32_t* entries;
    uint64_t entry_count;
    const uint32_t* boot_entries;
    uint64_t boot_count;
    uint64_t boot_limit;           // boot entries seed only while executed < this
};

// "vf4", "vf4evo", "vf4cart", "vf4tuned"; null for any other name.
const Config* config_for_set(std::string_view set);
// Chosen by name, never through config_for_set.
const Config* vf4evoct_config();
// Seeds for the synthetic programs of the tests and of n2run --rec-config test.
const Config* test_config();

// Discovery: the sorted RAM offsets of every half-word reached from the
// seeds by static control flow. `ram` is the 32 MB of system RAM.
std::vector<uint32_t> discover_code(const uint8_t* ram, uint32_t base, const std::vector<uint32_t>& seeds);
uint64_t program_hash(const std::vector<uint32_t>& offsets, const uint8_t* ram);

struct WatchEntry {
    uint32_t address;
    uint32_t size;   // bytes
    uint32_t value;
};

// The processor record from its start up to `bus`.
inline constexpr size_t CPU_STATE_BYTES = offsetof(sh4::Cpu, bus);

// One busy-wait candidate: a short backward loop's first instruction.
struct SpinRecord {
    struct Slot {
        uint8_t valid = 0;
        uint8_t low_count = 0;              // mem_count < 3 when the iteration began
        uint8_t state[CPU_STATE_BYTES] = {};
        std::vector<WatchEntry> watch;      // at most 64
        int64_t cycles = 0;                 // per iteration
        uint64_t mem_step = 0;
        uint64_t instructions = 0;
    };
    uint32_t loop_address = 0;
    uint8_t disabled = 0;                   // read by the generated code
    uint32_t failures = 0;
    uint32_t learned = 0;
    uint64_t hits = 0;
    Slot slots[2];
    uint32_t toggle = 0;
};

using EntryFn = void (*)(sh4::Cpu* cpu, uint64_t host_address);

struct KeptBuild {
    void* code = nullptr;                   // from the code generator
    EntryFn entry = nullptr;                // the same address
    size_t code_size = 0;
    uint32_t start = 0, end = 0;            // RAM offsets; end = last + 2
    // Two host addresses per half-word, 0 = none: [2i] where the instruction
    // pairs with the previous one, [2i + 1] where it issues alone, which it
    // does after the groups whose bits are set in alone_mask[i].
    std::vector<uint64_t> entry_table;
    std::vector<uint8_t> alone_mask;
    std::vector<uint16_t> copy;             // compiled opcode per half-word
    std::vector<uint8_t> compiled;          // 1 where an instruction begins
    uint64_t hash = 0;
    std::vector<std::unique_ptr<SpinRecord>> spins;
};

struct Build : KeptBuild {
    uint8_t active = 0;
    std::vector<uint8_t> changed;           // RAM differs from the copy
    uint64_t changed_count = 0;             // non-zero: the build is off
};

class Emitter;

class Rec final : public sh4::Recompiler {
public:
    static constexpr uint64_t ATTEMPT_INTERVAL = 30000000;
    static constexpr uint64_t FIRST_PROBE_INTERVAL = 3000000;
    static constexpr uint32_t PAGE_COUNT = 8192;
    static constexpr uint8_t PAGE_CODE = 1;
    static constexpr uint8_t PAGE_WATCH = 2;

    explicit Rec(const Config& config);
    ~Rec() override;
    Rec(const Rec&) = delete;
    Rec& operator=(const Rec&) = delete;

    void watch_all_pages() override;
    // The game's entry point: its arrival drops the boot builds.
    void set_entry_point(uint32_t address);
    bool run(sh4::Cpu& cpu) override;
    void note_write(uint32_t offset, uint32_t length) override;
    // Where compiled code running inside sh4::Cpu::run used up its budget:
    // the slice's tick, then the host address at which the run loop's next
    // slice would enter this build again at pc; 0 to leave (with
    // TRANSFER_TICKED set when the tick was made). Anywhere else (budget
    // left, or not inside run) 0 at once.
    uint64_t slice_end(sh4::Cpu& cpu);

    // Seed list for the current phase (entry list once the entry point is
    // reached, boot list while executed is below the boot limit).
    std::vector<uint32_t> seeds(const sh4::Cpu& cpu) const;
    // Discovers and builds the program now; true when a build is installed.
    bool build(sh4::Cpu& cpu);

    // RAM address test of the configuration.
    bool is_program_address(uint32_t a) const {
        return a < 0xE0000000 && (a & 0x1C000000) == 0x0C000000 &&
               (a & 0xEE000000) == static_cast<uint32_t>(config_->base);
    }

    const Config* config_;
    sh4::Cpu* processor = nullptr;
    uint32_t entry_point = 0;
    uint8_t entry_seen = 0;
    std::vector<uint8_t> entry_bits;        // one bit per half-word
    std::vector<uint8_t> boot_bits;
    // run_bits: both lists, the entry point and the active build's
    // compiled instructions, so that a transfer tests one bit.
    std::vector<uint8_t> offer_bits;
    // The seed lists of this run: the configuration's, then what a list
    // file and the recording added; sorted, even, disjoint.
    std::vector<uint32_t> entry_list, boot_list;
    // Computed-transfer targets the interpreter reached before the entry
    // point (boot) and after it (entry); record_bits points at one of them.
    std::vector<uint8_t> recorded_boot, recorded_entry;
    // Set once an attempt found the recording adding 1 % or less: the seeds
    // then stay as they are for the rest of the run.
    uint8_t seeds_fixed = 0;
    uint8_t flags[PAGE_COUNT] = {};
    uint64_t build_count = 0;
    Build current;
    std::vector<KeptBuild> kept;            // oldest first, at most two
    uint64_t last_attempt = 0;
    uint64_t last_hash = 0;
    uint64_t last_probe = 0;
    uint64_t probe_interval = FIRST_PROBE_INTERVAL;
    // Records made by the build in progress; they move into the build.
    std::vector<std::unique_ptr<SpinRecord>> spin_records;
    // Diagnostics: instructions compiled code handed to the interpreter, and
    // instructions spin skipping charged without running them.
    uint64_t fallbacks = 0;
    uint64_t skipped = 0;
    // Instructions compiled code ran itself (fallbacks not counted).
    uint64_t compiled_run = 0;

    // Adds addresses to the seed lists (a list file's): those outside the
    // program range or odd are dropped, an address in both lists stays an
    // entry.
    void add_seeds(const std::vector<uint32_t>& entries, const std::vector<uint32_t>& boots);
    struct Lists {
        std::vector<uint32_t> entries, boots;
    };
    // The seed lists with everything recorded so far, in the same shape:
    // what the next run of the set starts from.
    Lists recorded_lists() const;
    // At an attempt: merges the recording into the seeds while it adds more
    // than 1 % to them; true when the seeds changed.
    bool merge_recorded();

private:
    friend class Emitter;
    std::unique_ptr<cg::Runtime> runtime_;

    bool present(const KeptBuild& k) const;
    // The host address enter() would call for pc, or 0.
    uint64_t entry_address(const sh4::Cpu& cpu) const;
    void take_back(size_t index, sh4::Cpu& cpu);
    void stash();
    void free_code(KeptBuild& b);
    void rebuild_page_flags(const KeptBuild& b);
    // page_flags is flags while any page is flagged and null otherwise, so
    // an interpreted store to RAM tests one pointer while nothing is
    // compiled or watched. A page whose watch mark a write cleared keeps it
    // pointed until the next rebuild.
    void point_page_flags();
    bool enter(sh4::Cpu& cpu);
    // The whole offer map, after the seeds or the entry point change.
    void refresh_offers();
    // Its build part and run_start/run_end, after the current build is
    // installed, stashed or dropped.
    void offer_current();
    void seed_offers(size_t first, size_t last);
    void fold_current();
    void set_lists(std::vector<uint32_t> entries, std::vector<uint32_t> boots);
    void point_recording();
    // A value no recompiler of this process has had (the run loop's
    // remembered targets outlive a recompiler), never 0.
    void new_maps_epoch();
    // Bytes of offer_bits that hold the current build's bits.
    size_t folded_first_ = 0, folded_last_ = 0;
};

// Run-time routines called from generated code.
void interpret_one(sh4::Cpu* cpu, uint32_t pc, uint32_t opcode);
// interpret_one for the instruction at the processor's pc (in RAM).
void interpret_at_pc(sh4::Cpu* cpu);
// The instruction's effect only, with pc set as the interpreter sets it;
// no checks and no charge (the generated code charges it).
void execute_effect(sh4::Cpu* cpu, uint32_t pc, uint32_t opcode);
uint32_t bus_read8(sh4::Cpu* cpu, uint32_t address);
uint32_t bus_read16(sh4::Cpu* cpu, uint32_t address);
uint32_t bus_read32(sh4::Cpu* cpu, uint32_t address);
void bus_write8(sh4::Cpu* cpu, uint32_t address, uint32_t value);
void bus_write16(sh4::Cpu* cpu, uint32_t address, uint32_t value);
void bus_write32(sh4::Cpu* cpu, uint32_t address, uint32_t value);
void notify_write(Rec* rec, uint32_t offset, uint32_t size);
uint64_t slice_end(Rec* rec, sh4::Cpu* cpu);
void flush_store_queue(sh4::Cpu* cpu, uint32_t address);
uint32_t spin_skip(Rec* rec, SpinRecord* record);
void fmac(sh4::Cpu* cpu, uint32_t n, uint32_t m);
void ftrc(sh4::Cpu* cpu, uint32_t m);
void fsqrt(sh4::Cpu* cpu, uint32_t n);
void fsrra(sh4::Cpu* cpu, uint32_t n);
void fipr(sh4::Cpu* cpu, uint32_t field);
void ftrv(sh4::Cpu* cpu, uint32_t field);
void fsca(sh4::Cpu* cpu, uint32_t field);
void frchg(sh4::Cpu* cpu);

// Installed as the processor's memory observer during a spin probe.
struct SpinObserverContext {
    sh4::Cpu* cpu;
    uint8_t recording;
    std::vector<WatchEntry>* watch;
};
void spin_observer(void* ctx, uint32_t address, uint32_t size, uint32_t write, uint32_t value);

// What the build knows of an opcode, from its decode row.
inline bool is_inline(uint16_t op) { return (sh4::decode_rec[op] & sh4::rec_info::NATIVE) != 0; }
// 0: not native; 1, 2, 3: see sh4::rec_info.
inline int fp_class(uint16_t op) {
    return static_cast<int>((sh4::decode_rec[op] & sh4::rec_info::FP_MASK) >> sh4::rec_info::FP_SHIFT);
}
inline bool writes_memory(uint16_t op) { return (sh4::decode_rec[op] & sh4::rec_info::WRITES) != 0; }
inline sh4::rec_info::Branch branch_kind(uint16_t op) {
    return static_cast<sh4::rec_info::Branch>((sh4::decode_rec[op] & sh4::rec_info::BRANCH_MASK) >>
                                              sh4::rec_info::BRANCH_SHIFT);
}
inline bool is_call(uint16_t op) { return (sh4::decode_rec[op] & sh4::rec_info::CALL) != 0; }

}  // namespace sh4rec
