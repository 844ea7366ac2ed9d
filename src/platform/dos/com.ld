/* A .COM image: one segment, loaded at offset 0x100 behind the PSP.  The
   file holds code and initialised data; the BSS, the heap and the stack
   follow it in memory.  RF_HEAP_SIZE and RF_STACK_SIZE come from the
   linker's command line. */
OUTPUT_ARCH(i386)
ENTRY(_start)

SECTIONS
{
    __psp = 0;
    . = 0x100;
    .text : {
        KEEP(*(.text.crt0))
        *(.text .text.*)
    }
    .rodata : { *(.rodata .rodata.*) }
    .init_array : {
        __init_array_start = .;
        KEEP(*(SORT_BY_INIT_PRIORITY(.init_array.*)))
        KEEP(*(.init_array .ctors))
        __init_array_end = .;
    }
    .data : { *(.data .data.*) }
    __image_end = .;
    .bss (NOLOAD) : {
        __bss_start = .;
        *(.bss .bss.* COMMON)
        __bss_end = .;
    }
    . = ALIGN(16);
    __heap_start = .;
    . = . + RF_HEAP_SIZE;
    __heap_end = .;
    . = . + RF_STACK_SIZE;
    __stack_top = ALIGN(16);
    __mem_paras = (__stack_top + 15) / 16;
    /DISCARD/ : { *(.eh_frame*) *(.comment) *(.note*) *(.got*) *(.igot*) }
}

ASSERT(__stack_top <= 0xFFF0, "the program and its memory do not fit in one 64 KB segment")
