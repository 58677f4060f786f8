! Starts TMU channel 0 with TCNT0 = 100, TPSC 0 and UNIE, opens interrupts
! and spins. The handler at VBR + 0x600 records TCNT0, TCR0 and INTEVT in
! R4-R6 and signals the test with a write to the marker address.
	.text
	.global _start
_start:
	mov.l	vbr_value,r1
	ldc	r1,vbr
	mov.l	ipra_addr,r1
	mov.l	ipra_value,r0
	mov.w	r0,@r1		! IPRA: TMU0 at level 8
	mov.l	tmu_base,r1
	mov.l	tcor_value,r0
	mov.l	r0,@(8,r1)	! TCOR0
	mov	#100,r0
	mov.l	r0,@(12,r1)	! TCNT0 = 100
	mov	#0x20,r0
	mov.w	r0,@(16,r1)	! TCR0 = UNIE, TPSC 0
	mov.l	sr_value,r2
	ldc	r2,sr		! MD = RB = 1 (bank kept), BL = 0, IMASK = 0
	mov	#0,r3
	mov	#1,r0
	mov.b	r0,@(4,r1)	! TSTR: start channel 0
spin:
	bra	spin
	add	#1,r3
	.align 2
vbr_value:
	.long	0x0C000000
ipra_addr:
	.long	0xFFD00004
ipra_value:
	.long	0x00008000
tmu_base:
	.long	0xFFD80000
tcor_value:
	.long	1000
sr_value:
	.long	0x60000000

	.org	0x600
handler:
	mov.l	tmu_base2,r1
	mov.l	@(12,r1),r4	! TCNT0
	mov.w	@(16,r1),r0
	extu.w	r0,r5		! TCR0
	mov.l	intevt_addr,r2
	mov.l	@r2,r6		! INTEVT
	mov.l	marker_addr,r2
	mov.l	r4,@r2
done:
	bra	done
	nop
	.align 2
tmu_base2:
	.long	0xFFD80000
intevt_addr:
	.long	0xFF000028
marker_addr:
	.long	0x00F00000
