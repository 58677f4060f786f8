! The small game the boot-screen BIOS copies and starts: linked at
! 0x8C010000 (the RAM address its ROM header names), it takes its own
! interrupt vector, and every field draws one full-screen strip in its
! colour (0xFF20C040, green) and counts its pictures. It makes no sound.
!
! Words in system RAM:
!   0x8C000010  VBlank-in interrupts seen by the game
!   0x8C000014  the game's pictures
    .text
    .global start
start:
    bra     main
    nop

main:
    mov.l   sr_block, r0        ! no interrupt while the vector moves
    ldc     r0, sr
    mov.l   vbr_base, r0
    ldc     r0, vbr
    mov.l   qacr0, r1
    mov     #0x10, r0
    mov.l   r0, @r1
    mov.l   r0, @(4,r1)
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
    mov     #0, r11
    mov.l   iml6nrm, r1
    mov     #0x08, r0
    mov.l   r0, @r1
    mov.l   sr_run, r0
    ldc     r0, sr
    bra     draw                ! the first picture at once
    nop
wait:
    mov.l   @r10, r0
    cmp/eq  r0, r11
    bt      wait
    mov     r0, r11
draw:
    mov.l   pvr_region_base, r1
    mov.l   region_addr, r0
    mov.l   r0, @r1
    mov.l   pvr_ol_base, r1
    mov.l   ol_base, r0
    mov.l   r0, @r1
    mov.l   pvr_alloc_ctrl, r1
    mov     #1, r0
    mov.l   r0, @r1
    mov.l   pvr_tile_clip, r1
    mov     #0, r0
    mov.l   r0, @r1
    mov.l   pvr_list_init, r1
    mov.l   bit31, r0
    mov.l   r0, @r1
    mova    packets, r0
    mov     r0, r8
    mov.l   colour, r9
    mov     #0, r7
    bsr     send
    nop
    mov     #1, r7
    bsr     send
    nop
    bsr     send
    nop
    bsr     send
    nop
    bsr     send
    nop
    mov     #0, r7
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

send:
    mov.l   sq0, r1
    mov     #8, r2
5:  mov.l   @r8+, r0
    mov.l   r0, @r1
    dt      r2
    bf/s    5b
    add     #4, r1
    add     #-32, r1
    tst     r7, r7
    bt      6f
    mov.l   r9, @(24,r1)
6:  pref    @r1
    rts
    nop

    .align 2
sr_block:   .long 0x50000000
vbr_base:   .long 0x8C010000
qacr0:      .long 0xFF000038
region:     .long 0xA5100000
region_addr: .long 0x00100000
ol_base:    .long 0x00200000
bit31:      .long 0x80000000
counters:   .long 0x8C000010
iml6nrm:    .long 0xA05F6930
sr_run:     .long 0x40000000
colour:     .long 0xFF20C040
pvr_region_base: .long 0xA05F802C
pvr_ol_base:    .long 0xA05F8124
pvr_alloc_ctrl: .long 0xA05F8140
pvr_tile_clip:  .long 0xA05F813C
pvr_list_init:  .long 0xA05F8144
pvr_startrender: .long 0xA05F8014
sq0:        .long 0xE0000000

    .align 2
packets:
    .long 0x80000000, 0xE0000000, 0x20800000, 0, 0, 0, 0, 0
    .long 0xE0000000, 0x00000000, 0x00000000, 0x3F800000, 0, 0, 0, 0
    .long 0xE0000000, 0x44200000, 0x00000000, 0x3F800000, 0, 0, 0, 0
    .long 0xE0000000, 0x00000000, 0x43F00000, 0x3F800000, 0, 0, 0, 0
    .long 0xF0000000, 0x44200000, 0x43F00000, 0x3F800000, 0, 0, 0, 0
    .long 0, 0, 0, 0, 0, 0, 0, 0

    .org 0x600
irq:
    mov.l   istnrm, r1
    mov.l   @r1, r0
    tst     #0x08, r0
    bt      7f
    mov.l   fields, r3
    mov.l   @r3, r4
    add     #1, r4
    mov.l   r4, @r3
7:  mov     #0x08, r0
    mov.l   r0, @r1
    rte
    nop

    .align 2
istnrm:     .long 0xA05F6900
fields:     .long 0x8C000010
