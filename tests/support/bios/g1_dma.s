! Copying the cartridge into system RAM with the G1 DMA, as macros
! (.include it; it assembles to nothing by itself).

! `length` bytes from ROM offset 0 to the RAM address `dest` (both pool
! words), returning when the transfer has ended; `loop` names the wait's
! label and `back` the way to it. Uses r0-r2.
    .macro g1_dma_from_zero loop=1, back=1b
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
\loop:
    mov.l   @(24, r2), r0
    tst     #1, r0
    bf      \back
    .endm

! Its pool words.
    .macro g1_dma_pool dest, length
media:      .long 0xA05F7000
g1:         .long 0xA05F7400
dest:       .long \dest
length:     .long \length
    .endm
