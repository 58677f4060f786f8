! A BIOS that talks to the I/O board over Maple once: it copies a command
! list into system RAM, starts the DMA, waits for Maple DMA end in SB_ISTNRM
! and leaves a marker word at 0x8C000100. The list sends JVS identification
! (channel 0) and a switch read of 2 players x 2 bytes (channel 1), then
! reads both channels back: channel 0's frame lands at 0x8C003000, channel
! 1's at 0x8C004000, whose bytes 32-35 are the two players' switch bytes.
    .include "maple_list.s"
    .text
    .global _start
_start:
    mova    table, r0
    mov     r0, r2
    maple_list_copy copy, copy
    maple_dma_enable 1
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
    maple_list_pool
    maple_read_pool
done_addr:  .long 0xAC000100
done_val:   .long 0x600D600D

    maple_jvs_table
