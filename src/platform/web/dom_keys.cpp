#include "platform/web/dom_keys.h"

#include <string.h>

#include "platform/host/keyboard.h"
#include "platform/web/font.h"

namespace web {

namespace {

struct Named {
    const char* name;
    uint16_t code;
};

const Named kNamed[] = {
    {"Enter", host::KEY_ENTER},     {"Escape", host::KEY_ESC},    {"Backspace", host::KEY_BACKSPACE},
    {"ArrowUp", host::KEY_UP},      {"ArrowDown", host::KEY_DOWN}, {"ArrowLeft", host::KEY_LEFT},
    {"ArrowRight", host::KEY_RIGHT}, {"Home", host::KEY_HOME},     {"End", host::KEY_END},
    {"PageUp", host::KEY_PGUP},     {"PageDown", host::KEY_PGDN},  {"Insert", host::KEY_INS},
    {"Delete", host::KEY_DEL},
};

constexpr uint16_t kFunctionKeys[12] = {0x3B00, 0x3C00, 0x3D00, 0x3E00, 0x3F00, 0x4000,
                                        0x4100, 0x4200, 0x4300, 0x4400, 0x8500, 0x8600};

// The one character a `key` of a single character holds, or -1.
long single_character(const char* s) {
    const unsigned char* p = reinterpret_cast<const unsigned char*>(s);
    long ch;
    int more;
    if (p[0] == 0) return -1;
    if (p[0] < 0x80) ch = p[0], more = 0;
    else if ((p[0] & 0xE0) == 0xC0) ch = p[0] & 0x1F, more = 1;
    else if ((p[0] & 0xF0) == 0xE0) ch = p[0] & 0x0F, more = 2;
    else if ((p[0] & 0xF8) == 0xF0) ch = p[0] & 0x07, more = 3;
    else return -1;
    for (int i = 1; i <= more; ++i) {
        if ((p[i] & 0xC0) != 0x80) return -1;
        ch = ch << 6 | (p[i] & 0x3F);
    }
    return p[more + 1] == 0 ? ch : -1;
}

}  // namespace

uint16_t key_code_for(const char* key, bool shift, bool ctrl, bool alt) {
    for (const Named& n : kNamed)
        if (strcmp(key, n.name) == 0) return n.code;
    if (strcmp(key, "Tab") == 0) return shift ? 0x0F00 : host::KEY_TAB;
    if (key[0] == 'F' && key[1] >= '1' && key[1] <= '9') {
        int n = key[1] - '0';
        if (key[2] >= '0' && key[2] <= '9' && key[3] == 0) n = n * 10 + (key[2] - '0');
        else if (key[2] != 0) n = 0;
        if (n >= 1 && n <= 12) return kFunctionKeys[n - 1];
    }
    long ch = single_character(key);
    if (ch < 0) return 0;  // a named key we have no code for
    if (ch < 0x80) {
        uint8_t c = static_cast<uint8_t>(ch);
        if (alt) {
            uint8_t scan = host::scan_for_letter(c);
            return static_cast<uint16_t>(scan << 8);
        }
        if (ctrl) {
            if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z')) return host::key_for_char(c & 0x1F);
            return 0;
        }
        return host::key_for_char(c);
    }
    for (int code = 0x80; code < 0x100; ++code)
        if (kUnicode[code] == ch) return static_cast<uint16_t>(code);  // no key of its own: scan code 0
    return 0;
}

}  // namespace web
