! Synthetic BIOS that renders: every field (VBlank-in interrupt) it opens a
! list set, sends one opaque strip of 3 + (renders & 3) vertices through
! store queue 0 with PREF into the TA FIFO, and starts a render. The strip
! is flat green (0xFF20C040), drawn always (depth compare 7) with no fog,
! its corners down the left half of the picture: (64,64) (320,64)
! (64,240) (320,240) (64,416) (320,416), z 0.5.
! Assembled at build time and loaded as the boot ROM at 0xA0000000.
!
! Counters (32-bit words in system RAM):
!   0x8C000000  VBlank-in interrupts seen
!   0x8C000004  renders started
!   0x8C000008  TA FIFO bytes sent
    .include "ta_frame.s"
    .text
    .global start
start:
    ta_region_setup
    counters_clear 4, 8
    vblank_enable
    field_wait
    ta_list_open
    mova    header, r0
    mov     r0, r3
    mov.l   polygon, r0
    bsr     send
    nop
    mova    corners, r0
    mov     r0, r3
    mov.l   @(4,r10), r12
    mov     #3, r0
    and     r0, r12
    add     #2, r12
vertices:
    mov.l   vertex, r0
    bsr     send
    nop
    dt      r12
    bf      vertices
    mov.l   vertex_end, r0
    bsr     send
    nop
    mova    header, r0          ! end of list: only word 0 counts
    mov     r0, r3
    mov     #0, r0
    bsr     send
    nop
    ta_render_start

    ta_send_words

    .align 2
    ta_setup_pool 0xA0000000, 0x8C000000
    ta_list_pool
polygon:        .long 0x80000000
vertex:         .long 0xE0000000
vertex_end:     .long 0xF0000000
sq0:            .long 0xE0000000

! Polygon header words 1-7: ISP (compare 7), TSP (one/zero, no fog), no texture.
header:         .long 0xE0000000, 0x20800000, 0, 0, 0, 0, 0
! Packed-colour vertices, words 1-7: x, y, z, two unused, colour, unused.
corners:
    .float 64.0, 64.0, 0.5
    .long 0, 0, 0xFF20C040, 0
    .float 320.0, 64.0, 0.5
    .long 0, 0, 0xFF20C040, 0
    .float 64.0, 240.0, 0.5
    .long 0, 0, 0xFF20C040, 0
    .float 320.0, 240.0, 0.5
    .long 0, 0, 0xFF20C040, 0
    .float 64.0, 416.0, 0.5
    .long 0, 0, 0xFF20C040, 0
    .float 320.0, 416.0, 0.5
    .long 0, 0, 0xFF20C040, 0

    ! Interrupts enter at VBR + 0x600 with SR.RB set: r0-r7 are bank 1.
    .org 0x600
irq:
    mov.l   istnrm, r1
    mov.l   @r1, r2
    mov     r2, r0
    tst     #0x08, r0
    bt      1f
    mov.l   fields, r3
    mov.l   @r3, r4
    add     #1, r4
    mov.l   r4, @r3
1:  mov.l   r2, @r1             ! acknowledge everything seen
    rte
    nop

    .align 2
istnrm:     .long 0xA05F6900
fields:     .long 0x8C000000
