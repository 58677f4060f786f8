#pragma once
// Internal to cpu/rec/: the build-time state of one program build and the
// building blocks each instruction's code is made of.
//
// Register use of the generated routine for its whole run:
//   S0 processor state, S1 host address of system RAM, S2 cycle budget
//   (sign-extended), S3 the counts since the last read-back (instructions
//   below bit MEMORY_SHIFT; from it mem_count capped at 3 when read back,
//   plus the memory accesses since), S4, S5, C0 and C1 up to four
//   guest general registers chosen per build (`Emitter::cached`), K0-K11
//   up to twelve FR registers (`Emitter::fcached`). The issue
//   group lives in the processor state; two frame slots hold temporaries
//   that live across calls (indirect-branch target, pre-decrement address).
// Budget, counts and the cached registers are written back before every
// call that may look at the processor state and at every exit, and read
// again after the call (through two subroutines of the build; R3 is
// clobbered); calls of FPU helpers only keep C0, C1 and the FR registers
// around them.
// A memory access pays the first-three surcharge while the high count is 3
// or less after it.
#include <array>
#include <cstdint>
#include <map>
#include <vector>

#include "cpu/rec/codegen.h"
#include "cpu/rec/rec.h"
#include "cpu/rec/switches.h"

namespace sh4rec {

inline constexpr cg::Reg CPU = cg::Reg::S0;
inline constexpr cg::Reg RAM = cg::Reg::S1;
inline constexpr cg::Reg BUDGET = cg::Reg::S2;
inline constexpr cg::Reg COUNTS = cg::Reg::S3;
// Between two read-backs far fewer than 2^28 instructions run (a slice
// is a few hundred cycles). Both steps and the surcharge bounds (accesses
// after 3, 4, 5 and 6, see add_counts) fit a 32-bit immediate, the
// instruction step an 8-bit one.
inline constexpr int MEMORY_SHIFT = 28;
inline constexpr int64_t EXECUTED_MASK = (int64_t{1} << MEMORY_SHIFT) - 1;
// What one instruction adds to COUNTS.
inline int64_t count_step(uint16_t op) {
    return 1 + ((sh4::decode_info[op] & 0x10000) != 0 ? int64_t{1} << MEMORY_SHIFT : 0);
}
inline const cg::Operand TARGET = cg::mem(cg::Reg::SP, 0);
inline const cg::Operand ADDRESS = cg::mem(cg::Reg::SP, 8);
// Host registers that can hold a guest register, callee-saved ones first.
inline constexpr cg::Reg CACHE_REGS[] = {cg::Reg::S4, cg::Reg::S5, cg::Reg::C0, cg::Reg::C1};
inline constexpr bool is_call_clobbered(cg::Reg r) { return r == cg::Reg::C0 || r == cg::Reg::C1; }

// Targets of the PC-relative branches at `off`.
inline uint32_t disp8_target(uint32_t off, uint16_t op) {
    return off + 4 + 2 * static_cast<uint32_t>(static_cast<int32_t>(static_cast<int8_t>(op & 0xFF)));
}
inline uint32_t disp12_target(uint32_t off, uint16_t op) {
    const int32_t d = static_cast<int32_t>(static_cast<uint32_t>(op & 0xFFF) << 20) >> 20;
    return off + 4 + 2 * static_cast<uint32_t>(d);
}

// A field of the processor state as a memory operand.
#define SH4REC_FIELD(f) ::sh4rec::cg::mem(::sh4rec::CPU, static_cast<int32_t>(offsetof(::sh4::Cpu, f)))

class Emitter {
public:
    Emitter(cg::Compiler& c, Rec& rec, sh4::Cpu& cpu, uint32_t start, uint32_t end,
            const std::vector<uint8_t>& compiled, const sw::BuildSwitches& switches);
    ~Emitter();
    Emitter(const Emitter&) = delete;
    Emitter& operator=(const Emitter&) = delete;

    cg::Compiler& c;
    Rec& rec;
    sh4::Cpu& cpu;
    uint8_t* ram;
    uint32_t base;
    uint32_t start, end;
    const std::vector<uint8_t>& compiled;
    const uint8_t* page_flags;
    const sw::BuildSwitches& switches;
    std::vector<cg::Label> labels;        // per half-word, made on first use
    struct PcExit {
        cg::Label label;
        uint32_t pc;
        int32_t group;  // stored with the pc unless negative
        int64_t counts;  // added to the count register on the way out
    };
    std::vector<PcExit> pc_exits;
    cg::Label exit_label;
    cg::Label dispatcher_label;

    // The SH-4 address of a RAM offset, in 32 bits: a PC-relative target
    // whose offset wrapped below 0 lands below the base (in area-10 RAM),
    // as the branch does on the processor, not in P4.
    uint32_t pc_of(uint32_t off) const { return base + off; }
    // Half-word within [start, end) that begins a compiled instruction.
    bool is_compiled(uint32_t off) const {
        return (off & 1) == 0 && off >= start && off < end && compiled[(off - start) / 2] != 0;
    }
    cg::Label label_at(uint32_t off);
    // A label that sets pc to `pc` (and the issue group to `group` unless
    // negative) and exits; bound in the common code.
    cg::Label exit_with_pc(uint32_t pc, int32_t group = -1, int64_t counts = 0);

    // Guest register n's host register for this build, or -1 (in memory).
    std::array<int8_t, 16> cached{};
    // Picks the general registers that `program`'s native instructions name
    // most for the cache, those inside loops counting more.
    void choose_cached(const std::vector<uint32_t>& program);
    cg::Operand guest(uint32_t n) const;

    // Guest FRn's host register for this build (a kept one), or -1 (in
    // memory); like the general registers, written back and read again
    // around every call and at every exit and entry. Chosen with them.
    std::array<int8_t, 16> fcached{};
    // Out-of-line code after the last instruction for NaN results: the
    // default NaN into those of the `count` places of `dst` that hold a NaN
    // (a single place is known to), then back to `back`.
    struct FixUp {
        cg::Label entry, back;
        cg::FLoc dst[4];
        int count;
    };
    std::vector<FixUp> fixups;
    void emit_fixups();
    // Picks the most used FP registers of `program` (emit_fpu.cpp); their
    // write-back and reading again.
    void choose_fcached(const std::vector<uint32_t>& program);
    void save_fcached();
    void load_fcached();

    void save_timing();    // budget, counts and cached registers into the processor state
    void load_timing();    // and back
    cg::Label save_label, load_label;
    // COUNTS += step, with the first-three surcharge of its memory accesses.
    void add_counts(int64_t step);
    void emit_timing_subroutines();
    // A call of a helper that touches neither the general registers nor
    // the timing: only the call-clobbered cached registers go around it.
    void call_pure(const void* fn, std::initializer_list<cg::Operand> args);

    // Jumps to `l` when an instruction of `group` (not 0) issues alone after
    // the group in the processor state.
    void jump_if_alone(int64_t group, cg::Label l);
    void set_group(int64_t group);
    void emit_timing(uint16_t op);
    // `budget_flags`: the host flags are those of the last change of the budget.
    void emit_transfer(uint32_t target, bool fall_through, bool code_check, bool budget_flags = false);
    void emit_fallback(uint32_t off, uint16_t op, bool fall_through);
    // Emits the guard of an instruction's FPU class; returns the label its
    // jumps go to (`to`, or a new one when that is invalid; invalid when no
    // guard was needed). Without `size_mode` FPSCR.SZ is not tested (the
    // caller has a variant for each size).
    cg::Label emit_fpu_guard(uint16_t slot_op, cg::Label to = {}, bool size_mode = true);
    // The guard that FD and the FPSCR bits of `fpscr_mask` are clear.
    cg::Label emit_fpu_guard_mask(int64_t fpscr_mask, cg::Label to);
    // Address in R1, value in R0 after a read; value in R2 for a write.
    // R0-R3 are clobbered. While `bail_to` is set, every access but an
    // aligned one to system RAM (for a store, to a page whose flag is
    // clear) jumps there before it has done anything, instead of calling
    // out.
    cg::Label bail_to;
    void emit_read(int size, bool sign_extend);
    void emit_write(int size);
    void emit_read_any(int size, bool sign_extend);
    void emit_write_any(int size);
    // Subroutines of the build for the accesses emit_read and emit_write
    // do not make inline, emitted by emit_stubs.
    enum class MemoryStub : uint8_t { READ, WRITE, NOTICE };
    cg::Label stubs[3][6];
    cg::Label stub(MemoryStub kind, int size, bool sign_extend);
    void emit_stubs();
    // An instruction its decode row marks native; true when it may write memory.
    bool emit_instruction(uint32_t off, uint16_t op);
    void emit_fp(uint32_t off, uint16_t op, int variant);
    void emit_helper_call(const void* fn, uint16_t op);
    // Where a chained FPU instruction goes when its guard fails: the FMOV
    // forms with FPSCR.SZ set run their pair form (with the timing and the
    // transfer of the generic path), everything else the interpreter.
    void emit_guard_failed(uint32_t off, uint16_t op);

    // Straight runs of natively compiled instructions with their issue pairing
    // resolved at build time: an instruction has a variant for "pairs with
    // the previous instruction" and one for "issues alone", and a variant
    // continues into the variant of the next instruction that its own
    // outcome implies, laid out right after it when that one is not yet
    // emitted. A variant is emitted only where something reaches it: the
    // run before it, a direct branch, or an entry with the group in the
    // processor state (the dispatcher, Rec::enter, or code that jumps to
    // the instruction's label). Such an entry picks the variant from the
    // entry table; one that finds none runs the instruction in the
    // interpreter and looks again (`step_label`). False when `op` does not
    // qualify.
    bool emit_chained(uint32_t off, uint16_t op);
    // emit_timing(slot_op) when there is a slot (>= 0), emit_timing(op),
    // then emit_transfer(target, no fall-through, code_check), with the
    // pairing tested once and continuing into the target's variant when it
    // has them.
    // `known_paired` (0 or 1) when the pairing of the first instruction is
    // known at build time: then only that path is emitted.
    void emit_timed_transfer(uint16_t op, uint32_t target, bool code_check, int slot_op = -1,
                             int known_paired = -1);
    // The same for a branch to the `pc` in the processor state (and in
    // R0), through the entry table.
    void emit_timed_dispatch(uint16_t op, uint16_t slot_op, bool code_check, int known_paired = -1);
    // How an integer instruction sets T: T = cond of comparing (or, with
    // `test`, of and-ing) a with b, operands it leaves as they are.
    struct TSource {
        cg::Cond cond;
        bool test;
        cg::Operand a, b;
    };
    bool t_source(uint16_t op, TSource& s) const;
    // A branch with its slot (see emit_branch.cpp); false when the build
    // does not compile it inline. A conditional branch right after the
    // instruction that set T may take `fused` from it: it then compares
    // again instead of reading T. `slot_paired` (0 or 1) when the pairing
    // of a BT/S or BF/S slot is known at build time (a copy laid out in
    // the trace before it, which knows the group it leaves).
    bool emit_branch(uint32_t off, uint16_t op, int known_paired = -1, const TSource* fused = nullptr,
                     int slot_paired = -1);
    bool slot_compilable(uint32_t off, uint16_t& slot) const;
    // Compiles a delay slot; true when it writes memory.
    bool compile_slot(uint32_t off, uint16_t slot);
    // BRA, BSR, BRAF, BSRF, JMP, JSR, RTS.
    static bool delayed(uint16_t op);
    // Whether a compiled delay slot leaves general register n (PR when n
    // is negative) as it was.
    static bool slot_keeps(uint16_t slot, int n);
    // A branch that is part of the straight runs.
    bool run_branch(uint32_t at, uint16_t op) const;
    // The instruction whose pairing picks the variant at `at`: the slot of
    // a delayed branch, else the instruction itself.
    uint16_t lead_op(uint32_t at, uint16_t op) const;
    bool enters_run(uint32_t at, uint16_t& op);
    bool enters_run(uint32_t at) {
        uint16_t op;
        return enters_run(at, op);
    }
    // The entry of a variant (made reached); `past_guard`: the entry after
    // the FPU guard of a chained FPU instruction.
    cg::Label variant(uint32_t at, bool paired, bool past_guard = false);
    // Binds the instruction's label where the build lays it out, unless it
    // is entered through its variants only.
    void begin_instruction(uint32_t off);
    // Loop heads with a spin check (set by the build): a chain never jumps
    // past their check, which the head's variants begin with. A head that
    // is a chained FPU instruction stays out of the runs: its check is at
    // its label.
    const std::map<uint32_t, SpinRecord*>* spin_heads = nullptr;
    bool is_spin_head(uint32_t at) const { return spin_heads != nullptr && spin_heads->count(at) != 0; }
    // The check at a loop head; nothing elsewhere. The group must be in the
    // processor state.
    void emit_spin_check(uint32_t off);
    struct Variant {
        cg::Label entry, past;
        bool requested = false, emitted = false;
        int64_t tested = 0;  // what an FPU variant's guard makes sure of (see emit_trace)
        // A run reached it and laid out its own copy (a conditional branch
        // that compares again): it is emitted only when asked for.
        bool copied = false;
    };
    std::vector<Variant> variants;  // per half-word: [2i] pairs, [2i + 1] alone
    std::vector<uint32_t> pending;  // variant indices reached but not emitted
    std::vector<cg::Label> guard_fails;  // per half-word, made on first use
    std::vector<uint32_t> guard_offs;              // instructions with a guard fallback
    struct GuardStub {
        cg::Label entry, past, fail;
        int64_t fpscr_mask;
    };
    std::vector<GuardStub> guard_stubs;
    // Entries from elsewhere into a trace whose count adds are still
    // owed: they take the owed counts off first.
    struct CountStub {
        cg::Label entry, past;
        int64_t counts;
    };
    std::vector<CountStub> count_stubs;
    // A stretch of register-only instructions along a trace that nothing
    // jumps into past its first: the budget is charged and tested once
    // for all of them, and a copy out of line that charges and tests each
    // one (as the interpreter stops) runs when the budget does not cover
    // the stretch, and for entries into its middle.
    struct BlockStep {
        uint32_t off;
        uint16_t op;
        bool paired;
        int64_t cost;           // what it charges on its pairing path
        int32_t after = 0;      // the group it leaves
        int64_t owed = 0;       // count adds owed after it (its exit adds them)
        int64_t entry_owed = 0;  // and before it (an entry takes them off)
        cg::Label entry;        // its variant's entry (the steps after the first)
        bool memory = false;    // a load, store or MOVA
        // The group to store before it where it may call out, -1 when the
        // processor state holds it already.
        int32_t group_before = -1;
        // In the checked copy: where it begins (past the group store), and
        // the counts that copy owes there.
        cg::Label resume;
        int64_t resume_owed = 0;
    };
    struct CheckedBlock {
        cg::Label slow;  // from the test at the first step: the charge given back
        cg::Label join;  // in the trace after the last step
        int64_t charge;
        std::vector<BlockStep> steps;
        // Memory accesses of the unchecked path that leave for the checked
        // copy (outside RAM, misaligned, a store to a flagged page).
        struct Bail {
            cg::Label label;
            size_t step;
        };
        std::vector<Bail> bails;
    };
    std::vector<CheckedBlock> checked_blocks;
    size_t checked_emitted = 0;
    // The stretch the trace lays out from `off` (with `paired`), and its
    // charge; 0 (and no steps) where one test per instruction costs no more.
    int64_t plan_block(uint32_t off, bool paired, std::vector<BlockStep>& steps);
    bool block_member(uint32_t off, uint16_t& op);
    bool defers(uint32_t off, uint16_t op) const;
    // Binds a variant's entry, through a stub that takes `owed` counts off
    // when some are owed there.
    void bind_entry(cg::Label entry, int64_t owed);
    void emit_checked_block(CheckedBlock& b);
    // Per half-word: a branch in the build jumps there or a call returns there.
    std::vector<uint8_t> jumped_to;
    bool is_jumped_to(uint32_t off);
    std::vector<uint8_t> label_bound;   // per half-word
    std::vector<uint32_t> late_labels;  // labels of run instructions asked for after their place
    uint32_t falls_into = UINT32_MAX;   // the instruction the code emitted last falls into
    bool placed = false;                // begin_instruction has been called
    uint32_t last_placed = 0;
    cg::Label step_label;
    Variant& variant_slot(uint32_t at, bool paired);
    void emit_trace(uint32_t off, bool paired, bool guard_inline);
    // Picks the variant by the group in the processor state.
    void emit_group_entry(uint32_t off);
    // Everything reached but not laid out at its place, after the last instruction.
    void emit_pending();
    // Entry table (two entries per half-word, by pairing) and the per
    // half-word mask of the groups after which the instruction issues alone.
    void fill_entry_table(void* code, const std::vector<uint32_t>& program, uint64_t* table, uint8_t* alone_mask);
    // A jump to the entry of `pc` that the issue group picks (the one in
    // the processor state when negative), or to the exit. R0-R3 are clobbered.
    // `pc_loaded`: R0 holds the pc already.
    void emit_table_jump(int32_t group = -1, bool pc_loaded = false);

    // The dispatcher's table lookup inline, for an indirect branch that has
    // stored `pc` (and the group when `group` is negative): its own host
    // jump predicts better than the shared one.
    void emit_dispatch(int32_t group = -1, bool pc_loaded = false);

    // The shared code before the first instruction: exit, dispatcher, the
    // timing and memory subroutines.
    void emit_head();
    // What is left after the last instruction: code reached but not laid
    // out at its place, and the exits with a PC.
    void emit_common();
    // Lays out the exits with a PC asked for so far (where no code falls
    // through): binding them while their jumps are recent is cheaper.
    void flush_exits();
};

}  // namespace sh4rec
