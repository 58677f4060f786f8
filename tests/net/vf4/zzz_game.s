! Synthetic cartridge game "ZZZ" for the adapter tests. The G1-DMA boot
! BIOS copies it to 0x8C010000 and jumps to its first word. Each field it
! sleeps until the VBlank-in interrupt, takes both players' switch bytes
! from its last Maple/JVS read, starts the next and mixes them into a
! 64 KiB RAM area at 0x8C100000 with an LCG, touching several pages a field.
    .include "maple_list.s"
    .text
    .global _start
_start:
    bra     main
    nop

    .org 0x134
    .ascii  "ZZZ"
    .org 0x360
    .long   0x00000000          ! main program: ROM offset
    .long   0x0C010000          ! RAM address
    .long   0x00000100          ! length

    .org 0x400
main:
    mov.l   vbr_base, r0
    ldc     r0, vbr
    ! The Maple command list, copied once into RAM.
    mova    table, r0
    mov     r0, r2
    mov.l   list_addr, r1
    mov     #20, r3
copy:
    mov.l   @r2+, r0
    mov.l   r0, @r1
    dt      r3
    bf/s    copy
    add     #4, r1
    mov.l   iml6nrm, r1
    mov     #0x08, r0           ! VBlank-in
    mov.l   r0, @r1
    mov.l   sr_run, r0
    ldc     r0, sr
    mov.l   seed, r8            ! LCG state
    mov.l   area, r9
    mov.l   lcg_a, r10
    mov.l   mask, r11
field:
    sleep
    ! Last field's Maple answer (both players' switch bytes), then the next
    ! JVS switch read; it ends long before the next VBlank, so the game
    ! never waits on it.
    mov.l   answer, r1
    mov.l   @r1, r4
    mov.l   istnrm, r1
    mov.l   bit12, r3
    mov.l   r3, @r1             ! acknowledge the last DMA end
    maple_dma_enable start=1
    ! 64 LCG steps mixed with the switches, one word stored per step.
    mov     #64, r5
mix:
    mul.l   r10, r8
    sts     macl, r8
    add     #123, r8
    xor     r4, r8
    mov     r8, r0
    shlr8   r0
    and     r11, r0
    mov.l   r8, @(r0, r9)
    dt      r5
    bf      mix
    bra     field
    nop

    .align 2
vbr_base:   .long 0x8C010000
list_addr:  .long 0xAC001000
list_phys:  .long 0x0C001000
mdstar:     .long 0xA05F6C04
mden:       .long 0xA05F6C14
mdst:       .long 0xA05F6C18
istnrm:     .long 0xA05F6900
iml6nrm:    .long 0xA05F6930
bit12:      .long 0x00001000
sr_run:     .long 0x40000000
seed:       .long 0x12345678
area:       .long 0x8C100000
lcg_a:      .long 1103515245
mask:       .long 0x0000FFFC
answer:     .long 0x8C004020

    maple_jvs_table

    ! The VBlank-in interrupt: acknowledge it and return past the sleep.
    .org 0x600
irq:
    mov.l   istnrm_i, r1
    mov     #0x08, r0
    mov.l   r0, @r1
    rte
    nop
    .align 2
istnrm_i:   .long 0xA05F6900
