! Reading the I/O board over Maple (JVS), as macros (.include it; it
! assembles to nothing by itself). The list asks for JVS identification on
! channel 0 and a switch read of 2 players x 2 bytes on channel 1, then
! reads both channels back: channel 0's frame lands at 0x8C003000, channel
! 1's at 0x8C004000, whose bytes 32-35 are the two players' switch bytes.

! The command list at r2 into system RAM at list_addr; `loop` names the
! copy loop's label and `back` the way to it. Uses r0-r3.
    .macro maple_list_copy loop=2, back=2b
    mov.l   list_addr, r1
    mov     #20, r3
\loop:  mov.l   @r2+, r0
    mov.l   r0, @r1
    dt      r3
    bf/s    \back
    add     #4, r1
    .endm

! The Maple DMA pointed at the list and enabled (r0 is left 1); with
! `start` 1 the first transfer starts too.
    .macro maple_dma_enable start=0
    mov.l   mdstar, r1
    mov.l   list_phys, r0
    mov.l   r0, @r1
    mov.l   mden, r1
    mov     #1, r0
    mov.l   r0, @r1
    .if \start
    mov.l   mdst, r1
    mov.l   r0, @r1
    .endif
    .endm

! One pass of the list: start it, wait for Maple DMA end in the status
! word at `status` (SB_ISTNRM) and acknowledge it. Uses r0, r1, r3.
    .macro maple_read status=istnrm
    mov.l   mdst, r1            ! read the switches
    mov     #1, r0
    mov.l   r0, @r1
    mov.l   \status, r1
    mov.l   bit12, r3
3:  mov.l   @r1, r0
    tst     r3, r0
    bt      3b
    mov.l   r3, @r1             ! acknowledge the Maple DMA end
    .endm

! Pool words for maple_list_copy and maple_dma_enable.
    .macro maple_list_pool
list_addr:  .long 0xAC001000
list_phys:  .long 0x0C001000
mdstar:     .long 0xA05F6C04
mden:       .long 0xA05F6C14
    .endm

! Pool words for maple_read (after maple_list_pool where both are used).
    .macro maple_read_pool status=istnrm
mdst:       .long 0xA05F6C18
\status:    .long 0xA05F6900
bit12:      .long 0x00001000
    .endm

! The command list itself, 20 words at `label`.
    .macro maple_jvs_table label=table
    .align 2
\label:
    ! Port A, 3 words: controller command 0x17 sends JVS 0x10 to node 1 on channel 0.
    .long 0x00000003, 0x0C002000, 0x03002086, 0x00000017, 0x01010000, 0x00000010
    ! Port A, 3 words: JVS 0x20 (2 players, 2 bytes) to node 1 on channel 1.
    .long 0x00000003, 0x0C002100, 0x03002086, 0x00000017, 0x03010100, 0x00020220
    ! Port A, 1 word each: read channel 0 (short form 0x15), then channel 1 (last).
    .long 0x00000001, 0x0C003000, 0x01002086, 0x00000015
    .long 0x80000001, 0x0C004000, 0x01002086, 0x00000115
    .endm
