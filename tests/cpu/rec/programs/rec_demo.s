! Recompiler demo program, position independent within its 16 KB: copied to
! 0x0C000000 (by rec_demo_bios.s, or by the tests) and entered at 0x0C000620
! with VBR = 0x0C000000, so VBlank-in interrupts enter at 0x0C000600.
!
! Main loop: a call that sums into RAM with loads, stores and a counted
! loop, then a busy-wait on the VBlank counter that the interrupt handler
! raises. Words in RAM:
!   0x0C000000  VBlank-in interrupts seen
!   0x0C000004  running sum
!   0x0C000008  passes of the main loop
	.text
prog_base:
	.long	0, 0, 0, 0

	.org	prog_base + 0x600
irq:
	bra	irq_body
	nop

	.org	prog_base + 0x620
main:
	mov.l	vbr_value, r0
	ldc	r0, vbr
	mov.l	iml6nrm, r1
	mov	#0x08, r0		! VBlank-in on level 6
	mov.l	r0, @r1
	mov.l	sr_value, r0		! MD = 1, RB = 0, BL = 0, IMASK = 0
	ldc	r0, sr
	mov.l	counters, r8
loop:
	bsr	work
	mov	#40, r4			! slot: iteration count for work
	mov.l	@(8,r8), r0
	add	#1, r0
	mov.l	r0, @(8,r8)
	mov.l	@r8, r2			! wait for the next VBlank-in
wait:
	mov.l	@r8, r3
	cmp/eq	r2, r3
	bt	wait
	bra	loop
	nop

! r4 = count: sum = sum + count + (count << 3) ^ pass, count down; then
! the sum as a float into FR1 and RAM.
work:
	mov.l	@(4,r8), r6
	mov.l	@(8,r8), r7
1:	mov	r4, r5
	shll2	r5
	shll	r5
	add	r4, r5
	xor	r7, r5
	add	r5, r6
	dt	r4
	bf/s	1b
	extu.w	r6, r9
	mov.l	r6, @(4,r8)
	mov	r9, r0
	mov.w	r0, @(12,r8)
	lds	r6, fpul		! single-precision sums, one in a slot
	float	fpul, fr0
	fadd	fr0, fr1
	mov	r8, r1
	add	#16, r1
	fmov.s	fr1, @r1
	fschg				! pair moves with SZ = 1
	fmov	dr0, dr2
	fmov	dr2, @-r1
	fschg
	rts
	fneg	fr1

irq_body:
	mov.l	istnrm, r1		! bank 1 registers
	mov.l	@r1, r0
	mov.l	r0, @r1			! acknowledge
	mov.l	counters, r2
	mov.l	@r2, r3
	add	#1, r3
	mov.l	r3, @r2
	rte
	nop

	.align	2
vbr_value:	.long	0x0C000000
iml6nrm:	.long	0xA05F6930
sr_value:	.long	0x40000000
counters:	.long	0x0C000000
istnrm:		.long	0xA05F6900
