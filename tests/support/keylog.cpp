// A stand-in for a program of the suite in the tmux runs: it shows one line,
// then writes the character of each key it reads to the file named by
// RF_KEYLOG (appending, one line a run, "<" first and ">" at the end) until
// it reads q, and ends with status 1 (the setup's "quit without saving",
// after which the shell's menu stays on the item that started it).  Keys without a character are written
// as {scan code in hex}.
#include <cstdio>
#include <cstdlib>

#include "platform/platform.h"

namespace {

int keylog_main(int, char**) {
    const char* path = std::getenv("RF_KEYLOG");
    std::FILE* log = path ? std::fopen(path, "a") : nullptr;
    if (!log) return 3;
    const char text[] = "keylog reading keys";
    for (int i = 0; text[i]; ++i) {
        uint16_t cell = static_cast<uint16_t>(0x1F00 | static_cast<uint8_t>(text[i]));
        vid_store(static_cast<uint16_t>(2 * (80 * 2 + 2 + i)), &cell, 2);
    }
    std::fputc('<', log);
    for (;;) {
        uint16_t key = kbd_read();
        if (key == 0xFFFF) break;
        uint8_t c = static_cast<uint8_t>(key & 0xFF);
        if (c >= 0x20 && c < 0x7F) std::fputc(c, log);
        else std::fprintf(log, "{%02x}", key >> 8);
        std::fflush(log);
        if (c == 'q') break;
    }
    std::fputs(">\n", log);
    std::fclose(log);
    return 1;
}

}  // namespace

int main(int argc, char** argv) { return pc_start(keylog_main, argc, argv); }
