// Branches (B, BL) and the software interrupt.
#include "sound/arm7_step.h"

namespace arm7 {

// B/BL label: target = R15 + sign-extended offset24 x 4; BL links the
// following instruction's address. 3 extra cycles.
template <bool Link>
void op_branch(Cpu& c, uint32_t insn) {
    const uint32_t offset = uint32_t(int32_t(insn << 8) >> 6);
    const uint32_t target = c.r[15] + offset;
    if constexpr (Link) c.r[14] = c.r[15] - 4;
    c.pc = target;
    c.r[15] = target + 4;
    c.budget += 3;
}

template void op_branch<false>(Cpu&, uint32_t);
template void op_branch<true>(Cpu&, uint32_t);

// SWI #comment: the comment field is ignored. 3 extra cycles.
void op_swi(Cpu& c, uint32_t) {
    c.budget += 3;
    c.enter_swi();
}

ARM7_STEP_EFFECTS_OF(&op_branch<false>, Effects::flow)
ARM7_STEP_EFFECTS_OF(&op_branch<true>, Effects::flow)
ARM7_STEP_OF(&op_swi)

}  // namespace arm7
