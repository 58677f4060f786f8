! Synthetic BIOS for the media tests: copies the cartridge's first 64 KiB
! into system RAM at 0x0C010000 with the G1 DMA, waits for the transfer to
! end and jumps there. Interrupts stay blocked (SR.BL from reset).
    .include "g1_dma.s"
    .text
    .global start
start:
    g1_dma_from_zero wait, wait
    mov.l   entry, r0
    jmp     @r0
    nop

    .align 2
    g1_dma_pool 0x0C010000, 0x00010000
entry:  .long 0x8C010000
