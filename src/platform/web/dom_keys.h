// Browser keys as BIOS key codes of the US layout, with the same table as
// the terminal: a key event's `key` (the character typed, or the key's name
// such as "ArrowUp") and its modifiers give the code a PC keyboard would put
// in the BIOS buffer.
#ifndef WEB_DOM_KEYS_H
#define WEB_DOM_KEYS_H

#include <stdint.h>

namespace web {

// The key code for a key press; 0 for a key that gives none (a modifier on
// its own, a dead key, a character outside code page 437) and for the
// browser's own keys, which the page leaves to it: F5, F11, F12 and every
// key pressed with Ctrl or Meta (no program of the suite reads one).
uint16_t key_code_for(const char* key, bool shift, bool ctrl, bool alt, bool meta = false);

}  // namespace web

#endif
