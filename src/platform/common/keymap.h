// The US keyboard layout as the BIOS reports it: which key, and so which scan
// code, a typed character comes from.  Shared by every front end that turns
// characters into BIOS key codes.  Freestanding.
#ifndef PLATFORM_COMMON_KEYMAP_H
#define PLATFORM_COMMON_KEYMAP_H

#include <stdint.h>

// The key code that typing an ASCII character (1 to 127) gives on the US
// layout: the scan code of its key and the character.  Control characters
// give Ctrl with their letter's key.  Characters above 127 (code page 437
// characters that come from elsewhere than a key) carry scan code 0.
uint16_t key_for_char(uint8_t character);
// The scan code of the key that carries a letter (a-z, either case), 0 for
// anything else; Alt+letter is this scan code with character 0.
uint8_t scan_for_letter(uint8_t letter);
// Shift+Tab: the Tab key's scan code with no character.
enum : uint16_t { KEY_SHIFT_TAB = 0x0F00 };
// The key code of function key F`number` (1 to 12), 0 for any other number.
uint16_t key_for_function(int number);

#endif
