! Two routines swapped in and out of 0x0C001000: every fourth VBlank-in the
! main loop copies the other one there, then calls whichever is in place
! once per field (a BSR, so discovery reaches it). Entered at 0x0C000620 with VBR = 0x0C000000.
!   0x0C000000  VBlank-in interrupts seen
!   0x0C000004  routine in place (0 = A, 1 = B, -1 = none)
	.text
prog_base:
	.long	0, -1, 0, 0

	.org	prog_base + 0x600
irq:
	mov.l	istnrm, r1
	mov.l	@r1, r0
	mov.l	r0, @r1
	mov.l	counters, r2
	mov.l	@r2, r3
	add	#1, r3
	mov.l	r3, @r2
	rte
	nop

	.org	prog_base + 0x620
main:
	mov.l	vbr_value, r0
	ldc	r0, vbr
	mov.l	iml6nrm, r1
	mov	#0x08, r0
	mov.l	r0, @r1
	mov.l	sr_value, r0
	ldc	r0, sr
	mov.l	counters, r8
	mov	#0, r10
loop:
	mov.l	@r8, r2			! which routine: (count >> 2) & 1
	shlr2	r2
	mov	#1, r0
	and	r0, r2
	mov.l	@(4,r8), r3
	cmp/eq	r2, r3
	bt	call
	mov.l	r2, @(4,r8)
	mova	routine_a, r0
	tst	r2, r2
	bt	1f
	mova	routine_b, r0
1:	mov	r0, r1
	mov.l	slot, r4
	mov	#4, r5
2:	mov.l	@r1+, r0
	mov.l	r0, @r4
	dt	r5
	bf/s	2b
	add	#4, r4
call:
	bsr	slot_code
	nop
	mov.l	@r8, r2
wait:
	mov.l	@r8, r3
	cmp/eq	r2, r3
	bt	wait
	bra	loop
	nop

	.align	2
routine_a:
	add	#3, r10
	add	#5, r11
	rts
	nop
	nop
	nop
	nop
	nop
routine_b:
	shll	r10
	add	#1, r10
	xor	r10, r11
	rts
	nop
	nop
	nop
	nop

	.align	2
vbr_value:	.long	0x0C000000
iml6nrm:	.long	0xA05F6930
sr_value:	.long	0x40000000
counters:	.long	0x0C000000
istnrm:		.long	0xA05F6900
slot:		.long	0x0C001000

	.org	prog_base + 0x1000
slot_code:			! routine A until the first copy
	add	#3, r10
	add	#5, r11
	rts
	nop
