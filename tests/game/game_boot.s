! Synthetic BIOS for the game adaptation's n2run tests: copies the game
! image's first 3.5 MB into system RAM from offset 0 with the G1 DMA (so an
! image offset is a RAM offset), then at every VBlank-in counts down the
! 16-bit word whose address the image keeps at offset 0x200 (0: none), as
! a round timer does. Interrupts stay blocked (SR.BL from reset).
    .text
    .global start
start:
    mov.l   media, r1
    mov     #0, r0
    mov.w   r0, @(12, r1)       ! DMA offset, upper half
    mov.w   r0, @(16, r1)       ! DMA offset, lower half
    mov.l   g1, r2
    mov.l   dest, r0
    mov.l   r0, @(4, r2)        ! SB_GDSTAR
    mov.l   length, r0
    mov.l   r0, @(8, r2)        ! SB_GDLEN
    mov     #1, r0
    mov.l   r0, @(20, r2)       ! SB_GDEN
    mov.l   r0, @(24, r2)       ! SB_GDST
wait:
    mov.l   @(24, r2), r0
    tst     #1, r0
    bf      wait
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
media:    .long 0xA05F7000
g1:       .long 0xA05F7400
dest:     .long 0x0C000000
length:   .long 0x00380000
istnrm:   .long 0xA05F6900
timer_at: .long 0x8C000200
