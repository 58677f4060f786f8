// Branches. Delayed forms read their target (and any register it depends
// on) before the slot runs; PR is written after the slot.
#include "cpu/ops_branch.h"

namespace sh4 {

const OpBinding branch_ops[] = {
    {"bt", ops::op_bt},       {"bf", ops::op_bf},       {"bt/s", ops::op_bt_s},     {"bf/s", ops::op_bf_s},
    {"bra", ops::op_bra},     {"bsr", ops::op_bsr},     {"braf rn", ops::op_braf},  {"bsrf rn", ops::op_bsrf},
    {"rts", ops::op_rts},     {"jmp @rn", ops::op_jmp}, {"jsr @rn", ops::op_jsr},
};
const size_t branch_ops_count = sizeof(branch_ops) / sizeof(branch_ops[0]);

}  // namespace sh4
