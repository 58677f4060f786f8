! A synthetic BIOS with a boot screen, for the PC play style's skip: for
! 300 fields it plays the square wave of the sound tests' ARM driver and
! draws one full-screen strip in its own colour (0xFFC020C0, magenta);
! then it silences the sound chip (MVOL 0, the ARM held in reset), reads the
! game's ROM header with the G1 DMA, copies the game's main program by the
! header's first load entry (ROM offset at 0x360, RAM address at 0x364,
! length at 0x368) and jumps to the header's entry point (0x420).
! Assembled at build time, linked at 0xA0000000.
!
! Words in system RAM:
!   0x8C000000  VBlank-in interrupts seen
!   0x8C000004  boot screens drawn
!   0x8CF00000  the header's first 2 KiB, read before the copy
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
    mov.l   @(4,r10), r0
    mov.l   screens, r1
    cmp/hs  r1, r0
    bt      boot_game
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
    mov     #0, r0
    mov.l   r0, @r1
    mov.l   pvr_list_init, r1
    mov.l   bit31, r0
    mov.l   r0, @r1
    mova    packets, r0
    mov     r0, r8
    mov.l   colour, r9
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

! The boot screen is over: silence, then the game.
boot_game:
    mov.l   mvol, r1
    mov     #0, r0
    mov.l   r0, @r1             ! MVOL 0
    mov.l   arm_reset, r1
    mov     #1, r0
    mov.l   r0, @r1             ! the ARM held in reset
    mov     #0, r4              ! the header, from ROM offset 0
    mov.l   scratch_phys, r5
    mov.l   header_bytes, r6
    bsr     copy
    nop
    mov.l   scratch, r1         ! the first load entry
    mov.l   @(0,r1), r4         ! 0x360: ROM offset
    mov.l   @(4,r1), r5         ! 0x364: RAM address
    mov.l   @(8,r1), r6         ! 0x368: length
    bsr     copy
    nop
    mov.l   entry_word, r1      ! 0x420: where the game starts
    mov.l   @r1, r0
    jmp     @r0
    nop

! G1 DMA of r6 bytes from ROM offset r4 to RAM address r5; returns when done.
copy:
    mov.l   media, r1
    mov     r4, r0
    shlr16  r0
    mov.w   r0, @(12, r1)       ! DMA offset, upper half
    mov     r4, r0
    mov.w   r0, @(16, r1)       ! DMA offset, lower half
    mov.l   g1, r2
    mov     r5, r0
    mov.l   r0, @(4, r2)        ! SB_GDSTAR
    mov     r6, r0
    mov.l   r0, @(8, r2)        ! SB_GDLEN
    mov     #1, r0
    mov.l   r0, @(20, r2)       ! SB_GDEN
    mov.l   r0, @(24, r2)       ! SB_GDST
2:  mov.l   @(24, r2), r0
    tst     #1, r0
    bf      2b
    rts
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
mvol:       .long 0xA0702800
screens:    .long 300
colour:     .long 0xFFC020C0
media:      .long 0xA05F7000
g1:         .long 0xA05F7400
scratch_phys: .long 0x0CF00000
scratch:    .long 0xACF00360
entry_word: .long 0xACF00420
header_bytes: .long 0x800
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
