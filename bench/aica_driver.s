@ A busy sound-driver loop for the sound chip benchmark: steps 16 records
@ at 0x700000 (loads, stores, shifts, a multiply) and polls a timer
@ register through the chip's register window, forever.
        .arch armv4
        .arm
        .global _start
_start:
        mov     r12, #0x700000
        mov     r4, #0x800000
pass:
        mov     r11, #16
        mov     r10, r12
voice:
        ldmia   r10, {r0-r3}
        add     r0, r0, r1
        cmp     r0, r2
        subhs   r0, r0, r2
        mov     r5, r0, lsr #12
        and     r5, r5, #0xFF
        ldrb    r6, [r12, r5]
        mul     r7, r6, r3
        str     r0, [r10], #16
        subs    r11, r11, #1
        bne     voice
        add     r8, r4, #0x2800
        ldr     r9, [r8, #0x90]        @ timer A count
        b       pass
