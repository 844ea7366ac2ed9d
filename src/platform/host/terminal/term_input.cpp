#include "platform/host/terminal/term_input.h"

#include <string>
#include <vector>

#include "platform/codes.h"
#include "platform/common/cp437.h"
#include "platform/common/keymap.h"

namespace host {

uint16_t mouse_buttons_after(const InputEvent& e, uint16_t before) {
    static const uint16_t kBit[3] = {1, 4, 2};  // left, middle, right
    if (e.wheel) return before;
    // A release or a move with no button held: none is down any more.
    int button = e.button & 3;
    if (button == 3) return e.release || e.motion ? 0 : before;
    uint16_t bit = kBit[button];
    return static_cast<uint16_t>(e.release ? before & ~bit : before | bit);
}

namespace {

bool key(InputEvent& e, uint16_t code) {
    if (code == 0) return false;
    e = InputEvent{};
    e.kind = InputEvent::KEY;
    e.key = code;
    return true;
}

// The key of a final byte after CSI or SS3 that names one by letter.
uint16_t letter_key(int final) {
    switch (final) {
    case 'A': return KEY_UP;
    case 'B': return KEY_DOWN;
    case 'C': return KEY_RIGHT;
    case 'D': return KEY_LEFT;
    case 'H': return KEY_HOME;
    case 'F': return KEY_END;
    case 'P': return key_for_function(1);
    case 'Q': return key_for_function(2);
    case 'R': return key_for_function(3);
    case 'S': return key_for_function(4);
    case 'Z': return KEY_SHIFT_TAB;
    default: return 0;
    }
}

// The key of CSI n ~.
uint16_t tilde_key(int n) {
    switch (n) {
    case 1: case 7: return KEY_HOME;
    case 2: return KEY_INS;
    case 3: return KEY_DEL;
    case 4: case 8: return KEY_END;
    case 5: return KEY_PGUP;
    case 6: return KEY_PGDN;
    case 11: case 12: case 13: case 14: case 15: return key_for_function(n - 10);
    case 17: case 18: case 19: case 20: case 21: return key_for_function(n - 11);
    case 23: case 24: return key_for_function(n - 12);
    default: return 0;
    }
}

}  // namespace

bool InputParser::next(ByteSource& in, InputEvent& e) {
    for (;;) {
        int c = in.get(0);
        if (c < 0) return false;
        if (c == 0x1B) {
            if (escape(in, e)) return true;
            continue;
        }
        if (c >= 0x80) {
            if (utf8(in, c, e)) return true;
            continue;
        }
        switch (c) {
        case 0x7F:  // what terminals send for Backspace
        case 0x08: return key(e, KEY_BACKSPACE);
        case 0x00: return key(e, 0x0300);  // Ctrl+2 (Ctrl+@)
        default: break;
        }
        if (key(e, key_for_char(static_cast<uint8_t>(c)))) return true;
    }
}

bool InputParser::escape(ByteSource& in, InputEvent& e) {
    int c = in.get(kEscWaitMs);
    if (c < 0) return key(e, KEY_ESC);  // a lone Esc
    if (c == '[') return csi(in, e);
    if (c == 'O') {
        int d = in.get(kEscWaitMs);
        if (d < 0) return key(e, scan_for_letter('o') << 8);  // Alt+O
        in.unget(static_cast<uint8_t>(d));
        return ss3(in, e);
    }
    if (uint8_t scan = scan_for_letter(static_cast<uint8_t>(c))) return key(e, static_cast<uint16_t>(scan << 8));
    // Esc followed by anything else: the Esc, then that on its own.
    in.unget(static_cast<uint8_t>(c));
    return key(e, KEY_ESC);
}

bool InputParser::ss3(ByteSource& in, InputEvent& e) {
    int c = in.get(kEscWaitMs);
    if (c < 0) return false;
    if (c == 'M') return key(e, KEY_ENTER);  // keypad Enter in application mode
    return key(e, letter_key(c));
}

bool InputParser::csi(ByteSource& in, InputEvent& e) {
    constexpr std::size_t kMaxParams = 32;
    std::string params;
    bool overlong = false;
    int c;
    for (;;) {
        c = in.get(kEscWaitMs);
        if (c < 0) return false;  // cut off: drop it
        if (c >= 0x40 && c <= 0x7E) break;
        if (c < 0x20) {
            in.unget(static_cast<uint8_t>(c));  // cut off by a key of its own
            return false;
        }
        // Longer than any sequence meant here: read on to its end and drop
        // it whole, so none of it becomes typed text.
        if (params.size() < kMaxParams) params += static_cast<char>(c);
        else overlong = true;
    }
    if (overlong) return false;
    std::vector<int> n;
    bool mouse = !params.empty() && params[0] == '<';
    {
        int value = 0;
        bool any = false;
        for (std::size_t i = mouse ? 1 : 0; i < params.size(); ++i) {
            char p = params[i];
            if (p >= '0' && p <= '9') {
                value = value * 10 + (p - '0');
                if (value > 100000) return false;
                any = true;
            } else if (p == ';') {
                n.push_back(any ? value : 0);
                value = 0;
                any = false;
            } else {
                return false;  // private or intermediate bytes we do not know
            }
        }
        if (any || !n.empty()) n.push_back(any ? value : 0);
    }
    if (mouse) {
        if ((c != 'M' && c != 'm') || n.size() != 3 || n[1] < 1 || n[2] < 1) return false;
        e = InputEvent{};
        e.kind = InputEvent::MOUSE;
        e.button = n[0] & 3;
        e.motion = (n[0] & 32) != 0;
        e.wheel = (n[0] & 64) != 0;
        e.release = c == 'm';
        e.column = n[1] - 1;
        e.row = n[2] - 1;
        return true;
    }
    if (c == 'R' && n.size() == 2 && n[0] >= 2 && n[1] >= 1) {
        e = InputEvent{};
        e.kind = InputEvent::POSITION;
        e.row = n[0] - 1;
        e.column = n[1] - 1;
        return true;
    }
    // Modifiers (CSI 1;5A and the like) are not told apart: the plain key.
    if (c == '~') return !n.empty() && key(e, tilde_key(n[0]));
    return key(e, letter_key(c));
}

bool InputParser::utf8(ByteSource& in, int lead, InputEvent& e) {
    int more;
    char32_t ch;
    if (lead >= 0xC2 && lead <= 0xDF) more = 1, ch = lead & 0x1F;
    else if (lead >= 0xE0 && lead <= 0xEF) more = 2, ch = lead & 0x0F;
    else if (lead >= 0xF0 && lead <= 0xF4) more = 3, ch = lead & 0x07;
    else return false;
    for (int i = 0; i < more; ++i) {
        int c = in.get(kEscWaitMs);
        if (c < 0) return false;
        if ((c & 0xC0) != 0x80) {
            in.unget(static_cast<uint8_t>(c));
            return false;
        }
        ch = ch << 6 | (c & 0x3F);
    }
    // Only the shortest spelling of a character, and not a surrogate half.
    static const char32_t kLeast[4] = {0, 0x80, 0x800, 0x10000};
    if (ch < kLeast[more] || ch > 0x10FFFF || (ch >= 0xD800 && ch <= 0xDFFF)) return false;
    int code = unicode_to_cp437(ch);
    if (code < 0) return false;  // code page 437 has no such character
    return key(e, static_cast<uint16_t>(code));
}

}  // namespace host
