! Self-modifying code: each pass rewrites the immediate of an ADD in a
! subroutine and calls it right away, so the new instruction must run.
	.text
prog_base:
	.long	0, 0, 0, 0

	.org	prog_base + 0x620
main:
	mov	#0, r10
	mov	#0, r11
	mova	site, r0
	mov	r0, r8
	mov.w	base_op, r9
loop:
	mov.w	@r8, r1			! next immediate, kept in 0x7Axx
	add	#1, r1
	extu.b	r1, r1
	or	r9, r1
	mov.w	r1, @r8
	bsr	site
	nop
	add	r10, r11
	bra	loop
	nop

	.align	2
site:
	add	#0, r10
	rts
	nop

	.align	1
base_op:	.word	0x7A00
