// Branches compiled inline with their delay slots. A branch whose slot
// needs no FPU guard is part of the straight runs: it has a variant per
// pairing of its first accounted instruction (the slot of a delayed
// branch; BT/S and BF/S account the slot only when taken, so the branch
// itself picks, and the taken path tests the slot's pairing at run time),
// and the run before it falls into it with the issue group known at build
// time.
#include <cstring>

#include "cpu/rec/emitter.h"

namespace sh4rec {

using namespace cg;

bool Emitter::slot_compilable(uint32_t off, uint16_t& slot) const {
    const uint32_t s = off + 2;
    if (!is_compiled(s)) return false;
    std::memcpy(&slot, ram + s, 2);
    if (switches.skips(slot)) return false;
    return is_inline(slot) || (!switches.no_fp && fp_class(slot) != 0);
}

bool Emitter::compile_slot(uint32_t off, uint16_t slot) {
    if (!switches.no_fp && fp_class(slot) != 0) {
        emit_fp(off + 2, slot, 0);
        return writes_memory(slot);
    }
    return emit_instruction(off + 2, slot);
}

bool Emitter::delayed(uint16_t op) {
    const sh4::rec_info::Branch kind = branch_kind(op);
    return kind == sh4::rec_info::BR_DISP || kind == sh4::rec_info::BR_RET || kind == sh4::rec_info::BR_REG ||
           kind == sh4::rec_info::BR_FAR;
}

bool Emitter::run_branch(uint32_t at, uint16_t op) const {
    if (switches.helpers || switches.skips(op)) return false;
    const sh4::rec_info::Branch kind = branch_kind(op);
    if (kind == sh4::rec_info::BR_COND) return switches.branch_kind('c');
    if (kind == sh4::rec_info::BR_COND_DELAYED) {
        if (!switches.branch_kind('s')) return false;
    } else if (!delayed(op) || !switches.branch_kind(kind == sh4::rec_info::BR_DISP ? 'a' : 'i')) {
        return false;
    }
    uint16_t slot = 0;
    return slot_compilable(at, slot) && (switches.no_fp || fp_class(slot) == 0);
}

bool Emitter::slot_keeps(uint16_t slot, int n) {
    if (n < 0) return (slot & 0xF0FF) != 0x402A && (slot & 0xF0FF) != 0x4026;  // LDS Rm,PR; LDS.L @Rm+,PR
    if (slot == 0x0009) return true;
    // Natively compiled instructions write only the registers their fields
    // name, and R0.
    return n != 0 && static_cast<int>((slot >> 8) & 15) != n && static_cast<int>((slot >> 4) & 15) != n;
}

uint16_t Emitter::lead_op(uint32_t at, uint16_t op) const {
    if (!delayed(op) || !is_compiled(at + 2)) return op;
    uint16_t slot;
    std::memcpy(&slot, ram + at + 2, 2);
    return slot;
}

bool Emitter::t_source(uint16_t op, TSource& s) const {
    const uint32_t n = (op >> 8) & 15, m = (op >> 4) & 15;
    auto set = [&](Cond cond, bool test, Operand a, Operand b) {
        s = TSource{cond, test, a, b};
        return true;
    };
    switch (op & 0xF00F) {
    case 0x3000: return set(Cond::EQ, false, guest(n), guest(m));    // CMP/EQ
    case 0x3002: return set(Cond::GE_U, false, guest(n), guest(m));  // CMP/HS
    case 0x3003: return set(Cond::GE_S, false, guest(n), guest(m));  // CMP/GE
    case 0x3006: return set(Cond::GT_U, false, guest(n), guest(m));  // CMP/HI
    case 0x3007: return set(Cond::GT_S, false, guest(n), guest(m));  // CMP/GT
    case 0x2008: return set(Cond::EQ, true, guest(n), guest(m));     // TST
    default: break;
    }
    switch (op & 0xF0FF) {
    case 0x4010: return set(Cond::EQ, false, guest(n), imm(0));    // DT: Rn is the decremented value
    case 0x4011: return set(Cond::GE_S, false, guest(n), imm(0));  // CMP/PZ
    case 0x4015: return set(Cond::GT_S, false, guest(n), imm(0));  // CMP/PL
    default: break;
    }
    switch (op & 0xFF00) {
    case 0x8800: return set(Cond::EQ, false, guest(0), imm(static_cast<int8_t>(op & 0xFF)));  // CMP/EQ #imm
    case 0xC800: return set(Cond::EQ, true, guest(0), imm(op & 0xFF));                       // TST #imm
    default: break;
    }
    return false;
}

namespace {

Cond negated(Cond c) {
    switch (c) {
    case Cond::EQ: return Cond::NE;
    case Cond::NE: return Cond::EQ;
    case Cond::LT_U: return Cond::GE_U;
    case Cond::GE_U: return Cond::LT_U;
    case Cond::GT_U: return Cond::LE_U;
    case Cond::LE_U: return Cond::GT_U;
    case Cond::LT_S: return Cond::GE_S;
    case Cond::GE_S: return Cond::LT_S;
    case Cond::GT_S: return Cond::LE_S;
    case Cond::LE_S: return Cond::GT_S;
    default: return c;
    }
}

}  // namespace

bool Emitter::emit_branch(uint32_t off, uint16_t op, int known_paired, const TSource* fused, int slot_paired) {
    const sw::BuildSwitches& s = switches;
    const uint32_t pc = pc_of(off);
    const sh4::rec_info::Branch kind = branch_kind(op);
    // The branch and its slot run in the interpreter when the guard fails.
    auto close_guard = [&](Label guard) {
        if (!guard.valid()) return;
        c.bind(guard);
        emit_fallback(off, op, false);
    };
    // BT (bit 9 clear) jumps when T is 1, BF when it is 0.
    auto jump_on_t = [&](Label taken) {
        const bool bt = (op & 0x0200) == 0;
        if (fused == nullptr) {
            c.jump_if(bt ? Cond::NE : Cond::EQ, Width::W32, SH4REC_FIELD(t), imm(0), taken);
            return;
        }
        if (fused->test) c.test(Width::W32, fused->a, fused->b);
        else c.cmp(Width::W32, fused->a, fused->b);
        c.jump_if(bt ? fused->cond : negated(fused->cond), taken);
    };
    if (kind == sh4::rec_info::BR_COND) {
        if (!s.branch_kind('c')) return false;
        Label taken = c.new_label();
        jump_on_t(taken);
        emit_timed_transfer(op, off + 2, false, -1, known_paired);
        c.bind(taken);
        emit_timed_transfer(op, disp8_target(off, op), false, -1, known_paired);
        return true;
    }
    uint16_t slot = 0;
    if (kind == sh4::rec_info::BR_COND_DELAYED) {
        if (!s.branch_kind('s') || !slot_compilable(off, slot)) return false;
        Label guard = emit_fpu_guard(slot);
        Label taken = c.new_label();
        jump_on_t(taken);
        emit_timed_transfer(op, off + 2, false, -1, known_paired);
        c.bind(taken);
        const bool writes = compile_slot(off, slot);
        emit_timed_transfer(op, disp8_target(off, op), writes, slot, slot_paired);
        close_guard(guard);
        return true;
    }
    if (kind == sh4::rec_info::BR_DISP) {
        if (!s.branch_kind('a') || !slot_compilable(off, slot)) return false;
        Label guard = emit_fpu_guard(slot);
        const bool writes = compile_slot(off, slot);
        if (is_call(op)) c.mov(Mov::U32, SH4REC_FIELD(pr), imm(pc + 4));
        emit_timed_transfer(op, disp12_target(off, op), writes, slot, known_paired);
        close_guard(guard);
        return true;
    }
    if (kind == sh4::rec_info::BR_RET || kind == sh4::rec_info::BR_REG || kind == sh4::rec_info::BR_FAR) {
        if (!s.branch_kind('i') || !slot_compilable(off, slot)) return false;
        Label guard = emit_fpu_guard(slot);
        const uint32_t n = (op >> 8) & 15;
        // The target is taken before the slot runs; where the slot leaves
        // its source alone, it is taken after, straight into R0.
        const bool after_slot = slot_keeps(slot, kind == sh4::rec_info::BR_RET ? -1 : static_cast<int>(n));
        auto target_into = [&](Operand dst) {
            if (kind == sh4::rec_info::BR_RET) c.mov(Mov::U32, dst, SH4REC_FIELD(pr));
            else if (kind == sh4::rec_info::BR_REG) c.mov(Mov::U32, dst, guest(n));
            else c.op(Op::ADD, Width::W32, dst, guest(n), imm(static_cast<int32_t>(pc + 4)));
        };
        if (!after_slot) target_into(TARGET);
        const bool writes = compile_slot(off, slot);
        if (after_slot) target_into(reg(Reg::R0));
        else c.mov(Mov::U32, reg(Reg::R0), TARGET);
        c.mov(Mov::U32, SH4REC_FIELD(pc), reg(Reg::R0));
        if (is_call(op)) c.mov(Mov::U32, SH4REC_FIELD(pr), imm(pc + 4));
        emit_timed_dispatch(op, slot, writes, known_paired);
        close_guard(guard);
        return true;
    }
    return false;
}

}  // namespace sh4rec
