#!/usr/bin/env python3
"""Writes starting inputs for dialog_fuzz into a folder: one a dialog, each
laid out byte by byte as the harness reads its input, so that the fuzzer
starts from runs that reach deep into each dialog."""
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


SEEDS = {
    # 140 matching files: the list scrolls by keys and by the pointer pushed
    # against its ends, and only 99 are listed.
    "select_many": [5] + many(140) + args(0) + keys(*["down"] * 30)
    + [0x23, 100, 240, 0x23, 100, 250, 0x23, 100, 40, 0x23, 100, 30] + keys("enter"),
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

folder = sys.argv[1]
os.makedirs(folder, exist_ok=True)
for seed, data in SEEDS.items():
    with open(os.path.join(folder, seed), "wb") as f:
        f.write(bytes(b & 0xFF for b in data))
