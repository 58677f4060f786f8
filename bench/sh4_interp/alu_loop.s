! Integer ALU loop: register arithmetic, logic, shifts and compares.
	.text
	.global _start
_start:
	mov	#1,r1
	mov	#3,r2
	mov	#5,r3
	mov	#7,r4
outer:
	mov.l	count,r0
inner:
	add	r1,r2
	xor	r2,r3
	shll2	r3
	sub	r4,r3
	mov	r3,r5
	and	r2,r5
	or	r5,r4
	shlr	r4
	cmp/gt	r1,r4
	addc	r1,r6
	extu.w	r2,r7
	not	r7,r8
	add	#1,r1
	neg	r8,r9
	tst	r9,r1
	dt	r0
	bf	inner
	bra	outer
	nop
	.align 2
count:
	.long	100000
