! The front end's demo BIOS: it plays the square wave of the sound tests'
! ARM driver and, every field, reads the players' switches from the I/O
! board over Maple (JVS) and draws one full-screen opaque strip whose colour
! follows player 1's first switch byte: blue while nothing is held, else
! 0xFFE0A0nn with nn the byte. Assembled at build time, linked at 0xA0000000.
!
! Words in system RAM:
!   0x8C000000  VBlank-in interrupts seen
!   0x8C000004  renders started
!   0x8C00000C  player 1's first switch byte, last read
    .text
    .global start
start:
    mov.l   drv_src, r1         ! the ARM driver into wave RAM
    mov.l   drv_dst, r2
    mov.l   drv_words, r3
1:  mov.l   @r1+, r0
    mov.l   r0, @r2
    dt      r3
    bf/s    1b
    add     #4, r2
    mov.l   arm_reset, r1
    mov     #0, r0
    mov.l   r0, @r1             ! reset bit 0: the ARM runs
    mova    maple_table, r0     ! the Maple command list into system RAM
    mov     r0, r2
    mov.l   list_addr, r1
    mov     #20, r3
2:  mov.l   @r2+, r0
    mov.l   r0, @r1
    dt      r3
    bf/s    2b
    add     #4, r1
    mov.l   mdstar, r1
    mov.l   list_phys, r0
    mov.l   r0, @r1
    mov.l   mden, r1
    mov     #1, r0
    mov.l   r0, @r1
    mov.l   vbr_base, r0
    ldc     r0, vbr
    mov.l   qacr0, r1           ! both store queues lead to area 4
    mov     #0x10, r0
    mov.l   r0, @r1
    mov.l   r0, @(4,r1)
    mov.l   region, r1          ! one region entry: tile (0,0), last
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
    mov.l   r0, @(12,r10)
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
    mov.l   mdst, r1            ! read the switches
    mov     #1, r0
    mov.l   r0, @r1
    mov.l   istnrm, r1
    mov.l   bit12, r3
3:  mov.l   @r1, r0
    tst     r3, r0
    bt      3b
    mov.l   r3, @r1             ! acknowledge the Maple DMA end
    mov.l   switches, r1
    mov.b   @r1, r0
    extu.b  r0, r0
    mov.l   r0, @(12,r10)
    mov.l   colour_idle, r9
    tst     r0, r0
    bt      4f
    mov.l   colour_held, r9
    or      r0, r9
4:  mov.l   pvr_region_base, r1
    mov.l   region_addr, r0
    mov.l   r0, @r1
    mov.l   pvr_ol_base, r1
    mov.l   ol_base, r0
    mov.l   r0, @r1
    mov.l   pvr_alloc_ctrl, r1
    mov     #1, r0              ! 32-byte opaque blocks
    mov.l   r0, @r1
    mov.l   pvr_tile_clip, r1
    mov     #0, r0
    mov.l   r0, @r1
    mov.l   pvr_list_init, r1
    mov.l   bit31, r0
    mov.l   r0, @r1
    mova    packets, r0
    mov     r0, r8
    mov     #0, r7              ! the polygon header
    bsr     send
    nop
    mov     #1, r7              ! four vertices with the colour
    bsr     send
    nop
    bsr     send
    nop
    bsr     send
    nop
    bsr     send
    nop
    mov     #0, r7              ! end of list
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

! The 32-byte TA parameter at r8 through store queue 0 (r8 moves on); with
! r7 set, the colour in r9 replaces word 6.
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
drv_src:    .long driver
drv_dst:    .long 0xA0800000
drv_words:  .long (driver_end - driver + 3) / 4
arm_reset:  .long 0xA0702C00
list_addr:  .long 0xAC001000
list_phys:  .long 0x0C001000
mdstar:     .long 0xA05F6C04
mden:       .long 0xA05F6C14
mdst:       .long 0xA05F6C18
istnrm:     .long 0xA05F6900
bit12:      .long 0x00001000
switches:   .long 0xAC004020
colour_idle: .long 0xFF2040C0
colour_held: .long 0xFFE0A000
vbr_base:   .long 0xA0000000
qacr0:      .long 0xFF000038
region:     .long 0xA5100000
region_addr: .long 0x00100000
ol_base:    .long 0x00200000
bit31:      .long 0x80000000
counters:   .long 0x8C000000
iml6nrm:    .long 0xA05F6930
sr_run:     .long 0x40000000
pvr_region_base: .long 0xA05F802C
pvr_ol_base:    .long 0xA05F8124
pvr_alloc_ctrl: .long 0xA05F8140
pvr_tile_clip:  .long 0xA05F813C
pvr_list_init:  .long 0xA05F8144
pvr_startrender: .long 0xA05F8014
sq0:        .long 0xE0000000

    .align 2
maple_table:
    ! JVS identification (0x10) to node 1 on channel 0.
    .long 0x00000003, 0x0C002000, 0x03002086, 0x00000017, 0x01010000, 0x00000010
    ! JVS switch read (0x20, 2 players, 2 bytes) on channel 1.
    .long 0x00000003, 0x0C002100, 0x03002086, 0x00000017, 0x03010100, 0x00020220
    ! Read channel 0, then channel 1 (last).
    .long 0x00000001, 0x0C003000, 0x01002086, 0x00000015
    .long 0x80000001, 0x0C004000, 0x01002086, 0x00000115

    .align 2
packets:
    ! Opaque polygon, packed colour, no texture; depth always, one/zero blend, no fog.
    .long 0x80000000, 0xE0000000, 0x20800000, 0, 0, 0, 0, 0
    .long 0xE0000000, 0x00000000, 0x00000000, 0x3F800000, 0, 0, 0, 0   ! (0, 0)
    .long 0xE0000000, 0x44200000, 0x00000000, 0x3F800000, 0, 0, 0, 0   ! (640, 0)
    .long 0xE0000000, 0x00000000, 0x43F00000, 0x3F800000, 0, 0, 0, 0   ! (0, 480)
    .long 0xF0000000, 0x44200000, 0x43F00000, 0x3F800000, 0, 0, 0, 0   ! (640, 480), end
    .long 0, 0, 0, 0, 0, 0, 0, 0                                        ! end of list

    ! Interrupts enter at VBR + 0x600 with SR.RB set: r0-r7 are bank 1.
    .org 0x600
irq:
    mov.l   istnrm2, r1
    mov.l   @r1, r0
    tst     #0x08, r0
    bt      7f
    mov.l   fields, r3
    mov.l   @r3, r4
    add     #1, r4
    mov.l   r4, @r3
7:  mov     #0x08, r0           ! only VBlank-in: the main loop owns the rest
    mov.l   r0, @r1
    rte
    nop

    .align 2
istnrm2:    .long 0xA05F6900
fields:     .long 0x8C000000

    .align 4
driver:
    .incbin "aica_square_driver.bin"
driver_end:
    .align 2
