! Branch-heavy code: calls and returns, taken and untaken conditionals,
! delayed branches with their slots.
	.text
	.global _start
_start:
outer:
	mov.l	count,r0
inner:
	bsr	leaf
	add	#1,r1
	tst	#1,r0
	bt	even
	add	#3,r2
	bra	join
	mov	r2,r3
even:
	add	#5,r2
	bt/s	join
	mov	r2,r4
join:
	cmp/eq	r1,r2
	bf	next
	add	#1,r5
next:
	mov.l	leafp,r6
	jsr	@r6
	nop
	dt	r0
	bf	inner
	bra	outer
	nop
leaf:
	rts
	add	#2,r7
	.align 2
count:
	.long	100000
leafp:
	.long	leaf
