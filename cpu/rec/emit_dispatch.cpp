// Indirect branches look their target up in the entry table where they
// stand, so that each has its own host jump to predict.
#include "cpu/rec/emitter.h"

namespace sh4rec {

using namespace cg;

void Emitter::emit_dispatch() {
    // The table is sized before any instruction is emitted and filled in
    // place once the code exists.
    // No changed-code test here: compiled code runs only while the build is
    // on, and every store before this point (the slot's too) has tested it.
    const uint64_t* table = rec.current.entry_table.data();
    c.mov(Mov::U32, reg(Reg::R0), SH4REC_FIELD(pc));
    c.op(Op::SUB, Width::W32, reg(Reg::R0), reg(Reg::R0), imm(static_cast<int32_t>(start | base)));
    c.jump_if(Cond::GE_U, Width::W32, reg(Reg::R0), imm(static_cast<int64_t>(end - start)), exit_label);
    c.test(Width::W32, reg(Reg::R0), imm(1));
    c.jump_if(Cond::NE, exit_label);
    c.mov(Mov::P, reg(Reg::R1), imm(static_cast<int64_t>(reinterpret_cast<uintptr_t>(table))));
    c.mov(Mov::P, reg(Reg::R0), mem(Reg::R1, Reg::R0, 2));
    c.jump_if(Cond::EQ, Width::W64, reg(Reg::R0), imm(0), exit_label);
    c.ijump(reg(Reg::R0));
}

}  // namespace sh4rec
