! FIPR and FTRV over every pair of a table of vectors the test writes,
! once per FPSCR value of a second table: FIPR FV0 = a, FV4 = b; FTRV with
! XMTRX columns a, b, b, a and FV8 = b. Five results per pair.
!   0x0C100000  vector count n, then n vectors of four floats
!   0x0C180000  FPSCR values, ended by -1
!   0x0C200000  results
!   0x0C0FFFFC  set to 1 when every pair of every mode is done
	.include "rec_program.s"
	rec_program_head
	rec_privileged
	mov.l	modes_p, r12
	mov.l	out_p, r9
mode_loop:
	mov.l	@r12+, r0
	cmp/eq	#-1, r0
	bt	finished
	lds	r0, fpscr
	mov.l	table_p, r8
	mov.l	@r8+, r11		! n; r8 at vector 0
	mov	#0, r1			! i
i_loop:
	mov	#0, r2			! k
k_loop:
	mov	r1, r3			! r3 = vector i
	shll2	r3
	shll2	r3
	add	r8, r3
	mov	r2, r4			! r4 = vector k
	shll2	r4
	shll2	r4
	add	r8, r4
	mov	r3, r5
	fmov.s	@r5+, fr0
	fmov.s	@r5+, fr1
	fmov.s	@r5+, fr2
	fmov.s	@r5+, fr3
	mov	r4, r5
	fmov.s	@r5+, fr4
	fmov.s	@r5+, fr5
	fmov.s	@r5+, fr6
	fmov.s	@r5+, fr7
	fipr	fv0, fv4
	fmov.s	fr7, @r9
	add	#4, r9
	frchg
	mov	r3, r5
	fmov.s	@r5+, fr0
	fmov.s	@r5+, fr1
	fmov.s	@r5+, fr2
	fmov.s	@r5+, fr3
	mov	r4, r5
	fmov.s	@r5+, fr4
	fmov.s	@r5+, fr5
	fmov.s	@r5+, fr6
	fmov.s	@r5+, fr7
	mov	r4, r5
	fmov.s	@r5+, fr8
	fmov.s	@r5+, fr9
	fmov.s	@r5+, fr10
	fmov.s	@r5+, fr11
	mov	r3, r5
	fmov.s	@r5+, fr12
	fmov.s	@r5+, fr13
	fmov.s	@r5+, fr14
	fmov.s	@r5+, fr15
	frchg
	mov	r4, r5
	fmov.s	@r5+, fr8
	fmov.s	@r5+, fr9
	fmov.s	@r5+, fr10
	fmov.s	@r5+, fr11
	ftrv	xmtrx, fv8
	fmov.s	fr8, @r9
	add	#4, r9
	fmov.s	fr9, @r9
	add	#4, r9
	fmov.s	fr10, @r9
	add	#4, r9
	fmov.s	fr11, @r9
	add	#4, r9
	add	#1, r2
	cmp/hs	r11, r2
	bf	k_loop
	add	#1, r1
	cmp/hs	r11, r1
	bf	i_loop
	bra	mode_loop
	nop
finished:
	mov.l	done_p, r0
	mov	#1, r1
	mov.l	r1, @r0
spin:
	bra	spin
	nop

	.align	2
	rec_privileged_pool
table_p:	.long	0x0C100000
modes_p:	.long	0x0C180000
out_p:		.long	0x0C200000
done_p:		.long	0x0C0FFFFC
