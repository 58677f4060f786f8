! The sound tests' ARM driver in a BIOS, as macros (.include it; it
! assembles to nothing by itself). The image is aica_square_driver.bin,
! found on the include path.

! The driver into wave RAM, then the ARM out of reset. Uses r0-r3.
    .macro arm_driver_start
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
    .endm

! Its words in a literal pool (after an .align 2).
    .macro arm_driver_pool
drv_src:    .long driver
drv_dst:    .long 0xA0800000
drv_words:  .long (driver_end - driver + 3) / 4
arm_reset:  .long 0xA0702C00
    .endm

! The image itself, at the program's end.
    .macro arm_driver_image
    .align 4
driver:
    .incbin "aica_square_driver.bin"
driver_end:
    .align 2
    .endm
