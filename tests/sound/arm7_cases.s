@ Named instruction snippets for the ARM7 tests. Each CASE emits a marker
@ word and the name; the harness (arm7_harness.h) splits the image on them.
@ Branches and PC-relative forms are position independent, so the tests may
@ load a snippet at any address.
        .arch armv4
        .arm
        .macro CASE name
        .balign 4
        .word 0xCA5EC0DE
        .asciz "\name"
        .balign 4
        .endm

@ ---- core -------------------------------------------------------------
CASE add_r1_1
        add r1, r1, #1
CASE slice_run
        .rept 200
        add r1, r1, #1
        .endr
CASE msr_cpsr_fc_r0
        msr cpsr_fc, r0
CASE msr_cpsr_c_r0
        msr cpsr_c, r0
CASE msr_cpsr_c_0x15
        msr cpsr_c, #0xD5
CASE mov_r0_r0
        mov r0, r0

@ ---- data processing ---------------------------------------------------
CASE movs_lsr32
        movs r0, r1, lsr #32
CASE movs_asr32
        movs r0, r1, asr #32
CASE movs_rrx
        movs r0, r1, rrx
CASE movs_lsl_reg
        movs r0, r1, lsl r2
CASE movs_ror_reg
        movs r0, r1, ror r2
CASE adds
        adds r0, r1, r2
CASE adcs
        adcs r0, r1, r2
CASE subs_same
        subs r0, r1, r1
CASE sbcs_same
        sbcs r0, r1, r1
CASE ands_lsl0
        ands r0, r1, r2, lsl #0
CASE ands_imm_rot0
        ands r0, r1, #0xFF
CASE ands_imm_bit31
        ands r0, r1, #0x80000000
CASE add_pc_imm
        add r0, pc, #0
CASE add_pc_pc_lsl_reg
        add r0, pc, pc, lsl r1
CASE mov_r0_r1_lsl_pc
        mov r0, r1, lsl pc
CASE mov_pc_r0
        mov pc, r0
CASE movs_pc_lr
        movs pc, lr
CASE subs_pc_lr_4
        subs pc, lr, #4
CASE mov_rn_field
        .inst 0xE1A00001 | (7 << 16)    @ mov r0, r1 with Rn field 7
CASE cmp_rd_field
        .inst 0xE1500001 | (3 << 12)    @ cmp r0, r1 with Rd field 3
CASE cmp_rd15
        cmpp r0, r1
CASE cmp_rd15_reg_shift
        .inst 0xE1500001 | (15 << 12) | (2 << 8) | (1 << 4)  @ cmp r0, r1, lsl r2, Rd field 15
CASE add_r2_r1_r3
        add r2, r1, r3
CASE ands_ror_reg
        ands r0, r1, r2, ror r3
CASE mov_lsr_reg
        mov r0, r1, lsr r2
CASE mvns_rrx
        mvns r1, r2, rrx
CASE subs_r3_1
        subs r3, r3, #1
CASE cmp_0x100
        cmp r0, #0x100

@ ---- single transfers -------------------------------------------------
CASE ldr_post_neg
        ldr r3, [r2], #-4
CASE ldr_unaligned
        ldr r0, [r1, #1]
CASE ldr_post_self
        ldr r2, [r2], #4
CASE str_pre_wb_self
        str r2, [r2, #4]!
CASE str_post_self
        str r2, [r2], #4
CASE ldr_pc
        ldr pc, [r0]
@ gas refuses R15 as Rd of these; the tests set the Rd field to 15.
CASE ldrb_rd
        ldrb r7, [r0]
CASE ldrt_rd_imm
        ldrt r7, [r0], #4
CASE ldrt_rd_reg
        ldrt r7, [r0], r1
CASE ldr_lsr0
        ldr r0, [r1, r2, lsr #32]
CASE ldr_asr0
        ldr r0, [r1, r2, asr #32]
CASE ldr_rrx
        ldr r0, [r1, r2, rrx]
CASE ldr_lsl2_pre_wb
        ldr r0, [r1, r2, lsl #2]!
CASE ldrb_neg_reg
        ldrb r0, [r1, -r2]
CASE strb_far
        strb r0, [r1]
CASE str_far
        str r0, [r1, #3]
CASE ldrb_far
        ldrb r0, [r1]
CASE str_pc
        str pc, [r1]

@ ---- block transfers ----------------------------------------------------
CASE stmia_r0_wb_r0_r1
        stmia r0!, {r0, r1}
CASE stmia_r1_wb_r0_r1
        stmia r1!, {r0, r1}
CASE ldmia_r0_wb_r0_r1
        ldmia r0!, {r0, r1}
CASE stmfd_sp_r0_r3_lr
        stmfd sp!, {r0-r3, lr}
CASE ldmfd_sp_r0_pc_s
        ldmfd sp!, {r0, pc}^
CASE stmia_r0_r13_r14_s
        stmia r0, {r13, r14}^
CASE ldmia_r0_r8_r9_s
        ldmia r0, {r8, r9}^
CASE ldmia_r0_pc
        ldmia r0, {pc}
CASE ldmdb_r0_wb
        ldmdb r0!, {r1, r2, r3}
CASE ldmib_r0
        ldmib r0, {r1, r2}
CASE stmda_r0_wb
        stmda r0!, {r1, r2}
CASE stmia_r0_pc
        stmia r0, {r1, pc}
CASE block_empty
        .inst 0xE8B00000                @ ldmia r0!, {} (gas refuses an empty list)

@ ---- branches and SWI ---------------------------------------------------
CASE bl_plus_12
        bl .+12
CASE b_back
        b .-8
CASE swi_0x12
        swi 0x12

@ ---- multiply -----------------------------------------------------------
CASE mul
        mul r0, r1, r2
CASE muls
        muls r0, r1, r2
CASE mla
        mla r0, r1, r2, r3
CASE umull
        umull r0, r1, r2, r3
CASE umulls
        umulls r0, r1, r2, r3
CASE umlal
        umlal r0, r1, r2, r3
CASE smull
        smull r0, r1, r2, r3
CASE smlal
        smlal r0, r1, r2, r3
CASE umull_same
        .inst 0xE0800392 | (0 << 16)    @ umull r0, r0, r2, r3 (gas refuses RdHi = RdLo)
CASE mul_pc
        .inst 0xE0000291 | (15 << 16)   @ mul pc, r1, r2 (gas refuses Rd = PC)

@ ---- status registers ---------------------------------------------------
CASE mrs_cpsr
        mrs r0, cpsr
CASE mrs_spsr
        mrs r0, spsr
CASE msr_spsr_f_imm
        msr spsr_f, #0xF0000000
CASE msr_spsr_all_r0
        msr spsr_fsxc, r0
CASE msr_cpsr_f_imm
        msr cpsr_f, #0x60000000

@ ---- swap and signed loads --------------------------------------------
CASE swp
        swp r2, r3, [r1]
CASE swp_same
        swp r0, r0, [r1]
CASE swpb
        swpb r2, r3, [r1]
CASE ldrsh
        ldrsh r0, [r1]
CASE ldrsb_post_self
        ldrsb r0, [r0], #1
CASE ldrsh_post_wb
        .inst 0xE0F100F2               @ ldrsh r0, [r1], #2 with W set (gas cannot say it)
CASE ldrsh_post
        ldrsh r0, [r1], #2
CASE ldrsb_pre_wb_reg
        ldrsb r0, [r1, -r2]!
CASE ldrsh_pre_imm
        ldrsh r0, [r1, #0x12]

@ ---- undefined ----------------------------------------------------------
CASE ldrh
        ldrh r0, [r1]
CASE strh
        strh r0, [r1]
CASE mcr
        mcr p15, 0, r0, c1, c0, 0
        .arch armv4t
CASE bx_lr
        bx lr
        .arch armv4
