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
    .include "arm_driver.s"
    .include "ta_frame.s"
    .text
    .global start
start:
    arm_driver_start
    ta_region_setup
    counters_clear 4
    vblank_enable
    field_wait
    mov.l   @(4,r10), r0
    mov.l   screens, r1
    cmp/hs  r1, r0
    bt      boot_game
    opaque_strip_field colour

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

    ta_send_packet

    .align 2
    arm_driver_pool
mvol:       .long 0xA0702800
screens:    .long 300
colour:     .long 0xFFC020C0
media:      .long 0xA05F7000
g1:         .long 0xA05F7400
scratch_phys: .long 0x0CF00000
scratch:    .long 0xACF00360
entry_word: .long 0xACF00420
header_bytes: .long 0x800
    ta_setup_pool 0xA0000000, 0x8C000000
    ta_list_pool
sq0:        .long 0xE0000000

    opaque_screen_packets
    vblank_irq istnrm2, fields, 0x8C000000
    arm_driver_image
