#!/usr/bin/env python3
"""A quick click that ends a dialog leaves nothing for the shell.

rfdialog runs on a pseudo-terminal (RF_TTY) whose far side this script plays
as a terminal would (python3-pyte shows where the message box's choices are): it answers cursor position requests, and clicks a dialog
with a press and, 30 ms later, its release, as a quick click comes.  When
the program turns mouse reporting off, the terminal has still sent one more
report (a move) before it takes that in.  Once rfdialog has ended, nothing
may wait to be read on the terminal and nothing may have been echoed: no
mouse report reaches whatever reads the terminal next.

usage: rfdialog_click.py RFDIALOG
"""
import os
import select
import subprocess
import sys
import tempfile
import termios
import time

import pyte

RFDIALOG = os.path.abspath(sys.argv[1])
MOUSE_ON, MOUSE_OFF = b"\x1b[?1006h", b"\x1b[?1000l"
ASK = b"\x1b[6n"

# Each dialog, the cell clicked (0-based column, row) and the answer.
CASES = [
    ("menu", ["menu", "10", "5", "12", "1", "One", "Two", "Three"], (12, 7), "3"),
    ("bar", ["bar", "0", "1", "File", "Edit", "View"], (8, 0), "2"),
    ("msgbox", ["msgbox", "Go on?", "(Y)es (N)o"], None, "89"),
]


class Terminal:
    def __init__(self, argv, folder):
        self.master, self.slave = os.openpty()
        env = dict(os.environ, TERM="xterm-256color", RF_TTY=os.ttyname(self.slave), LANG="C.UTF-8",
                   LC_ALL="C.UTF-8")
        env.pop("TMUX", None)
        self.out = open(os.path.join(folder, "out"), "w+")
        self.proc = subprocess.Popen([RFDIALOG] + argv, cwd=folder, env=env, stdin=subprocess.DEVNULL,
                                     stdout=self.out, stderr=subprocess.DEVNULL, start_new_session=True)
        self.seen = b""
        self.answered = 0
        self.on_mouse_off = None

    def pump(self, seconds):
        end = time.monotonic() + seconds
        while True:
            left = end - time.monotonic()
            if left <= 0:
                return
            r, _, _ = select.select([self.master], [], [], left)
            if not r:
                continue
            try:
                data = os.read(self.master, 65536)
            except OSError:
                return
            before = len(self.seen)
            self.seen += data
            # A report sent before the terminal took in the order to stop.
            if self.on_mouse_off and MOUSE_OFF in self.seen[max(0, before - 8):]:
                os.write(self.master, self.on_mouse_off)
                self.on_mouse_off = None
            # Below the top row, where an answer is no key.
            while self.seen.count(ASK) > self.answered:
                os.write(self.master, b"\x1b[2;2R")
                self.answered += 1

    def wait_for(self, needle, seconds=10):
        end = time.monotonic() + seconds
        while needle not in self.seen:
            if time.monotonic() > end:
                raise AssertionError("never written: %r" % needle)
            self.pump(0.05)

    def click(self, column, row):
        x, y = column + 1, row + 1
        os.write(self.master, b"\x1b[<0;%d;%dM" % (x, y))
        self.pump(0.03)
        os.write(self.master, b"\x1b[<0;%d;%dm" % (x, y))

    def left_for_the_shell(self):
        """What waits to be read on the terminal after the program."""
        attrs = termios.tcgetattr(self.slave)
        attrs[3] &= ~(termios.ICANON | termios.ECHO)
        attrs[6][termios.VMIN] = 0
        attrs[6][termios.VTIME] = 0
        termios.tcsetattr(self.slave, termios.TCSANOW, attrs)
        os.set_blocking(self.slave, False)
        try:
            return os.read(self.slave, 4096)
        except BlockingIOError:
            return b""


def main():
    failures = []
    for name, argv, cell, answer in CASES:
        with tempfile.TemporaryDirectory() as folder:
            t = Terminal(argv, folder)
            try:
                t.wait_for(MOUSE_ON)
                t.pump(0.3)  # the dialog drawn and waiting
                t.on_mouse_off = b"\x1b[<35;40;12M"
                if cell is None:
                    # The message box's first choice, where the screen shows it.
                    screen = pyte.Screen(80, 25)
                    pyte.ByteStream(screen).feed(t.seen)
                    row = next(r for r, line in enumerate(screen.display) if "(Y)es" in line)
                    cell = (screen.display[row].index("(Y)es") + 1, row)
                t.click(*cell)
                end = time.monotonic() + 10
                while t.proc.poll() is None and time.monotonic() < end:
                    t.pump(0.05)
                t.pump(0.2)  # anything echoed after the end
                rc = t.proc.wait(timeout=5)
                t.out.seek(0)
                got = t.out.read().strip()
                left = t.left_for_the_shell()
                tail = t.seen[t.seen.rfind(b"\x1b[?1049l"):]
                if rc != 0 or got != answer:
                    failures.append("%s: status %d, answer %r (expected %r)" % (name, rc, got, answer))
                if left:
                    failures.append("%s: left for the shell: %r" % (name, left))
                if b"[<" in tail:
                    failures.append("%s: echoed after the end: %r" % (name, tail))
            finally:
                if t.proc.poll() is None:
                    t.proc.kill()
                    t.proc.wait()
                os.close(t.master)
                os.close(t.slave)
    for f in failures:
        print("FAIL " + f)
    if failures:
        sys.exit(1)
    print("PASS")


if __name__ == "__main__":
    main()
