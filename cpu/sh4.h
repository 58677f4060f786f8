#pragma once
// The SH-4 main processor as the rest of the system sees it: the state
// record, the bus it reaches the board through, the recompiler hook and the
// interpreter's exception object.
#include <cstddef>
#include <cstdint>

namespace sh4 {

class Bus;
class Recompiler;

// Thrown by value inside instruction execution; caught by the run loop,
// step_at and (to relabel it) the delay-slot executor.
struct Raise {
    uint32_t pc;    // program counter to report in SPC
    uint32_t code;  // EXPEVT value
};

// Exception codes (EXPEVT).
inline constexpr uint32_t EXC_ADDRESS_FETCH = 0x0E0;
inline constexpr uint32_t EXC_TRAPA = 0x160;
inline constexpr uint32_t EXC_ILLEGAL = 0x180;
inline constexpr uint32_t EXC_SLOT_ILLEGAL = 0x1A0;
inline constexpr uint32_t EXC_FPU_DISABLED = 0x800;
inline constexpr uint32_t EXC_SLOT_FPU_DISABLED = 0x820;

// The 28 interrupt sources in table order (the order is the priority
// tie-break: among equal levels the later source wins).
enum class IntSource : int {
    IRL6 = 0, IRL4 = 1, IRL2 = 2,
    HUDI = 3, GPIO = 4,
    DMTE0 = 5, DMTE1 = 6, DMTE2 = 7, DMTE3 = 8, DMAE = 9,
    TUNI0 = 10, TUNI1 = 11, TUNI2 = 12, TICPI2 = 13,
    RTC_ATI = 14, RTC_PRI = 15, RTC_CUI = 16,
    SCI_ERI = 17, SCI_RXI = 18, SCI_TXI = 19, SCI_TEI = 20,
    SCIF_ERI = 21, SCIF_RXI = 22, SCIF_BRI = 23, SCIF_TXI = 24,
    WDT_ITI = 25, REF_RCMI = 26, REF_ROVI = 27,
};
inline constexpr int INT_SOURCE_COUNT = 28;

inline constexpr uint32_t SR_MASK = 0x700083F2;
inline constexpr uint32_t SR_MD = 1u << 30;
inline constexpr uint32_t SR_RB = 1u << 29;
inline constexpr uint32_t SR_BL = 1u << 28;
inline constexpr uint32_t SR_FD = 1u << 15;
inline constexpr uint32_t SR_M = 1u << 9;
inline constexpr uint32_t SR_Q = 1u << 8;
inline constexpr uint32_t SR_S = 1u << 1;
inline constexpr uint32_t FPSCR_MASK = 0xFFFC0FFF;
inline constexpr uint32_t FPSCR_DN = 1u << 18;
inline constexpr uint32_t FPSCR_PR = 1u << 19;
inline constexpr uint32_t FPSCR_SZ = 1u << 20;
inline constexpr uint32_t FPSCR_FR = 1u << 21;

inline constexpr int SLICE_CYCLES = 448;

// Observer of interpreted data accesses: (context, address, size in bytes,
// 1 for a write or 0 for a read, value written or 0), called before the access.
using MemObserver = void (*)(void* ctx, uint32_t address, uint32_t size, uint32_t write,
                             uint32_t value);

// A RAM address for the direct path: below the P4 area, area 3 in any mirror
// ((address & 0x1C000000) == 0x0C000000 and address < 0xE0000000), tested as
// one bit per 64 MB region.
inline constexpr uint64_t RAM_REGIONS = (1ull << 3) | (1ull << 11) | (1ull << 19) | (1ull << 27) |
                                        (1ull << 35) | (1ull << 43) | (1ull << 51);
inline bool is_ram_address(uint32_t a) { return ((RAM_REGIONS >> (a >> 26)) & 1) != 0; }
inline constexpr uint32_t RAM_MASK = 0x1FFFFFF;

inline constexpr uint32_t TRANSFER_DIRECT = 1, TRANSFER_COMPUTED = 2;
// With the recompiler's map in `offers`, a branch to a target it wants also
// takes TRANSFER_STOP_CYCLES from the budget and sets TRANSFER_STOPPED, so
// the loop that runs with the map set tests only the budget; the loop gives
// them back before anything else sees the budget.
inline constexpr uint32_t TRANSFER_STOPPED = 8;
inline constexpr int32_t TRANSFER_STOP_CYCLES = 1 << 30;
// Set by compiled code that ran out of budget inside run(), made the
// slice's tick itself and left: the run loop then only takes an interrupt
// and tests `running`, as after its own tick.
inline constexpr uint32_t TRANSFER_TICKED = 16;

// One 2 MB block of the 29-bit address space for instruction fetches
// outside system RAM: plain memory at base, indexed by address & mask (even,
// inside the memory); a null base fetches through the bus.
struct FetchBlock {
    const uint8_t* base = nullptr;
    uint32_t mask = 0;
};
inline constexpr uint32_t FETCH_BLOCKS = 256;  // by (address >> 21) & 0xFF

// What the interpreter learned of one loop head: refused once its tries
// fail far more often than they skip.
struct IdleLoop {
    uint32_t address;
    uint16_t failures;
    uint16_t skips;
};

// What a transfer consults of the recompiler while the run loop interprets
// with one installed (null maps elsewhere, and while compiled code runs):
// so that a branch tells the loop of itself only where the recompiler
// wants the target, and records a computed target itself.
struct TransferOffers {
    const uint8_t* offer = nullptr;   // Recompiler::run_bits
    uint8_t* record = nullptr;        // Recompiler::record_bits
    uint32_t start = 0, span = 0;     // [run_start, run_end): not recorded
};

// The whole architectural state. Plain record: the interpreter, the compiled
// code, the on-chip peripherals and the board all work on it in place. The
// layout is fixed (snapshots, compiled code); see the offset checks below.
struct Cpu {
    uint32_t r[16]{};         // R0-R15; R0-R7 hold the bank SR selects
    uint32_t r_bank[8]{};     // the other bank of R0-R7
    uint32_t fr[16]{};        // FP bank selected by FPSCR.FR (raw single bits)
    uint32_t xf[16]{};        // the other FP bank (XMTRX)
    uint32_t pc = 0;          // executing: address + 2; between: next address
    uint32_t sr = 0;          // SR without T, masked with SR_MASK
    uint32_t t = 0;           // T bit, 0 or 1
    uint32_t gbr = 0, vbr = 0, ssr = 0, spc = 0, sgr = 0, dbr = 0;
    uint32_t mach = 0, macl = 0;
    uint32_t pr = 0;
    uint32_t fpscr = 0;
    uint32_t fpul = 0;
    uint32_t sq[2][8]{};      // store queues SQ0, SQ1
    int32_t budget = 0;       // cycles left in the current slice
    uint32_t ipra = 0, iprb = 0, iprc = 0;
    uint32_t pending = 0;     // interrupt request bits (current assignment)
    uint32_t enabled = 0;     // interrupt enable bits
    uint32_t accept = 0;      // bits above IMASK; 0 while BL
    uint32_t effective = 0;   // pending & enabled & accept
    uint32_t source_bit[28]{};
    uint32_t code_of_bit[32]{};
    uint32_t level_mask[16]{};
    uint32_t intevt = 0, expevt = 0, tra = 0;
    int32_t last_group = 0;   // issue group of the previous instruction; 5 = none
    int32_t mem_count = 0;    // memory-access instructions since reset
    uint32_t pad0 = 0;        // keeps `executed` 8-aligned; always 0
    uint64_t executed = 0;    // instructions executed since reset
    Bus* bus = nullptr;       // the board; not owned
    uint8_t* ram = nullptr;   // 32 MB system RAM for the direct path, or null
    uint8_t* area10 = nullptr;           // area-10 RAM (compiled code only)
    uint32_t* area10_stamps = nullptr;   // its per-page snapshot stamps
    uint32_t* area10_stamp = nullptr;    // the snapshot stamp counter
    MemObserver mem_observer = nullptr;
    void* mem_observer_ctx = nullptr;
    Recompiler* rec = nullptr;           // not owned
    uint8_t running = 0;
    // 1 while guest code runs on this thread (run() raises it): only then do
    // FPSCR writes reach the host's MXCSR, so no other thread, nor this one
    // outside the guest, works in the guest's rounding and denormal modes.
    uint8_t fp_live = 0;
    uint8_t pad1[2]{};
    int32_t bank_rb = 0;      // 1 when r[0..7] hold bank 1 (RB & MD)
    int32_t bank_fr = 0;      // FPSCR.FR of the bank in fr
    uint32_t pad2 = 0;
    // Boot ROM for instruction fetches (writes still go through the bus);
    // null fetches through the bus.
    const uint8_t* rom = nullptr;
    uint32_t rom_bytes = 0;
    // Idle loops are charged to the slice's end without running them.
    uint8_t idle_skip = 1;
    // Straight runs of RAM code are decoded once and charged once; 0 runs
    // every instruction through the fetch, for comparison.
    uint8_t straight_runs = 1;
    uint8_t pad3[2]{};
    uint32_t loop_head = 0;      // target of the last short backward branch
    // Set at every transfer of control, so the run loop offers the
    // recompiler only there: TRANSFER_DIRECT for branches with a fixed
    // target, TRANSFER_COMPUTED for register targets, returns, RTE and
    // exception or interrupt entries.
    uint32_t transfer = 0;
    uint64_t idle_skipped = 0;   // instructions charged without running them
    IdleLoop idle_loops[64]{};   // by (head >> 1) & 63
    TransferOffers offers;       // set by the run loop
    // FETCH_BLOCKS blocks for fetches outside RAM and the boot ROM, or null
    // for the bus alone. Not owned.
    const FetchBlock* fetch_blocks = nullptr;

    // SR as a program sees it (T in bit 0).
    uint32_t get_sr() const { return sr | t; }
    // SR write with the bank exchange when RB&MD changes; does not
    // re-evaluate interrupts.
    void set_sr(uint32_t value);
    // FPSCR write: cause bits read back 0, FR flip exchanges fr/xf, host
    // floating-point control follows.
    void set_fpscr(uint32_t value);
    // Loads the host SSE control word (MXCSR) from fpscr while fp_live.
    void apply_host_fp_control() const;

    // Power-on state of the processor (keeps bus, ram, the area-10 pointers,
    // mem_observer, rec and running). Runs update_interrupt_priorities.
    void reset();

    // Runs until `running` is 0 at a slice boundary, in the guest's float
    // mode; the caller's MXCSR comes back on the way out.
    void run();
    // Interprets exactly one instruction (for compiled code): no tick, no
    // slice check, no recompiler call.
    void step_at(uint32_t pc, uint16_t opcode);
    // Checks, executes and charges one fetched instruction.
    void execute_timed(uint16_t opcode);
    // Executes one instruction's effect only (no checks, no cost).
    void execute(uint16_t opcode);
    // Executes the instruction after a delayed branch (relabels exceptions).
    void delay_slot();

    // Takes the highest effective interrupt; false when none.
    bool take_interrupt();
    // Exception entry: SPC = pc, EXPEVT = code, jump to VBR + 0x100.
    void enter_exception(uint32_t pc, uint32_t code);
    // Rebuilds the bit assignment from ipra/iprb/iprc.
    void update_interrupt_priorities();
    // accept/effective from SR (after an SR write), without taking anything.
    void update_accept();
    // update_accept, then takes the interrupt if one is effective.
    void reevaluate_interrupts();

    // Device side of the interrupt lines: set or clear a source's request or
    // enable bit and recompute `effective`. Never takes the interrupt.
    void set_pending(IntSource s, bool on) {
        uint32_t b = source_bit[static_cast<int>(s)];
        pending = on ? (pending | b) : (pending & ~b);
        effective = pending & enabled & accept;
    }
    void set_enabled(IntSource s, bool on) {
        uint32_t b = source_bit[static_cast<int>(s)];
        enabled = on ? (enabled | b) : (enabled & ~b);
        effective = pending & enabled & accept;
    }
    bool is_pending(IntSource s) const { return (pending & source_bit[static_cast<int>(s)]) != 0; }
};

static_assert(offsetof(Cpu, r) == 0);
static_assert(offsetof(Cpu, r_bank) == 64);
static_assert(offsetof(Cpu, fr) == 96);
static_assert(offsetof(Cpu, xf) == 160);
static_assert(offsetof(Cpu, pc) == 224);
static_assert(offsetof(Cpu, sr) == 228);
static_assert(offsetof(Cpu, t) == 232);
static_assert(offsetof(Cpu, gbr) == 236);
static_assert(offsetof(Cpu, dbr) == 256);
static_assert(offsetof(Cpu, mach) == 260);
static_assert(offsetof(Cpu, macl) == 264);
static_assert(offsetof(Cpu, pr) == 268);
static_assert(offsetof(Cpu, fpscr) == 272);
static_assert(offsetof(Cpu, fpul) == 276);
static_assert(offsetof(Cpu, sq) == 280);
static_assert(offsetof(Cpu, budget) == 344);
static_assert(offsetof(Cpu, ipra) == 348);
static_assert(offsetof(Cpu, pending) == 360);
static_assert(offsetof(Cpu, effective) == 372);
static_assert(offsetof(Cpu, source_bit) == 376);
static_assert(offsetof(Cpu, code_of_bit) == 488);
static_assert(offsetof(Cpu, level_mask) == 616);
static_assert(offsetof(Cpu, intevt) == 680);
static_assert(offsetof(Cpu, tra) == 688);
static_assert(offsetof(Cpu, last_group) == 692);
static_assert(offsetof(Cpu, mem_count) == 696);
static_assert(offsetof(Cpu, executed) == 704);
static_assert(offsetof(Cpu, bus) == 712);
static_assert(offsetof(Cpu, ram) == 720);
static_assert(offsetof(Cpu, area10) == 728);
static_assert(offsetof(Cpu, mem_observer) == 752);
static_assert(offsetof(Cpu, rec) == 768);
static_assert(offsetof(Cpu, running) == 776);
static_assert(offsetof(Cpu, bank_rb) == 780);
static_assert(offsetof(Cpu, bank_fr) == 784);
static_assert(sizeof(Cpu) == 1368);

// The board as the processor sees it. Slot order is fixed.
class Bus {
public:
    virtual uint16_t fetch16(uint32_t address) = 0;                 // slot 0
    virtual uint8_t read8(uint32_t address) = 0;                    // slot 1
    virtual uint16_t read16(uint32_t address) = 0;                  // slot 2
    virtual uint32_t read32(uint32_t address) = 0;                  // slot 3
    virtual uint64_t read64(uint32_t address) = 0;                  // slot 4
    virtual void write8(uint32_t address, uint8_t value) = 0;       // slot 5
    virtual void write16(uint32_t address, uint16_t value) = 0;     // slot 6
    virtual void write32(uint32_t address, uint32_t value) = 0;     // slot 7
    virtual void write64(uint32_t address, uint64_t value) = 0;     // slot 8
    // PREF to 0xE0000000-0xE3FFFFFF: burst of the queue address bit 5 selects.
    virtual void store_queue(uint32_t address, const uint32_t* queue) = 0;  // slot 9
    // Once every 448 processor cycles.
    virtual void tick() = 0;                                        // slot 10
    virtual ~Bus() = default;                                       // slots 11, 12
};

// The hook the run loop offers every program counter to.
class Recompiler {
public:
    // 8192 bytes, one per 4 KB RAM page; may stay null while every page's
    // flag would be zero.
    uint8_t* page_flags = nullptr;
    uint32_t* page_stamps = nullptr;   // system-RAM snapshot stamps
    uint32_t* stamp_now = nullptr;     // snapshot stamp counter
    uint64_t generation = 0;           // raised at every page-flag rebuild
    // Where run may do anything, so the run loop need not call it elsewhere:
    // one bit per RAM half-word (bit (offset >> 1) & 7 of byte offset >> 4),
    // seeds and compiled code alike, kept current by the recompiler so that
    // a transfer tests one bit. Null: call run everywhere.
    const uint8_t* run_bits = nullptr;
    // The current build's RAM offsets: computed targets inside are not
    // recorded.
    uint32_t run_start = 0, run_end = 0;
    // The run loop sets the bit (same layout) of every computed-transfer
    // target it reaches in RAM while interpreting; null: nothing recorded.
    uint8_t* record_bits = nullptr;
    // Raised whenever run_bits' contents, the current build's offsets or
    // record_bits change; they change only inside these calls, so a
    // transfer found not wanted stays so while it holds. 0: never the same
    // (nothing learned is kept).
    uint32_t maps_epoch = 0;

    virtual void watch_all_pages() = 0;                              // slot 0
    // True when compiled code executed (and charged budget itself); inside
    // Cpu::run it may also have made slice ends' ticks, the last one
    // marked TRANSFER_TICKED in `transfer`.
    virtual bool run(Cpu& cpu) = 0;                                  // slot 1
    // A data write hit a watched page (offset = address & 0x1FFFFFF).
    virtual void note_write(uint32_t offset, uint32_t length) = 0;   // slot 2
    virtual ~Recompiler() = default;                                 // slots 3, 4
};

// Instructions this thread has executed inside decoded straight runs,
// their branches and slots included.
uint64_t straight_run_instructions();

// Decode tables, shared with the recompiler.
// InstrInfo: byte 0 cycles, byte 1 issue group (0 MT, 1 EX, 2 BR, 3 LS, 4 FE,
// 5 CO), byte 2 memory access, byte 3 FPU instruction.
using InstrInfo = uint32_t;
inline constexpr int ISSUE_MT = 0, ISSUE_EX = 1, ISSUE_BR = 2, ISSUE_LS = 3, ISSUE_FE = 4,
                     ISSUE_CO = 5;

// What the recompiler needs to know of an opcode: how it is compiled, its
// floating-point class, its branch kind and whether it may write memory.
using RecInfo = uint32_t;
namespace rec_info {
inline constexpr RecInfo NATIVE_ALU = 0x001;   // native register-only integer form
inline constexpr RecInfo NATIVE_MEM = 0x002;   // native load, store or address form
inline constexpr RecInfo NATIVE = NATIVE_ALU | NATIVE_MEM;
inline constexpr RecInfo WRITES = 0x004;       // may write memory
// Native FPU forms, guarded at run time: FD clear (class 1), FD and PR
// clear (2), FD clear with one variant per FPSCR.SZ (3).
inline constexpr int FP_SHIFT = 3;
inline constexpr RecInfo FP_MASK = 3u << FP_SHIFT;
// Branch kinds: BT/BF, BT/S BF/S, BRA/BSR, BRAF/BSRF, JMP/JSR, RTS, RTE.
enum Branch : uint32_t { BR_NONE, BR_COND, BR_COND_DELAYED, BR_DISP, BR_FAR, BR_REG, BR_RET, BR_RTE };
inline constexpr int BRANCH_SHIFT = 5;
inline constexpr RecInfo BRANCH_MASK = 7u << BRANCH_SHIFT;
inline constexpr RecInfo CALL = 0x100;         // the branch sets PR
}  // namespace rec_info

struct OpcodePattern {
    const char* pattern;   // 16 characters, first is bit 15
    const char* mnemonic;
    uint64_t info;         // low 32 bits used
    RecInfo rec;
};
inline constexpr int OPCODE_PATTERN_COUNT = 212;
extern const OpcodePattern opcode_patterns[OPCODE_PATTERN_COUNT];

struct DecodeEntry {
    InstrInfo info;
    uint32_t zero;
    const char* mnemonic;
};
extern DecodeEntry decode_table[65536];
extern InstrInfo decode_info[65536];
extern RecInfo decode_rec[65536];
inline constexpr InstrInfo MISSING_INFO = 0x00000501;

// Run once during static initialisation (idempotent).
void build_decode_tables();
void build_fsca_table();
// T[i] = (float) sin(i * 2pi / 65536), i < 32768.
extern float fsca_table[32768];

}  // namespace sh4
