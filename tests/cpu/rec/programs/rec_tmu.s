! Busy-wait on a RAM word that the timer unit's channel 0 interrupt raises:
! TMU0 underflows every 2000 counts (Pphi/4), the handler counts in RAM and
! the main loop waits for each change, then sums.
!   0x0C000000  TUNI0 interrupts seen
!   0x0C000004  sum of the counts seen by the main loop
	.text
prog_base:
	.long	0, 0, 0, 0

	.org	prog_base + 0x600
irq:
	mov.l	tcr0, r1
	mov	#0x20, r0		! UNIE, UNF cleared
	mov.w	r0, @r1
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
	mov.l	ipra, r1
	mov.w	tmu0_level, r0
	mov.w	r0, @r1
	mov.l	tcor0, r1
	mov.w	period, r0
	mov.l	r0, @r1
	mov.l	tcnt0, r1
	mov.l	r0, @r1
	mov.l	tcr0, r1
	mov	#0x20, r0
	mov.w	r0, @r1
	mov.l	tstr, r1
	mov	#1, r0
	mov.b	r0, @r1
	mov.l	sr_value, r0
	ldc	r0, sr
	mov.l	counters, r8
loop:
	mov.l	@r8, r2
wait:
	mov.l	@r8, r3
	cmp/eq	r2, r3
	bt	wait
	mov.l	@(4,r8), r0
	add	r3, r0
	mov.l	r0, @(4,r8)
	bra	loop
	nop

	.align	2
vbr_value:	.long	0x0C000000
sr_value:	.long	0x40000000
counters:	.long	0x0C000000
ipra:		.long	0xFFD00004
tcor0:		.long	0xFFD80008
tcnt0:		.long	0xFFD8000C
tcr0:		.long	0xFFD80010
tstr:		.long	0xFFD80004
tmu0_level:	.word	0x8000
period:		.word	2000
