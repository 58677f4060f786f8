! Boot ROM for n2run --rec-config test: copies the demo program (placed at
! ROM offset 0x1000) to system RAM at 0x0C000000 and enters it at
! 0x0C000620, where the recompiler's test seeds expect it.
	.text
	.global	start
start:
	mov.l	src, r1
	mov.l	dst, r2
	mov.l	words, r3
1:	mov.l	@r1+, r0
	mov.l	r0, @r2
	dt	r3
	bf/s	1b
	add	#4, r2
	mov.l	entry, r0
	jmp	@r0
	nop
	.align	2
src:	.long	0xA0001000
dst:	.long	0xAC000000
words:	.long	0x400
entry:	.long	0x0C000620

	.org	0x1000
	.include "rec_demo.s"
