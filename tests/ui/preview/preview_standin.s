! The preview tests' stand-in game, run from the boot ROM. It copies the
! cartridge's first 4 MiB into system RAM from offset 0 (so an image offset
! is a RAM offset: the planted words land where the game adaptation looks),
! then sleeps until each VBlank-in and, once a field:
!   - reads player 1's switches over Maple (as maple_jvs.s does);
!   - walks the scene word at 0x1F3184: title (20) until P, then loading
!     (0) for 170 fields, then a fight (9) of 600 fields, then title again
!     for good;
!   - while P is held in the loading's first fields (the selection), copies
!     the chosen fighter (select table 0x247B84, row by the cursor byte
!     0x31475C) into player 1's record byte 3 and three other pages, and
!     keeps nothing else by fighter;
!   - during the loading, paints six 64 x 64 RGB565 textures at video
!     memory 0xC00000 + k x 0x2000, each in one colour: k = 0..3 from the
!     nibbles of player 1's colour word (record + 0x22, colour slot k), 4
!     from the hair and 5 from the eyes of its hair-and-eye byte (record
!     + 0x44);
!   - sends one TA frame with a quad textured by each, side by side (slot
!     0's over the picture's centre), and starts a render.
! Interrupts: VBlank-in only, at VBR + 0x600, counted into the state block.
    .include "g1_dma.s"
    .include "maple_list.s"
    .include "ta_frame.s"
    .text
    .global start
start:
    g1_dma_from_zero            ! the cartridge from offset 0
    mov.l   maple_table, r2     ! the Maple command list into RAM
    maple_list_copy
    maple_dma_enable
    ta_region_setup
    mov.l   state, r10
    mov     #0, r0
    mov.l   r0, @r10            ! VBlank-ins seen
    mov.l   r0, @(4,r10)        ! renders started
    mov.l   r0, @(8,r10)        ! TA FIFO bytes
    mov.l   r0, @(12,r10)       ! mode: 0 title, 1 loading, 2 fight, 3 over
    mov.l   r0, @(16,r10)       ! fields left in the mode
    mov.l   r0, @(20,r10)       ! 1 while the selection is open
    mov.l   scene_at, r1
    mov     #20, r0
    mov.l   r0, @r1
    mov     #0, r11             ! last field seen
    vblank_enable
    bra     main
    nop

    .align 2
    g1_dma_pool 0x0C000000, 0x00400000
maple_table: .long table
    maple_list_pool
vbr_base:   .long 0xA0000000
qacr0:      .long 0xFF000038
region:     .long 0xA5100000
bit31:      .long 0x80000000
ol_base:    .long 0x00200000
state:      .long 0xAC3F0000
scene_at:   .long 0xAC1F3184
iml6nrm:    .long 0xA05F6930
sr_run:     .long 0x40000000

main:
    mov.l   @r10, r0
    cmp/eq  r0, r11
    bf      awake
    sleep
    bra     main
    nop
awake:
    mov     r0, r11
    maple_read istnrm_m         ! player 1's switches
    mov.l   switches, r1
    mov.b   @r1, r12            ! bit 1: P
    mov.l   @(12,r10), r0
    cmp/eq  #0, r0
    bt      title
    cmp/eq  #1, r0
    bt      loading
    cmp/eq  #2, r0
    bt      fight
    bra     draw
    nop
title:
    mov     r12, r0
    tst     #2, r0
    bt      to_draw
    mov.l   scene_at2, r1       ! the selection: loading begins
    mov     #0, r0
    mov.l   r0, @r1
    mov     #1, r0
    mov.l   r0, @(12,r10)
    mov.w   load_fields, r0
    mov.l   r0, @(16,r10)
    mov     #1, r0
    mov.l   r0, @(20,r10)
    bsr     copy_fighter
    nop
    bra     draw
    nop
loading:
    mov.l   @(20,r10), r0
    tst     r0, r0
    bt      4f
    mov     r12, r0
    tst     #2, r0
    bf      5f
    mov     #0, r0              ! P let go: the selection is over
    mov.l   r0, @(20,r10)
    bra     4f
    nop
5:  bsr     copy_fighter
    nop
4:  bsr     paint
    nop
    mov.l   @(16,r10), r0
    dt      r0
    mov.l   r0, @(16,r10)
    bf      to_draw
    mov.l   scene_at2, r1       ! the fight
    mov     #9, r0
    mov.l   r0, @r1
    mov     #2, r0
    mov.l   r0, @(12,r10)
    mov.w   fight_fields, r0
    mov.l   r0, @(16,r10)
to_draw:
    bra     draw
    nop
fight:
    mov.l   @(16,r10), r0
    dt      r0
    mov.l   r0, @(16,r10)
    bf      to_draw
    mov.l   scene_at2, r1       ! the fight is over
    mov     #20, r0
    mov.l   r0, @r1
    mov     #3, r0
    mov.l   r0, @(12,r10)
    bra     draw
    nop

! The chosen fighter into player 1's record and three more pages; the
! registers it used are cleared so nothing by fighter stays in them.
copy_fighter:
    mov.l   cursor_at, r1
    mov.b   @r1, r0
    extu.b  r0, r0
    mov     #12, r2
    mulu.w  r0, r2
    sts     macl, r2
    mov.l   table_at, r1
    add     r2, r1
    mov.b   @r1, r0
    mov.l   record3, r1
    mov.b   r0, @r1
    mov.l   copy1, r1
    mov.b   r0, @r1
    mov.l   copy2, r1
    mov.b   r0, @r1
    mov.l   copy3, r1
    mov.b   r0, @r1
    mov     #0, r1
    mov     #0, r2
    rts
    mov     #0, r0

! One texture at @r1 from the value in r0, two pixels a long word:
! (value x 0x9E37) | 0x8410; r1 is left on the next texture.
    .macro fill
    mov.w   mix, r2
    extu.w  r2, r2
    mulu.w  r0, r2
    sts     macl, r0
    mov.w   low_bits, r2
    or      r2, r0
    extu.w  r0, r0
    mov     r0, r2
    shll16  r2
    or      r2, r0
    mov.w   tex_longs, r3
9:  mov.l   r0, @r1
    dt      r3
    bf/s    9b
    add     #4, r1
    .endm

! The six textures from values apart for each: slot k's nibble plus
! 16 x k, the hair (bits 2-3 of the byte) plus 64, the eyes (bits 0-1)
! plus 80.
paint:
    mov.l   colour_at, r1
    mov.w   @r1, r0
    extu.w  r0, r4
    mov.l   hair_eyes_at, r1
    mov.b   @r1, r0
    extu.b  r0, r5
    mov.l   tex_at, r1
    mov     r4, r0
    and     #15, r0
    fill
    shlr2   r4
    shlr2   r4
    mov     r4, r0
    and     #15, r0
    add     #16, r0
    fill
    shlr2   r4
    shlr2   r4
    mov     r4, r0
    and     #15, r0
    add     #32, r0
    fill
    shlr2   r4
    shlr2   r4
    mov     r4, r0
    and     #15, r0
    add     #48, r0
    fill
    mov     r5, r0
    shlr2   r0
    and     #3, r0
    add     #64, r0
    fill
    mov     r5, r0
    and     #3, r0
    add     #80, r0
    fill
    mov     #0, r0
    mov     #0, r1
    mov     #0, r2
    mov     #0, r4
    rts
    mov     #0, r5

    .align 2
load_fields:  .word 170
fight_fields: .word 600
mix:          .word 0x9E37
low_bits:     .word 0x8410
tex_longs:    .word 2048
    .align 2
    maple_read_pool istnrm_m
switches:   .long 0xAC004020
scene_at2:  .long 0xAC1F3184
cursor_at:  .long 0xAC31475C
table_at:   .long 0xAC247B85
record3:    .long 0xAC31B0DF
copy1:      .long 0xAC3C0000
copy2:      .long 0xAC3C4321
copy3:      .long 0xAC3C9FFF
colour_at:  .long 0xAC31B0FE
hair_eyes_at: .long 0xAC31B120
tex_at:     .long 0xA4C00000

draw:
    ta_list_open ol_base2, bit31b
    mov.l   quads_at, r3        ! six quads: a header and four corners each
    mov     #6, r4
8:  mov.l   polygon, r0
    bsr     send
    nop
    mov.l   vertex, r0
    bsr     send
    nop
    mov.l   vertex, r0
    bsr     send
    nop
    mov.l   vertex, r0
    bsr     send
    nop
    mov.l   vertex_end, r0
    bsr     send
    nop
    dt      r4
    bf      8b
    mov.l   header_at, r3       ! end of list: only word 0 counts
    mov     #0, r0
    bsr     send
    nop
    ta_render_start main

    ta_send_words

    .align 2
pvr_region_base: .long 0xA05F802C
region_addr:    .long 0x00100000
pvr_ol_base:    .long 0xA05F8124
ol_base2:       .long 0x00200000
pvr_alloc_ctrl: .long 0xA05F8140
pvr_tile_clip:  .long 0xA05F813C
pvr_list_init:  .long 0xA05F8144
bit31b:         .long 0x80000000
pvr_startrender: .long 0xA05F8014
header_at:      .long header
quads_at:       .long quads
polygon:        .long 0x80000008
vertex:         .long 0xE0000000
vertex_end:     .long 0xF0000000
sq0:            .long 0xE0000000

    maple_jvs_table

    ! Interrupts enter at VBR + 0x600 with SR.RB set: r0-r7 are bank 1.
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
    mov     #0x08, r0           ! acknowledge VBlank-in alone
    mov.l   r0, @r1
7:  rte
    nop

    .align 2
istnrm:     .long 0xA05F6900
fields:     .long 0xAC3F0000

    .align 2
! Polygon header words 1-7: ISP (compare 7, textured), TSP (one/zero, no
! fog, decal, 64 x 64), texture control (RGB565, not twiddled, texture k).
! Textured vertices with packed colour, words 1-7: x, y, z, u, v, base, offset.
! The end of the list sends word 0 alone. Past the interrupt entry, as
! they do not fit before it.
! One quad: its header words 1-7 with texture control `tex`, then its
! corners (x0,y0) (x1,y0) (x0,y1) (x1,y1), z 0.5, the texture's whole.
    .macro textured_quad tex, x0, x1, y0, y1
    .long 0xE2000000, 0x2080001B, \tex, 0, 0, 0, 0
    .float \x0, \y0, 0.5, 0.0, 0.0
    .long 0xFFFFFFFF, 0
    .float \x1, \y0, 0.5, 1.0, 0.0
    .long 0xFFFFFFFF, 0
    .float \x0, \y1, 0.5, 0.0, 1.0
    .long 0xFFFFFFFF, 0
    .float \x1, \y1, 0.5, 1.0, 1.0
    .long 0xFFFFFFFF, 0
    .endm
header:         .long 0, 0, 0, 0, 0, 0, 0
quads:
    ! Colour slots 0 to 3, slot 0 over the centre.
    textured_quad 0x0C180000, 272.0, 368.0, 64.0, 416.0
    textured_quad 0x0C180400, 160.0, 256.0, 64.0, 416.0
    textured_quad 0x0C180800, 384.0, 480.0, 64.0, 416.0
    textured_quad 0x0C180C00, 496.0, 592.0, 64.0, 416.0
    ! The hair above the eyes.
    textured_quad 0x0C181000, 48.0, 144.0, 64.0, 232.0
    textured_quad 0x0C181400, 48.0, 144.0, 248.0, 416.0

