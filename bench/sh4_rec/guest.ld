/* The kernels program: code, constants and data from 0x0C000000 (crt0's
 * entry section first), .bss after them, nothing else. */
ENTRY(_start)
SECTIONS {
    . = 0x0C000000;
    .text : {
        KEEP(*(.text.entry))
        *(.text .text.*)
        *(.rodata .rodata.*)
        *(.data .data.*)
    }
    /* data on a page of its own: stores there raise no write notices */
    .bss ALIGN(0x1000) : {
        __bss_start = .;
        *(.bss .bss.* COMMON)
        . = ALIGN(4);
        _end = .;
    }
    /DISCARD/ : { *(.note*) *(.comment) *(.eh_frame*) }
}
