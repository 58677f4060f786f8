! Sums 100 + 99 + ... + 1 into R0 (5050): 302 instructions.
	.text
	.global _start
_start:
	mov	#0,r0
	mov	#100,r1
loop:
	add	r1,r0
	dt	r1
	bf	loop
done:
	nop
