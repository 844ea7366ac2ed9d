// The video mode, for the programs of the suite: a file of its own, so that
// the test's helper images carry none of it.
#include "platform/dos/regs.h"
#include "platform/platform.h"

namespace {

// The BIOS's video mode (AL of INT 10h AH=0Fh), bit 7 (the screen was not
// cleared) dropped; the columns and the page shown into *columns, *page.
uint8_t vid_mode_now(uint8_t* columns, uint8_t* page) {
    uint16_t ax = 0x0F00, bx;
    __asm__ volatile("pushl %%ebp\n\tint $0x10\n\tpopl %%ebp" : "+a"(ax), "=b"(bx) : : "cc");
    *columns = static_cast<uint8_t>(ax >> 8);
    *page = static_cast<uint8_t>(bx >> 8);
    return static_cast<uint8_t>(ax & 0x7F);
}

// Asks for mode 3 (80x25 colour text, the screen cleared); 1 when the
// display is in it afterwards.  A monochrome card stays in mode 7.
int16_t vid_set_colour_text(void) {
    uint16_t ax = 0x0003;
    __asm__ volatile("pushl %%ebp\n\tint $0x10\n\tpopl %%ebp"
                     : "+a"(ax)
                     :
                     : "bx", "cx", "dx", "si", "di", "cc", "memory");
    uint8_t columns, page;
    return vid_mode_now(&columns, &page) == 3;
}

// Before any screen of the program's own: one line through DOS (standard
// output, which may be redirected), and 0 for the caller to end with.
int16_t vid_no_colour(void) {
    static const char line[] = "This program needs a colour text display (CGA, EGA or VGA).\r\n";
    DosRegs r{};
    r.ax = 0x4000;
    r.bx = 1;
    r.cx = sizeof line - 1;
    r.dx = dos_offset(line);
    dos_int<0x21>(r);
    return 0;
}

}  // namespace

int16_t vid_text_mode(void) {
    uint8_t columns, page;
    uint8_t mode = vid_mode_now(&columns, &page);
    // The rows less one, kept by the EGA and later BIOSes (0 before them).
    uint8_t rows = far_peek(0x40, 0x84);
    if (mode == 3 && columns == 80 && page == 0 && (rows == 24 || rows == 0)) return 1;
    return vid_set_colour_text() ? 1 : vid_no_colour();
}

int16_t vid_colour_display(void) {
    uint8_t columns, page;
    if (vid_mode_now(&columns, &page) != 7) return 1;
    return vid_set_colour_text() ? 1 : vid_no_colour();
}
