! Entry of the kernels program at 0x0C000620 (a seed of the recompiler's
! test configuration): stack, FPSCR (double mode, round to nearest, no
! flush, as the C code expects), cleared .bss, then guest_main.
	.section .text.entry, "ax"
	.org	0x600
	rte
	nop
	.org	0x620
	.global	_start
_start:
	mov.l	stack_top, r15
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
2:	mov.l	main_p, r0
	jsr	@r0
	nop
3:	bra	3b
	nop
	.align	2
stack_top:	.long	0x0C0F0000
fpscr_value:	.long	0x00080000
bss_start:	.long	__bss_start
bss_end:	.long	_end
main_p:		.long	guest_main
