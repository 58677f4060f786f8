! Integer instructions, native and fallback, on values that change every
! pass: arithmetic with carry, compares, shifts by every count, multiplies,
! extensions, immediates and the MAC transfers. Entered at 0x0C000620; the
! registers at each field end are what the tests compare.
	.include "rec_program.s"
	rec_program_head
	mov.l	c_a, r1
	mov.l	c_b, r2
	mov	#-3, r3
	mov	#5, r4
	mov	#0, r8
	mov	#0, r12
loop:
	add	#1, r8
	add	r1, r2
	addc	r3, r4
	subc	r2, r5
	negc	r4, r6
	sub	r6, r7
	neg	r7, r9
	not	r9, r10
	and	r10, r11
	or	r2, r11
	xor	r1, r11
	tst	r11, r4
	movt	r13
	add	r13, r12
	cmp/eq	r4, r5
	addc	r12, r12
	cmp/hs	r1, r2
	addc	r12, r12
	cmp/ge	r3, r4
	addc	r12, r12
	cmp/hi	r5, r6
	addc	r12, r12
	cmp/gt	r6, r7
	addc	r12, r12
	cmp/pz	r9
	addc	r12, r12
	cmp/pl	r10
	addc	r12, r12
	shll	r2
	shlr	r4
	shar	r5
	shal	r6
	rotl	r7
	rotr	r9
	rotcl	r10
	rotcr	r11
	shll2	r1
	shll8	r3
	shll16	r4
	shlr2	r5
	shlr8	r6
	shlr16	r7
	mov	r8, r0
	and	#63, r0
	add	#-32, r0
	mov	r2, r13
	shad	r0, r13
	add	r13, r12
	mov	r2, r13
	shld	r0, r13
	add	r13, r12
	neg	r0, r0
	mov	r11, r13
	shad	r0, r13
	xor	r13, r12
	shld	r0, r11
	swap.w	r1, r13
	swap.b	r13, r14
	extu.b	r14, r13
	add	r13, r12
	extu.w	r2, r13
	add	r13, r12
	exts.b	r2, r13
	add	r13, r12
	exts.w	r14, r13
	add	r13, r12
	mul.l	r1, r2
	sts	macl, r13
	add	r13, r12
	mulu.w	r2, r3
	sts	macl, r13
	add	r13, r12
	muls.w	r4, r5
	sts	macl, r13
	add	r13, r12
	dmulu.l	r5, r6
	sts	mach, r13
	add	r13, r12
	dmuls.l	r6, r7
	sts	mach, r13
	xor	r13, r12
	lds	r12, mach
	lds	r11, macl
	sts	mach, r14
	sts	macl, r13
	add	r13, r14
	lds	r14, pr
	sts	pr, r13
	add	r13, r12
	! Rotates through T and wide multiplies on full-width values of both
	! signs (the pass number times a constant).
	mov.l	c_c, r13
	mul.l	r8, r13
	sts	macl, r13
	mov	r13, r14
	shll	r14
	rotcl	r14
	rotcr	r13
	rotl	r14
	movt	r0
	add	r0, r12
	rotr	r13
	rotcl	r13
	rotcr	r14
	movt	r0
	add	r0, r12
	dmuls.l	r13, r14
	sts	mach, r0
	add	r0, r12
	sts	macl, r0
	xor	r0, r12
	dmulu.l	r14, r13
	sts	mach, r0
	add	r0, r12
	sts	macl, r0
	xor	r0, r12
	add	r13, r12
	add	r14, r12
	mov	r12, r0
	cmp/eq	#-7, r0
	addc	r12, r12
	tst	#0x81, r0
	addc	r12, r12
	and	#0xF3, r0
	or	#0x18, r0
	xor	#0xA5, r0
	add	r0, r12
	clrt
	addc	r0, r12
	sett
	addc	r0, r12
	mov	#-128, r13
	add	r13, r12
	mov	#127, r13
	add	#-1, r13
	add	r13, r12
	div0u
	div0s	r1, r2
	div1	r3, r4
	xtrct	r5, r6
	addv	r6, r7
	subv	r7, r9
	cmp/str	r9, r10
	movt	r13
	add	r13, r12
	mov	#4, r13
1:	dt	r13
	bf	1b
	nop
	bra	loop
	nop

	.align	2
c_a:	.long	0x12345678
c_b:	.long	0x9ABCDEF0
c_c:	.long	0x9E3779B9
