! Synthetic BIOS for board tests and n2run: enables the VBlank-in and
! VBlank-out interrupts on level 6, counts them in system RAM and spins.
! Assembled at build time and loaded as the boot ROM at 0xA0000000.
!
! Counters (32-bit words in system RAM):
!   0x8C000000  VBlank-in interrupts seen
!   0x8C000004  VBlank-out interrupts seen
!   0x8C000008  interrupts taken
!   0x8C00000C  INTEVT of the last interrupt
    .text
    .global start
start:
    mov.l   vbr_base, r0
    ldc     r0, vbr
    mov.l   iml6nrm, r1
    mov     #0x18, r0           ! VBlank-in (bit 3) and VBlank-out (bit 4)
    mov.l   r0, @r1
    mov.l   sr_run, r0          ! privileged, bank 0, BL clear, IMASK 0
    ldc     r0, sr
    ! The spin loop uses 3-cycle instructions that never pair, so a field
    ! takes few instructions to interpret.
spin:
    stc     sgr, r1
    stc     sgr, r1
    stc     sgr, r1
    bra     spin
    stc     sgr, r1

    .align 2
vbr_base:   .long 0xA0000000
iml6nrm:    .long 0xA05F6930
sr_run:     .long 0x40000000

    ! Interrupts enter at VBR + 0x600 with SR.RB set: r0-r7 are bank 1.
    .org 0x600
irq:
    mov.l   istnrm, r1
    mov.l   @r1, r2
    mov.l   counters, r3
    mov     r2, r0
    tst     #0x08, r0
    bt      1f
    mov.l   @r3, r4
    add     #1, r4
    mov.l   r4, @r3
1:  tst     #0x10, r0
    bt      2f
    mov.l   @(4,r3), r4
    add     #1, r4
    mov.l   r4, @(4,r3)
2:  mov     #0x18, r0
    and     r2, r0
    mov.l   r0, @r1             ! acknowledge what was counted
    mov.l   @(8,r3), r4
    add     #1, r4
    mov.l   r4, @(8,r3)
    mov.l   intevt, r5
    mov.l   @r5, r4
    mov.l   r4, @(12,r3)
    rte
    nop

    .align 2
istnrm:     .long 0xA05F6900
counters:   .long 0x8C000000
intevt:     .long 0xFF000028
