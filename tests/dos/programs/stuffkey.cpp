// STUFFKEY code...: puts key codes (hexadecimal, scan code high byte and
// character low byte, e.g. 1C0D for Enter) into the BIOS keyboard buffer,
// for the next program to find.  Exit status 1 when a code was not taken.
#include "platform/dos/regs.h"

static bool parse_hex(const char* text, uint16_t* value) {
    uint16_t v = 0;
    int digits = 0;
    for (; *text; ++text, ++digits) {
        char c = *text;
        int d = c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : c >= 'A' && c <= 'F' ? c - 'A' + 10 : -1;
        if (d < 0 || digits == 4) return false;
        v = static_cast<uint16_t>(v << 4 | d);
    }
    *value = v;
    return digits > 0;
}

int main(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        uint16_t code;
        if (!parse_hex(argv[i], &code)) return 1;
        DosRegs r{};
        r.ax = 0x0500;
        r.cx = code;
        dos_int<0x16>(r);
        if ((r.ax & 0xFF) != 0) return 1;  // AL = 1: the buffer is full
    }
    return 0;
}
