! Synthetic BIOS for the sound tests and n2run --wav: copies the ARM driver
! that follows it into wave RAM, releases the ARM through the sound chip's
! reset register and spins. The driver (aica_square_driver.s) plays a
! looping 16-bit square wave on voice 0.
    .text
    .global start
start:
    mov.l   src, r1
    mov.l   dst, r2
    mov.l   words, r3
copy:
    mov.l   @r1+, r0
    mov.l   r0, @r2
    dt      r3
    bf/s    copy
    add     #4, r2
    mov.l   arm_reset, r1
    mov     #0, r0
    mov.l   r0, @r1             ! reset bit 0: the ARM runs
spin:
    bra     spin
    nop

    .align 2
src:        .long driver
dst:        .long 0xA0800000
words:      .long (driver_end - driver + 3) / 4
arm_reset:  .long 0xA0702C00

    .align 4
driver:
    .incbin "aica_square_driver.bin"
driver_end:
    .align 2
