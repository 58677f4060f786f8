! Calls and returns: routines called in turn through a table of pointers
! (the target of one JSR changes from call to call), a JSR whose slot
! changes its register, a tail call through JMP, a return whose slot
! loads PR, recursion through BSR with the return address on a stack,
! and a routine whose first instruction the program rewrites on every
! pass before calling it. r12 collects what the routines add. Code reached
! only through registers sits at 0xA00, 0xA20, 0xA40 and 0xA60.
	.include "rec_program.s"
	rec_program_head
	mov.l	table_p, r8
	mov.l	stack_p, r15
	mov	#0, r10
	mov	#0, r12
loop:
	add	#1, r10
	mov	r10, r0
	and	#3, r0
	shll2	r0
	mov.l	@(r0,r8), r1
	jsr	@r1			! a different routine on each pass
	mov	r10, r4			! slot: the argument
	mov.l	@(4,r8), r2
	jsr	@r2			! the slot changes the register
	mov	#0, r2
	mov	r10, r4
	mov	#7, r0
	and	r0, r4
	bsr	recurse			! depth 1 to 8
	add	#1, r4
	mov	r10, r0
	and	#1, r0
	add	#1, r0
	mov.w	add_op, r1
	or	r0, r1			! add #1,r12 or add #2,r12
	mov	r1, r3
	mova	patched, r0
	mov.w	r3, @r0			! rewrites the routine called next
	bsr	patched
	nop
	bra	loop
	nop

recurse:
	sts.l	pr, @-r15
	dt	r4
	bt	1f
	bsr	recurse
	add	#3, r12
1:	lds.l	@r15+, pr
	rts
	add	#1, r12

	.align	2
patched:
	add	#1, r12
	rts
	nop

	.align	2
table_p:	.long	table
stack_p:	.long	0x0C00F000
table:		.long	f0, f1, f2, f3
add_op:		.word	0x7C00

	.org	prog_base + 0xA00
f0:	rts
	add	#10, r12
	.org	prog_base + 0xA20
f1:	add	r4, r12
	rts
	nop
	.org	prog_base + 0xA40
f2:	mov.l	f3_q, r1
	jmp	@r1			! tail call
	add	#5, r12
	.align	2
f3_q:	.long	f3
	.org	prog_base + 0xA60
f3:	sts	pr, r5
	add	#7, r12
	rts
	lds	r5, pr			! the target is PR from before the slot
