// Integer loads and stores, the GBR byte operations, MAC, TAS.B, PREF.
#include "cpu/ops_load_store.h"

namespace sh4 {

// Pairs the text of each load, store, GBR byte, MAC, TAS.B and PREF instruction form with the
// inline handler that executes it. Every handler takes the Cpu and the raw opcode and decodes its
// own register and displacement fields, so a row carries no operand layout. Forms that differ only
// in operand size or addressing mode still need separate rows, because access width, sign
// extension and pointer update are fixed inside each handler. A handler named in the wrong row
// would still compile, since they all share one signature.
const OpBinding load_store_ops[] = {
    {"pref @rn", ops::op_pref},
    {"movca.l r0,@rn", ops::op_movca},
    {"mov.b rm,@(r0,rn)", ops::op_mov_b_st_r0},
    {"mov.w rm,@(r0,rn)", ops::op_mov_w_st_r0},
    {"mov.l rm,@(r0,rn)", ops::op_mov_l_st_r0},
    {"mov.b @(r0,rm),rn", ops::op_mov_b_ld_r0},
    {"mov.w @(r0,rm),rn", ops::op_mov_w_ld_r0},
    {"mov.l @(r0,rm),rn", ops::op_mov_l_ld_r0},
    {"mov.l rm,@(disp,rn)", ops::op_mov_l_st_disp},
    {"mov.b rm,@rn", ops::op_mov_b_st},
    {"mov.w rm,@rn", ops::op_mov_w_st},
    {"mov.l rm,@rn", ops::op_mov_l_st},
    {"mov.b rm,@-rn", ops::op_mov_b_st_dec},
    {"mov.w rm,@-rn", ops::op_mov_w_st_dec},
    {"mov.l rm,@-rn", ops::op_mov_l_st_dec},
    {"mov.l @(disp,rm),rn", ops::op_mov_l_ld_disp},
    {"mov.b @rm,rn", ops::op_mov_b_ld},
    {"mov.w @rm,rn", ops::op_mov_w_ld},
    {"mov.l @rm,rn", ops::op_mov_l_ld},
    {"mov.b @rm+,rn", ops::op_mov_b_ld_inc},
    {"mov.w @rm+,rn", ops::op_mov_w_ld_inc},
    {"mov.l @rm+,rn", ops::op_mov_l_ld_inc},
    {"mov.b r0,@(disp,rn)", ops::op_mov_b_st_r0_disp},
    {"mov.w r0,@(disp,rn)", ops::op_mov_w_st_r0_disp},
    {"mov.b @(disp,rm),r0", ops::op_mov_b_ld_r0_disp},
    {"mov.w @(disp,rm),r0", ops::op_mov_w_ld_r0_disp},
    {"mov.w @(disp,pc),rn", ops::op_mov_w_ld_pc},
    {"mov.b r0,@(disp,gbr)", ops::op_mov_b_st_gbr},
    {"mov.w r0,@(disp,gbr)", ops::op_mov_w_st_gbr},
    {"mov.l r0,@(disp,gbr)", ops::op_mov_l_st_gbr},
    {"mov.b @(disp,gbr),r0", ops::op_mov_b_ld_gbr},
    {"mov.w @(disp,gbr),r0", ops::op_mov_w_ld_gbr},
    {"mov.l @(disp,gbr),r0", ops::op_mov_l_ld_gbr},
    {"mov.l @(disp,pc),rn", ops::op_mov_l_ld_pc},
    {"tst.b #imm,@(r0,gbr)", ops::op_tst_b_gbr},
    {"and.b #imm,@(r0,gbr)", ops::op_and_b_gbr},
    {"xor.b #imm,@(r0,gbr)", ops::op_xor_b_gbr},
    {"or.b #imm,@(r0,gbr)", ops::op_or_b_gbr},
    {"tas.b @rn", ops::op_tas_b},
    {"mac.w @rm+,@rn+", ops::op_mac_w},
    {"mac.l @rm+,@rn+", ops::op_mac_l},
};
// Dividing by the size of one row keeps the count in step when rows are added or removed; the 41
// rows above give 41. It has to follow the array's definition, where the bound is known.
const size_t load_store_ops_count = sizeof(load_store_ops) / sizeof(load_store_ops[0]);

}  // namespace sh4
