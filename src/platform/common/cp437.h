// Code page 437, the character set of the PC's text mode, and Unicode: what
// each of the 256 glyphs is, and which glyph a character from elsewhere is.
// Shared by every front end that shows the text buffer or takes typed text.
#ifndef PLATFORM_COMMON_CP437_H
#define PLATFORM_COMMON_CP437_H

#include <cstdint>
#include <string>

// The Unicode character for a code page 437 glyph (0x00 shows as a blank).
char32_t cp437_to_unicode(uint8_t code);
// The code page 437 code of a character from 0x80 up, or -1 when it has none.
// ASCII is not looked up here: it comes from keys of its own.
int unicode_to_cp437(char32_t ch);
// `ch` as UTF-8 at the end of `out`.
void append_utf8(std::string& out, char32_t ch);

#endif
