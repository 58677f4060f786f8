// Issue pairing resolved at build time along straight runs of natively
// compiled instructions. The run loop's rule (a pair issues when the
// previous group is not 5, this one is not 5, and they differ or the
// previous is 0) depends on the previous instruction only through whether
// it paired; inside a run that is known where the code was entered, so
// each instruction has a variant per pairing, emitted only where something
// reaches it, and entries with the group in the processor state choose
// one (the entry table, or a group test where code jumps to the label).
// Every variant charges the budget before its transfer, and the group is
// in the processor state wherever exits, calls and other entries look at
// it, so they see the interpreter's state. A stretch of register-only
// instructions and memory accesses is charged and tested once at its
// start; when the budget does not cover it, a copy that tests each
// instruction stops where the interpreter would. An access of the
// stretch that would call out (outside system RAM, misaligned, a store
// to a page with code or a watch mark) leaves for that copy before it has
// done anything, with the charge of the steps from it on given back.
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "cpu/rec/emit_groups.h"

namespace sh4rec {

using namespace cg;

namespace {

struct Issue {
    int64_t cycles;
    int64_t group;
};

Issue issue_of(uint16_t op) {
    const sh4::InstrInfo info = sh4::decode_info[op];
    return {static_cast<int64_t>(info & 0xFF), static_cast<int64_t>((info >> 8) & 0xFF)};
}

// Whether an instruction of group h issues alone after group g.
bool alone(int64_t g, int64_t h) {
    return g == sh4::ISSUE_CO || h == sh4::ISSUE_CO || (h != sh4::ISSUE_MT && g == h);
}

// An FPU instruction (the FMOV forms in their FPSCR.SZ clear form).
bool chained_fp(uint16_t op, const sw::BuildSwitches& s) { return !s.no_fp && fp_class(op) != 0; }

// What the guard of a chained FPU instruction makes sure of: FD clear
// (kFdClear) and the FPSCR bits its class needs clear (PR for class 2, SZ
// for the FMOV forms of class 3).
constexpr int64_t kFdClear = int64_t{1} << 32;
int64_t guard_needs(uint16_t op) {
    const int cls = fp_class(op);
    return kFdClear | (cls == 2 ? sh4::FPSCR_PR : cls == 3 ? sh4::FPSCR_SZ : 0);
}

// Every instruction with a native body; its variants keep the generic
// order (body, then timing), so calls out of the body see the budget the
// interpreter would.
bool qualifies(uint16_t op, const sw::BuildSwitches& s) {
    return chained_fp(op, s) || ((s.no_fp || fp_class(op) == 0) && is_inline(op));
}

}  // namespace

// Whether the body of a run instruction may call out with the processor
// state (the guard's fallback included).
static bool calls_out(uint16_t op, bool fp, bool guard_inline) {
    return (sh4::decode_rec[op] & sh4::rec_info::NATIVE_MEM) != 0 || (sh4::decode_info[op] & 0x10000) != 0 ||
           (op & 0xF0FF) == 0x0083 || (fp && guard_inline);
}

// The same for the entry of a run instruction at `at`: a branch's code may
// call out only in its slot (which needs no guard), and its paths store
// the group before they leave or test it.
static bool entry_calls_out(const Emitter& e, uint32_t at, uint16_t op, bool past_guard) {
    // A loop head's spin check compares the group.
    if (e.is_spin_head(at)) return true;
    // BT/S and BF/S look at the group when taken.
    if (branch_kind(op) == sh4::rec_info::BR_COND_DELAYED) return true;
    if (branch_kind(op) != sh4::rec_info::BR_NONE) return Emitter::delayed(op) && calls_out(e.lead_op(at, op), false, false);
    return calls_out(op, chained_fp(op, e.switches), !past_guard);
}

void Emitter::emit_spin_check(uint32_t off) {
    if (!is_spin_head(off)) return;
    SpinRecord* record = spin_heads->at(off);
    Label go = c.new_label();
    c.mov(Mov::U8, reg(Reg::R0), abs(&record->disabled));
    c.jump_if(Cond::NE, Width::W32, reg(Reg::R0), imm(0), go);
    save_timing();
    c.call(reinterpret_cast<const void*>(&spin_skip),
           {imm(reinterpret_cast<intptr_t>(&rec)), imm(reinterpret_cast<intptr_t>(record))});
    load_timing();
    c.jump_if(Cond::EQ, Width::W32, reg(Reg::R0), imm(0), go);
    c.jump_if(Cond::LE_S, Width::W64, reg(BUDGET), imm(0), exit_label);
    c.jump(dispatcher_label);
    c.bind(go);
}

// Neither a memory access nor a pc read (the integer forms only).
static bool register_only(uint16_t op) {
    return (sh4::decode_rec[op] & sh4::rec_info::NATIVE_MEM) == 0 && (sh4::decode_info[op] & 0x10000) == 0;
}

// An integer instruction of the runs that touches no memory, neither calls
// out nor heads a spin loop: its count add can wait, and its budget test too.
bool Emitter::defers(uint32_t off, uint16_t op) const {
    return register_only(op) && count_step(op) == 1 && !calls_out(op, false, false) && !is_spin_head(off);
}

// A load or store (and MOVA) whose only call out is the access itself:
// in a stretch's unchecked path it leaves for the checked copy instead.
static bool block_memory(uint16_t op) {
    return (sh4::decode_rec[op] & sh4::rec_info::NATIVE_MEM) != 0 && (op & 0xF0FF) != 0x0083;
}

bool Emitter::block_member(uint32_t off, uint16_t& op) {
    return enters_run(off, op) && branch_kind(op) == sh4::rec_info::BR_NONE && !chained_fp(op, switches) &&
           !is_spin_head(off) && (defers(off, op) || block_memory(op));
}

void Emitter::bind_entry(Label entry, int64_t owed) {
    if (owed == 0) {
        c.bind(entry);
        return;
    }
    const Label here = c.new_label();
    count_stubs.push_back({entry, here, owed});
    c.bind(here);
}

// Follows the trace as emit_trace lays it out: on to the next instruction
// while it falls through into a variant not yet emitted, and stops before
// an instruction that something jumps to (that one begins its own).
int64_t Emitter::plan_block(uint32_t off, bool paired, std::vector<BlockStep>& steps) {
    steps.clear();
    int64_t total = 0;
    int tests = 0;
    for (;;) {
        uint16_t op;
        if (!block_member(off, op)) break;
        if (!steps.empty() && (is_jumped_to(off) || variant_slot(off, paired).emitted)) break;
        const Issue me = issue_of(op);
        const int64_t cost = paired ? 0 : me.cycles;
        BlockStep step{};
        step.off = off;
        step.op = op;
        step.paired = paired;
        step.cost = cost;
        step.memory = !register_only(op);
        steps.push_back(step);
        total += cost;
        // Each would test the budget on its own: a memory access even when
        // it pairs (its call may move the slice's end).
        tests += cost != 0 || step.memory ? 1 : 0;
        const int64_t after = paired ? sh4::ISSUE_CO : me.group;
        const uint32_t next = off + 2;
        uint16_t next_op;
        if (!enters_run(next, next_op)) break;
        paired = !alone(after, issue_of(lead_op(next, next_op)).group);
        off = next;
    }
    if (tests < 2) steps.clear();
    return total;
}

// The copy that charges and tests each step as the per-instruction code
// would; its memory accesses call out, so it stores the group before them
// and pays the counts it owes (it owes its own: `owed`).
void Emitter::emit_checked_block(CheckedBlock& b) {
    int64_t owed = b.steps.front().entry_owed;
    c.bind(b.slow);
    if (b.charge != 0) c.op(Op::ADD, Width::W64, reg(BUDGET), reg(BUDGET), imm(b.charge));
    for (size_t i = 0; i < b.steps.size(); ++i) {
        BlockStep& s = b.steps[i];
        if (s.memory && s.group_before >= 0) set_group(s.group_before);
        if (i != 0) bind_entry(s.entry, owed);
        s.resume = c.new_label();
        c.bind(s.resume);
        s.resume_owed = owed;
        if (s.memory && owed != 0) {
            c.op(Op::ADD, Width::W64, reg(COUNTS), reg(COUNTS), imm(owed));
            owed = 0;
        }
        const bool writes = emit_instruction(s.off, s.op);
        if (s.memory) add_counts(count_step(s.op));
        else owed += count_step(s.op);
        if (s.cost == 0 && !s.memory && !writes) continue;
        const Label out = exit_with_pc(pc_of(s.off + 2), s.after, owed);
        if (s.cost != 0) {
            c.op(Op::SUB, Width::W64, reg(BUDGET), reg(BUDGET), imm(s.cost));
            c.jump_if(Cond::LE_S, out);
        } else if (s.memory) {
            c.jump_if(Cond::LE_S, Width::W64, reg(BUDGET), imm(0), out);
        }
        if (writes) c.jump_if(Cond::NE, Width::W64, abs(&rec.current.changed_count), imm(0), out);
    }
    // The unchecked path owes its own counts where the two meet.
    const int64_t unchecked_owed = b.steps.back().owed;
    if (owed != unchecked_owed) c.op(Op::ADD, Width::W64, reg(COUNTS), reg(COUNTS), imm(owed - unchecked_owed));
    c.jump(b.join);
    // Where a memory access of the unchecked path left: the charge of the
    // steps from it on given back, its counts and group as the copy has
    // them there.
    int64_t before = 0;
    size_t at = 0;
    for (const CheckedBlock::Bail& x : b.bails) {
        for (; at < x.step; ++at) before += b.steps[at].cost;
        const BlockStep& s = b.steps[x.step];
        c.bind(x.label);
        if (b.charge != before) c.op(Op::ADD, Width::W64, reg(BUDGET), reg(BUDGET), imm(b.charge - before));
        if (s.entry_owed != s.resume_owed)
            c.op(Op::ADD, Width::W64, reg(COUNTS), reg(COUNTS), imm(s.entry_owed - s.resume_owed));
        if (s.group_before >= 0) set_group(s.group_before);
        c.jump(s.resume);
    }
}

// An instruction the build emits through emit_chained, whose spin check (if
// any) must not be jumped past.
bool Emitter::enters_run(uint32_t at, uint16_t& op) {
    if (!is_compiled(at)) return false;
    std::memcpy(&op, ram + at, 2);
    return ((qualifies(op, switches) && !switches.helpers && !switches.skips(op)) || run_branch(at, op)) &&
           (!is_spin_head(at) || !chained_fp(op, switches));
}

Emitter::Variant& Emitter::variant_slot(uint32_t at, bool paired) {
    if (variants.empty()) {
        const size_t n = (end - start) / 2;
        variants.resize(2 * n);
        guard_fails.resize(n);
    }
    return variants[(at - start) + (paired ? 0 : 1)];
}

Label Emitter::variant(uint32_t at, bool paired, bool past_guard) {
    Variant& v = variant_slot(at, paired);
    if (!v.emitted && !v.requested) {
        v.requested = true;
        pending.push_back((at - start) + (paired ? 0 : 1));
    }
    Label& l = past_guard ? v.past : v.entry;
    if (!l.valid()) l = c.new_label();
    return l;
}

namespace {

// The outcome of the accounting of an instruction (and of the branch after
// it, when `branch` is given) on the pairing path taken.
struct Outcome {
    int64_t after;
    int64_t cost;
};
Outcome account(const Issue& lead, const Issue* branch, bool paired) {
    Outcome o{paired ? sh4::ISSUE_CO : lead.group, paired ? 0 : lead.cycles};
    if (branch != nullptr) {
        const bool branch_alone = alone(o.after, branch->group);
        o.cost += branch_alone ? branch->cycles : 0;
        o.after = branch_alone ? branch->group : sh4::ISSUE_CO;
    }
    return o;
}

}  // namespace

void Emitter::emit_timed_transfer(uint16_t op, uint32_t target, bool code_check, int slot_op, int known_paired) {
    // The first instruction of the accounting (the delay slot when there is
    // one) tests the issue group; the branch after it pairs or not by
    // the slot's outcome, known on each path.
    const uint16_t first = slot_op >= 0 ? static_cast<uint16_t>(slot_op) : op;
    const Issue lead = issue_of(first);
    const Issue branch = issue_of(op);
    uint16_t target_op = 0;
    const bool into_run = enters_run(target, target_op);
    const int64_t counts = count_step(first) + (slot_op >= 0 ? count_step(op) : 0);
    // An instruction of the CO group never pairs.
    if (lead.group == sh4::ISSUE_CO && known_paired > 0) known_paired = 0;
    Label issues_alone;
    if (lead.group != sh4::ISSUE_CO && known_paired < 0) {
        issues_alone = c.new_label();
        jump_if_alone(lead.group, issues_alone);
    }
    // A target variant needs the group in the processor state only where
    // it calls out at once; the exits store it.
    const bool store_group = !into_run || entry_calls_out(*this, target, target_op, false);
    for (int paired = lead.group == sh4::ISSUE_CO ? 0 : 1; paired >= 0; --paired) {
        if (known_paired >= 0 && paired != known_paired) continue;
        if (issues_alone.valid() && !paired) c.bind(issues_alone);
        const Outcome o = account(lead, slot_op >= 0 ? &branch : nullptr, paired != 0);
        if (store_group) set_group(o.after);
        // The subtraction after the counts leaves the flags the budget test needs.
        add_counts(counts);
        if (o.cost != 0) c.op(Op::SUB, Width::W64, reg(BUDGET), reg(BUDGET), imm(o.cost));
        if (!into_run) {
            emit_transfer(target, false, code_check, o.cost != 0);
            continue;
        }
        const Label out = exit_with_pc(pc_of(target), store_group ? -1 : static_cast<int32_t>(o.after));
        if (o.cost != 0) c.jump_if(Cond::LE_S, out);
        else c.jump_if(Cond::LE_S, Width::W64, reg(BUDGET), imm(0), out);
        if (code_check) c.jump_if(Cond::NE, Width::W64, abs(&rec.current.changed_count), imm(0), out);
        c.jump(variant(target, !alone(o.after, issue_of(lead_op(target, target_op)).group)));
    }
}

void Emitter::emit_timed_dispatch(uint16_t op, uint16_t slot_op, bool code_check, int known_paired) {
    const Issue lead = issue_of(slot_op);
    const Issue branch = issue_of(op);
    const int64_t counts = count_step(slot_op) + count_step(op);
    if (lead.group == sh4::ISSUE_CO && known_paired > 0) known_paired = 0;
    Label issues_alone;
    if (lead.group != sh4::ISSUE_CO && known_paired < 0) {
        issues_alone = c.new_label();
        jump_if_alone(lead.group, issues_alone);
    }
    for (int paired = lead.group == sh4::ISSUE_CO ? 0 : 1; paired >= 0; --paired) {
        if (known_paired >= 0 && paired != known_paired) continue;
        if (issues_alone.valid() && !paired) c.bind(issues_alone);
        const Outcome o = account(lead, &branch, paired != 0);
        set_group(o.after);
        add_counts(counts);
        if (o.cost != 0) c.op(Op::SUB, Width::W64, reg(BUDGET), reg(BUDGET), imm(o.cost));
        if (code_check) c.jump_if(Cond::NE, Width::W64, abs(&rec.current.changed_count), imm(0), exit_label);
        c.jump_if(Cond::LE_S, Width::W64, reg(BUDGET), imm(0), exit_label);
        emit_dispatch(static_cast<int32_t>(o.after), true);
    }
}

void Emitter::begin_instruction(uint32_t off) {
    const uint32_t into = falls_into;
    falls_into = UINT32_MAX;
    if (label_bound.empty()) label_bound.resize((end - start) / 2);
    const size_t i = (off - start) / 2;
    // A run instruction's label picks its variant by the group; it is laid
    // out here when something falls into it or has asked for it already,
    // else after the last instruction if anything asks later.
    if (!enters_run(off) || into == off || labels[i].valid()) {
        c.bind(label_at(off));
        label_bound[i] = 1;
    }
    placed = true;
    last_placed = off;
}

void Emitter::emit_group_entry(uint32_t off) {
    uint16_t op;
    std::memcpy(&op, ram + off, 2);
    const Issue me = issue_of(lead_op(off, op));
    if (me.group != sh4::ISSUE_CO) jump_if_alone(me.group, variant(off, false));
    const bool paired = me.group != sh4::ISSUE_CO;
    const Variant& v = variant_slot(off, paired);
    if (v.emitted) c.jump(variant(off, paired));
    else emit_trace(off, paired, true);
}

bool Emitter::is_jumped_to(uint32_t off) {
    if (jumped_to.empty()) {
        jumped_to.resize((end - start) / 2 + 1);
        const auto mark = [&](uint32_t t) {
            if (t >= start && t < end) jumped_to[(t - start) / 2] = 1;
        };
        for (uint32_t at = start; at + 2 <= end; at += 2) {
            uint16_t op;
            std::memcpy(&op, ram + at, 2);
            const sh4::rec_info::Branch kind = branch_kind(op);
            if (kind == sh4::rec_info::BR_COND || kind == sh4::rec_info::BR_COND_DELAYED) mark(disp8_target(at, op));
            if (kind == sh4::rec_info::BR_DISP) mark(disp12_target(at, op));
            // Calls return after their slot.
            if (is_call(op)) mark(at + 4);
        }
        jumped_to.back() = 0;
    }
    return jumped_to[(off - start) / 2] != 0;
}

void Emitter::emit_trace(uint32_t off, bool paired, bool guard_inline) {
    // Along a trace the group is known at build time: it goes into the
    // processor state only where something may look at it (an exit, a
    // call, an instruction entered otherwise too), not at every instruction.
    int32_t unstored = -1;
    // What the guards passed so far along consecutive FPU instructions
    // have made sure of (none of them changes FD or PR; FSCHG changes SZ,
    // which is only carried from one FMOV to the next).
    int64_t known = 0;
    // Count adds of register-only instructions owed since the last one
    // made: exits add them on the way out, and the rest of the trace once
    // something may look at the count register.
    int64_t owed = 0;
    const auto pay = [&] {
        if (owed != 0) c.op(Op::ADD, Width::W64, reg(COUNTS), reg(COUNTS), imm(owed));
        owed = 0;
    };
    // The stretch being laid out whose budget is charged at its first step
    // (an index into checked_blocks), and the step reached.
    size_t block = SIZE_MAX;
    size_t step = 0;
    std::vector<BlockStep> plan;
    for (;;) {
        uint16_t op;
        std::memcpy(&op, ram + off, 2);
        // The next instruction continues the run when it falls through from
        // this one and can be entered through its variants.
        const uint32_t next = off + 2;
        uint16_t next_op = 0;
        const bool next_in_run = enters_run(next, next_op);
        if (branch_kind(op) != sh4::rec_info::BR_NONE) {
            // A run branch ends the trace: its paths jump on.
            if (unstored >= 0 && entry_calls_out(*this, off, op, false)) set_group(unstored);
            pay();
            const Label entry = variant(off, paired);
            variant_slot(off, paired).emitted = true;
            c.bind(entry);
            emit_spin_check(off);
            emit_branch(off, op, paired ? 1 : 0);
            return;
        }
        const Issue me = issue_of(op);
        const bool fp = chained_fp(op, switches);
        const int64_t needs = fp ? guard_needs(op) : 0;
        guard_inline = guard_inline || (needs & ~known) != 0;
        uint16_t member_op;
        if (!fp && block == SIZE_MAX && block_member(off, member_op)) {
            const int64_t charge = plan_block(off, paired, plan);
            if (!plan.empty()) {
                block = checked_blocks.size();
                step = 0;
                checked_blocks.push_back({c.new_label(), c.new_label(), charge, plan, {}});
            }
        }
        // A memory access in a stretch leaves for the checked copy where it
        // would call out (it calls nothing itself), and its count add can
        // wait. Past the first step, which other code enters too, the
        // group goes into the processor state only there.
        const bool block_access = block != SIZE_MAX && !register_only(op);
        if (block != SIZE_MAX && step != 0) {
            std::vector<BlockStep>& steps = checked_blocks[block].steps;
            steps[step].group_before = steps[step - 1].after;
        }
        if (unstored >= 0 && !(block_access && step != 0) && (calls_out(op, fp, guard_inline) || is_spin_head(off))) {
            set_group(unstored);
            unstored = -1;
        }
        const Label entry = variant(off, paired);
        Variant& v = variant_slot(off, paired);
        v.emitted = true;
        bool writes = false;
        const bool integer_only = !fp && register_only(op);
        const bool defer = !fp && (defers(off, op) || block_access);
        // Entries that code jumps to often settle nothing on the way in.
        if (!defer || is_jumped_to(off)) pay();
        if (fp) {
            // Both variants leave for the same fallback: nothing is charged yet.
            Label& fail = guard_fails[(off - start) / 2];
            if (!fail.valid()) {
                fail = c.new_label();
                guard_offs.push_back(off);
            }
            if (!v.past.valid()) v.past = c.new_label();
            // The guard (inline, or out of the way where the run before it
            // has made sure of what it needs) also tests what the run carries
            // on from here, so an entry from elsewhere has it too.
            v.tested = needs | (known & (kFdClear | sh4::FPSCR_PR));
            if (guard_inline) {
                c.bind(entry);
                emit_fpu_guard_mask(v.tested & ~kFdClear, fail);
            } else {
                guard_stubs.push_back({entry, v.past, fail, v.tested & ~kFdClear});
            }
            c.bind(v.past);
            emit_fp(off, op, 0);
            writes = writes_memory(op);
        } else {
            if (block != SIZE_MAX) {
                BlockStep& s = checked_blocks[block].steps[step];
                if (s.off != off || s.paired != paired) {
                    std::fprintf(stderr, "rec: a stretch planned at %08X is laid out otherwise\n", off);
                    std::abort();
                }
                s.entry_owed = owed;
            }
            if (block != SIZE_MAX && step != 0) {
                // Entered in the middle: the copy that tests each step.
                checked_blocks[block].steps[step].entry = entry;
            } else {
                bind_entry(entry, owed);
            }
            emit_spin_check(off);
            if (block != SIZE_MAX && step == 0) {
                const CheckedBlock& b = checked_blocks[block];
                if (b.charge != 0) {
                    c.op(Op::SUB, Width::W64, reg(BUDGET), reg(BUDGET), imm(b.charge));
                    c.jump_if(Cond::LE_S, b.slow);
                }
                // The first three accesses after reset cost more: only the
                // checked copy pays that surcharge.
                bool accesses = false;
                for (const BlockStep& st : b.steps) accesses = accesses || (count_step(st.op) >> MEMORY_SHIFT) != 0;
                if (accesses) c.jump_if(Cond::LT_U, Width::W64, reg(COUNTS), imm(int64_t{3} << MEMORY_SHIFT), b.slow);
            }
            if (block_access) {
                bail_to = c.new_label();
                checked_blocks[block].bails.push_back({bail_to, step});
                emit_instruction(off, op);
                bail_to = Label{};
                // A store to a page with code or a watch mark left.
                writes = false;
            } else {
                writes = emit_instruction(off, op);
            }
        }
        const int32_t after = paired ? sh4::ISSUE_CO : static_cast<int32_t>(me.group);
        if (defer) owed += count_step(op);
        else add_counts(count_step(op));
        // The subtraction leaves the flags the budget test needs.
        bool charged = !paired && me.cycles != 0;
        const bool in_block = block != SIZE_MAX;
        if (in_block) {
            BlockStep& s = checked_blocks[block].steps[step];
            s.after = after;
            s.owed = owed;
            charged = false;
            if (++step == checked_blocks[block].steps.size()) {
                c.bind(checked_blocks[block].join);
                block = SIZE_MAX;
            }
        }
        if (charged) c.op(Op::SUB, Width::W64, reg(BUDGET), reg(BUDGET), imm(me.cycles));
        if (!next_in_run) {
            set_group(after);
            pay();
            emit_transfer(next, false, writes);
            return;
        }
        // Every way into a variant has a budget above zero, so a
        // register-only instruction that pairs leaves it so.
        const bool budget_test = !in_block && (charged || !integer_only || !paired);
        if (budget_test || writes) {
            const Label out = exit_with_pc(pc_of(next), after, owed);
            if (charged) c.jump_if(Cond::LE_S, out);
            else if (budget_test) c.jump_if(Cond::LE_S, Width::W64, reg(BUDGET), imm(0), out);
            if (writes) c.jump_if(Cond::NE, Width::W64, abs(&rec.current.changed_count), imm(0), out);
        }
        known = !fp ? 0 : fp_class(op) == 3 ? v.tested : v.tested & ~int64_t{sh4::FPSCR_SZ};
        const bool next_paired = !alone(after, issue_of(lead_op(next, next_op)).group);
        const Variant& nv = variant_slot(next, next_paired);
        // Past the guard of an emitted variant only with all it tests known.
        const bool past_guard = chained_fp(next_op, switches) && (guard_needs(next_op) & ~known) == 0 &&
                                (!nv.emitted || (nv.tested & ~known) == 0);
        if (nv.emitted) {
            if (entry_calls_out(*this, next, next_op, past_guard)) set_group(after);
            pay();
            c.jump(variant(next, next_paired, past_guard));
            return;
        }
        // A conditional branch right after the instruction that set T
        // compares again: the host resolves it without waiting for T to
        // come back from the processor state. Its variant stays for the
        // other ways in (a loop head's check among them).
        TSource t_from;
        const sh4::rec_info::Branch next_kind = branch_kind(next_op);
        if ((next_kind == sh4::rec_info::BR_COND || next_kind == sh4::rec_info::BR_COND_DELAYED) && !fp &&
            !is_spin_head(next) && t_source(op, t_from)) {
            if (entry_calls_out(*this, next, next_op, false)) set_group(after);
            variant_slot(next, next_paired).copied = true;
            pay();
            // The copy knows the group its slot issues after, too.
            uint16_t slot_op = 0;
            const bool has_slot = next_kind == sh4::rec_info::BR_COND_DELAYED && is_compiled(next + 2);
            if (has_slot) std::memcpy(&slot_op, ram + next + 2, 2);
            const int slot_paired = !has_slot ? -1
                                    : alone(after, issue_of(slot_op).group)      ? 0
                                                                                  : 1;
            emit_branch(next, next_op, next_paired ? 1 : 0, &t_from, slot_paired);
            return;
        }
        unstored = after;
        off = next;
        paired = next_paired;
        guard_inline = !past_guard;
    }
}

bool Emitter::emit_chained(uint32_t off, uint16_t op) {
    if (!qualifies(op, switches) && !run_branch(off, op)) return false;
    const size_t i = (off - start) / 2;
    if (!enters_run(off)) {
        // A loop head outside the runs: its label (with the spin check) is
        // its only entry.
        emit_group_entry(off);
    } else if (label_bound.size() > i && label_bound[i] != 0) {
        emit_group_entry(off);
    }
    // The variants reached so far; an instruction nothing has reached yet
    // begins a run that is entered from elsewhere (a call's return, a
    // computed jump), so it gets both.
    auto reached = [&](bool paired) {
        const Variant& v = variant_slot(off, paired);
        return v.requested || v.emitted || v.copied;
    };
    const bool any = reached(true) || reached(false);
    const bool co = issue_of(lead_op(off, op)).group == sh4::ISSUE_CO;
    for (int paired = co ? 0 : 1; paired >= 0; --paired) {
        const Variant& v = variant_slot(off, paired != 0);
        if (v.emitted || (any && !v.requested)) continue;
        emit_trace(off, paired != 0, true);
    }
    // Every trace ends in a jump.
    if (pc_exits.size() >= 64) flush_exits();
    return true;
}

void Emitter::emit_pending() {
    for (;;) {
        if (!late_labels.empty()) {
            const uint32_t off = late_labels.back();
            late_labels.pop_back();
            c.bind(label_at(off));
            label_bound[(off - start) / 2] = 1;
            emit_group_entry(off);
            continue;
        }
        if (!pending.empty()) {
            const uint32_t k = pending.back();
            pending.pop_back();
            if (!variants[k].emitted) emit_trace(start + (k & ~1u), (k & 1) == 0, true);
            continue;
        }
        if (checked_emitted < checked_blocks.size()) {
            emit_checked_block(checked_blocks[checked_emitted++]);
            continue;
        }
        if (!count_stubs.empty()) {
            const CountStub s = count_stubs.back();
            count_stubs.pop_back();
            c.bind(s.entry);
            c.op(Op::SUB, Width::W64, reg(COUNTS), reg(COUNTS), imm(s.counts));
            c.jump(s.past);
            continue;
        }
        if (!guard_stubs.empty()) {
            const GuardStub g = guard_stubs.back();
            guard_stubs.pop_back();
            c.bind(g.entry);
            emit_fpu_guard_mask(g.fpscr_mask, g.fail);
            c.jump(g.past);
            continue;
        }
        if (!guard_offs.empty()) {
            const uint32_t off = guard_offs.back();
            guard_offs.pop_back();
            uint16_t op;
            std::memcpy(&op, ram + off, 2);
            c.bind(guard_fails[(off - start) / 2]);
            emit_guard_failed(off, op);
            continue;
        }
        break;
    }
}

void Emitter::fill_entry_table(void* code, const std::vector<uint32_t>& program, uint64_t* table,
                               uint8_t* alone_mask) {
    const uint64_t step = c.label_address(code, step_label);
    for (uint32_t v : program) {
        const size_t i = (v - start) / 2;
        if (!enters_run(v)) {
            table[2 * i] = table[2 * i + 1] = c.label_address(code, label_at(v));
            alone_mask[i] = 0;
            continue;
        }
        uint16_t op;
        std::memcpy(&op, ram + v, 2);
        uint8_t mask = 0;
        const int64_t group = issue_of(lead_op(v, op)).group;
        for (int g = 0; g < 8; ++g)
            if (alone(g, group)) mask = static_cast<uint8_t>(mask | (1u << g));
        alone_mask[i] = mask;
        for (int k = 0; k < 2; ++k) {
            const Variant& var = variants.empty() ? Variant{} : variants[2 * i + k];
            table[2 * i + k] = var.emitted ? c.label_address(code, var.entry) : step;
        }
    }
}

}  // namespace sh4rec
