! Every branch kind, taken and not taken, with delay slots that compile
! (integer, memory-writing, FPU), slots that do not (XTRCT, a slot whose
! digit VF4_REC_SKIP may list) and slots that read PR or the jump register
! they run beside. r12 collects a trace of the paths taken. Code reached
! only through registers sits at 0x880-0x88C, 0xA00, 0xA20 and 0xA40.
	.include "rec_program.s"
	rec_program_head
	mov.l	data_p, r8
	mov	#0, r12
	mov	#0, r13
loop:
	add	#1, r13
	mov	r13, r0
	tst	#1, r0
	bt	1f			! BT taken every other pass
	add	#3, r12
1:	tst	#2, r0
	bf	2f			! BF
	add	#5, r12
2:	tst	#1, r0
	bt/s	3f			! BT/S with an integer slot
	add	#7, r12
	add	#9, r12
3:	tst	#4, r0
	bf/s	4f			! BF/S whose slot writes memory
	mov.l	r12, @r8
	add	#11, r12
4:	tst	#1, r0
	bt/s	5f			! slot the build cannot compile
	xtrct	r13, r12
	add	#13, r12
5:	tst	#2, r0
	bf/s	6f			! FPU slot (guarded)
	fadd	fr1, fr0
	add	#15, r12
6:	bsr	sub_a			! BSR; the slot sees the old PR
	sts	pr, r1
	add	r1, r12
	bra	7f			! BRA with a memory-writing slot
	mov.l	r13, @(4,r8)
	add	#1, r12			! never runs
7:	mov.l	sub_b_p, r2
	jsr	@r2			! JSR; the slot changes the register
	mov	#0, r2
	mov.l	sub_c_p, r3
	jmp	@r3			! JMP to code the scan cannot see
	add	#1, r12
	.align	2
data_p:		.long	0x0C001000
sub_b_p:	.long	sub_b
sub_c_p:	.long	sub_c
back_from_c:
	mov	r13, r0
	and	#3, r0
	shll2	r0
	mov	r0, r1
	mova	table, r0
	mov.l	@(r0,r1), r4
	braf	r4			! BRAF into one of four cases
	add	#2, r12
braf_base:
	.org	prog_base + 0x880
case0:	bra	cases_done
	add	#1, r12
case1:	bra	cases_done
	add	#2, r12
case2:	bra	cases_done
	add	#3, r12
case3:	bra	cases_done
	add	#4, r12
cases_done:
	mov.l	sub_d_off, r5
	bsrf	r5			! BSRF with a slot that changes the register
	mov	#0, r5
bsrf_base:
	mov	r13, r0
	and	#7, r0
	cmp/eq	#7, r0
	bt	skip_slot
	mov	#4, r6
8:	dt	r6
	bf/s	8b			! short backward BF/S: a spin candidate
	add	#1, r12
skip_slot:
	mov.l	@r8, r0
	add	r0, r12
	bra	loop
	mov.l	@(4,r8), r7

sub_a:	rts
	add	#21, r12

	.org	prog_base + 0xA00
sub_b:	sts	pr, r9
	rts				! PR changed in the slot of RTS
	lds	r12, pr
	.org	prog_base + 0xA20
sub_c:	mov	#2, r14
	add	r14, r12
	bra	back_from_c
	nop
	.org	prog_base + 0xA40
sub_d:	rts
	add	r5, r12

	.align	2
sub_d_off:	.long	sub_d - bsrf_base
table:		.long	case0 - braf_base, case1 - braf_base, case2 - braf_base, case3 - braf_base
