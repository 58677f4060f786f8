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
    .text
    .global start
start:
    mov.l   vbr_base, r0
    ldc     r0, vbr
    mov.l   qacr0, r1           ! both store queues lead to area 4
    mov     #0x10, r0
    mov.l   r0, @r1
    mov.l   r0, @(4,r1)
    ! One region entry: tile (0,0), last, opaque list at the OL base.
    mov.l   region, r1
    mov.l   bit31, r2
    mov.l   r2, @r1
    mov.l   ol_base, r0
    mov.l   r0, @(4,r1)
    mov.l   r2, @(8,r1)
    mov.l   r2, @(12,r1)
    mov.l   r2, @(16,r1)
    mov.l   counters, r10
    mov     #0, r0
    mov.l   r0, @r10
    mov.l   r0, @(4,r10)
    mov.l   r0, @(8,r10)
    mov     #0, r11             ! last field seen
    mov.l   iml6nrm, r1
    mov     #0x08, r0           ! VBlank-in
    mov.l   r0, @r1
    mov.l   sr_run, r0          ! privileged, bank 0, BL clear, IMASK 0
    ldc     r0, sr
wait:
    mov.l   @r10, r0
    cmp/eq  r0, r11
    bt      wait
    mov     r0, r11
    mov.l   pvr_region_base, r1
    mov.l   region_addr, r0
    mov.l   r0, @r1
    mov.l   pvr_ol_base, r1
    mov.l   ol_base, r0
    mov.l   r0, @r1
    mov.l   pvr_alloc_ctrl, r1
    mov     #1, r0              ! 32-byte opaque blocks
    mov.l   r0, @r1
    mov.l   pvr_tile_clip, r1
    mov     #0, r0              ! one tile
    mov.l   r0, @r1
    mov.l   pvr_list_init, r1
    mov.l   bit31, r0
    mov.l   r0, @r1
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
    mov.l   pvr_startrender, r1
    mov     #1, r0
    mov.l   r0, @r1
    mov.l   @(4,r10), r0
    add     #1, r0
    mov.l   r0, @(4,r10)
    bra     wait
    nop

! One 32-byte TA parameter through store queue 0: word 0 in r0, words 1-7
! from @r3, which is left just past them (the next corner).
send:
    mov.l   sq0, r1
    mov.l   r0, @r1
    mov.l   @r3+, r0
    mov.l   r0, @(4,r1)
    mov.l   @r3+, r0
    mov.l   r0, @(8,r1)
    mov.l   @r3+, r0
    mov.l   r0, @(12,r1)
    mov.l   @r3+, r0
    mov.l   r0, @(16,r1)
    mov.l   @r3+, r0
    mov.l   r0, @(20,r1)
    mov.l   @r3+, r0
    mov.l   r0, @(24,r1)
    mov.l   @r3+, r0
    mov.l   r0, @(28,r1)
    pref    @r1
    mov.l   @(8,r10), r2
    add     #32, r2
    rts
    mov.l   r2, @(8,r10)

    .align 2
vbr_base:       .long 0xA0000000
qacr0:          .long 0xFF000038
region:         .long 0xA5100000
region_addr:    .long 0x00100000
ol_base:        .long 0x00200000
bit31:          .long 0x80000000
counters:       .long 0x8C000000
iml6nrm:        .long 0xA05F6930
sr_run:         .long 0x40000000
pvr_region_base: .long 0xA05F802C
pvr_ol_base:    .long 0xA05F8124
pvr_alloc_ctrl: .long 0xA05F8140
pvr_tile_clip:  .long 0xA05F813C
pvr_list_init:  .long 0xA05F8144
pvr_startrender: .long 0xA05F8014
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
