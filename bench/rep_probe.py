#!/usr/bin/env python3
"""What the terminal this runs in answers to the programs' REP probe.

Writes what the programs write before their first screen where the entry has
a repeat (UTF-8): for an ASCII glyph, a line-drawing glyph, the light and the
medium shade, on rows 2 to 5, the glyph, CSI 3 b and a cursor position
request; then reads the answers and says, for each, whether the cursor
stood behind four glyphs (repeated) or one (ignored), and how long the
answers took.  Run it in the terminal to ask, on its own (not inside a
program of the suite):

    bench/rep_probe.py [OUTPUT_FILE]
"""
import os
import select
import sys
import termios
import time
import tty

KINDS = [("ascii", "x"), ("lines", "\u2500"), ("light shade", "\u2591"), ("medium shade", "\u2592")]


def main():
    fd = os.open("/dev/tty", os.O_RDWR)
    saved = termios.tcgetattr(fd)
    tty.setraw(fd)
    try:
        ask = "\x1b[?1049h"
        for row, (_, glyph) in enumerate(KINDS, start=2):
            ask += "\x1b[%d;1H%s\x1b[3b\x1b[6n" % (row, glyph)
        ask += "\x1b[m\x1b[H\x1b[2J\x1b[?1049l"
        t0 = time.monotonic()
        os.write(fd, ask.encode())
        got = b""
        while got.count(b"R") < len(KINDS) and time.monotonic() - t0 < 2:
            r, _, _ = select.select([fd], [], [], 0.05)
            if r:
                got += os.read(fd, 1024)
        took = (time.monotonic() - t0) * 1000
    finally:
        termios.tcsetattr(fd, termios.TCSADRAIN, saved)
    lines = ["TERM=%s, answers %r in %.1f ms" % (os.environ.get("TERM"), got, took)]
    answers = [a.split(b";") for a in got.replace(b"\x1b[", b"").split(b"R") if b";" in a]
    for (name, _), (row, col) in zip(KINDS, answers):
        lines.append("  %-13s column %s: %s" % (name, col.decode(), "repeated" if col == b"5" else "not repeated"))
    out = "\n".join(lines) + "\n"
    if len(sys.argv) > 1:
        open(sys.argv[1], "w").write(out)
    sys.stdout.write(out)


if __name__ == "__main__":
    main()
