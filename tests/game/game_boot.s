! Synthetic BIOS for the game adaptation's n2run tests: copies the game
! image's first 3.5 MB into system RAM from offset 0 with the G1 DMA (so an
! image offset is a RAM offset), then at every VBlank-in counts down the
! 16-bit word whose address the image keeps at offset 0x200 (0: none), as
! a round timer does. Interrupts stay blocked (SR.BL from reset).
    .include "g1_dma.s"
    .text
    .global start
start:
    g1_dma_from_zero wait, wait
    mov.l   istnrm, r3
    mov.l   timer_at, r4
field:
    mov.l   @r3, r0
    tst     #8, r0              ! VBlank-in
    bt      field
    mov     #8, r0
    mov.l   r0, @r3             ! acknowledge it
    mov.l   @r4, r5
    tst     r5, r5
    bt      field
    mov.w   @r5, r0
    add     #-1, r0
    bra     field
    mov.w   r0, @r5

    .align 2
    g1_dma_pool 0x0C000000, 0x00380000
istnrm:   .long 0xA05F6900
timer_at: .long 0x8C000200
