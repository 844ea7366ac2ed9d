// SCRDUMP file: writes page 0 of the colour text buffer (4000 bytes) and
// the cursor position (column, row, from 0) to a file.
#include "platform/dos/regs.h"
#include "platform/platform.h"

static uint8_t page[VID_PAGE_BYTES + 2];

int main(int argc, char** argv) {
    if (argc < 2) return 2;
    vid_load(0, page, VID_PAGE_BYTES);
    DosRegs r{};
    r.ax = 0x0300;
    dos_int<0x10>(r);
    page[VID_PAGE_BYTES] = static_cast<uint8_t>(r.dx);
    page[VID_PAGE_BYTES + 1] = static_cast<uint8_t>(r.dx >> 8);
    int16_t h = dos_open(argv[1], "wb");
    if (h < 0) return 1;
    uint16_t n = dos_write(h, page, sizeof page);
    return dos_close(h) == 0 && n == sizeof page ? 0 : 1;
}
