! The small game the boot-screen BIOS copies and starts: linked at
! 0x8C010000 (the RAM address its ROM header names), it takes its own
! interrupt vector, and every field draws one full-screen strip in its
! colour (0xFF20C040, green) and counts its pictures. It makes no sound.
!
! Words in system RAM:
!   0x8C000010  VBlank-in interrupts seen by the game
!   0x8C000014  the game's pictures
    .include "ta_frame.s"
    .text
    .global start
start:
    bra     main
    nop

main:
    mov.l   sr_block, r0        ! no interrupt while the vector moves
    ldc     r0, sr
    ta_region_setup
    counters_clear 4
    vblank_enable
    bra     draw                ! the first picture at once
    nop
    field_wait
draw:
    opaque_strip_field colour

    ta_send_packet

    .align 2
sr_block:   .long 0x50000000
    ta_setup_pool 0x8C010000, 0x8C000010
colour:     .long 0xFF20C040
    ta_list_pool
sq0:        .long 0xE0000000

    opaque_screen_packets
    vblank_irq istnrm, fields, 0x8C000010
