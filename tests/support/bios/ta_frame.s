! A BIOS or game that draws through the tile accelerator once a field, as
! macros (.include it; it assembles to nothing by itself). The programs
! keep their counters at r10 (word 0: VBlank-ins seen, word 4: renders
! started) and the last field seen in r11. Interrupts enter at VBR + 0x600
! with SR.RB set: r0-r7 are bank 1.

! The interrupt vector at vbr_base, both store queues to area 4 and one
! region entry: tile (0,0), last, opaque list at the OL base.
    .macro ta_region_setup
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
    .endm

! The counters at r10 cleared: word 0 and the words at `offsets`; no
! field seen yet.
    .macro counters_clear offsets:vararg
    mov.l   counters, r10
    mov     #0, r0
    mov.l   r0, @r10
    .irp off, \offsets
    mov.l   r0, @(\off,r10)
    .endr
    mov     #0, r11             ! last field seen
    .endm

! VBlank-in unmasked and interrupts taken.
    .macro vblank_enable
    mov.l   iml6nrm, r1
    mov     #0x08, r0           ! VBlank-in
    mov.l   r0, @r1
    mov.l   sr_run, r0          ! privileged, bank 0, BL clear, IMASK 0
    ldc     r0, sr
    .endm

! Spins at `wait` until the interrupt has counted another field.
    .macro field_wait
wait:
    mov.l   @r10, r0
    cmp/eq  r0, r11
    bt      wait
    mov     r0, r11
    .endm

! A new list set: region array, opaque list base `ol`, 32-byte opaque
! blocks, one tile, then the list init (bit 31 from the pool word `bit31`).
    .macro ta_list_open ol=ol_base, bit31=bit31
    mov.l   pvr_region_base, r1
    mov.l   region_addr, r0
    mov.l   r0, @r1
    mov.l   pvr_ol_base, r1
    mov.l   \ol, r0
    mov.l   r0, @r1
    mov.l   pvr_alloc_ctrl, r1
    mov     #1, r0              ! 32-byte opaque blocks
    mov.l   r0, @r1
    mov.l   pvr_tile_clip, r1
    mov     #0, r0
    mov.l   r0, @r1
    mov.l   pvr_list_init, r1
    mov.l   \bit31, r0
    mov.l   r0, @r1
    .endm

! The render started and counted in word 4, then back to `loop`.
    .macro ta_render_start loop=wait
    mov.l   pvr_startrender, r1
    mov     #1, r0
    mov.l   r0, @r1
    mov.l   @(4,r10), r0
    add     #1, r0
    mov.l   r0, @(4,r10)
    bra     \loop
    nop
    .endm

! One full-screen opaque strip from `packets` (opaque_screen_packets) in
! the colour in r9, loaded from the pool word `colour` when given; then
! the render, back to `wait`.
    .macro opaque_strip_field colour
    ta_list_open
    mova    packets, r0
    mov     r0, r8
    .ifnb \colour
    mov.l   \colour, r9
    .endif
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
    ta_render_start
    .endm

! send: the 32-byte TA parameter at r8 through store queue 0 (r8 moves
! on); with r7 set, the colour in r9 replaces word 6.
    .macro ta_send_packet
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
    .endm

! send: one 32-byte TA parameter through store queue 0: word 0 in r0,
! words 1-7 from @r3, which is left just past them; the bytes sent are
! counted in word 8 of the counters.
    .macro ta_send_words
send:
    mov.l   sq0, r1
    mov.l   r0, @r1
    .irp off, 4, 8, 12, 16, 20, 24, 28
    mov.l   @r3+, r0
    mov.l   r0, @(\off,r1)
    .endr
    pref    @r1
    mov.l   @(8,r10), r2
    add     #32, r2
    rts
    mov.l   r2, @(8,r10)
    .endm

! Pool words for ta_region_setup, counters_clear and vblank_enable: the
! vector base `vbr` and the counters' address.
    .macro ta_setup_pool vbr, counters
vbr_base:   .long \vbr
qacr0:      .long 0xFF000038
region:     .long 0xA5100000
region_addr: .long 0x00100000
ol_base:    .long 0x00200000
bit31:      .long 0x80000000
counters:   .long \counters
iml6nrm:    .long 0xA05F6930
sr_run:     .long 0x40000000
    .endm

! Pool words for ta_list_open and ta_render_start.
    .macro ta_list_pool
pvr_region_base: .long 0xA05F802C
pvr_ol_base:    .long 0xA05F8124
pvr_alloc_ctrl: .long 0xA05F8140
pvr_tile_clip:  .long 0xA05F813C
pvr_list_init:  .long 0xA05F8144
pvr_startrender: .long 0xA05F8014
    .endm

! packets: an opaque polygon (packed colour, no texture; depth always,
! one/zero blend, no fog), the four corners of a 640 x 480 picture, and
! the end of the list.
    .macro opaque_screen_packets
    .align 2
packets:
    .long 0x80000000, 0xE0000000, 0x20800000, 0, 0, 0, 0, 0
    .long 0xE0000000, 0x00000000, 0x00000000, 0x3F800000, 0, 0, 0, 0   ! (0, 0)
    .long 0xE0000000, 0x44200000, 0x00000000, 0x3F800000, 0, 0, 0, 0   ! (640, 0)
    .long 0xE0000000, 0x00000000, 0x43F00000, 0x3F800000, 0, 0, 0, 0   ! (0, 480)
    .long 0xF0000000, 0x44200000, 0x43F00000, 0x3F800000, 0, 0, 0, 0   ! (640, 480), end
    .long 0, 0, 0, 0, 0, 0, 0, 0                                        ! end of list
    .endm

! The interrupt handler at VBR + 0x600: a VBlank-in is counted into the
! word at `addr`, then only VBlank-in is acknowledged (the main loop owns
! the rest). `status` and `count` name its two pool words.
    .macro vblank_irq status, count, addr
    .org 0x600
irq:
    mov.l   \status, r1
    mov.l   @r1, r0
    tst     #0x08, r0
    bt      7f
    mov.l   \count, r3
    mov.l   @r3, r4
    add     #1, r4
    mov.l   r4, @r3
7:  mov     #0x08, r0           ! only VBlank-in: the main loop owns the rest
    mov.l   r0, @r1
    rte
    nop

    .align 2
\status:    .long 0xA05F6900
\count:     .long \addr
    .endm
