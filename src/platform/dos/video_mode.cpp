// The video mode, for the programs that set it (the shell and the setup): a
// file of its own, so that the images that never ask carry none of it.
#include "platform/dos/regs.h"
#include "platform/platform.h"

void vid_text_mode(void) {
    uint16_t ax = 0x0F00, bx;  // AL the mode, AH the columns, BH the page shown
    __asm__ volatile("pushl %%ebp\n\tint $0x10\n\tpopl %%ebp" : "+a"(ax), "=b"(bx) : : "cc");
    // The rows less one, kept by the EGA and later BIOSes (0 before them).
    uint8_t rows = far_peek(0x40, 0x84);
    if ((ax & 0xFF7F) == 0x5003 && bx >> 8 == 0 && (rows == 24 || rows == 0)) return;
    ax = 0x0003;
    __asm__ volatile("pushl %%ebp\n\tint $0x10\n\tpopl %%ebp"
                     : "+a"(ax)
                     :
                     : "bx", "cx", "dx", "si", "di", "cc", "memory");
}
