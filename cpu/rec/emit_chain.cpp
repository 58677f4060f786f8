// Issue pairing resolved at build time along straight runs of natively
// compiled instructions. The run loop's rule (a pair issues when the
// previous group is not 5, this one is not 5, and they differ or the
// previous is 0) depends on the previous instruction only through whether
// it paired; inside a run that is known where the code was entered, so
// only the entry through an instruction's label tests the issue group.
// Every variant still sets the group in the processor state and charges
// the budget before its transfer, so exits and calls see the interpreter's
// state.
#include <climits>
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

// An FPU instruction whose body does not depend on FPSCR.SZ.
bool chained_fp(uint16_t op, const sw::BuildSwitches& s) {
    return !s.no_fp && fp_class(op) != 0 && fp_class(op) != 3;
}

// Every instruction with a native body; its variants keep the generic
// order (body, then timing), so calls out of the body see the budget the
// interpreter would.
bool qualifies(uint16_t op, const sw::BuildSwitches& s) {
    return chained_fp(op, s) || ((s.no_fp || fp_class(op) == 0) && is_inline(op));
}

}  // namespace

// An instruction the build emits through emit_chained, whose spin check (if
// any) must not be jumped past.
bool Emitter::enters_run(uint32_t at, uint16_t& op) {
    if (!is_compiled(at)) return false;
    std::memcpy(&op, ram + at, 2);
    return qualifies(op, switches) && !switches.helpers && !switches.skips(op) &&
           (spin_heads == nullptr || spin_heads->count(at) == 0);
}

Label Emitter::variant(uint32_t at, bool paired, bool past_guard) {
    if (paired_labels.empty()) {
        const size_t n = (end - start) / 2;
        paired_labels.resize(n);
        alone_labels.resize(n);
        guarded_paired_labels.resize(n);
        guarded_alone_labels.resize(n);
    }
    const size_t i = (at - start) / 2;
    Label& l = past_guard ? (paired ? guarded_paired_labels : guarded_alone_labels)[i]
                          : (paired ? paired_labels : alone_labels)[i];
    if (!l.valid()) l = c.new_label();
    return l;
}

void Emitter::emit_timed_transfer(uint16_t op, uint32_t target, bool code_check, int slot_op) {
    // The first instruction of the accounting (the delay slot when there is
    // one) tests the issue group; the branch after it pairs or not by
    // the slot's outcome, known on each path.
    const uint16_t first = slot_op >= 0 ? static_cast<uint16_t>(slot_op) : op;
    const Issue lead = issue_of(first);
    const Issue branch = issue_of(op);
    uint16_t target_op = 0;
    const bool into_run = enters_run(target, target_op);
    const int64_t counts = count_step(first) + (slot_op >= 0 ? count_step(op) : 0);
    Label issues_alone = c.new_label();
    if (lead.group != sh4::ISSUE_CO) {
        jump_if_alone(lead.group, issues_alone);
    }
    const Label out = exit_with_pc(target | base);
    for (int paired = lead.group == sh4::ISSUE_CO ? 0 : 1; paired >= 0; --paired) {
        if (!paired) c.bind(issues_alone);
        int64_t after = paired ? sh4::ISSUE_CO : lead.group;
        int64_t cost = paired ? 0 : lead.cycles;
        if (slot_op >= 0) {
            const bool branch_alone = alone(after, branch.group);
            cost += branch_alone ? branch.cycles : 0;
            after = branch_alone ? branch.group : sh4::ISSUE_CO;
        }
        set_group(after);
        // The subtraction after the counts leaves the flags the budget test needs.
        add_counts(counts);
        if (cost != 0) c.op(Op::SUB, Width::W64, reg(BUDGET), reg(BUDGET), imm(cost));
        if (!into_run) {
            emit_transfer(target, false, code_check, cost != 0);
            continue;
        }
        if (cost != 0) c.jump_if(Cond::LE_S, out);
        else c.jump_if(Cond::LE_S, Width::W64, reg(BUDGET), imm(0), out);
        if (code_check) c.jump_if(Cond::NE, Width::W64, abs(&rec.current.changed_count), imm(0), out);
        c.jump(variant(target, !alone(after, issue_of(target_op).group)));
    }
}

bool Emitter::emit_chained(uint32_t off, uint16_t op) {
    if (!qualifies(op, switches)) return false;
    // The next instruction continues the run when it falls through from
    // this one and can be entered through its variants.
    const uint32_t next = off + 2;
    uint16_t next_op = 0;
    const bool next_in_run = enters_run(next, next_op);

    const Issue me = issue_of(op);
    const Label pairs = variant(off, true);
    const Label issues_alone = variant(off, false);
    if (me.group != sh4::ISSUE_CO) {
        jump_if_alone(me.group, issues_alone);
    }
    const Label out = exit_with_pc(next | base);
    const bool fp = chained_fp(op, switches);
    Label guard;
    for (int paired = me.group == sh4::ISSUE_CO ? 0 : 1; paired >= 0; --paired) {
        c.bind(paired ? pairs : issues_alone);
        bool writes = false;
        if (fp) {
            // Both variants leave for the same fallback: nothing is charged yet.
            guard = emit_fpu_guard(op, guard);
            // A chained FPU instruction before this one with the same or a
            // stronger guard enters here (neither changes FD or PR).
            const Label past = (paired ? guarded_paired_labels : guarded_alone_labels)[(off - start) / 2];
            if (past.valid()) c.bind(past);
            emit_fp(off, op, 0);
            writes = writes_memory(op);
        } else {
            writes = emit_instruction(off, op);
        }
        const int64_t after = paired ? sh4::ISSUE_CO : me.group;
        set_group(after);
        add_counts(count_step(op));
        // The subtraction leaves the flags the budget test needs.
        const bool charged = !paired && me.cycles != 0;
        if (charged) c.op(Op::SUB, Width::W64, reg(BUDGET), reg(BUDGET), imm(me.cycles));
        // Every way into a variant has a budget above zero, so a
        // register-only instruction that pairs leaves it so.
        const bool register_only = !fp && (sh4::decode_rec[op] & sh4::rec_info::NATIVE_MEM) == 0 &&
                                   (sh4::decode_info[op] & 0x10000) == 0;
        if (next_in_run) {
            if (charged) c.jump_if(Cond::LE_S, out);
            else if (!register_only || !paired) c.jump_if(Cond::LE_S, Width::W64, reg(BUDGET), imm(0), out);
            if (writes) c.jump_if(Cond::NE, Width::W64, abs(&rec.current.changed_count), imm(0), out);
            // Class 2 tests PR besides FD.
            const bool past_guard = fp && chained_fp(next_op, switches) && fp_class(next_op) <= fp_class(op);
            c.jump(variant(next, !alone(after, issue_of(next_op).group), past_guard));
        } else {
            emit_transfer(next, false, writes);
        }
    }
    if (guard.valid()) {
        c.bind(guard);
        emit_fallback(off, op, false);
    }
    return true;
}

}  // namespace sh4rec
