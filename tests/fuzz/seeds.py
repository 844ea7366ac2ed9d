#!/usr/bin/env python3
"""Writes starting inputs for the fuzz targets, FOLDER/<target>/<seed>, each
laid out byte by byte as its harness reads its input, so that the fuzzers
start from runs that reach deep: for dialog_fuzz one a dialog, for the
others the shapes of input their code has to tell apart.

    seeds.py FOLDER"""
import os
import sys

KEYS = {"enter": 0, "esc": 1, "bs": 2, "up": 4, "down": 5, "left": 6, "right": 7,
        "backslash": 10, "e": 11, "c": 13, "d": 14, "r": 15}


def name(kind, base, ext_index, parent=None):
    """A structured entry: kind bits 1 directory, 8 structured, 0x10 nested."""
    out = [kind, (len(base) - 1) | ext_index << 3]
    out += [ord(ch) - ord("A") if ch.isalpha() else 26 + int(ch) for ch in base]
    if parent is not None:
        out.append(parent)
    return out


def tree():
    """A.DAT, B.DAT, C.TXT, and AAAAAAAA\\BBBBBBBB\\CCCCCCCC\\DDDDDDDD.DAT."""
    entries = [
        name(0x08, "A", 1), name(0x08, "B", 1), name(0x08, "C", 2),
        name(0x09, "AAAAAAAA", 0),
        name(0x19, "BBBBBBBB", 0, parent=0),
        name(0x19, "CCCCCCCC", 0, parent=1),
        name(0x18, "DDDDDDDD", 1, parent=2),
    ]
    out = [len(entries)]
    for e in entries:
        out += e
    return out


def args(start_dir_pick, t1=b"", prompt=b"", remembered=0):
    """Budget, texts, prompt, extension .DAT, start directory, the name
    remembered (none), then the numbers of the line and input dialogs and
    the block size."""
    out = [1, len(t1)] + list(t1) + [0, len(prompt)] + list(prompt) + [0, start_dir_pick, remembered]
    out += [5, 5, 10, 0, 2, 7, 10, 5, 7, 8]
    return out


def keys(*names):
    out = []
    for n in names:
        out += [0x20, KEYS[n]]  # op 0 (a key), a gap of 2 polls
    return out


def typed(text):
    out = []
    for ch in text.encode():
        out += [0x22, ch]  # op 2 (a character)
    return out


def many(count):
    """count .DAT files with names of up to 8 characters."""
    out = [count]
    for k in range(count):
        out += [0x08, 7 | 1 << 3] + [(k * 7 + j) % 36 for j in range(6)] + [k // 36, k % 36]
    return out


DIALOG_SEEDS = {
    # 140 matching files: the list scrolls by keys and by the pointer pushed
    # against its ends, and only 99 are listed.
    "select_many": [5] + many(140) + args(0) + keys(*["down"] * 30)
    + [0x23, 100, 240, 0x23, 100, 250, 0x23, 100, 40, 0x23, 100, 30] + keys("enter"),
    # Down the list past its last row, then back up past its first.
    "select_back_up": [5] + many(40) + args(0) + keys(*["down"] * 20) + keys(*["up"] * 20) + keys("enter"),
    # Down the list, then the pointer from the bottom row to the top: held
    # against the list's first row it scrolls the list back up.
    "pointer_up": [5] + many(40) + args(0) + keys(*["down"] * 25)
    + sum(([0x23, 100, (row * 8 + 4) * 256 // 200 + 1] for row in range(24, -1, -1)), []) + keys("enter"),
    # A menu bar of three items (columns 10, 12, 14, 16) on row 5, moved
    # through both ways round its ends, then opened by Down.
    "menu_bar_keys": [4] + tree() + [2, 5, 0, 10, 1, 1, 1] + args(0) + keys("left", "left", "right", "right", "down"),
    # Load, remembering, from three directories down: a 39-character path.
    "load_deep": [6 | 0x40] + tree() + args(1 + 4 * 2) + keys("down", "enter"),
    # The selector: a typed directory, then a missing name, Reenter, Exit.
    "select_dirs": [5] + tree() + args(0, prompt=b"Pick: ")
    + typed("aaaaaaaa\\bbbbbbbb\\") + keys("down", "enter") + typed("zz") + keys("enter", "r", "enter", "e"),
    # Save over an existing file with the disk failing, then Retry and Exit.
    "save_fault": [7] + tree() + args(0, t1=b"A") + keys("enter", "c") + [0x26, 0x11] + keys("r", "e"),
    # Delete, confirmed.
    "delete": [8] + tree() + args(0) + keys("down", "enter", "d"),
    # A message box answered by a click.
    "msgbox": [0] + tree() + args(0, t1=b"Sorry, the file does not exist!")
    + [0x23, 100, 90, 0x24, 1, 0x24, 0],
}


def js_record(value, kind, number, time=0):
    """One js_event: time, value, type (1 button, 2 axis, | 0x80 at start), number."""
    v = value & 0xFFFF
    return list(time.to_bytes(4, "little")) + [v & 0xFF, v >> 8, kind, number]


JS_START = (js_record(0, 0x81, 0) + js_record(0, 0x81, 1) + js_record(0, 0x82, 0) + js_record(0, 0x82, 1))
JSDEV_SEEDS = {
    # Well-formed (first byte odd): the state at start, the stick pushed to
    # its corners, both buttons pressed and let go.
    "moves": [1] + JS_START + js_record(-32768, 2, 0) + js_record(32767, 2, 1) + js_record(1, 1, 0)
    + js_record(1, 1, 1) + js_record(0, 1, 0) + js_record(12345, 2, 0, time=99),
    # Stray bytes in front of records, and a record cut short at the end.
    "strays": [0, 0xAA, 0x55, 0x02] + JS_START + js_record(-5000, 2, 1) + [1, 2, 3],
    # Types and numbers no stick has, and a button value other than 0 or 1.
    "odd": [2] + js_record(7, 3, 0) + js_record(2, 1, 0) + js_record(100, 2, 200) + js_record(-1, 2, 0),
}

TERM_SEEDS = {
    "typed": [0] + list(b"Hello, world! 123 ~`") + [0x7F, 0x08, 0x09, 0x0D, 0x00, 0x01, 0x1A],
    "keys": [1] + list(b"\x1b[A\x1b[B\x1b[C\x1b[D\x1b[H\x1b[F\x1bOP\x1bOQ\x1bOM\x1b[15~\x1b[24~\x1b[2~\x1b[3~"
                       b"\x1b[5~\x1b[6~\x1b[1;5A\x1b[Z"),
    "mouse": [2] + list(b"\x1b[<0;10;5M\x1b[<0;10;5m\x1b[<32;11;5M\x1b[<64;1;1M\x1b[<3;80;25m\x1b[<0;0;0M"),
    "alt_esc": [3] + list(b"\x1bx\x1bO\x1b\x1b\x1b[") + [0x1B],
    "utf8": [4] + list("é☺€ ─│ 日".encode()) + [0xC3, 0x28, 0xE2, 0x82, 0xF4, 0x90, 0x80, 0x80, 0xC0, 0xAF],
    "overlong": [5] + list(b"\x1b[" + b"1;" * 30 + b"A" + b"\x1b[<" + b"9" * 40 + b"M" + b"z"),
    "positions": [6] + list(b"\x1b[3;5R\x1b[1;2R\x1b[25;80Ra\x1b[2R\x1b[0;0R\x1b[2;R"),
    # Answers among UTF-8 characters and an SS3 cut short, in reads of
    # uneven lengths: the answers are events of their own in any pieces.
    "positions_split": [1, 0x68] + [0xB4] * 14 + [0x1B, 0x4F] + [0xB4] * 9 + [0xAF] + [0xB4] * 23
    + [0x6D, 0xB4, 0xB4] + list(b"\x1b[2;3R") + [0xB4] * 3 + list(b"\x1b[2;R") + [0xCB],
}

def dos(flags, path, *rest):
    """A path to resolve, then searches (mask byte and pattern), then spoil bytes."""
    out = [flags] + list(path.encode("latin-1"))
    for piece in rest:
        out += [0] + (list(piece) if isinstance(piece, bytes) else list(piece.encode("latin-1")))
    return out


D = chr(0x10)  # the directory bit of a search's mask
DOS_SEEDS = {
    "nested": dos(0, "DIR1\\SUB\\C", D + "*.*", "\x01DIR1\\*.TXT", D + "C:\\DIR2\\?.DAT", D + "LINK\\*"),
    "missing": dos(1, "c:\\dir1\\new.dat", "\x01*.DAT", D + "..\\*", "\x01LINK\\SUB\\*.A"),
    "up": dos(2, "..\\lower.txt", D + "..\\*.*", "\x01*.*", D + "\\", "\x01\\DIR1\\"),
    "spoilt": dos(4, ".\\deep.a", D + "*.*", "\x01d*.?", D + "..\\..\\*.*", "\x01*.", bytes(range(1, 22))),
}

OPT_SEEDS = {
    "whole": [0, 0x11] + [(i * 13) & 0xFF for i in range(492)],
    "short": [1, 0x22] + list(b"0123456789"),
    "long": [0 | 2 << 2 | 3 << 5, 0x33] + [(i * 5) & 0xFF for i in range(600)],
    "missing": [2, 0x44],
    "directory": [3, 0x55],
    "no_rename": [0 | 4 << 2, 0x66] + [7] * 492,
    "linked_temporary": [0 | 0x20, 0x77] + [9] * 492,
    "read_only": [1 | 0x40, 0x88] + [(i * 3) & 0xFF for i in range(492)],
}

def le16(v):
    return [v & 0xFF, (v >> 8) & 0xFF]


def rect(left, top, right, bottom):
    """A rectangle as screen_fuzz reads one: left, width - 1, top, height - 1."""
    return [left, right - left, top, bottom - top]


SCREEN_SEEDS = {
    # A window's life: framed, filled, saved, drawn over, swapped, restored.
    "window": [4, 10, 20, 5, 8] + le16(0x1E) + [2] + le16(0x70) + [0] + rect(11, 6, 29, 12) + le16(0x11E)
    + [1] + rect(9, 4, 33, 15) + [0] + [3] + rect(0, 0, 79, 24) + [7] + [2] + rect(9, 4, 33, 15) + [9]
    + [4, 0, 1, 0, 0] + le16(0x4C) + [1] + le16(-1),
    # Strings running on past column 79 and to the last cell, cells with the
    # 256 rule either way, read back.
    "text": [6, 75, 3] + le16(0x1E) + [8] + list(b"Joystick") + [6, 0, 24] + le16(256) + [80] + list(b"x" * 80)
    + [7, 79, 24] + le16(-1) + le16(0x41) + [7, 5, 5] + le16(0x70) + le16(300) + [7, 6, 5] + le16(256) + le16(256)
    + [8, 79, 24, 8, 5, 5, 13, 84, 29, 13, 0, 0],
    # Pages copied, and the buffer reached directly within it.
    "pages": [5, 0, 1, 5, 1, 7, 5, 3, 3] + [9] + le16(3990) + le16(20) + [5] + [10] + le16(31990) + le16(10) + [1]
    + [11] + le16(100) + le16(0x1E41) + le16(50) + [12] + le16(8000) + le16(0) + le16(4000),
    # Off the end: a store, load and copy past it, and fills of more cells than
    # the buffer holds (a rectangle whose right edge is left of its left).
    "off_the_end": [9] + le16(31999) + le16(2) + [3] + [10] + le16(32000) + le16(1) + [4]
    + [12] + le16(30000) + le16(0) + le16(4000) + [11] + le16(0) + le16(0x0720) + le16(0xFFFF)
    + [11] + le16(31998) + le16(0x0720) + le16(2) + [11] + le16(0) + le16(0x0720) + le16(16001),
}

def stick(which, x, y, held):
    return [0, which] + le16(x) + le16(y) + [held]


def cal_default():
    """joystick_fuzz's rising thresholds: a start, then five steps, an axis."""
    return [0] + [0, 125, 125, 125, 125, 0] * 2


def direction(cal, was, x, y):
    return [6] + cal + [was] + le16(x) + le16(y)


JOYSTICK_SEEDS = {
    # The test window over readings in all nine directions and at the edges.
    "directions": [1] + sum((stick(0, x, y, held) + direction(cal_default(), 200, x, y)
                             for x, y, held in [(250, 250, 0), (250, 100, 1), (400, 100, 2), (400, 250, 3),
                                                (400, 400, 0), (250, 400, 0), (100, 400, 1), (100, 250, 0),
                                                (100, 100, 0), (375, 125, 0), (125, 375, 0), (800, 800, 3)]), []),
    # Both sticks, readings of the whole port, B pulled out, an axis that
    # never drops, raw reads past the limit and a write elsewhere.
    "port": [0] + stick(0, 3, 1, 2) + [3, 1, 0] + le16(6) + [4] + stick(1, 2, 900, 1) + [5, 4]
    + [3, 0, 0] + le16(3) + [2, 1, 5] + stick(0, 769, 10, 0) + [4, 3, 1, 0] + le16(800) + [2, 0, 4, 5],
    # Any calibration, in any order.
    "calibration": [0] + stick(0, 0, 768, 0) + direction([1] + le16(50) * 2 + le16(100) * 3 + le16(-5) * 5, 9,
                                                         -32768, 32767)
    + direction([0, 50, 0, 75, 0, 0, 0] + [0, 125, 125, 125, 125, 0], 42, 40, 400),
    # Waits for the buttons: held then let go, stick A pulled out, the port
    # emptied.
    "release": [0] + stick(0, 250, 250, 3) + [8, 3, 1, 3, 2, 7, 0, 4] + stick(0, 250, 250, 1)
    + [8, 1, 0x08, 12] + stick(1, 5, 5, 3) + stick(0, 250, 250, 2) + [8, 1, 0x0C, 1] + [8, 0],
    # Setup checks: no port, a readable file, a short one, none with the
    # setup saving, failing, missing, not a program, found as a Linux name.
    "setup": [0, 9, 0, 1] + stick(0, 250, 250, 0) + [9, 1, 2, 9, 2, 3, 9, 0, 4, 9, 0 | 1 << 2, 5, 9, 0 | 2 << 2, 6,
                                                     9, 0 | 3 << 2, 7, 9, 0 | 4 << 2, 8, 9, 0 | 5 << 2, 9, 9,
                                                     3 | 1 << 2, 10],
}

def start(pick, mode=0, status=0, args=(), error=0):
    """machine_fuzz's program start: a name from its table (24 for none), the
    mode, a status (or -1), the launcher's error for a failed start (0 none,
    1 ENOENT, 2 ENOTDIR, 3 ENOMEM, 4 E2BIG, 5 ENOEXEC, 6 EACCES, 7 EPERM,
    8 EIO), the arguments' lengths."""
    out = [9, pick, mode] + ([0] if status == -1 else [1, status]) + [error, len(args)]
    return out + list(args)


def stick_words(plain, shown, looked_at, size, stick, move):
    """machine_fuzz's look at the port's words and an ask of the stick."""
    out = [10, plain, len(shown)] + list(shown) + [len(looked_at)] + list(looked_at) + [size]
    return out + le16(stick) + le16(move)


MACHINE_SEEDS = {
    # Every name of the table, without the program's own folder and with it.
    "starts": sum((start(k, k & 1, k * 3, args=(k % 4,) * (k % 3)) for k in range(25)), [])
    + [8, 2] + sum((start(k, 0, -1 if k % 5 == 0 else k) for k in range(25)), []),
    # Keys with zeros among them, read and looked at, past an empty buffer
    # and a full one; pauses; the cursor on and off the screen.
    "keys": [0, 4, 0, 0x1C, 0x0D, 1, 0, 0x48, 0, 0, 1, 0, 1, 2, 0, 0, 2, 0, 0, 2, 0x41, 0x1E]
    + [0, 19] + [0, 0x20, 0x39] * 19 + [1, 2, 0, 0, 3, 50, 0, 4, 0, 0, 0, 4, 84, 29, 0, 4, 80, 25, 1]
    + [4, 1, 1, 0, 0, 1, 0],
    # Starts that the launcher could not make, for each of its errors, with
    # the current directory named relatively; programs that ended at once.
    "failures": [8, 4 | 8 | 16, 127, 1, 0, 100, 8, 8, 5, 0, 9, 7, 0x10, 8, 8, 126, 1, 0xD0, 0x07]
    + sum((start(k % 3, 0, -1, error=e) for k, e in enumerate(range(9))), []) + [8, 2] + start(10, 1, -1, error=7),
    # The own folder without /proc: each path the start gave, then each
    # argv[0] along each PATH, from the base and from cwd; once with /proc.
    "own_folder": sum(([8, 32, c, e, 0, 1, 0] for c in (0, 1) for e in range(8)), [])
    + sum(([8, 32, c, 0, a, p, 0] for c in (0, 1) for a in range(5) for p in range(3)), [])
    + [8, 32, 0, 1, 1, 1, 1] + sum(([8, 64, a] for a in range(6)), []),
    # The ports, the interrupt flag and the mouse, then all of it without a
    # front end.
    # The port's words with control bytes and bytes past ASCII, whole, cut,
    # in a buffer of one byte and of none; a front end that looks at its
    # stick when asked, one that takes no notice, and none at all.
    # The mouse module's confinement before it found the driver, then with
    # the corners in order, right before left, bottom above top, both.
    "mouse_limit": [11, 0] + le16(0) + le16(0) + le16(10) + le16(10)
    + sum(([11, k == 0] + le16(l) + le16(t) + le16(r) + le16(b)
           for k, (l, t, r, b) in enumerate([(8, 16, 600, 180), (600, 16, 8, 180), (8, 180, 600, 16),
                                             (639, 199, 0, 0), (-5, 300, 700, -40)])), []),
    "stick_words": stick_words(0, b"game port", b"Pad \x01\x7f\xe9 two", 40, 0, 3)
    + stick_words(0, b"x", b"js_event file fifo", 8, 1, -1) + stick_words(1, b"demo\tstick", b"y", 47, 1, 0x7FFF)
    + stick_words(0, b"z", b"", 1, 2, 5) + stick_words(1, b"abc", b"", 0, -5, 0)
    + [8, 1] + stick_words(0, b"no pad \x1b[", b"q", 20, 0, 1),
    "devices": [6, 0x01, 0x02, 7, 6, 0x00, 0x00, 5, 1, 5, 0, 7, 3, 0, 0, 0, 0, 7, 4, 16, 0, 8, 0]
    + [8, 1, 2, 0, 0, 3, 5, 0, 7, 3, 0, 0, 0, 0, 9, 0, 0, 1, 0, 0, 8, 0],
}

def whole_state(x, y, bx, by, held):
    """jsdev_fifo_fuzz's records of every axis and button."""
    return le16(x) + le16(y) + le16(bx) + le16(by) + [held]


def js_records(*recs):
    """Records for jsdev_fifo_fuzz's well-formed sessions (before it masks
    them): value, kind (1 button), number."""
    out = [1 | 2 * 0, len(recs)]
    for value, button, number in recs:
        out += [0, 0, 0, 0] + le16(value) + [1 if button else 0, number]
    return out


FIFO_SEEDS = {
    # Writers one after another: records in pieces, one cut short at the
    # close, bytes that are no records, then a writer with the whole state.
    "writers": [0] + [1] + js_records((32767, False, 0), (1, True, 1), (-20000, False, 3)) + [3, 5, 1]
    + [1] + [3] + js_records((5000, False, 1)) + [2] + [0] + [0, 30] + list(range(30)) + [7]
    + whole_state(1000, -1000, 32767, -32768, 0x0A) + [1, 0] + [8] * 4,
    # A plain file: bytes, then emptied and written again shorter.
    "file": [2] + [0, 120] + [0xAA] * 120 + [9] + whole_state(0, 0, 100, 100, 3) + [1]
    + [0, 0, 0, 0, 1, 0, 1, 0] + [0, 50] + list(range(50)) + [64] + whole_state(7, 7, 7, 7, 0) + [0],
    "missing": [4], "directory": [5], "socket": [6], "device": [7], "device_node": [8],
}

# files_fuzz's names: 0 A.DAT, 1 B.DAT, 2 RO.DAT, 3 LINK.DAT, 4 CHAIN.DAT,
# 5 FAR.DAT, 6 FARRO.DAT, 7 DANGLE.DAT, 8 DIR.DAT, 9 FIFO.DAT, 10 HARD.DAT,
# 11 T.DAT, 12 T1.$$$, 13 T2.$$$, 14 T3.$$$.
def save(name, temp, length=10, fault=0):
    return [0, name, temp, length, fault]


FILES_SEEDS = {
    # A save of every name through each temporary name, leftovers there.
    "saves": [0x0F] + sum((save(k, 12) for k in range(15)), []) + sum((save(k, 13 + k % 2) for k in range(15)), []),
    # The disk failing at each step of a save or losing and spoiling bytes,
    # and saves through names that are no temporary names.
    "faults": [0x01] + sum((save(0, 12, 20, f) for f in range(7)), []) + save(5, 0) + save(1, 2) + save(3, 10),
    # Reads and deletes of every name.
    "reads_deletes": [0x0E] + sum(([2, k, 0] for k in range(15)), []) + sum(([3, k, 0] for k in range(15)), []),
    # Renames, among them a file with another name onto another file system.
    "renames": [0x0B] + [4, 10, 5] + sum(([4, k, (k * 7 + 3) % 15] for k in range(15)), []),
    # Saves cut short by an ending signal.
    "signal": [0x01] + [5, 0, 12, 5, 0, 0, 5, 0, 1, 5, 0, 2] + save(0, 12),
}

# report_fuzz: a head byte (bit 0 stick B, bit 1 CR LF, bit 2 no options
# file, bit 3 a setup's calibration nudged), the file's length / 3, the
# record's first 20 bytes, the rest's steps, the sweep's steps, the text's room.
REPORT_SPECIAL = [0, 1, 2, 751, 752, 767, 768, 250, 500]


def count(v):
    """A count as report_fuzz reads it: a special value, or two bytes."""
    if v in REPORT_SPECIAL:
        return [2 * REPORT_SPECIAL.index(v)]
    for hi in range(18, 256):
        for lo in range(256):
            if ((hi << 8) | lo) % 769 == v:
                return [hi, lo]


def report(head, length, cal, rest, sweep, room=2560):
    out = [head, length // 3] + sum((le16(v) for v in cal), [])
    out += [len(rest)] + sum(rest, [])
    out += [len(sweep)] + sum(sweep, [])
    return out + le16(room - 1)


def rest_run(x, y, times):
    """The rest: a reading at (x, y), then a run of it."""
    return [[0] + count(x) + count(y), [3, times - 1]]


def sweep_at(x, y, op=1, times=None):
    return [op] + count(x) + count(y) + (le16(times - 1) if times else [])


CAL = [0, 125, 250, 375, 500, 0, 125, 250, 375, 500]
SQUARE = [(0, 0), (250, 0), (500, 0), (500, 250), (500, 500), (250, 500), (0, 500), (0, 250), (250, 250)]
REPORT_SEEDS = {
    "square": report(0, 492, CAL, rest_run(250, 250, 120)[:1] + [[3, 118]], [sweep_at(x, y) for x, y in SQUARE]),
    "short_file": report(0, 6, [10, 60, 110, 160, 210] * 2, rest_run(250, 250, 120), [sweep_at(x, y) for x, y in SQUARE]),
    "unordered": report(8, 492, [3, 2] + CAL[2:], rest_run(250, 250, 120), [sweep_at(x, y) for x, y in SQUARE]),
    "no_file_b_crlf": report(1 | 2 | 4, 0, CAL, [[0] + count(300) + count(310), [2, 20], [3, 100]],
                             [sweep_at(300 + dx, 310 + dy) for dx, dy in ((200, 0), (0, 200), (-200, 0), (0, -200))]),
    "still": report(0, 492, CAL, rest_run(250, 250, 120), [sweep_at(250, 250)]),
    "at_limit": report(0, 492, CAL, rest_run(760, 768, 60) + rest_run(768, 768, 60), [sweep_at(768, 768), sweep_at(0, 0)]),
    "long_sweep": report(0, 492, CAL, rest_run(250, 250, 120),
                         [sweep_at(x, y, 7, 4096) for x, y in SQUARE] + [sweep_at(0, 0, 0xFF)]),
    "ends_apart": report(2, 492, CAL, [[0] + count(0) + count(0), [0] + count(768) + count(768)],
                         [sweep_at(0, 768), sweep_at(768, 0)], room=40),
    # The screens' choices after a still report: keys (a, Esc among others,
    # an extended key), then a button held from the start, let go, and
    # clicks on letters and elsewhere.
    "choices_keys": report(16, 492, CAL, rest_run(250, 250, 120), [sweep_at(250, 250)])
    + [0, 0, 6, 0, 2, 0, 5, 0, 3, 7, 6, 1, 0, 1, 4, 0, 4, 9, 8, 6, 2, 3, 0, 1, 3],
    "choices_clicks": report(16, 492, CAL, rest_run(250, 250, 120), [sweep_at(250, 250)])
    + [3, 1, 8, 1, 5, 5, 3, 2, 3, 1, 7, 0, 1, 8, 3, 2, 1, 0, 0, 3, 1, 40, 12],
    # The notices: the report's own lines (two of five), answered by a key;
    # the test's data notice by a click; the no-port notice by a key.
    "notice_lines": report(32, 492, CAL, rest_run(250, 250, 120), [sweep_at(250, 250)])
    + [0b01010, 3, 65, 66, 67, 2, 68, 69, 0, 0, 1, 0x0D, 0x1C],
    "notice_click": report(32, 492, CAL, rest_run(250, 250, 120), [sweep_at(250, 250)])
    + [1, 0, 0, 0, 0, 0, 0],
    "notice_no_port": report(32, 492, CAL, rest_run(250, 250, 120), [sweep_at(250, 250)])
    + [2, 0, 0, 0, 0, 0, 1, 0x1B, 0x01],
}

# jsmap_fuzz: a driver (index into its table), the numbers of axes and of
# buttons, then each axis's code (below 0x80 one of the table's) and each
# button's (below 0xC0 one of the table's, else two bytes of a raw code).
AX = {"x": 0, "y": 1, "z": 2, "rx": 3, "ry": 4, "rz": 5, "throttle": 6, "rudder": 7, "wheel": 8,
      "gas": 9, "brake": 10, "hat_x": 11, "hat_y": 12}
BT = {"trigger": 0, "thumb": 1, "thumb2": 2, "top": 3, "top2": 4, "pinkie": 5, "south": 6, "east": 7,
      "c": 8, "north": 9, "west": 10, "tl": 12, "select": 13, "start": 14, "mode": 15}


def jsmap(driver, axes, buttons):
    out = [driver, len(axes), len(buttons)] + [AX[a] for a in axes]
    for b in buttons:
        out += [0xC0, b & 0xFF, b >> 8] if isinstance(b, int) else [BT[b]]
    return out


PAD_AXES = ["x", "y", "z", "rx", "ry", "rz", "hat_x", "hat_y"]
PAD_BUTTONS = ["south", "east", "north", "west", "tl", "select", "start", "mode"]
JSMAP_SEEDS = {
    "xpad": jsmap(0, PAD_AXES, PAD_BUTTONS),
    "playstation": jsmap(3, PAD_AXES, PAD_BUTTONS),
    # The generic HID driver: the right stick on Z and Rz, buttons in order.
    "hid_generic": jsmap(2, ["x", "y", "z", "rz", "hat_x", "hat_y"], ["west", "south", "east", "north", "tl"]),
    "flight_stick": jsmap(6, ["x", "y", "rz", "throttle", "hat_x", "hat_y"],
                          ["trigger", "thumb", "thumb2", "top", "top2", "pinkie"]),
    # A pad whose driver is not known: its buttons by position.
    "pad_unknown_driver": jsmap(6, ["x", "y", "rx", "ry"], ["south", "east", "west", "north"]),
    "wheel": jsmap(7, ["wheel", "gas", "brake", "z", "rz"], ["trigger", "thumb", 0x2C0]),
}

# jsdev_device_fuzz: flags (bits 0-2 all set: no version; bit 3 no name;
# bits 4-5 the driver link: none, .../drivers/NAME, NAME, an empty last
# part; bit 6 records in step), which map request fails (1 axes, 2 buttons,
# 3 axis map, 4 button map), the driver (0 xpad, 1 microsoft, 2 hid-generic,
# 3 playstation, 4 sony, 5 nintendo, 6 another), the minor number, the
# name, the axis codes (raw below 0x80), the button codes (BTN_MISC + the
# byte below 0x80), then the records.
def device(flags, failing, driver, name, axes, buttons, records, minor=0):
    out = [flags, failing, driver, minor, len(name)] + list(name)
    return out + [len(axes)] + axes + [len(buttons)] + buttons + records


# ABS_X, ABS_Y, ABS_Z, ABS_RX, ABS_RY, ABS_RZ, ABS_HAT0X, ABS_HAT0Y; a pad's
# south, east, north, west, TL, TR, select, start, mode, thumbs.
DEV_PAD_AXES = [0, 1, 2, 3, 4, 5, 0x10, 0x11]
DEV_PAD_BUTTONS = [0x30, 0x31, 0x33, 0x34, 0x36, 0x37, 0x3A, 0x3B, 0x3C, 0x3D, 0x3E]
DEV_PAD_MOVES = (sum((js_record(0, 0x82, k) for k in range(8)), []) + js_record(-32767, 0x82, 2)
                 + js_record(32767, 2, 3) + js_record(-20000, 2, 4) + js_record(1, 1, 2) + js_record(1, 1, 3)
                 + js_record(32767, 2, 5) + js_record(1, 1, 0) + js_record(0, 1, 2))
DEVICE_SEEDS = {
    "pad_xpad": device(0x50, 0, 0, b"console-style pad", DEV_PAD_AXES, DEV_PAD_BUTTONS, DEV_PAD_MOVES),
    "pad_playstation": device(0x50, 0, 3, b"pad", DEV_PAD_AXES, DEV_PAD_BUTTONS, DEV_PAD_MOVES, minor=3),
    # The generic HID driver named alone: the right stick on Z and Rz.
    "pad_hid_generic": device(0x60, 0, 2, b"usb pad", [0, 1, 2, 5, 0x10, 0x11],
                              [0x30, 0x31, 0x32, 0x33, 0x34], DEV_PAD_MOVES, minor=255),
    # A flight stick: throttle and twist rudder feed nothing.
    "flight_stick": device(0x50, 0, 6, b"flight stick", [0, 1, 5, 6, 0x10, 0x11],
                           [0x20, 0x21, 0x22, 0x23, 0x24, 0x25],
                           js_record(32767, 2, 3) + js_record(-32767, 2, 2) + js_record(1, 1, 3)
                           + js_record(-12000, 2, 0)),
    "no_version": device(0x07, 0, 0, b"x", [0, 1], [0x20], []),
    # Maps refused, and no name: a stream's order, stick B from its first record.
    "maps_refused": device(0x48, 3, 0, b"", DEV_PAD_AXES, DEV_PAD_BUTTONS,
                           js_record(100, 2, 0) + js_record(-100, 2, 2) + js_record(1, 1, 3)),
    "buttons_refused": device(0x40, 2, 0, b"y", [0, 1], [0x20, 0x21], js_record(1, 1, 1)),
    # A name past what is asked for, NULs in it, a link with an empty last part.
    "long_name": device(0x70, 0, 1, b"pad\x00tail" + b"n" * 190, DEV_PAD_AXES, DEV_PAD_BUTTONS, DEV_PAD_MOVES),
    # More records than one read takes, and bytes that are none.
    "many": device(0x50, 0, 0, b"pad", DEV_PAD_AXES, DEV_PAD_BUTTONS,
                   sum((js_record(k * 97 - 30000, 2, k % 6) for k in range(700)), [])),
    "strays": device(0x10, 0, 4, b"pad", DEV_PAD_AXES, DEV_PAD_BUTTONS, [0xAA, 0x55] + DEV_PAD_MOVES + [1, 2]),
}

SEEDS = {"dialog_fuzz": DIALOG_SEEDS, "jsdev_fuzz": JSDEV_SEEDS, "term_input_fuzz": TERM_SEEDS,
         "dos_path_fuzz": DOS_SEEDS, "options_fuzz": OPT_SEEDS, "screen_fuzz": SCREEN_SEEDS,
         "joystick_fuzz": JOYSTICK_SEEDS, "machine_fuzz": MACHINE_SEEDS,
         "jsdev_fifo_fuzz": FIFO_SEEDS, "files_fuzz": FILES_SEEDS,
         "report_fuzz": REPORT_SEEDS, "jsmap_fuzz": JSMAP_SEEDS,
         "jsdev_device_fuzz": DEVICE_SEEDS}

for target, seeds in SEEDS.items():
    folder = os.path.join(sys.argv[1], target)
    os.makedirs(folder, exist_ok=True)
    for seed, data in seeds.items():
        with open(os.path.join(folder, seed), "wb") as f:
            f.write(bytes(b & 0xFF for b in data))
