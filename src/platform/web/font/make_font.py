#!/usr/bin/env python3
"""Builds the page's 8x16 code page 437 font from PC screen fonts.

    make_font.py OUT.cpp PRIMARY.psf[.gz] [MORE.psf[.gz] ...]

Each of the 256 codes takes the glyph of its Unicode character from the first
font that has it; a few characters that a font lacks may be stood in for by
a near twin of the same font (the pointers 0x10 and 0x11 by the wider
triangles).  A code that no font can give stops the build.
"""
import sys

import psf

# Characters that may take the glyph of another character when no font
# has them.
TWINS = {"\u25BA": "\u25B6", "\u25C4": "\u25C0"}


def glyph_for(fonts, ch):
    for candidate in (ch, TWINS.get(ch)):
        if candidate is None:
            continue
        for width, height, glyphs, table in fonts:
            if candidate in table:
                return glyphs[table[candidate]]
    return None


def main(argv):
    if len(argv) < 3:
        sys.exit(__doc__)
    out, paths = argv[1], argv[2:]
    fonts = []
    for p in paths:
        width, height, glyphs, table = psf.read(p)
        if (width, height) != (8, 16):
            sys.exit(f"{p}: {width}x{height}, not an 8x16 font")
        fonts.append((width, height, glyphs, table))
    rows, missing = [], []
    for code, ch in enumerate(psf.CP437):
        if code == 0:
            rows.append(bytes(16))  # the NUL cell shows blank
            continue
        g = glyph_for(fonts, ch)
        if g is None:
            missing.append(f"0x{code:02X} U+{ord(ch):04X}")
            g = bytes(16)
        rows.append(g)
    if missing:
        sys.exit("no glyph for " + ", ".join(missing))
    with open(out, "w") as f:
        f.write("// Made at build time by make_font.py from " + ", ".join(p.rsplit("/", 1)[-1] for p in paths) + ".\n")
        f.write('#include "platform/web/font.h"\n\nnamespace web {\n\n')
        f.write("const uint8_t kFont[256][16] = {\n")
        for code, g in enumerate(rows):
            f.write("    {" + ", ".join(f"0x{b:02X}" for b in g) + f"}},  // 0x{code:02X}\n")
        f.write("};\n\n}  // namespace web\n")


if __name__ == "__main__":
    main(sys.argv)
