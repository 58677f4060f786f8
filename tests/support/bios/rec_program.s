! The frame of a program for the recompiler's native tests, as macros
! (.include it; it assembles to nothing by itself). The program is linked
! at 0x0C000000 and entered at main (0x620); interrupts return at once.

! prog_base, the interrupt entry at 0x600 and main at 0x620.
	.macro	rec_program_head
	.text
prog_base:
	.long	0, 0, 0, 0

	.org	prog_base + 0x600
irq:
	rte
	nop

	.org	prog_base + 0x620
main:
	.endm

! The vector base at the program and SR privileged with every interrupt
! masked: MD = 1, RB = 0, BL = 0, IMASK = 15.
	.macro	rec_privileged
	mov.l	vbr_value, r0
	ldc	r0, vbr
	mov.l	sr_value, r0
	ldc	r0, sr
	.endm

! Pool words for rec_privileged.
	.macro	rec_privileged_pool
vbr_value:	.long	0x0C000000
sr_value:	.long	0x400000F0
	.endm
