! Synthetic BIOS for the media tests: copies the cartridge's first 64 KiB
! into system RAM at 0x0C010000 with the G1 DMA, waits for the transfer to
! end and jumps there. Interrupts stay blocked (SR.BL from reset).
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
    mov.l   entry, r0
    jmp     @r0
    nop

    .align 2
media:  .long 0xA05F7000
g1:     .long 0xA05F7400
dest:   .long 0x0C010000
length: .long 0x00010000
entry:  .long 0x8C010000
