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
        // A caller that starts this image reads how much memory it needs
        // from here (the marker, then the paragraphs with the PSP).
        jmp     .Lstart
        .ascii  "RFm"
        .word   __mem_paras
.Lstart:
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
        // Returns 0 when the child ran, else DOS's error code.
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
        jc      .Lexec_failed
        xorl    %eax, %eax
        jmp     .Lexec_done
.Lexec_failed:
        movzwl  %ax, %eax           // DOS's error code
.Lexec_done:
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

        // int32_t __dos_overlay(const char* file, const uint8_t* tail)
        // Replaces this program with a .COM image in its own memory: DOS has
        // no call that replaces a program, and EXEC keeps the caller in
        // memory until the program it started ends.  The file's bytes go to
        // offset 0x100 of this segment, the command tail (length byte, text,
        // 0Dh) to PSP:80h, and the new image starts as DOS starts one, in
        // the same process: same PSP, parent and environment.  Returns -1,
        // with nothing changed, when the file cannot be opened or read, is
        // an MZ program, is too large to load below the loader, or the
        // memory block cannot be made 64 KB; a read that fails once the old
        // image is being overwritten ends the process with status 255.
        .equ    OV_STUB, 0xFF00             // where the loader runs from
        .equ    OV_MAX, OV_STUB - 0x100     // largest image it loads
        .globl  __dos_overlay
__dos_overlay:
        pushl   %ebp
        movl    %esp, %ebp
        pushl   %ebx
        pushl   %esi
        pushl   %edi
        movl    8(%ebp), %edx
        movw    $0x3d00, %ax                // open for reading
        int     $0x21
        jc      .Lov_fail
        movw    %ax, %bx
        movw    $0x3f00, %ax                // the first two bytes
        movw    $2, %cx
        movw    $.Lov_head, %dx
        int     $0x21
        jc      .Lov_close
        cmpw    $2, %ax
        jne     .Lov_close
        movw    .Lov_head, %ax
        cmpw    $0x5a4d, %ax                // "MZ"
        je      .Lov_close
        cmpw    $0x4d5a, %ax                // "ZM"
        je      .Lov_close
        movw    $0x4202, %ax                // the size: seek to the end
        xorw    %cx, %cx
        xorw    %dx, %dx
        int     $0x21
        jc      .Lov_close
        testw   %dx, %dx
        jnz     .Lov_close
        cmpw    $OV_MAX, %ax
        ja      .Lov_close
        movw    %ax, .Lov_size
        movw    $0x4200, %ax                // back to the start
        xorw    %cx, %cx
        xorw    %dx, %dx
        int     $0x21
        jc      .Lov_close
        pushw   %bx
        movw    $0x4a00, %ax                // the whole segment; ES is the PSP
        movw    $0x1000, %bx
        int     $0x21
        popw    %bx
        jc      .Lov_close
        // Past this point nothing fails before the old image is gone.
        cld
        movl    12(%ebp), %esi              // the command tail to PSP:80h
        movzbw  (%si), %cx
        addw    $2, %cx
        movw    $0x80, %di
        rep movsb
        movw    $0x5c, %di                  // two empty FCBs
        movw    $2, %dx
.Lov_fcb:
        movb    $0, (%di)
        incw    %di
        movw    $11, %cx
        movb    $0x20, %al
        rep stosb
        movw    $4, %cx
        xorb    %al, %al
        rep stosb
        decw    %dx
        jnz     .Lov_fcb
        movw    .Lov_size, %cx              // the loader, its count patched in
        movw    %cx, .Lov_count
        movw    $.Lov_stub, %si
        movw    $OV_STUB, %di
        movw    $(.Lov_stub_end - .Lov_stub), %cx
        rep movsb
        cli
        movw    $OV_STUB - 2, %sp
        sti
        movw    $OV_STUB, %ax
        jmp     *%ax
.Lov_close:
        movb    $0x3e, %ah
        int     $0x21
.Lov_fail:
        movl    $-1, %eax
        popl    %edi
        popl    %esi
        popl    %ebx
        popl    %ebp
        retl

        // The loader, copied to OV_STUB and run there with the file's handle
        // in BX: position-independent, it reads the image over the old one,
        // then starts it with SP at the top of the segment over a zero word,
        // as DOS starts a .COM image.
.Lov_stub:
        movw    $0x3f00, %ax
        movw    $0x100, %dx
        .byte   0xb9                        // movw $count, %cx
.Lov_count:
        .word   0
        pushw   %cx
        int     $0x21
        popw    %cx
        jc      .Lov_dead
        cmpw    %cx, %ax
        jne     .Lov_dead
        movb    $0x3e, %ah
        int     $0x21
        movb    $0x1a, %ah                  // the DTA back at PSP:80h
        movw    $0x80, %dx
        int     $0x21
        cli
        xorw    %sp, %sp
        sti
        xorw    %ax, %ax
        pushw   %ax
        xorw    %bx, %bx
        xorw    %cx, %cx
        xorw    %dx, %dx
        movw    $0x100, %si
        jmp     *%si
.Lov_dead:
        movw    $0x4cff, %ax
        int     $0x21
.Lov_stub_end:

.Lov_head:
        .word   0
.Lov_size:
        .word   0

        .section .rodata, "a"
.Lno_memory_text:
        .ascii  "Not enough memory.\r\n$"
