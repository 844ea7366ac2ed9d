#!/usr/bin/env python3
"""Reads `tmux capture-pane -p -e -N` of a pane larger than 80x25 on standard
input and prints every cell right of column 80 or below row 25 that holds a
character or is coloured (a background, or reverse video); exits 1 when there
is any.

    painted_outside.py < capture
"""
import re
import sys

SGR = re.compile(r"\x1b\[([0-9;:]*)m")


def background_after(params, state):
    """The (background, reverse) in force after one SGR sequence."""
    bg, rev = state
    p = [int(x) if x else 0 for x in re.split("[;:]", params)] if params else [0]
    i = 0
    while i < len(p):
        n = p[i]
        if n == 0:
            bg, rev = None, False
        elif n == 7:
            rev = True
        elif n == 27:
            rev = False
        elif 40 <= n <= 47 or 100 <= n <= 107:
            bg = n
        elif n == 49:
            bg = None
        elif n in (38, 48):
            # 38/48;5;n or 38/48;2;r;g;b
            width = 3 if i + 1 < len(p) and p[i + 1] == 5 else 5
            if n == 48:
                bg = tuple(p[i:i + width])
            i += width - 1
        i += 1
    return bg, rev


def main():
    bad = []
    state = (None, False)
    for row, line in enumerate(sys.stdin.read().split("\n"), start=1):
        column = 0
        at = 0
        while at < len(line):
            m = SGR.match(line, at)
            if m:
                state = background_after(m.group(1), state)
                at = m.end()
                continue
            ch = line[at]
            at += 1
            if ch == "\x1b":
                continue  # another sequence: not a cell
            column += 1
            if column > 80 or row > 25:
                if ch != " " or state[0] is not None or state[1]:
                    bad.append("row %d column %d: %r, background %s%s"
                               % (row, column, ch, state[0], ", reverse" if state[1] else ""))
    for b in bad[:20]:
        print(b)
    if len(bad) > 20:
        print("... and %d more" % (len(bad) - 20))
    return 1 if bad else 0


if __name__ == "__main__":
    sys.exit(main())
