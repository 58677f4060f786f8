@ A sound-driver-like loop for the ARM7 benchmark: per pass, 64 voice
@ records are stepped (loads, stores, arithmetic with shifts, a multiply,
@ conditional execution, branches). r9 counts voice steps, r8 passes; the
@ benchmark derives the instruction count from them.
        .arch armv4
        .arm
        .global _start
_start:
        mov     r12, #0x10000           @ voice records, 16 bytes each
        mov     r9, #0
        mov     r8, #0
pass:
        mov     r11, #64
        mov     r10, r12
        mov     r7, #0
voice:
        ldmia   r10, {r0-r3}            @ position, step, loop length, volume
        add     r0, r0, r1
        cmp     r0, r2
        subhs   r0, r0, r2
        mov     r4, r0, lsr #12
        and     r4, r4, #0xFF
        ldrb    r5, [r12, r4]
        mul     r6, r5, r3
        add     r7, r7, r6, asr #8
        str     r0, [r10], #16
        add     r9, r9, #1
        subs    r11, r11, #1
        bne     voice                   @ 13 instructions per voice
        str     r7, [r12, #-4]
        add     r8, r8, #1
        b       pass                    @ 3 + 3 instructions per pass
