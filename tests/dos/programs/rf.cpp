// A stand-in for the shell, RF.EXE: records the command tail it was given,
// byte for byte as DOS put it in the PSP (length byte, text, 0Dh), in
// RFTAIL.BIN, the screen as it found it in RFSCR.BIN and the key waiting in
// the keyboard buffer (kbd_ready, two bytes, 0 for none) in RFKEY.BIN, then
// ends with exit status 7 so that a test can tell its status from the
// caller's.
#include "platform/dos/regs.h"
#include "platform/platform.h"

extern "C" char __psp[];
static uint8_t page[VID_PAGE_BYTES];

static bool save(const char* name, const void* data, uint16_t count) {
    int16_t h = dos_open(name, "wb");
    if (h < 0) return false;
    uint16_t n = dos_write(h, data, count);
    return dos_close(h) == 0 && n == count;
}

int main(int, char**) {
    uint8_t length = static_cast<uint8_t>(__psp[0x80]);
    bool ok = save("RFTAIL.BIN", __psp + 0x80, static_cast<uint16_t>(length + 2));
    vid_load(0, page, sizeof page);
    ok = save("RFSCR.BIN", page, sizeof page) && ok;
    uint16_t key = kbd_ready();
    ok = save("RFKEY.BIN", &key, 2) && ok;
    return ok ? 7 : 1;
}
