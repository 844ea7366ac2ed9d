// The page's text-mode font: 256 glyphs of code page 437, 8 pixels wide and
// 16 rows high, one byte a row with the leftmost pixel in bit 7, made at
// build time from a Debian console font (see font/make_font.py).
#ifndef WEB_FONT_H
#define WEB_FONT_H

#include <stdint.h>

namespace web {

extern const uint8_t kFont[256][16];

}  // namespace web

#endif
