@ Sound driver for the sound chip's tests: fills a 16-bit square wave of
@ 128 samples (+0x2000 then -0x2000) at wave address 0x10000, sets voice 0
@ to loop it at full level with MVOL 15, keys it on and idles.
    .text
    .global _start
_start:
    b       reset           @ reset
    b       .               @ undefined instruction
    b       .               @ software interrupt
    b       .               @ prefetch abort
    b       .               @ data abort
    b       .               @ reserved
    b       .               @ IRQ
    b       .               @ FIQ
reset:
    ldr     r0, =0x10000
    ldr     r2, =0x20002000
    ldr     r3, =0xE000E000
    mov     r1, #32
high:
    str     r2, [r0], #4
    subs    r1, r1, #1
    bne     high
    mov     r1, #32
low:
    str     r3, [r0], #4
    subs    r1, r1, #1
    bne     low

    mov     r4, #0x800000       @ the register window
    mov     r5, #0
    str     r5, [r4, #0x04]     @ start address bits 15-0
    str     r5, [r4, #0x08]     @ LSA 0
    mov     r5, #128
    str     r5, [r4, #0x0C]     @ LEA 128
    mov     r5, #31
    str     r5, [r4, #0x10]     @ AR 31
    mov     r5, #0x3C00
    str     r5, [r4, #0x14]     @ KRS 15
    mov     r5, #0x0F00
    str     r5, [r4, #0x24]     @ DISDL 15, DIPAN 0
    mov     r5, #0x20
    str     r5, [r4, #0x28]     @ LPOFF
    add     r6, r4, #0x2800
    mov     r5, #15
    str     r5, [r6]            @ MVOL 15
    ldr     r5, =0xC201         @ KYONEX, KYONB, LPCTL, start bits 22-16 = 1
    str     r5, [r4]
idle:
    b       idle
    .ltorg
