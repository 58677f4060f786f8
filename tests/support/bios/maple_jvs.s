! A BIOS that talks to the I/O board over Maple once: it copies a command
! list into system RAM, starts the DMA, waits for Maple DMA end in SB_ISTNRM
! and leaves a marker word at 0x8C000100. The list sends JVS identification
! (channel 0) and a switch read of 2 players x 2 bytes (channel 1), then
! reads both channels back: channel 0's frame lands at 0x8C003000, channel
! 1's at 0x8C004000, whose bytes 32-35 are the two players' switch bytes.
    .text
    .global _start
_start:
    mova    table, r0
    mov     r0, r2
    mov.l   list_addr, r1
    mov     #20, r3
copy:
    mov.l   @r2+, r0
    mov.l   r0, @r1
    dt      r3
    bf/s    copy
    add     #4, r1
    mov.l   mdstar, r1
    mov.l   list_phys, r0
    mov.l   r0, @r1
    mov.l   mden, r1
    mov     #1, r0
    mov.l   r0, @r1
    mov.l   mdst, r1
    mov.l   r0, @r1
    mov.l   istnrm, r1
    mov.l   bit12, r3
wait:
    mov.l   @r1, r0
    tst     r3, r0
    bt      wait
    mov.l   done_addr, r1
    mov.l   done_val, r0
    mov.l   r0, @r1
spin:
    bra     spin
    nop

    .align 2
list_addr:  .long 0xAC001000
list_phys:  .long 0x0C001000
mdstar:     .long 0xA05F6C04
mden:       .long 0xA05F6C14
mdst:       .long 0xA05F6C18
istnrm:     .long 0xA05F6900
bit12:      .long 0x00001000
done_addr:  .long 0xAC000100
done_val:   .long 0x600D600D

    .align 2
table:
    ! Port A, 3 words: controller command 0x17 sends JVS 0x10 to node 1 on channel 0.
    .long 0x00000003
    .long 0x0C002000
    .long 0x03002086
    .long 0x00000017
    .long 0x01010000
    .long 0x00000010
    ! Port A, 3 words: JVS 0x20 (2 players, 2 bytes) to node 1 on channel 1.
    .long 0x00000003
    .long 0x0C002100
    .long 0x03002086
    .long 0x00000017
    .long 0x03010100
    .long 0x00020220
    ! Port A, 1 word: read channel 0 (short form 0x15).
    .long 0x00000001
    .long 0x0C003000
    .long 0x01002086
    .long 0x00000015
    ! Port A, 1 word, last: read channel 1.
    .long 0x80000001
    .long 0x0C004000
    .long 0x01002086
    .long 0x00000115
