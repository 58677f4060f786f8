! Entry of the whole-board benchmark's program at 0x0C000620, with its
! VBlank-in interrupt handler at VBR + 0x600 (VBR = 0x0C000000): stack,
! FPSCR as the C code expects, cleared .bss, the interrupt enabled, then
! guest_main.
	.section .text.entry, "ax"
	.org	0x600
	! r0-r7 are bank 1 here: count the field, acknowledge what was seen.
irq:
	mov.l	istnrm, r1
	mov.l	@r1, r2
	mov.l	r2, @r1
	mov.l	fields_p, r3
	mov.l	@r3, r4
	add	#1, r4
	rte
	mov.l	r4, @r3
	.align	2
istnrm:		.long	0xA05F6900
fields_p:	.long	guest_fields
	.org	0x620
	.global	_start
_start:
	mov.l	stack_top, r15
	mov.l	vbr_value, r0
	ldc	r0, vbr
	mov.l	fpscr_value, r0
	lds	r0, fpscr
	mov.l	bss_start, r1
	mov.l	bss_end, r2
	mov	#0, r0
1:	cmp/hs	r2, r1
	bt	2f
	mov.l	r0, @r1
	bra	1b
	add	#4, r1
2:	mov.l	iml6nrm, r1
	mov	#0x08, r0		! VBlank-in on level 6
	mov.l	r0, @r1
	mov.l	sr_run, r0		! privileged, bank 0, BL clear, IMASK 0
	ldc	r0, sr
	mov.l	main_p, r0
	jsr	@r0
	nop
3:	bra	3b
	nop
	.align	2
stack_top:	.long	0x0C0F0000
vbr_value:	.long	0x0C000000
fpscr_value:	.long	0x00080000
bss_start:	.long	__bss_start
bss_end:	.long	_end
iml6nrm:	.long	0xA05F6930
sr_run:		.long	0x40000000
main_p:		.long	guest_main
