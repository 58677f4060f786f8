! Single-precision FPU forms with FPSCR.SZ, PR and FR and SR.FD changed at
! run time, FPU instructions in delay slots, NaN results, and the
! exceptions compiled code leaves to the interpreter: TRAPA, illegal
! opcodes (also in a delay slot) and FPU-disabled (also in a slot). The
! handler at VBR + 0x100 counts each code and resumes.
!   0x0C001000  FMOV data     0x0C001100  exception counts, word (code >> 3) & 0xFC
	.include "rec_program.s"
	.text
prog_base:
	.long	0, 0, 0, 0

	.org	prog_base + 0x100
exception:
	mov.l	expevt_p, r0
	mov.l	@r0, r1
	mov.l	counts_p, r2
	mov	r1, r0
	shlr2	r0
	shlr	r0
	and	#0xFC, r0
	mov.l	@(r0,r2), r3
	add	#1, r3
	mov.l	r3, @(r0,r2)
	stc	spc, r3
	mov.w	code_illegal, r4
	cmp/eq	r4, r1
	bf	1f
	add	#2, r3			! skip the illegal instruction
1:	mov.w	code_slot_illegal, r4
	cmp/eq	r4, r1
	bf	2f
	add	#4, r3			! skip the branch and its slot
2:	ldc	r3, spc
	stc	ssr, r3
	mov.l	fd_clear, r4
	and	r4, r3			! FPU enabled again on return
	ldc	r3, ssr
	rte
	nop
code_illegal:		.word	0x180
code_slot_illegal:	.word	0x1A0
	.align	2
fd_clear:	.long	0xFFFF7FFF
expevt_p:	.long	0xFF000024
counts_p:	.long	0x0C001100

	.org	prog_base + 0x600
irq:
	rte
	nop

	.org	prog_base + 0x620
main:
	rec_privileged
	mov.l	fpscr_near, r0
	lds	r0, fpscr
	mov.l	data_p, r8
	mov	#0, r12
	mov	#0, r13
	mova	consts, r0
	fmov.s	@r0+, fr0		! 1.5
	fmov.s	@r0+, fr1		! -2.25
	fmov.s	@r0+, fr2		! 0.0
	fmov.s	@r0+, fr3		! inf
	fmov.s	@r0+, fr4		! 3.0
	fmov.s	@r0+, fr5		! 0.5
	fmov.s	@r0+, fr6		! -1.0
	fmov.s	@r0+, fr7		! 7.0
loop:
	add	#1, r13
	! arithmetic, NaN results, compares
	fmov	fr0, fr8
	fadd	fr1, fr8
	fmul	fr4, fr8
	fsub	fr5, fr8
	fdiv	fr7, fr8
	fmov	fr2, fr9
	fdiv	fr2, fr9		! 0/0: default NaN
	fmov	fr3, fr10
	fsub	fr3, fr10		! inf - inf: default NaN
	fcmp/eq	fr9, fr9
	movt	r0
	add	r0, r12
	fcmp/eq	fr0, fr0
	movt	r0
	add	r0, r12
	fcmp/gt	fr1, fr0
	movt	r0
	add	r0, r12
	fcmp/gt	fr9, fr0
	movt	r0
	add	r0, r12
	fmac	fr0, fr4, fr5
	! conversions and the routines behind calls
	lds	r13, fpul
	float	fpul, fr11
	fmul	fr0, fr11
	ftrc	fr11, fpul
	sts	fpul, r0
	add	r0, r12
	ftrc	fr3, fpul
	sts	fpul, r0
	add	r0, r12
	fmov	fr4, fr12
	fsqrt	fr12
	fmov	fr6, fr13
	fsqrt	fr13			! the host's own NaN, stored as it is
	fmov	fr6, fr14
	fsrra	fr14			! default NaN
	fmov	fr7, fr15
	fsrra	fr15
	fneg	fr15
	fabs	fr13
	fldi1	fr9
	fldi0	fr10
	fsts	fpul, fr10
	flds	fr12, fpul
	fipr	fv0, fv4
	ftrv	xmtrx, fv8
	mov.l	angle_step, r0
	mul.l	r13, r0
	sts	macl, r0
	lds	r0, fpul
	fsca	fpul, dr10
	! FMOV forms, 32 bits
	mov	r8, r1
	fmov.s	fr8, @r1
	fmov.s	fr9, @-r1
	mov	#8, r0
	fmov.s	fr10, @(r0,r1)
	fmov.s	@r1+, fr11
	fmov.s	@(r0,r8), fr12
	fmov.s	@r8, fr13
	! 64-bit pairs with SZ set, front and back banks
	fschg
	mov	r8, r1
	add	#32, r1
	fmov	dr8, @r1
	fmov	xd2, @-r1
	fmov	@r1+, xd4
	fmov	@r1, dr14
	fmov	dr0, xd6
	fmov	xd6, dr12
	mov	#16, r0
	fmov	dr2, @(r0,r1)
	fmov	@(r0,r1), xd8
	fschg
	! FMOV in delay slots, with SZ clear and then set
	mov	r13, r0
	tst	#1, r0
	bt/s	1f
	fmov.s	fr8, @r8
	fadd	fr0, fr8
1:	fschg
	tst	#2, r0
	bf/s	2f
	fmov	dr8, @r1
	fadd	fr0, fr8
2:	fschg
	bra	3f
	fschg
3:	fschg
	! banks
	frchg
	fadd	fr0, fr1
	frchg
	! FPUL and FPSCR transfers
	sts	fpscr, r0
	add	r0, r12
	mov	r8, r1
	add	#48, r1
	sts.l	fpul, @-r1
	sts.l	fpscr, @-r1
	lds.l	@r1+, fpul
	add	#4, r1
	! double precision: the interpreter runs these
	mov.l	fpscr_double, r0
	lds	r0, fpscr
	fadd	dr0, dr2
	fcnvsd	fpul, dr4
	fcnvds	dr4, fpul
	float	fpul, dr6
	fldi1	fr9			! single-only: nothing with PR set
	mov.l	fpscr_near, r0
	lds	r0, fpscr
	! FPU disabled: the handler enables it and the instruction runs again
	stc	sr, r0
	mov.l	fd_set, r1
	or	r1, r0
	ldc	r0, sr
	fadd	fr0, fr9
	ldc	r0, sr
	mov	r13, r0
	tst	#1, r0
	bf/s	4f			! FPU slot with FD set
	fadd	fr5, fr9
4:	! TRAPA and illegal opcodes
	trapa	#5
	bsr	illegal
	nop
	bra	5f
	.word	0xFFFD			! illegal in a delay slot
5:	sts	fpul, r0
	add	r0, r12
	bra	loop
	nop

illegal:
	.word	0xFFFF
	rts
	nop

	.align	2
	rec_privileged_pool
fd_set:		.long	0x00008000
fpscr_near:	.long	0x00040000
fpscr_double:	.long	0x00080000
angle_step:	.long	0x00000731
data_p:		.long	0x0C001000
consts:		.float	1.5, -2.25, 0.0
	.long	0x7F800000
	.float	3.0, 0.5, -1.0, 7.0
