! Loads and stores through system RAM: sum, copy and byte/word forms.
	.text
	.global _start
_start:
outer:
	mov.l	src,r1
	mov.l	dst,r2
	mov	#64,r0
inner:
	mov.l	@r1+,r3
	mov.l	@r1+,r4
	add	r3,r5
	mov.l	r3,@r2
	mov.l	r4,@(4,r2)
	mov.w	@r1,r6
	add	r4,r5
	mov.b	r6,@(r0,r2)
	mov.l	@(8,r1),r7
	add	#8,r2
	mov.l	r7,@-r2
	add	#4,r2
	dt	r0
	bf	inner
	bra	outer
	nop
	.align 2
src:
	.long	0x0C100000
dst:
	.long	0x0C200000
