! Sleeps with interrupts open in register bank 0; the handler at VBR + 0x600
! runs in bank 1, counts in R8, raises the saved IMASK to 15 and returns.
	.text
	.global _start
_start:
	mov.l	vbr_value,r1
	ldc	r1,vbr
	mov.l	sr_value,r1	! MD = 1, RB = 0, BL = 0, IMASK = 0
	ldc	r1,sr
	mov	#0x55,r0	! bank 0
	mov	#0,r8
	sleep
woken:
	mov	r0,r9
done:
	bra	done
	nop
	.align 2
vbr_value:
	.long	0x0C000000
sr_value:
	.long	0x40000000

	.org	0x600
handler:
	mov	#0x66,r0	! bank 1: main's R0 is untouched
	stc	ssr,r1
	mov	#0xF0,r2
	extu.b	r2,r2
	or	r2,r1
	ldc	r1,ssr
	add	#1,r8
	rte
	nop
