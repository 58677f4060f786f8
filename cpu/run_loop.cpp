// The interpreter's run loop: fetch, checks, cycle accounting with dual
// issue, the 448-cycle slice with its tick, single step and delay slots.
#include <climits>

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
    X(op_div1) X(op_mul_l)                                                                      \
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
};

const Handler inline_handlers[] = {
    nullptr,
#define X(f) ops::f,
    SH4_INLINE_OPS(X)
#undef X
};

[[gnu::always_inline]] inline void dispatch(Cpu& c, const OpEntry& e, uint32_t op) {
    switch (e.kind) {
#define X(f)       \
    case KIND_##f: \
        ops::f(c, op); \
        break;
        SH4_INLINE_OPS(X)
#undef X
    case KIND_CALL:
        e.fn(c, op);
        break;
    default:
        // Kinds come only from inline_kind; saves the switch's range check.
        __builtin_unreachable();
    }
}

// Charges one executed instruction: the first three memory-access
// instructions after reset cost 2 more; two instructions of different issue
// groups (or an MT pair) issue together for no base cost.
[[gnu::always_inline]] inline void charge(Cpu& c, InstrInfo info) {
    int32_t cost = 0;
    if ((info & 0x10000) != 0) {
        if (c.mem_count < 3) cost = 2;
        // Saturates instead of wrapping into the "first three" range again.
        if (c.mem_count != INT32_MAX) ++c.mem_count;
    }
    const int32_t g = c.last_group;
    const int32_t h = static_cast<int32_t>((info >> 8) & 0xFF);
    if (g != ISSUE_CO && h != ISSUE_CO && (g == ISSUE_MT || g != h)) {
        c.last_group = ISSUE_CO;
    } else {
        c.last_group = h;
        cost += static_cast<int32_t>(info & 0xFF);
    }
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

// Runs instructions until the slice is used up (at least one). The
// recompiler is offered every instruction boundary when installed.
void slice_interpreted(Cpu& c) {
    if (c.loop_head != 0 && c.budget >= 1) [[unlikely]]
        if (!skip_idle_loop(c)) return;
    const uint8_t* const ram = c.ram;
    do {
        fetch_and_execute(c, ram);
    } while (c.budget >= 1);
}
// The recompiler's maps for the transfers of the slice (TransferOffers),
// read at its start and again after every run call: only run changes them.
// Cleared while compiled code runs and once the slice is left, exceptions
// included, so that no branch outside the loop consults them.
struct SliceOffers {
    Cpu& c;
    const Recompiler* rec = nullptr;
    explicit SliceOffers(Cpu& cpu) : c(cpu) { read(); }
    ~SliceOffers() { c.offers = TransferOffers{}; }
    void read() {
        rec = c.rec;
        c.offers = TransferOffers{};
        if (rec == nullptr) return;
        c.offers.offer = rec->run_bits;
        c.offers.record = rec->record_bits;
        c.offers.start = rec->run_start;
        c.offers.span = rec->run_end - rec->run_start;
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
    return c.offers.offer == nullptr || (ram && is_offered(c.offers, off));
}

void slice_with_recompiler(Cpu& c) {
    if (c.loop_head != 0 && c.budget >= 1) [[unlikely]]
        if (!skip_idle_loop(c)) return;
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
        } while (c.budget >= 1);
        return;
    }
    c.transfer |= TRANSFER_DIRECT;
    SliceOffers offers(c);
    for (;;) {
        if (take_transfer(c, offers)) {
            // Compiled code's fallbacks tell every transfer, as before.
            c.offers = TransferOffers{};
            const bool ran = c.rec->run(c);
            offers.read();
            if (ran) {
                if (c.budget < 1) return;
                // Where compiled code left off may be a computed target it
                // has no code for.
                c.transfer = TRANSFER_COMPUTED;
                continue;
            }
        }
        do {
            fetch_and_execute(c, ram);
        } while (c.budget >= 1 && c.transfer == 0);
        if (c.budget < 1) return;
    }
}

// End of a slice: one tick, the interrupt check, and whether to return.
inline bool slice_end(Cpu& c) {
    c.budget += SLICE_CYCLES;
    c.bus->tick();
    if (c.effective != 0) c.take_interrupt();
    return c.running == 0;
}

}  // namespace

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
    return c.bus->fetch16(a);
}

void Cpu::execute_timed(uint16_t opcode) { timed(*this, opcode); }

void Cpu::execute(uint16_t opcode) { op_table[opcode].fn(*this, opcode); }

void Cpu::run() {
    running = 1;
    apply_host_fp_control();
    for (;;) {
        try {
            for (;;) {
                if (rec != nullptr) slice_with_recompiler(*this);
                else slice_interpreted(*this);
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
