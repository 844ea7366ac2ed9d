// The timer-tick hook of TICKRUN: on every tick (INT 1Ch) it counts, and at
// the ticks of its event table takes a copy of text page 0 (for an L event
// into its two pages by turns, and its tick moved on) or puts a key into the
// BIOS keyboard buffer; then it goes on to the previous handler.
// The table and the counters live in TICKRUN's segment (tickrun.cpp).
        .code16
        .section .text, "ax"
        .globl  tick_handler
tick_handler:
        pushw   %ax
        pushw   %bx
        pushw   %cx
        pushw   %dx
        pushw   %si
        pushw   %di
        pushw   %ds
        pushw   %es
        movw    %cs, %ax
        movw    %ax, %ds
        movw    %ax, %es
        cld
        incw    tick_count
        movw    $tick_events, %bx
        movw    tick_event_count, %dx
.Lnext:
        testw   %dx, %dx
        jz      .Ldone
        movw    (%bx), %ax
        cmpw    tick_count, %ax
        jne     .Lskip
        cmpw    $1, 2(%bx)
        je      .Lsnap
        cmpw    $3, 2(%bx)
        je      .Llast
        movw    4(%bx), %cx             // key: INT 16h AH=05h
        movb    $0x05, %ah
        int     $0x16
        jmp     .Lskip
.Llast:
        movw    4(%bx), %ax             // the next copy comes `arg` ticks on
        addw    %ax, (%bx)
        movw    tick_last_turn, %si     // into the page whose turn it is
        xorw    $1, tick_last_turn
        addw    %si, %si
        movw    tick_last_page(%si), %di
        jmp     .Lcopy
.Lsnap:
        movw    4(%bx), %di             // snapshot: 4000 bytes from B800:0000
.Lcopy:
        pushw   %ds
        movw    $0xB800, %ax
        movw    %ax, %ds
        xorw    %si, %si
        movw    $2000, %cx
        rep movsw
        popw    %ds
.Lskip:
        addw    $6, %bx
        decw    %dx
        jmp     .Lnext
.Ldone:
        popw    %es
        popw    %ds
        popw    %di
        popw    %si
        popw    %dx
        popw    %cx
        popw    %bx
        popw    %ax
        ljmp    *%cs:tick_old
