// Start-up of a .COM image, and the two routines that must run with
// registers and segments that compiled code cannot manage.
//
// DOS loads the image at offset 0x100 of a segment whose first 256 bytes are
// the program segment prefix, with CS = DS = ES = SS on that segment, and
// hands it all free memory.  The code from the compiler (-m16) calls with
// 32-bit return addresses (calll/retl) and addresses through 32-bit
// registers, so the upper halves of ESP and EBP must stay zero.
        .code16
        .section .text.crt0, "ax"
        .globl  _start
_start:
        cld
        // The memory block must reach the top of the stack (PSP:0002 holds
        // the first segment past the block).
        movw    %cs, %ax
        movw    0x0002, %bx
        subw    %ax, %bx
        cmpw    $__mem_paras, %bx
        jb      .Lno_memory
        // Stack at the top of the program's memory.
        cli
        movw    $__stack_top, %sp
        sti
        movzwl  %sp, %esp
        xorl    %ebp, %ebp
        // Give back everything past the stack, so that a program started
        // with EXEC finds the memory free.  ES is the PSP.
        movw    $__mem_paras, %bx
        movb    $0x4a, %ah
        int     $0x21
        // Zero the BSS: a binary image does not store it and DOS does not
        // clear memory.
        movw    $__bss_start, %di
        movw    $__bss_end, %cx
        subw    %di, %cx
        xorb    %al, %al
        rep stosb
        // Static constructors and the command line, then main(argc, argv).
        calll   __dos_init
        pushl   __dos_argv
        pushl   __dos_argc
        calll   main
        pushl   %eax
        calll   exit
.Lno_memory:
        movw    $.Lno_memory_text, %dx
        movb    $0x09, %ah
        int     $0x21
        movw    $0x4c08, %ax
        int     $0x21

        // int16_t __dos_exec(const char* file, void* parameter_block)
        // INT 21h AX=4B00h.  DOS 2 loses SS, SP and every other register
        // across EXEC: keep SS:SP in the code segment and DS/ES on the stack.
        // Returns 0 when the child ran, -1 when it could not be started.
        .section .text, "ax"
        .globl  __dos_exec
__dos_exec:
        pushl   %ebp
        movl    %esp, %ebp
        pushl   %ebx
        pushl   %esi
        pushl   %edi
        pushw   %ds
        pushw   %es
        movl    8(%ebp), %edx
        movl    12(%ebp), %ebx
        movw    %ss, %cs:.Lsaved_ss
        movw    %sp, %cs:.Lsaved_sp
        movw    $0x4b00, %ax
        int     $0x21
        cli
        movw    %cs:.Lsaved_ss, %ss
        movw    %cs:.Lsaved_sp, %sp
        sti
        movzwl  %sp, %esp
        cld
        sbbl    %eax, %eax          // -1 on carry (not started), else 0
        popw    %es
        popw    %ds
        popl    %edi
        popl    %esi
        popl    %ebx
        popl    %ebp
        retl

.Lsaved_ss:
        .word   0
.Lsaved_sp:
        .word   0

        .section .rodata, "a"
.Lno_memory_text:
        .ascii  "Not enough memory.\r\n$"
