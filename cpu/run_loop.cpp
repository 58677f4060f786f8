// The interpreter's run loop: fetch, checks, cycle accounting with dual
// issue, the 448-cycle slice with its tick, single step and delay slots.
#include <algorithm>
#include <climits>
#include <cstdlib>
#include <new>

#include <xmmintrin.h>

#include "cpu/idle.h"
#include "cpu/interp.h"
#include "cpu/ops_alu.h"
#include "cpu/ops_branch.h"
#include "cpu/ops_fpu.h"
#include "cpu/ops_load_store.h"

namespace sh4 {

namespace {

// The common instructions, executed in place by the run loop's switch
// instead of through a call; everything else goes through OpEntry::fn.
#define SH4_INLINE_OPS(X)                                                                      \
    X(op_clrt) X(op_sett) X(op_nop) X(op_tst) X(op_cmp_eq) X(op_cmp_hs) X(op_cmp_ge)            \
    X(op_cmp_hi) X(op_cmp_gt) X(op_cmp_pz) X(op_cmp_pl) X(op_mov) X(op_cmp_eq_imm)              \
    X(op_tst_imm) X(op_movt) X(op_and) X(op_xor) X(op_or) X(op_sub) X(op_subc) X(op_add)        \
    X(op_addc) X(op_shll) X(op_dt) X(op_shlr) X(op_shar) X(op_rotcl) X(op_shll2) X(op_shll8)    \
    X(op_shll16) X(op_shlr2) X(op_shlr8) X(op_shlr16) X(op_shad) X(op_shld) X(op_not)           \
    X(op_neg) X(op_extu_b) X(op_extu_w) X(op_exts_b) X(op_exts_w) X(op_add_imm) X(op_mova)      \
    X(op_and_imm) X(op_or_imm) X(op_xor_imm) X(op_mov_imm) X(op_swap_w) X(op_xtrct)             \
    X(op_div1) X(op_mul_l) X(op_cmp_str) X(op_rotl) X(op_rotr) X(op_rotcr) X(op_negc)           \
    X(op_mulu_w) X(op_muls_w) X(op_dmulu_l) X(op_dmuls_l) X(op_clrmac) X(op_sts_mach)           \
    X(op_sts_macl) X(op_sts_pr) X(op_lds_mach) X(op_lds_macl) X(op_lds_pr)                      \
    X(op_bt) X(op_bf) X(op_bt_s) X(op_bf_s) X(op_bra) X(op_bsr) X(op_braf) X(op_bsrf)           \
    X(op_rts) X(op_jmp) X(op_jsr)                                                               \
    X(op_mov_b_st_r0) X(op_mov_w_st_r0) X(op_mov_l_st_r0) X(op_mov_b_ld_r0) X(op_mov_w_ld_r0)   \
    X(op_mov_l_ld_r0) X(op_mov_l_st_disp) X(op_mov_l_ld_disp) X(op_mov_b_st) X(op_mov_w_st)     \
    X(op_mov_l_st) X(op_mov_b_st_dec) X(op_mov_w_st_dec) X(op_mov_l_st_dec) X(op_mov_b_ld)      \
    X(op_mov_w_ld) X(op_mov_l_ld) X(op_mov_b_ld_inc) X(op_mov_w_ld_inc) X(op_mov_l_ld_inc)      \
    X(op_mov_b_st_r0_disp) X(op_mov_w_st_r0_disp) X(op_mov_b_ld_r0_disp)                        \
    X(op_mov_w_ld_r0_disp) X(op_mov_w_ld_pc) X(op_mov_l_ld_pc) X(op_mov_b_st_gbr)               \
    X(op_mov_w_st_gbr) X(op_mov_l_st_gbr) X(op_mov_b_ld_gbr) X(op_mov_w_ld_gbr)                 \
    X(op_mov_l_ld_gbr)                                                                          \
    X(op_fmov) X(op_fmov_ld) X(op_fmov_st) X(op_fmov_ld_inc) X(op_fmov_st_dec)                  \
    X(op_fmov_ld_r0) X(op_fmov_st_r0) X(op_fadd) X(op_fsub) X(op_fmul) X(op_fdiv)               \
    X(op_fcmp_eq) X(op_fcmp_gt) X(op_fmac) X(op_float) X(op_ftrc) X(op_fneg) X(op_fabs)         \
    X(op_fldi0) X(op_fldi1) X(op_fsts) X(op_flds) X(op_sts_fpul) X(op_lds_fpul) X(op_fsca)      \
    X(op_fipr) X(op_ftrv) X(op_fsqrt) X(op_fsrra)

// The inline instructions that access data memory or read pc; runs thread
// them through their own copies, which keep pc and the budget.
#define SH4_CAREFUL_OPS(X)                                                                     \
    X(op_mova) X(op_mov_b_st_r0) X(op_mov_w_st_r0) X(op_mov_l_st_r0) X(op_mov_b_ld_r0)          \
    X(op_mov_w_ld_r0) X(op_mov_l_ld_r0) X(op_mov_l_st_disp) X(op_mov_l_ld_disp) X(op_mov_b_st)  \
    X(op_mov_w_st) X(op_mov_l_st) X(op_mov_b_st_dec) X(op_mov_w_st_dec) X(op_mov_l_st_dec)      \
    X(op_mov_b_ld) X(op_mov_w_ld) X(op_mov_l_ld) X(op_mov_b_ld_inc) X(op_mov_w_ld_inc)          \
    X(op_mov_l_ld_inc) X(op_mov_b_st_r0_disp) X(op_mov_w_st_r0_disp) X(op_mov_b_ld_r0_disp)     \
    X(op_mov_w_ld_r0_disp) X(op_mov_w_ld_pc) X(op_mov_l_ld_pc) X(op_mov_b_st_gbr)               \
    X(op_mov_w_st_gbr) X(op_mov_l_st_gbr) X(op_mov_b_ld_gbr) X(op_mov_w_ld_gbr)                 \
    X(op_mov_l_ld_gbr) X(op_fmov_ld) X(op_fmov_st) X(op_fmov_ld_inc) X(op_fmov_st_dec)          \
    X(op_fmov_ld_r0) X(op_fmov_st_r0)

}  // namespace

// The switch's handlers and the memory accesses they make are always inlined:
// left to g++'s growth limits, which every copy of the switch in this file
// shares, the loops lost some of the most common ones (MOV.L @Rm+, FMOV,
// stores) to calls when unrelated code here grew. clang takes no attribute
// after a definition.
#if !defined(__clang__)
namespace ops {
#define X(f) [[gnu::always_inline]] inline void f(Cpu& c, uint32_t op);
SH4_INLINE_OPS(X)
#undef X
}  // namespace ops
[[gnu::always_inline]] inline uint8_t read8(Cpu& c, uint32_t a);
[[gnu::always_inline]] inline uint16_t read16(Cpu& c, uint32_t a);
[[gnu::always_inline]] inline uint32_t read32(Cpu& c, uint32_t a);
[[gnu::always_inline]] inline void write8(Cpu& c, uint32_t a, uint8_t v);
[[gnu::always_inline]] inline void write16(Cpu& c, uint32_t a, uint16_t v);
[[gnu::always_inline]] inline void write32(Cpu& c, uint32_t a, uint32_t v);
[[gnu::always_inline]] inline void note_ram_write(Cpu& c, uint32_t off, uint32_t size);
#endif

namespace {

enum InlineKind : uint32_t {
    KIND_CALL = 0,
#define X(f) KIND_##f,
    SH4_INLINE_OPS(X)
#undef X
    KIND_END,   // past the inline kinds
};

// The threaded copies of SH4_CAREFUL_OPS, numbered after KIND_END.
enum CarefulLabel : uint32_t {
    CAREFUL_BASE = KIND_END,
#define X(f) CAREFUL_##f,
    SH4_CAREFUL_OPS(X)
#undef X
    CAREFUL_END,
};
static_assert(CAREFUL_END <= 256, "labels fit a byte");

// The careful copy for a kind, or 0 (the switch) when it has none.
uint8_t careful_label(uint32_t kind) {
    switch (kind) {
#define X(f) \
    case KIND_##f: return CAREFUL_##f;
        SH4_CAREFUL_OPS(X)
#undef X
    default: return 0;
    }
}

const Handler inline_handlers[] = {
    nullptr,
#define X(f) ops::f,
    SH4_INLINE_OPS(X)
#undef X
};

// Runs = true: the kind is never KIND_CALL (straight runs hold none).
template <bool Runs = false>
[[gnu::always_inline]] inline void dispatch_kind(Cpu& c, uint32_t kind, Handler fn, uint32_t op) {
    switch (kind) {
#define X(f)       \
    case KIND_##f: \
        ops::f(c, op); \
        break;
        SH4_INLINE_OPS(X)
#undef X
    case KIND_CALL:
        if constexpr (Runs) __builtin_unreachable();
        else fn(c, op);
        break;
    default:
        // Kinds come only from inline_kind; saves the switch's range check.
        __builtin_unreachable();
    }
}

[[gnu::always_inline]] inline void dispatch(Cpu& c, const OpEntry& e, uint32_t op) {
    dispatch_kind(c, e.kind, e.fn, op);
}

// The base cost of an instruction of group h after one of group g, and the
// group the next instruction sees: two instructions of different issue
// groups (or an MT pair) issue together for no base cost.
[[gnu::always_inline]] inline int32_t issue(int32_t& g, InstrInfo info) {
    const int32_t h = static_cast<int32_t>((info >> 8) & 0xFF);
    if (g != ISSUE_CO && h != ISSUE_CO && (g == ISSUE_MT || g != h)) {
        g = ISSUE_CO;
        return 0;
    }
    g = h;
    return static_cast<int32_t>(info & 0xFF);
}

// Charges one executed instruction: the first three memory-access
// instructions after reset cost 2 more.
[[gnu::always_inline]] inline void charge(Cpu& c, InstrInfo info) {
    int32_t cost = 0;
    if ((info & 0x10000) != 0) {
        if (c.mem_count < 3) cost = 2;
        // Saturates instead of wrapping into the "first three" range again.
        if (c.mem_count != INT32_MAX) ++c.mem_count;
    }
    int32_t g = c.last_group;
    cost += issue(g, info);
    c.last_group = g;
    c.budget -= cost;
    c.executed += 1;
}

[[gnu::always_inline]] inline void timed(Cpu& c, uint16_t op) {
    const OpEntry& e = op_table[op];
    const InstrInfo info = e.info;
    if ((info >> 24) != 0 && (c.sr & SR_FD) != 0) raise(c.pc - 2, EXC_FPU_DISABLED);
    dispatch(c, e, op);
    charge(c, info);
}

// Fetch and execute one instruction at pc; `ram` is the direct path's base
// (the board sets it once at construction, so a slice may keep it).
[[gnu::always_inline]] inline void fetch_and_execute(Cpu& c, const uint8_t* ram) {
    const uint32_t a = c.pc;
    if ((a & 1) != 0) raise(a, EXC_ADDRESS_FETCH);
    c.pc = a + 2;
    uint16_t op;
    if (ram != nullptr && is_ram_address(a)) std::memcpy(&op, ram + (a & 0x1FFFFFE), 2);
    else op = fetch_outside_ram(c, a);
    timed(c, op);
}

// --- straight runs -------------------------------------------------------
// A straight run is up to kRunMax instructions in RAM that the switch
// executes in place and that cannot leave the run (no branch and nothing
// called through OpEntry::fn: those may write SR, take an interrupt, sleep or
// transfer), and the instruction that ends it. It is decoded once, with the
// body's costs resolved for both outcomes of the first instruction's
// pairing, and compared with the code bytes at every use, so stores, DMA and
// loaded snapshots need no announcing. A branch that ends the run, with a
// slot the switch runs in place, is decoded too and executed and charged as
// the loop would; any other ending instruction goes through the loop's
// dispatch.

constexpr uint32_t kRunMax = 30;
constexpr uint32_t kRunWindow = 64;            // code bytes compared
constexpr uint32_t kRunMin = 3;                // shorter runs without a branch are interpreted
static_assert(2 * (kRunMax + 2) <= kRunWindow, "body, branch and slot");
constexpr uint32_t kRunEntries = 4096;         // by (pc >> 1)
// Per body instruction: accesses data memory (RUN_LOAD, RUN_STORE), or
// reads pc (RUN_PC); the rest need neither pc nor the budget kept.
constexpr uint8_t RUN_LOAD = 1, RUN_STORE = 2, RUN_PC = 4;

static_assert(sizeof(inline_handlers) / sizeof(inline_handlers[0]) <= 256, "kinds fit a byte");

// The decoded branch that ends a run.
enum RunBranch : uint8_t {
    BRANCH_NONE, BRANCH_BT, BRANCH_BF, BRANCH_BT_S, BRANCH_BF_S, BRANCH_BRA, BRANCH_BSR,
    // Register targets.
    BRANCH_RTS, BRANCH_JMP, BRANCH_JSR, BRANCH_BRAF, BRANCH_BSRF,
};

struct RunEntry {
    uint32_t pc;            // tag
    // With pc, the run's tag (tag_of): the key its branch's telling was
    // settled under (settle_tells), which is also the epoch of the
    // remembered computed targets; 0 while runs are not told.
    uint32_t settled;
    // What the run's branch is told with under that key: 0 for a fixed
    // target the maps do not want, else the key (see tell_from_run).
    uint32_t tell_with;
    uint8_t n;              // instructions in the body
    uint8_t use;            // 0: no run here (interpret)
    uint8_t outside;        // pc is not RAM code the window can cover
    uint8_t next;           // no run because the first instruction ends runs
    uint8_t fpu;            // body or slot holds an FPU instruction
    uint8_t group0;         // issue group of the first instruction
    uint8_t branch;         // RunBranch
    uint8_t slot_kind;      // the delayed branch's slot
    uint8_t slot_store;     // the slot may write memory
    const OpEntry* end;     // the instruction after the body
    uint32_t target;        // the branch's fixed target
    uint8_t reg;            // the register of a register target
    InstrInfo slot_info;
    uint64_t mask[kRunWindow / 8];   // the bytes of code that are compared
    uint32_t words;                  // the words of `mask` not 0
    uint8_t code[kRunWindow];
    uint8_t kind[kRunMax];
    // What the threaded body goes to: the kind, 0 for memory accesses and
    // pc reads, KIND_END after the body.
    uint8_t label[kRunMax + 1];
    const void* go[kRunMax + 1];   // the labels' addresses in run_straight
    uint8_t mem[kRunMax];   // RUN_LOAD, RUN_STORE, RUN_PC or 0
    // By whether the first instruction pairs with the one before (0) or
    // not (1): cycles charged before instruction k and the issue group left
    // after k instructions. Then the memory-access instructions among the
    // first k.
    uint16_t cost[2][kRunMax + 1];
    uint8_t group[2][kRunMax + 1];
    uint8_t mems[kRunMax + 1];
    uint16_t fit;           // the larger cost before the last body instruction
    // After a body, by pairing outcome and by whether the branch was taken:
    // the slot's and the branch's cycles, the group they leave, and the
    // instructions and memory accesses they add.
    uint8_t end_cost[2][2];
    uint8_t end_group[2][2];
    uint8_t end_count[2];
    uint8_t end_mems[2];
    // The branch's last computed targets that the recompiler's maps of the
    // settled epoch did not want (and that were recorded).
    uint32_t quiet_target[2];
};
static_assert(offsetof(RunEntry, pc) == 0 && offsetof(RunEntry, settled) == 4, "one 64-bit tag");

// pc in the low half, settled in the high one.
[[gnu::always_inline]] inline uint64_t tag_of(const RunEntry& e) {
    uint64_t t;
    std::memcpy(&t, &e, 8);
    return t;
}

// One table per thread: an entry depends only on its address and code
// bytes, so boards on one thread may share it.
thread_local RunEntry* t_runs = nullptr;
thread_local uint64_t t_run_instructions = 0;

struct RunsOwner {
    ~RunsOwner() { std::free(t_runs); }
};

RunEntry* make_runs() {
    thread_local RunsOwner owner;
    (void)owner;
    auto* runs = static_cast<RunEntry*>(std::calloc(kRunEntries, sizeof(RunEntry)));
    if (runs == nullptr) throw std::bad_alloc();
    for (uint32_t i = 0; i < kRunEntries; ++i) {
        runs[i].pc = 1;
        runs[i].outside = 1;
    }
    t_runs = runs;
    return runs;
}

// The run's code bytes are unchanged at `now` (bytes past the run are not
// compared: data there may change freely).
[[gnu::always_inline]] inline bool same_code(const RunEntry& e, const uint8_t* now) {
    uint64_t x, y;
    std::memcpy(&x, e.code, 8);
    std::memcpy(&y, now, 8);
    uint64_t diff = (x ^ y) & e.mask[0];
    for (uint32_t j = 1; j < e.words; ++j) {
        std::memcpy(&x, e.code + 8 * j, 8);
        std::memcpy(&y, now + 8 * j, 8);
        diff |= (x ^ y) & e.mask[j];
    }
    return diff == 0;
}

bool ends_run(uint32_t kind) {
    return kind == KIND_CALL || (kind >= KIND_op_bt && kind <= KIND_op_jsr);
}

RunBranch run_branch(uint32_t kind) {
    switch (kind) {
    case KIND_op_bt: return BRANCH_BT;
    case KIND_op_bf: return BRANCH_BF;
    case KIND_op_bt_s: return BRANCH_BT_S;
    case KIND_op_bf_s: return BRANCH_BF_S;
    case KIND_op_bra: return BRANCH_BRA;
    case KIND_op_bsr: return BRANCH_BSR;
    case KIND_op_rts: return BRANCH_RTS;
    case KIND_op_jmp: return BRANCH_JMP;
    case KIND_op_jsr: return BRANCH_JSR;
    case KIND_op_braf: return BRANCH_BRAF;
    case KIND_op_bsrf: return BRANCH_BSRF;
    default: return BRANCH_NONE;
    }
}

void build_run(RunEntry& e, uint32_t pc, const uint8_t* code) {
    static_assert(2 * kRunMin <= 8, "a refused place is decided by its first 8 bytes");
    e.pc = pc;
    e.outside = 0;
    e.settled = 0;
    e.tell_with = 0;
    std::memcpy(e.code, code, kRunWindow);
    uint32_t n = 0;
    InstrInfo info[kRunMax];
    e.fpu = 0;
    e.slot_store = 0;
    for (; n < kRunMax; ++n) {
        uint16_t op;
        std::memcpy(&op, code + 2 * n, 2);
        const OpEntry& o = op_table[op];
        if (ends_run(o.kind)) break;
        info[n] = o.info;
        e.kind[n] = static_cast<uint8_t>(o.kind);
        e.mem[n] = ((o.info >> 16) & 1) == 0 ? (o.kind == KIND_op_mova ? RUN_PC : 0)
                   : (decode_rec[op] & rec_info::WRITES) != 0 ? RUN_STORE : RUN_LOAD;
        if ((o.info >> 24) != 0) e.fpu = 1;
    }
    e.n = static_cast<uint8_t>(n);
    for (uint32_t k = 0; k < n; ++k) e.label[k] = e.mem[k] != 0 ? careful_label(e.kind[k]) : e.kind[k];
    e.label[n] = KIND_END;
    uint16_t end_op;
    std::memcpy(&end_op, code + 2 * n, 2);
    e.end = &op_table[end_op];
    // A fixed-target branch ends the run in place when its slot, if it has
    // one, is an instruction runs hold.
    RunBranch branch = run_branch(e.end->kind);
    uint32_t covered = n + 1;
    if (branch != BRANCH_NONE) {
        const uint32_t from = pc + 2 * n + 2;
        const int32_t d = branch <= BRANCH_BF_S ? static_cast<int8_t>(end_op & 0xFF)
                                                : static_cast<int32_t>((end_op & 0xFFFu) << 20) >> 20;
        e.target = from + 2 + (static_cast<uint32_t>(d) << 1);
        e.reg = static_cast<uint8_t>(fn(end_op));
        if (branch >= BRANCH_BT_S) {
            uint16_t slot_op;
            std::memcpy(&slot_op, code + 2 * n + 2, 2);
            const OpEntry& s = op_table[slot_op];
            if (ends_run(s.kind)) {
                branch = BRANCH_NONE;
            } else {
                e.slot_kind = static_cast<uint8_t>(s.kind);
                e.slot_store = ((s.info >> 16) & 1) != 0 && (decode_rec[slot_op] & rec_info::WRITES) != 0;
                e.slot_info = s.info;
                if ((s.info >> 24) != 0) e.fpu = 1;
                covered = n + 2;
            }
        }
    }
    e.branch = branch;
    e.use = branch != BRANCH_NONE || n >= kRunMin;
    e.next = n == 0 && branch == BRANCH_NONE;
    // The body, the branch and its slot or the instruction after the body
    // (for a refused place, those that decided it).
    const uint32_t bytes = 2 * covered;
    e.words = (bytes + 7) / 8;
    for (uint32_t j = 0; j < kRunWindow / 8; ++j) {
        const uint32_t b = bytes <= 8 * j ? 0 : bytes - 8 * j;
        e.mask[j] = b >= 8 ? ~uint64_t{0} : (uint64_t{1} << (8 * b)) - 1;
    }
    if (n == 0) return;
    e.group0 = static_cast<uint8_t>((info[0] >> 8) & 0xFF);
    for (int v = 0; v < 2; ++v) {
        // After the first instruction: paired (group 5 left, no cost) or
        // alone (its own group and cycles).
        int32_t g = v == 0 ? ISSUE_CO : e.group0;
        int32_t cost = v == 0 ? 0 : static_cast<int32_t>(info[0] & 0xFF);
        e.cost[v][0] = 0;
        e.group[v][0] = 0;   // not used: the entry group is the caller's
        e.cost[v][1] = static_cast<uint16_t>(cost);
        e.group[v][1] = static_cast<uint8_t>(g);
        for (uint32_t k = 1; k < n; ++k) {
            cost += issue(g, info[k]);
            e.cost[v][k + 1] = static_cast<uint16_t>(cost);
            e.group[v][k + 1] = static_cast<uint8_t>(g);
        }
    }
    e.mems[0] = 0;
    for (uint32_t k = 0; k < n; ++k)
        e.mems[k + 1] = static_cast<uint8_t>(e.mems[k] + ((e.mem[k] & (RUN_LOAD | RUN_STORE)) != 0));
    e.fit = std::max(e.cost[0][n - 1], e.cost[1][n - 1]);
    if (branch == BRANCH_NONE) return;
    const bool conditional = branch <= BRANCH_BF_S;
    for (int taken = 0; taken < 2; ++taken) {
        // A slot runs when a delayed branch is taken; BT/S and BF/S not
        // taken run none.
        const bool slot = branch >= BRANCH_BT_S && (taken != 0 || !conditional);
        e.end_count[taken] = static_cast<uint8_t>(slot ? 2 : 1);
        e.end_mems[taken] = static_cast<uint8_t>(slot && ((e.slot_info >> 16) & 1) != 0);
        for (int v = 0; v < 2; ++v) {
            int32_t g = e.group[v][n];
            int32_t cost = slot ? issue(g, e.slot_info) : 0;
            cost += issue(g, e.end->info);
            e.end_cost[v][taken] = static_cast<uint8_t>(cost);
            e.end_group[v][taken] = static_cast<uint8_t>(g);
        }
    }
}

// RUN_DONE: the run ran, its ending instruction did not (the slice ended or
// the code changed); RUN_AGAIN: both ran, a run may start at pc.
// RUN_NEXT: the instruction at pc ends runs; one may start after it.
enum RunResult : uint32_t { RUN_NONE, RUN_DONE, RUN_NO_FIT, RUN_AGAIN, RUN_NEXT };

// The instruction that ends a run: a branch in place, anything else called.
[[gnu::always_inline]] inline void dispatch_end(Cpu& c, const OpEntry& o, uint32_t op) {
    switch (o.kind) {
#define X(f)       \
    case KIND_##f: \
        ops::f(c, op); \
        break;
        X(op_bt) X(op_bf) X(op_bt_s) X(op_bf_s) X(op_bra) X(op_bsr) X(op_braf) X(op_bsrf)
        X(op_rts) X(op_jmp) X(op_jsr)
#undef X
    default:
        o.fn(c, op);
        break;
    }
}

// Charges the first k instructions of a run begun with budget b0 (costs
// by pairing outcome v); the budget itself is set by the caller.
[[gnu::always_inline]] inline void charge_run(Cpu& c, const RunEntry& e, uint32_t v, uint32_t k,
                                             int32_t g0) {
    c.last_group = k == 0 ? g0 : e.group[v][k];
    const int32_t m = e.mems[k];
    c.mem_count = c.mem_count > INT32_MAX - m ? INT32_MAX : c.mem_count + m;
    c.executed += k;
}

// The decoded branch's slot, as Cpu::delay_slot runs it: `at` is the
// slot's address.
template <bool Live>
[[gnu::always_inline]] inline void run_slot(Cpu& c, const RunEntry& e, uint32_t at) {
    c.pc = at + 2;
    uint16_t op;
    std::memcpy(&op, e.code + (at - e.pc), 2);
    try {
        dispatch_kind<true>(c, e.slot_kind, nullptr, op);
    } catch (Raise& r) {
        // Reported against the branch, with the slot variants of the codes.
        r.pc -= 2;
        if (r.code == EXC_FPU_DISABLED) r.code = EXC_SLOT_FPU_DISABLED;
        if (r.code == EXC_ILLEGAL) r.code = EXC_SLOT_ILLEGAL;
        throw;
    }
    if constexpr (Live) charge(c, e.slot_info);
}

// The maps epoch of the recompiler whose maps are in `offers` on this
// thread (see SliceOffers); 0 outside a slice with one.
thread_local uint32_t t_offers_epoch = 0;

// What runs' branches are told with (`tell`): 0, nothing; else the key
// under which the targets the maps did not want are remembered, the maps'
// epoch, or kNoQuiet for a recompiler without one (nothing is remembered).
constexpr uint32_t kNoQuiet = ~0u;

[[gnu::always_inline]] inline uint32_t tell_key(bool set) {
    if (!set) return 0;
    return t_offers_epoch != 0 ? t_offers_epoch : kNoQuiet;
}

// A taken branch's target from a run, told as the branch's handler would
// (the recompiler's maps are set). A target the maps of this epoch did not
// want once they do not want again, and a computed one is recorded by then:
// the run remembers it and skips the lookups. A wanted one stops the run
// through the budget (TRANSFER_STOPPED), which the run loop gives back.
// `key` is the run's tell_with, so the remembered targets are of its epoch
// (settle_tells); a fixed target is told only when wanted or without a key.
// The telling itself is out of line: the runs' branches stay small.
template <uint32_t Kind>
[[gnu::noinline]] void tell_run_target(Cpu& c, RunEntry& e, uint32_t target, uint32_t key) {
    ops::tell_transfer<Kind>(c, target);
    if (Kind == TRANSFER_COMPUTED && c.transfer == 0 && key != kNoQuiet) {
        // Two kept: a return goes back to more than one caller.
        e.quiet_target[1] = e.quiet_target[0];
        e.quiet_target[0] = target;
    }
}

template <uint32_t Kind>
[[gnu::always_inline]] inline void tell_from_run(Cpu& c, const RunEntry& e, uint32_t target, uint32_t key) {
    if constexpr (Kind == TRANSFER_COMPUTED) {
        if (e.quiet_target[0] == target || e.quiet_target[1] == target) return;
    }
    tell_run_target<Kind>(c, const_cast<RunEntry&>(e), target, key);
}

// Settles what the run's branch is told with under `key` (tell_key) and
// tags the run with it when that holds while the maps do: a fixed target
// the maps do not want is never told, computed targets are told with the
// key (which remembers the quiet ones), and without a key nothing is
// remembered, so every branch is told and the tag never matches.
// The remembered computed targets start as kNotRam, which no RAM target
// equals and whose telling would do nothing anyway.
[[gnu::noinline]] void settle_tells(const Cpu& c, RunEntry& e, uint32_t key) {
    constexpr uint32_t kNotRam = ~0u;
    static_assert(((RAM_REGIONS >> (kNotRam >> 26)) & 1) == 0);
    if (e.settled != key || key == kNoQuiet) e.quiet_target[0] = e.quiet_target[1] = kNotRam;
    e.tell_with = key;
    if (key == kNoQuiet) return;
    e.settled = key;
    const uint32_t b = e.branch;
    if (b == BRANCH_NONE || b >= BRANCH_RTS || key == 0) return;
    // Wanted: told every time (it stops the run).
    const uint32_t t = e.target;
    if (!is_ram_address(t) || !is_offered(c.offers, t & RAM_MASK)) e.tell_with = 0;
}

// A taken branch to a fixed target from a run; `tell`: the recompiler's
// maps are set, so the target is told as the branch's handler would.
// Without them nothing reads `transfer` before the run loop clears it.
[[gnu::always_inline]] inline void note_run_loop(Cpu& c, const RunEntry& e, uint32_t from, uint32_t target,
                                                 uint32_t tell) {
    if (tell != 0) tell_from_run<TRANSFER_DIRECT>(c, e, target, tell);
    if (from - target <= 0x82) c.loop_head = target;
}

// The decoded branch at `at`, executed as its handler would and, Live,
// charged as the loop would: the slot first, then the branch.
template <bool Live>
[[gnu::always_inline]] inline void run_branch(Cpu& c, const RunEntry& e, uint32_t at, uint32_t tell) {
    const uint32_t from = at + 2;
    c.pc = from;
    switch (e.branch) {
    case BRANCH_BT:
        if (c.t != 0) {
            c.pc = e.target;
            note_run_loop(c, e, from, e.target, tell);
        }
        break;
    case BRANCH_BF:
        if (c.t == 0) {
            c.pc = e.target;
            note_run_loop(c, e, from, e.target, tell);
        }
        break;
    case BRANCH_BT_S:
        if (c.t != 0) {
            run_slot<Live>(c, e, from);
            c.pc = e.target;
            note_run_loop(c, e, from, e.target, tell);
        }
        break;
    case BRANCH_BF_S:
        if (c.t == 0) {
            run_slot<Live>(c, e, from);
            c.pc = e.target;
            note_run_loop(c, e, from, e.target, tell);
        }
        break;
    case BRANCH_BRA:
        run_slot<Live>(c, e, from);
        c.pc = e.target;
        note_run_loop(c, e, from, e.target, tell);
        break;
    case BRANCH_BSR:
        run_slot<Live>(c, e, from);
        c.pr = from + 2;
        c.pc = e.target;
        if (tell != 0) tell_from_run<TRANSFER_DIRECT>(c, e, e.target, tell);
        break;
    // Register targets are read before the slot runs; PR is written after.
    case BRANCH_RTS: {
        const uint32_t target = c.pr;
        run_slot<Live>(c, e, from);
        c.pc = target;
        if (tell != 0) tell_from_run<TRANSFER_COMPUTED>(c, e, target, tell);
        break;
    }
    case BRANCH_JMP: {
        const uint32_t target = c.r[e.reg];
        run_slot<Live>(c, e, from);
        c.pc = target;
        if (tell != 0) tell_from_run<TRANSFER_COMPUTED>(c, e, target, tell);
        break;
    }
    case BRANCH_JSR: {
        const uint32_t target = c.r[e.reg];
        run_slot<Live>(c, e, from);
        c.pr = from + 2;
        c.pc = target;
        if (tell != 0) tell_from_run<TRANSFER_COMPUTED>(c, e, target, tell);
        break;
    }
    case BRANCH_BRAF: {
        const uint32_t target = from + 2 + c.r[e.reg];
        run_slot<Live>(c, e, from);
        c.pc = target;
        if (tell != 0) tell_from_run<TRANSFER_COMPUTED>(c, e, target, tell);
        break;
    }
    case BRANCH_BSRF: {
        const uint32_t target = from + 2 + c.r[e.reg];
        run_slot<Live>(c, e, from);
        c.pr = from + 2;
        c.pc = target;
        if (tell != 0) tell_from_run<TRANSFER_COMPUTED>(c, e, target, tell);
        break;
    }
    default:
        __builtin_unreachable();
    }
    if constexpr (Live) charge(c, e.end->info);
}

// Set in run_straight's result when at least one run ran before it
// stopped for the reason in the low bits.
constexpr uint32_t RUN_CHAINED = 0x100;

// While the slice looks for runs the offer map stays out of `offers` (see
// SliceOffers); the branches that runs decode test it themselves.
struct OfferWhileInRuns {
    Cpu& c;
    bool set;
    OfferWhileInRuns(Cpu& cpu, const uint8_t* offer) : c(cpu), set(offer != nullptr) {
        if (set) c.offers.offer = offer;
    }
    ~OfferWhileInRuns() {
        if (set) c.offers.offer = nullptr;
    }
};

// Executes the run at pc when there is one and it fits the slice, and the
// runs its decoded branches lead to, until the slice ends, a run is missing
// or the recompiler wants a target (`transfer` is then left set for the
// caller). `ep` is pc's entry; `offer` is the recompiler's map, null without
// one. One copy serves both loops: an entry keeps addresses inside it.
// Aligned to a cache line: its handlers run measurably faster or slower
// by where they fall in lines, which unrelated code would otherwise move.
[[gnu::noinline, gnu::aligned(64)]] uint32_t run_straight(Cpu& c, const uint8_t* ram, RunEntry* runs,
                                                          RunEntry* ep, const uint8_t* offer) {
    // Threaded: each handler jumps to the next one's; the slot after the
    // body holds KIND_END. An entry keeps the addresses (`go`).
    static const void* const next[] = {
        &&careful,
#define X(f) &&plain_##f,
        SH4_INLINE_OPS(X)
#undef X
        &&body_done,
#define X(f) &&careful_##f,
        SH4_CAREFUL_OPS(X)
#undef X
    };
    uint32_t chained = 0;
    OfferWhileInRuns in_runs(c, offer);
    // Branches tell the recompiler of their targets (tell_key); a run
    // whose tag holds the key was settled under it (settle_tells).
    const uint32_t key = tell_key(in_runs.set);
    const uint64_t key_tag = static_cast<uint64_t>(key) << 32;
    uint32_t tell;
    for (;;) {
        RunEntry& e = *ep;
        const uint32_t pc = c.pc;
        if ((pc & 1) != 0 || !is_ram_address(pc) || (pc & RAM_MASK) > RAM_SIZE - kRunWindow) {
            e.pc = pc;
            e.use = 0;
            e.outside = 1;
            return RUN_NONE | chained;
        }
        const uint8_t* const code = ram + (pc & RAM_MASK);
        // An entry of this pc is never marked outside: pc passed the tests
        // above, which decide that alone.
        if (tag_of(e) != (pc | key_tag) || !same_code(e, code)) [[unlikely]] {
            if (e.pc != pc || e.outside != 0 || !same_code(e, code)) {
                build_run(e, pc, code);
                for (uint32_t k = 0; k <= e.n; ++k) e.go[k] = next[e.label[k]];
            }
            settle_tells(c, e, key);
        }
        tell = e.tell_with;
        if (e.use == 0) return (e.next != 0 ? RUN_NEXT : RUN_NONE) | chained;
        // FPU instructions with FD set raise, and the first memory accesses
        // after reset cost more: those are left to the instruction loop.
        if ((e.fpu != 0 && (c.sr & SR_FD) != 0) || c.mem_count < 3) return RUN_NONE | chained;
    again:
        uint32_t v = 0;   // the body's pairing outcome
        const uint32_t n = e.n;
        if (n != 0) {
            const int32_t b0 = c.budget;
            const int32_t g0 = c.last_group;
            const int32_t h = e.group0;
            v = (g0 != ISSUE_CO && h != ISSUE_CO && (g0 == ISSUE_MT || g0 != h)) ? 0 : 1;
            uint32_t i = 0;
            try {
                uint16_t op;
                // The loop would stop after any instruction that leaves less
                // than 1 (the test with the dearer pairing leaves the exact
                // one off the common path). Where the slice ends inside the
                // body, the part before goes one by one.
                if (b0 - e.fit < 1) [[unlikely]] {
                    uint32_t k = 1;
                    while (k < n && b0 - e.cost[v][k] >= 1) ++k;
                    if (k < n) {
                        for (; i < k; ++i) {
                            std::memcpy(&op, e.code + 2 * i, 2);
                            const uint32_t mem = e.mem[i];
                            if (mem == 0) {
                                dispatch_kind<true>(c, e.kind[i], nullptr, op);
                                continue;
                            }
                            c.pc = pc + 2 * i + 2;
                            const int32_t b = b0 - e.cost[v][i];
                            c.budget = b;
                            dispatch_kind<true>(c, e.kind[i], nullptr, op);
                            if (c.budget != b || (mem == RUN_STORE && !same_code(e, code))) [[unlikely]]
                                goto moved;
                        }
                        c.pc = pc + 2 * k;
                        c.budget = b0 - e.cost[v][k];
                        charge_run(c, e, v, k, g0);
                        t_run_instructions += k;
                        return RUN_DONE | RUN_CHAINED;
                    }
                }
#define NEXT_IN_RUN()                            \
    do {                                         \
        std::memcpy(&op, e.code + 2 * i, 2);     \
        goto* e.go[i];                           \
    } while (0)
                NEXT_IN_RUN();
#define X(f)               \
    plain_##f:             \
    ops::f(c, op);         \
    ++i;                   \
    NEXT_IN_RUN();
                SH4_INLINE_OPS(X)
#undef X
                // Memory accesses and pc reads. Devices read the time from
                // the budget; only stores write RAM within a slice (devices
                // that write it are started by stores or run at ticks).
                int32_t b;
#define CAREFUL(call)                                                                  \
    do {                                                                               \
        c.pc = pc + 2 * i + 2;                                                         \
        b = b0 - e.cost[v][i];                                                         \
        c.budget = b;                                                                  \
        call;                                                                          \
        if (c.budget != b || (e.mem[i] == RUN_STORE && !same_code(e, code))) [[unlikely]] \
            goto moved;                                                                \
        ++i;                                                                           \
        NEXT_IN_RUN();                                                                 \
    } while (0)
            careful:
                CAREFUL(dispatch_kind<true>(c, e.kind[i], nullptr, op));
#define X(f)      \
    careful_##f: \
    CAREFUL(ops::f(c, op));
                SH4_CAREFUL_OPS(X)
#undef X
#undef CAREFUL
            moved:
                // A device moved the slice's end, or the store changed the
                // code: the rest is interpreted.
                c.budget -= e.cost[v][i + 1] - e.cost[v][i];
                charge_run(c, e, v, i + 1, g0);
                return RUN_DONE | RUN_CHAINED;
#undef NEXT_IN_RUN
            body_done:;
            } catch (const Raise&) {
                // Charged up to the instruction that raised, as the loop would.
                if (e.mem[i] == 0) c.budget = b0 - e.cost[v][i];
                charge_run(c, e, v, i, g0);
                throw;
            }
            c.pc = pc + 2 * n;
            c.budget = b0 - e.cost[v][n];
            charge_run(c, e, v, n, g0);
            t_run_instructions += n;
            if (c.budget < 1) return RUN_DONE | RUN_CHAINED;
        }
        const uint32_t at = pc + 2 * n;
        if (e.branch == BRANCH_NONE) {
            // The ending instruction, checked and charged as timed() does.
            c.pc = at + 2;
            uint16_t op;
            std::memcpy(&op, e.code + 2 * n, 2);
            const OpEntry& o = *e.end;
            if ((o.info >> 24) != 0 && (c.sr & SR_FD) != 0) raise(c.pc - 2, EXC_FPU_DISABLED);
            dispatch_end(c, o, op);
            charge(c, o.info);
            return RUN_AGAIN | RUN_CHAINED;
        }
        if (n == 0) {
            // The pairing of the first instruction charged is not known
            // when the run is built.
            const uint64_t before = c.executed;
            run_branch<true>(c, e, at, tell);
            t_run_instructions += c.executed - before;
        } else {
            const uint32_t b = e.branch;
            const uint32_t taken = b == BRANCH_BT || b == BRANCH_BT_S   ? c.t
                                   : b == BRANCH_BF || b == BRANCH_BF_S ? c.t ^ 1
                                                                        : 1;
            run_branch<false>(c, e, at, tell);
            c.budget -= e.end_cost[v][taken];
            c.last_group = e.end_group[v][taken];
            c.executed += e.end_count[taken];
            const int32_t m = e.end_mems[taken];
            c.mem_count = c.mem_count > INT32_MAX - m ? INT32_MAX : c.mem_count + m;
            t_run_instructions += e.end_count[taken];
        }
        chained = RUN_CHAINED;
        // Also where the branch told of a target the recompiler wants (the
        // others it recorded): that stop took the budget.
        if (c.budget < 1) return RUN_AGAIN | RUN_CHAINED;
        // A loop of one run goes round without the checks: nothing it runs
        // writes SR or lowers mem_count, and every store in its body was
        // compared with its code (a store in the slot is compared here).
        if (c.pc == pc && (e.slot_store == 0 || same_code(e, code))) {
            // The maps change only when the recompiler runs: the target
            // it did not want once it does not want while the loop goes.
            tell = 0;
            goto again;
        }
        ep = &runs[(c.pc >> 1) & (kRunEntries - 1)];
    }
}

// The quick refusal where a run was found not to exist.
template <bool WithRec>
[[gnu::always_inline]] inline uint32_t try_run(Cpu& c, const uint8_t* ram, RunEntry* runs,
                                               const uint8_t* offer) {
    const uint32_t pc = c.pc;
    RunEntry& e = runs[(pc >> 1) & (kRunEntries - 1)];
    if (e.pc == pc && e.use == 0) {
        if (e.outside != 0) return RUN_NONE;
        uint64_t head, now;
        std::memcpy(&head, e.code, 8);
        std::memcpy(&now, ram + (pc & RAM_MASK), 8);
        if (((head ^ now) & e.mask[0]) == 0) return e.next != 0 ? RUN_NEXT : RUN_NONE;
    }
    if (WithRec && offer == nullptr) return RUN_NONE;
    return run_straight(c, ram, runs, &e, WithRec ? offer : nullptr);
}

// Whether this slice may use straight runs, and their table.
[[gnu::always_inline]] inline RunEntry* runs_for(const Cpu& c) {
    if (c.straight_runs == 0 || c.ram == nullptr || c.mem_observer != nullptr) return nullptr;
    RunEntry* runs = t_runs;
    return runs != nullptr ? runs : make_runs();
}

// Instructions until the slice is used up or, WithRec, a transfer the
// recompiler wants. Runs are looked for at the start, after each transfer,
// after each run and after each instruction that ends runs; code that keeps
// offering none (tight branchy loops, ROM) is interpreted for the rest of
// the slice. `st`, kept for the whole slice: bit 0, look at the next
// boundary; above it, the misses so far.
constexpr uint32_t kRunMisses = 8;
// In `transfer`: stop after one instruction (branches and exception entries
// overwrite the bit).
constexpr uint32_t TRANSFER_LOOK = 4;
constexpr uint32_t kRunsOff = 2 * (kRunMisses + 1);

[[gnu::always_inline]] inline uint32_t runs_state(const Cpu& c) {
    return runs_for(c) != nullptr ? 1 : kRunsOff;
}

// Looks at the next boundary unless the slice has given up.
[[gnu::always_inline]] inline void look_again(uint32_t& st) {
    if (st <= 2 * kRunMisses + 1) st |= 1;
}

// The rest of a slice that has given up looking for runs, one copy for the
// slices with and without a recompiler: code outside RAM (a BIOS's loops in
// boot ROM) spends most of its time here, and copies inlined into each
// caller came out compiled differently, the recompiler's slower.
[[gnu::noinline]] void to_slice_end(Cpu& c, const uint8_t* ram) {
    do fetch_and_execute(c, ram);
    while (c.budget >= 1);
}

// WithRec: `offer` is the recompiler's map. While the slice looks for runs
// every branch is told (the map is out of `offers`) and the caller tests the
// map; once it has given up, branches test it themselves again.
template <bool WithRec>
[[gnu::always_inline]] inline void interpret(Cpu& c, const uint8_t* ram, uint32_t& st,
                                             const uint8_t* offer = nullptr,
                                             const Recompiler* rec = nullptr) {
    for (;;) {
        bool ran = false;
        if ((st & 1) != 0) {
            uint32_t r = try_run<WithRec>(c, ram, t_runs, offer);
            if constexpr (WithRec) {
                // A run's branch to a wanted target stops the run; the
                // slice keeps its cycles.
                if ((c.transfer & TRANSFER_STOPPED) != 0) [[unlikely]] {
                    c.transfer &= ~TRANSFER_STOPPED;
                    c.budget += TRANSFER_STOP_CYCLES;
                }
            }
            if ((r & RUN_CHAINED) != 0) {
                st = 1;
                r &= ~RUN_CHAINED;
            }
            if (r == RUN_AGAIN) {
                ran = true;
            } else if (r == RUN_DONE) {
                // One instruction, then look again.
                if (c.budget < 1) return;
            } else if (r == RUN_NEXT) {
                st += 2;   // one more miss, look after this instruction
                if (st > 2 * kRunMisses + 1) st &= ~1u;
            } else {
                st += 1;   // look off, one more miss
            }
        }
        if (!ran) {
            if (st >= kRunsOff) {
                if constexpr (WithRec) {
                    // Only a branch to a wanted target stops it early
                    // (TRANSFER_STOPPED); other transfers wait for the
                    // slice's next offer.
                    c.offers.offer = offer;
                    to_slice_end(c, ram);
                    if ((c.transfer & TRANSFER_STOPPED) != 0) {
                        c.transfer &= ~TRANSFER_STOPPED;
                        c.budget += TRANSFER_STOP_CYCLES;
                    }
                } else {
                    to_slice_end(c, ram);
                }
                return;
            }
            // One instruction, then look again. Branches and exception
            // entries overwrite the bit or add to it.
            if ((st & 1) != 0) c.transfer |= TRANSFER_LOOK;
            do fetch_and_execute(c, ram);
            while (c.budget >= 1 && c.transfer == 0);
        }
        if (c.budget < 1) return;
        const uint32_t t = c.transfer;
        if (t != 0) {
            if (WithRec && (t & ~TRANSFER_LOOK) != 0) {
                // What take_transfer does for a target that is not offered,
                // without leaving the loop.
                const uint32_t pc = c.pc;
                const uint32_t off = pc & RAM_MASK;
                const bool in_ram = is_ram_address(pc);
                if (c.rec != rec || offer == nullptr || (in_ram && (offer[off >> 4] & offer_bit(off)) != 0))
                    return;
                if ((t & TRANSFER_COMPUTED) != 0 && in_ram) record_target(c.offers, off);
            }
            c.transfer = 0;
            look_again(st);
        }
    }
}

// The rest of the slice without a recompiler.
[[gnu::noinline]] void interpret_rest(Cpu& c) {
    uint32_t st = runs_state(c);
    interpret<false>(c, c.ram, st);
}

// The recompiler's maps for the transfers of the slice (TransferOffers),
// read at its start and again after every run call: only run changes them.
// Cleared while compiled code runs and once the slice is left, exceptions
// included, so that no branch outside the loop consults them.
// While the slice looks for straight runs, the offer map stays out of
// `offers`, so that every branch is told and its target looked at.
struct SliceOffers {
    Cpu& c;
    const uint32_t& st;
    const Recompiler* rec = nullptr;
    const uint8_t* offer = nullptr;
    SliceOffers(Cpu& cpu, const uint32_t& state) : c(cpu), st(state) { read(); }
    ~SliceOffers() {
        c.offers = TransferOffers{};
        t_offers_epoch = 0;
    }
    void read() {
        rec = c.rec;
        c.offers = TransferOffers{};
        t_offers_epoch = 0;
        offer = nullptr;
        if (rec == nullptr) return;
        offer = rec->run_bits;
        c.offers.offer = st < kRunsOff ? nullptr : offer;
        c.offers.record = rec->record_bits;
        c.offers.start = rec->run_start;
        c.offers.span = rec->run_end - rec->run_start;
        t_offers_epoch = rec->maps_epoch;
    }
};

// The recompiler is offered the slice's start and every transfer it wants:
// it can start a build or enter compiled code only at seeds and inside its
// build, and those are reached by transfers (code run past the end of
// compiled code goes on interpreted to the next one). Branches record their
// computed targets and tell of themselves only where offered
// (tell_transfer); exception and interrupt entries, RTE and compiled code's
// exits come here as they are. Clears `transfer`, records a computed target
// in RAM outside the current build, and tells whether the new pc is offered.
[[gnu::always_inline]] inline bool take_transfer(Cpu& c, SliceOffers& s) {
    const uint32_t kind = c.transfer;
    c.transfer = 0;
    // The hook may be replaced or removed meanwhile.
    if (c.rec != s.rec) [[unlikely]]
        s.read();
    if (s.rec == nullptr) return false;
    const uint32_t pc = c.pc;
    const bool ram = is_ram_address(pc);
    const uint32_t off = pc & RAM_MASK;
    if ((kind & TRANSFER_COMPUTED) != 0 && ram) record_target(c.offers, off);
    return s.offer == nullptr || (ram && (s.offer[off >> 4] & offer_bit(off)) != 0);
}

[[gnu::noinline]] void offer_and_interpret(Cpu& c) {
    const uint8_t* const ram = c.ram;
    if (c.rec != nullptr && c.rec->run_bits == nullptr) {
        // A recompiler that has not said where it runs is offered every
        // instruction boundary. Only test hooks do that, so the
        // instructions go through the out-of-line dispatch: one more
        // inlined copy of the switch would cost the hot loops their
        // inlined handlers.
        do {
            Recompiler* rec = c.rec;
            if (rec == nullptr || !rec->run(c)) {
                const uint32_t a = c.pc;
                if ((a & 1) != 0) raise(a, EXC_ADDRESS_FETCH);
                c.pc = a + 2;
                c.execute_timed(fetch(c, a));
            }
        } while (c.budget >= 1 && (c.transfer & TRANSFER_TICKED) == 0);
        return;
    }
    c.transfer |= TRANSFER_DIRECT;
    uint32_t st = runs_state(c);
    SliceOffers offers(c, st);
    for (;;) {
        if (take_transfer(c, offers)) {
            // Compiled code's fallbacks tell every transfer, as before.
            c.offers = TransferOffers{};
            const bool ran = c.rec->run(c);
            offers.read();
            if (ran) {
                if (c.budget < 1 || (c.transfer & TRANSFER_TICKED) != 0) return;
                // Where compiled code left off may be a computed target it
                // has no code for.
                c.transfer = TRANSFER_COMPUTED;
                continue;
            }
        }
        look_again(st);
        interpret<true>(c, ram, st, offers.offer, offers.rec);
        if (c.budget < 1) return;
    }
}

// Runs instructions until the slice is used up (at least one). A waiting
// loop the skip charged leaves less than one turn of itself, which goes as
// it does without a recompiler: setting up the offers for so few
// instructions costs more than they take, and the loop's slices are most
// slices of a board that waits. The loop head the skip noted stays for the
// next slice. The recompiler is looked at only after the skip, so that a
// waiting slice tests no more with one than without.
inline void run_slice(Cpu& c) {
    if (c.loop_head != 0 && c.budget >= 1) [[unlikely]] {
        const IdleSkip skip = skip_idle_loop(c);
        if (skip != IdleSkip::GO_ON) {
            if (skip == IdleSkip::WAITING) interpret_rest(c);
            return;
        }
    }
    if (c.rec != nullptr) offer_and_interpret(c);
    else interpret_rest(c);
}

// End of a slice: one tick (unless compiled code made it), the interrupt
// check, and whether to return.
inline bool slice_end(Cpu& c) {
    if ((c.transfer & TRANSFER_TICKED) != 0) [[unlikely]] {
        c.transfer &= ~TRANSFER_TICKED;
    } else {
        c.budget += SLICE_CYCLES;
        c.bus->tick();
    }
    if (c.effective != 0) c.take_interrupt();
    return c.running == 0;
}

}  // namespace

uint64_t straight_run_instructions() { return t_run_instructions; }

uint32_t inline_kind(Handler h) {
    for (uint32_t k = 1; k < sizeof(inline_handlers) / sizeof(inline_handlers[0]); ++k)
        if (inline_handlers[k] == h) return k;
    return KIND_CALL;
}

[[gnu::noinline]] uint16_t fetch_outside_ram(Cpu& c, uint32_t a) {
    if (is_rom_fetch(c, a)) {
        uint16_t v;
        std::memcpy(&v, c.rom + (a & 0x1FFFFEu), 2);
        return v;
    }
    if (c.fetch_blocks != nullptr && a < 0xE0000000u) {
        const FetchBlock& b = c.fetch_blocks[(a >> 21) & 0xFF];
        if (b.base != nullptr) {
            uint16_t v;
            std::memcpy(&v, b.base + (a & b.mask), 2);
            return v;
        }
    }
    return c.bus->fetch16(a);
}

void Cpu::execute_timed(uint16_t opcode) { timed(*this, opcode); }

void Cpu::execute(uint16_t opcode) { op_table[opcode].fn(*this, opcode); }

namespace {

// The guest's float mode for the length of a run, then the thread's own.
class GuestFloatMode {
public:
    explicit GuestFloatMode(Cpu& c) : c_(c), saved_(_mm_getcsr()), was_live_(c.fp_live) {
        c_.fp_live = 1;
        c_.apply_host_fp_control();
    }
    ~GuestFloatMode() {
        c_.fp_live = was_live_;
        _mm_setcsr(saved_);
    }
    GuestFloatMode(const GuestFloatMode&) = delete;
    GuestFloatMode& operator=(const GuestFloatMode&) = delete;

private:
    Cpu& c_;
    unsigned saved_;
    uint8_t was_live_;
};

}  // namespace

void Cpu::run() {
    running = 1;
    GuestFloatMode mode(*this);
    for (;;) {
        try {
            for (;;) {
                run_slice(*this);
                if (slice_end(*this)) return;
            }
        } catch (const Raise& e) {
            enter_exception(e.pc, e.code);
            if (budget < 1 && slice_end(*this)) return;
        }
    }
}

void Cpu::step_at(uint32_t at, uint16_t opcode) {
    if ((at & 1) != 0) {
        enter_exception(at, EXC_ADDRESS_FETCH);
        return;
    }
    pc = at + 2;
    try {
        execute_timed(opcode);
    } catch (const Raise& e) {
        enter_exception(e.pc, e.code);
    }
}

void Cpu::delay_slot() {
    const uint32_t a = pc;
    pc = a + 2;
    try {
        timed(*this, fetch(*this, a));
    } catch (Raise& e) {
        // Reported against the branch, with the slot variants of the codes.
        e.pc -= 2;
        if (e.code == EXC_FPU_DISABLED) e.code = EXC_SLOT_FPU_DISABLED;
        if (e.code == EXC_ILLEGAL) e.code = EXC_SLOT_ILLEGAL;
        throw;
    }
}

void op_illegal(Cpu& c, uint32_t) { raise(cur_pc(c), EXC_ILLEGAL); }

}  // namespace sh4
