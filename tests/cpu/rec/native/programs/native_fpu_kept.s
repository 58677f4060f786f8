! FP registers held in host registers along straight runs: FTRV and FIPR
! with NaN results in some lanes, FMOV chained with SZ flipped by FSCHG
! and by FPSCR writes, bank swaps by FRCHG and by an FPSCR write, and the
! registers kept across a bus read, a helper call and the fallback of an
! instruction the build leaves to the interpreter; runs entered past
! their guards with PR set. All sixteen registers
! of the bank are used, so some are kept and some are not.
!   0x0C001000  results
	.include "rec_program.s"
	rec_program_head
	rec_privileged
	mov.l	fpscr_near, r0
	lds	r0, fpscr
	mov.l	data_p, r8
	mov	#0, r13
	mova	matrix, r0
	mov	r0, r10
	frchg				! XMTRX from the table (pairs), with infinities
	fschg
	mov	r10, r1
	fmov	@r1+, dr0
	fmov	@r1+, dr2
	fmov	@r1+, dr4
	fmov	@r1+, dr6
	fmov	@r1+, dr8
	fmov	@r1+, dr10
	fmov	@r1+, dr12
	fmov	@r1+, dr14
	fschg
	frchg
	fldi1	fr15
	fldi0	fr14
loop:
	add	#1, r13
	fldi1	fr15
	fldi0	fr12
	fldi1	fr13
	mova	vectors, r0
	mov	r0, r1
	fmov.s	@r1+, fr0		! FV0 = 1.5, -2.25, inf, 3
	fmov.s	@r1+, fr1
	fmov.s	@r1+, fr2
	fmov.s	@r1+, fr3
	fmov.s	@r1+, fr4		! FV4 = 0.5, 2, 0 or 1, 7
	fmov.s	@r1+, fr5
	mov	r13, r0
	and	#1, r0
	lds	r0, fpul
	float	fpul, fr6		! inf * 0 in FIPR on even passes
	fmov.s	@r1+, fr7
	fipr	fv0, fv4
	lds	r13, fpul
	float	fpul, fr8
	fmov	fr6, fr9
	fmov	fr15, fr10
	fmov	fr7, fr11
	ftrv	xmtrx, fv8		! inf - inf in the lanes the weights reach
	fadd	fr8, fr12
	fmul	fr9, fr13
	fmac	fr0, fr10, fr14
	fsub	fr11, fr15
	fcmp/gt	fr8, fr9
	movt	r2
	fcmp/eq	fr11, fr11
	movt	r3
	add	r3, r2
	ftrc	fr12, fpul
	sts	fpul, r3
	add	r3, r2
	fneg	fr13
	fabs	fr12
	! the registers across a bus read (the boot ROM) and a helper call
	mov	#0, r4
	mov.l	@r4, r5
	fadd	fr0, fr5
	fsqrt	fr5
	fadd	fr5, fr1
	! pairs with SZ set by FSCHG, chained
	fschg
	fmov	dr0, dr12
	fmov	dr4, xd2
	fmov	xd2, dr8
	fmov	dr10, @r8
	fmov	@r8, dr14
	fschg
	fmov	fr13, fr2
	! a bank swap inside the run
	frchg
	fadd	fr0, fr1
	fmov	fr1, fr3
	frchg
	fadd	fr3, fr4
	! SZ and FR through FPSCR writes (the interpreter runs these)
	mov.l	fpscr_pairs, r0
	lds	r0, fpscr
	fmov	dr2, dr6
	fmov	xd0, dr4
	mov.l	fpscr_near, r0
	lds	r0, fpscr
	fadd	fr6, fr7
	mov.l	fpscr_swapped, r0
	lds	r0, fpscr
	fadd	fr0, fr1
	fmov	fr2, fr9
	mov.l	fpscr_near, r0
	lds	r0, fpscr
	fmul	fr1, fr9
	! PR set: the first instruction falls back, the ones after it are
	! entered past their guards (FNEG needs only FD, the others PR clear)
	mov.l	fpscr_double, r0
	lds	r0, fpscr
	fadd	dr0, dr2
	fneg	dr4
	float	fpul, dr6
	fabs	dr8
	mov.l	fpscr_near, r0
	lds	r0, fpscr
	! results into RAM
	mov	r8, r1
	add	#16, r1
	fmov.s	fr7, @r1
	add	#8, r1
	fmov.s	fr9, @r1
	add	#4, r1
	fmov.s	fr10, @r1
	add	#4, r1
	fmov.s	fr11, @r1
	add	#4, r1
	mov.l	r2, @r1
	bra	loop
	nop

	.align	2
	rec_privileged_pool
fpscr_near:	.long	0x00040000
fpscr_pairs:	.long	0x00140000
fpscr_swapped:	.long	0x00240000
fpscr_double:	.long	0x000C0000
data_p:		.long	0x0C001000
vectors:	.float	1.5, -2.25
	.long	0x7F800000
	.float	3.0, 0.5, 2.0, 7.0
	.align	3			! pair loads need eight-byte alignment
matrix:		.float	1.0, 0.5, 0.0, -1.0
	.long	0x7F800000, 0, 0, 0
	.float	0.25, 2.0, 1.0, 0.5
	.long	0xFF800000, 0x3F800000, 0x3F000000, 0x7FC00001
