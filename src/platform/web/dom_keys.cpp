/*
 * Turns a browser key's text into a 16-bit code by trying cases in a fixed order: browser
 * shortcuts, the table of names, Tab, function keys, then a single UTF-8 character. The table and
 * Tab ignore Alt. It keeps no state, and 0 means the page does not take the key.
 */
#include "platform/web/dom_keys.h"

#include <string.h>

#include "platform/codes.h"
#include "platform/common/cp437.h"
#include "platform/common/keymap.h"

namespace web {

namespace {

struct Named {
    const char* name;
    uint16_t code;
};

const Named kNamed[] = {
    {"Enter", KEY_ENTER},     {"Escape", KEY_ESC},    {"Backspace", KEY_BACKSPACE},
    {"ArrowUp", KEY_UP},      {"ArrowDown", KEY_DOWN}, {"ArrowLeft", KEY_LEFT},
    {"ArrowRight", KEY_RIGHT}, {"Home", KEY_HOME},     {"End", KEY_END},
    {"PageUp", KEY_PGUP},     {"PageDown", KEY_PGDN},  {"Insert", KEY_INS},
    {"Delete", KEY_DEL},
};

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
    // A string cut short fails here on its terminating 0, so nothing beyond it is read. "é" is C3
    // A9: 3 shifted up by 6 bits, with 29 hex added, gives E9 hex.
    for (int i = 1; i <= more; ++i) {
        if ((p[i] & 0xC0) != 0x80) return -1;
        ch = ch << 6 | (p[i] & 0x3F);
    }
    // Anything left over means a name such as "Shift", not a character.
    return p[more + 1] == 0 ? ch : -1;
}

}  // namespace

uint16_t key_code_for(const char* key, bool shift, bool ctrl, bool alt, bool meta) {
    if (ctrl || meta) return 0;  // reload, the address bar, tabs, zoom, the developer tools ...
    for (const Named& n : kNamed)
        if (strcmp(key, n.name) == 0) return n.code;
    if (strcmp(key, "Tab") == 0) return shift ? KEY_SHIFT_TAB : KEY_TAB;
    // The letter "F" alone has 0 as its second byte and falls through to the characters. "F10"
    // starts as 1 and becomes 1 * 10 + 0.
    if (key[0] == 'F' && key[1] >= '1' && key[1] <= '9') {
        int n = key[1] - '0';
        if (key[2] >= '0' && key[2] <= '9' && key[3] == 0) n = n * 10 + (key[2] - '0');
        else if (key[2] != 0) n = 0;
        if (n == 5 || n == 11 || n == 12) return 0;  // reload, full screen, the developer tools
        if (uint16_t code = key_for_function(n)) return code;
    }
    long ch = single_character(key);
    if (ch < 0) return 0;  // a named key we have no code for
    if (ch < 0x80) {
        uint8_t c = static_cast<uint8_t>(ch);
        if (alt) {
            // Alt codes carry only the scan code, in the high byte; the character byte stays 0.
            uint8_t scan = scan_for_letter(c);
            return static_cast<uint16_t>(scan << 8);
        }
        return key_for_char(c);
    }
    int code = unicode_to_cp437(static_cast<char32_t>(ch));
    return code < 0 ? 0 : static_cast<uint16_t>(code);  // no key of its own: scan code 0
}

}  // namespace web
