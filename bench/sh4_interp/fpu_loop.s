! Floating point: single arithmetic, FMAC, FIPR, FTRV and FSCA.
	.text
	.global _start
_start:
	mova	consts,r0
	fmov.s	@r0+,fr0
	fmov.s	@r0+,fr1
	fmov.s	@r0+,fr2
	fmov.s	@r0+,fr3
	fmov.s	@r0+,fr4
	fmov.s	@r0+,fr5
	fmov.s	@r0+,fr6
	fmov.s	@r0+,fr7
	frchg
	fldi1	fr0
	fldi1	fr5
	fldi1	fr10
	fldi1	fr15
	frchg
outer:
	mov.l	count,r0
inner:
	fadd	fr1,fr2
	fmul	fr3,fr4
	fmac	fr0,fr5,fr6
	ftrv	xmtrx,fv4
	fsub	fr7,fr8
	fipr	fv0,fv4
	lds	r0,fpul
	fsca	fpul,dr8
	fmov	fr8,fr9
	fneg	fr9
	fabs	fr9
	fcmp/gt	fr9,fr8
	float	fpul,fr10
	ftrc	fr10,fpul
	dt	r0
	bf	inner
	bra	outer
	nop
	.align 2
count:
	.long	100000
consts:
	.float	0.5, 1.25, 0.001, 1.0001, 0.25, 0.75, 1.5, 0.125
