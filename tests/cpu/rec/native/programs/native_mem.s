! Loads and stores in every addressing form: system RAM, area-10 RAM,
! store-queue bytes with PREF bursts, texture RAM and on-chip registers
! through the bus (the timer count shows exact time), the GBR and MAC
! forms, @-Rn and @Rm+ with n = m, and a misaligned long store that
! crosses from a page without code into the page of `patched`, rewriting
! its first instruction every other pass.
!   0x0C001000-0x0C001FFF  data page (no code)
!   0x0C002000             patched: mov #k,r10 / rts / nop
	.include "rec_program.s"
	rec_program_head
	mov.l	data_p, r8
	ldc	r8, gbr
	mov.l	qacr0_p, r1
	mov	#0x0C, r0		! store-queue bursts go to system RAM
	mov.l	r0, @r1
	mov.l	tstr_p, r1
	mov	#1, r0			! start timer 0
	mov.b	r0, @r1
	mov	#0, r12
	mov	#0, r13
loop:
	add	#1, r13
	! register-indirect, displacement and indexed forms
	mov	r13, r0
	mov.l	r0, @r8
	mov.w	r0, @(4,r8)
	mov.b	r0, @(7,r8)
	mov.l	r13, @(12,r8)
	mov	#16, r0
	mov.l	r12, @(r0,r8)
	mov.w	r12, @(r0,r8)
	mov.b	r13, @(r0,r8)
	mov.l	@r8, r1
	mov.w	@(4,r8), r0
	add	r0, r12
	mov.b	@(7,r8), r0
	add	r0, r12
	mov.l	@(12,r8), r2
	mov	#16, r0
	mov.l	@(r0,r8), r3
	mov.w	@(r0,r8), r4
	mov.b	@(r0,r8), r5
	add	r1, r12
	add	r2, r12
	add	r3, r12
	add	r4, r12
	add	r5, r12
	mov.w	@r8, r6
	mov.b	@r8, r7
	add	r6, r12
	add	r7, r12
	! pre-decrement and post-increment, also with n = m
	mov	r8, r1
	add	#64, r1
	mov.l	r12, @-r1
	mov.w	r13, @-r1
	mov.b	r13, @-r1
	mov.l	r1, @-r1
	mov	r1, r2
	mov.l	@r2+, r3
	mov.b	@r2+, r4
	mov.w	@r2+, r5
	mov.l	@r2+, r6
	add	r3, r12
	add	r4, r12
	add	r5, r12
	add	r6, r12
	mov	r8, r2
	add	#56, r2
	mov.l	@r2+, r2
	add	r2, r12
	sts.l	pr, @-r1
	sts.l	macl, @-r1
	lds.l	@r1+, mach
	lds.l	@r1+, pr
	! GBR forms and the GBR read-modify-write bytes
	mov	r12, r0
	mov.l	r0, @(20,gbr)
	mov.w	r0, @(24,gbr)
	mov.b	r0, @(27,gbr)
	mov.l	@(20,gbr), r0
	mov.w	@(24,gbr), r0
	mov.b	@(27,gbr), r0
	add	r0, r12
	mov	#27, r0
	and.b	#0x7E, @(r0,gbr)
	or.b	#0x81, @(r0,gbr)
	xor.b	#0x33, @(r0,gbr)
	tst.b	#0x10, @(r0,gbr)
	movt	r0
	add	r0, r12
	mov	r8, r3
	add	#27, r3
	tas.b	@r3
	movt	r0
	add	r0, r12
	! MAC forms (fallback), also with n = m
	mov	r8, r4
	mov	r8, r5
	mac.w	@r4+, @r5+
	mac.l	@r4+, @r4+
	sts	macl, r0
	add	r0, r12
	! PC-relative loads and MOVA
	mov.w	half, r0
	add	r0, r12
	mov.l	word, r0
	add	r0, r12
	mova	word, r0
	add	r0, r12
	! store-queue bytes, read back, then bursts of both halves
	mov.l	sq_p, r1
	mov.l	r12, @(16,r1)
	mov	r1, r2
	add	#34, r2
	mov.w	r13, @r2
	mov.w	@r2, r0
	add	r0, r12
	add	#7, r2
	mov.b	r13, @r2
	mov.l	@(16,r1), r0
	add	r0, r12
	mov.b	@(15,r1), r0
	add	r0, r12
	pref	@r1
	add	#32, r1
	pref	@r1
	mov	r8, r1			! PREF elsewhere does nothing
	pref	@r1
	! area-10 RAM (direct path with stamps) and texture RAM (bus)
	mov.l	area10_p, r1
	mov.l	r12, @r1
	mov	r13, r0
	mov.w	r0, @(2,r1)
	mov.b	r0, @(5,r1)
	mov.l	@r1, r0
	add	r0, r12
	mov.l	texture_p, r1
	mov.l	r12, @r1
	mov	r12, r0
	mov.w	r0, @(4,r1)
	mov.l	@r1, r0
	add	r0, r12
	! timer count through the bus: exact time inside the slice
	mov.l	tcnt_p, r1
	mov.l	@r1, r0
	add	r0, r12
	! rewrite the first instruction of patched from the data page
	mov	r13, r0
	and	#1, r0
	add	#1, r0
	mov.l	mov_r10_op, r1
	or	r0, r1
	shll16	r1
	mov.l	patch_p, r2
	mov.l	r1, @r2
	mov.l	patched_p, r3
	jsr	@r3
	nop
	add	r10, r12
	! same byte stored back into compiled code: the build stays
	mov.l	loop_p, r0
	mov.b	@r0, r1
	mov.b	r1, @r0
	bra	loop
	nop

	.align	2
data_p:		.long	0x0C001000
loop_p:		.long	loop
patch_p:	.long	0x0C001FFE
patched_p:	.long	0x0C002000
mov_r10_op:	.long	0x0000EA00
qacr0_p:	.long	0xFF000038
tstr_p:		.long	0xFFD80004
tcnt_p:		.long	0xFFD8000C
sq_p:		.long	0xE0001000
area10_p:	.long	0xAA001234
texture_p:	.long	0xA4100000
word:		.long	0x13572468
half:		.word	0xBEEF
	.word	0

	.org	prog_base + 0x2000
patched:
	mov	#1, r10
	rts
	nop
