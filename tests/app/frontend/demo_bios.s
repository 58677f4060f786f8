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
    .include "arm_driver.s"
    .include "maple_list.s"
    .include "ta_frame.s"
    .text
    .global start
start:
    arm_driver_start
    mova    maple_table, r0     ! the Maple command list into system RAM
    mov     r0, r2
    maple_list_copy
    maple_dma_enable
    ta_region_setup
    counters_clear 4, 12
    vblank_enable
    field_wait
    maple_read
    mov.l   switches, r1
    mov.b   @r1, r0
    extu.b  r0, r0
    mov.l   r0, @(12,r10)
    mov.l   colour_idle, r9
    tst     r0, r0
    bt      4f
    mov.l   colour_held, r9
    or      r0, r9
4:  opaque_strip_field

    ta_send_packet

    .align 2
    arm_driver_pool
    maple_list_pool
    maple_read_pool
switches:   .long 0xAC004020
colour_idle: .long 0xFF2040C0
colour_held: .long 0xFFE0A000
    ta_setup_pool 0xA0000000, 0x8C000000
    ta_list_pool
sq0:        .long 0xE0000000

    maple_jvs_table maple_table
    opaque_screen_packets
    vblank_irq istnrm2, fields, 0x8C000000
    arm_driver_image
