! Synthetic game for the media tests, the first bytes of the cartridge's
! program chip: writes its signature into RAM, reads the first word of the
! first interleaved bank through the media board's data port, then spins.
    .text
    .global start
start:
    mov.l   signature_at, r1
    mov.l   signature, r0
    mov.l   r0, @r1
    mov.l   media, r2
    mov.w   bank_high, r0
    mov.w   r0, @(0, r2)        ! port offset 0x01000000, no auto-increment
    mov     #0, r0
    mov.w   r0, @(4, r2)
    mov.w   @(8, r2), r0
    extu.w  r0, r0
    mov.l   r0, @(4, r1)
spin:
    bra     spin
    nop

    .align 2
signature_at: .long 0x8C000100
signature:    .long 0x5AFE600D
media:        .long 0xA05F7000
bank_high:    .word 0x0100
