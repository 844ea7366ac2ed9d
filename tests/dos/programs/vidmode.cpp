// VIDMODE n: sets BIOS video mode n (hexadecimal) with INT 10h AH=00h, as a
// game would leave it.  VIDMODE - file: writes the mode now (AL of INT 10h
// AH=0Fh), its columns (AH), the page shown (BH) and the rows less one kept
// at 0040:0084, a byte each, to the file.
#include "platform/dos/regs.h"
#include "platform/platform.h"

int main(int argc, char** argv) {
    if (argc < 2) return 2;
    if (argv[1][0] != '-') {
        uint16_t mode = 0;
        for (const char* p = argv[1]; *p; ++p) {
            char c = *p;
            int d = c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : c >= 'A' && c <= 'F' ? c - 'A' + 10 : -1;
            if (d < 0) return 2;
            mode = static_cast<uint16_t>(mode << 4 | d);
        }
        DosRegs r{};
        r.ax = static_cast<uint16_t>(mode & 0xFF);
        dos_int<0x10>(r);
        return 0;
    }
    if (argc < 3) return 2;
    DosRegs r{};
    r.ax = 0x0F00;
    dos_int<0x10>(r);
    uint8_t record[4] = {static_cast<uint8_t>(r.ax), static_cast<uint8_t>(r.ax >> 8), static_cast<uint8_t>(r.bx >> 8),
                         far_peek(0x40, 0x84)};
    int16_t h = dos_open(argv[2], "wb");
    if (h < 0) return 1;
    uint16_t n = dos_write(h, record, sizeof record);
    return dos_close(h) == 0 && n == sizeof record ? 0 : 1;
}
