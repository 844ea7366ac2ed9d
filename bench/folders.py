#!/usr/bin/env python3
"""Measures how long the file selector takes to open on large folders.

For each folder size it fills a fresh folder with that many files, all of
the listed type, starts `rfdialog select` there on
a pseudo-terminal of 80x25 and times it from the start to the moment the
first listed name is on the screen, over RUNS runs after one that warms the
directory cache. It prints the median and the worst time and the program's
peak memory (VmHWM) at that moment, the largest over the runs.

    bench/folders.py [RFDIALOG] [SIZES...]     # default sizes 10000 100000

Figures, not tests: nothing here passes or fails.
"""
import fcntl
import os
import pty
import select
import shutil
import signal
import statistics
import struct
import sys
import tempfile
import termios
import time

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
RFDIALOG = os.path.abspath(sys.argv[1]) if len(sys.argv) > 1 else os.path.join(ROOT, "build/default/rfdialog")
SIZES = [int(a) for a in sys.argv[2:]] or [10000, 100000]
RUNS = 10


FIRST = "ABCDEFGH"  # sorts first; no letter repeats, so the terminal gets it as written


def fill(folder, count):
    open(os.path.join(folder, FIRST + ".DAT"), "w").close()
    for k in range(count - 1):
        # Names in no particular order, so that nothing comes sorted.
        n = (k * 7919) % (count - 1)
        open(os.path.join(folder, "F%06d.DAT" % n), "w").close()


def peak_kb(pid):
    try:
        with open("/proc/%d/status" % pid) as f:
            for line in f:
                if line.startswith("VmHWM:"):
                    return int(line.split()[1])
    except OSError:
        pass
    return 0


def one_run(folder, first):
    start = time.monotonic()
    pid, fd = pty.fork()
    if pid == 0:
        fcntl.ioctl(0, termios.TIOCSWINSZ, struct.pack("HHHH", 25, 80, 0, 0))
        os.chdir(folder)
        os.execv(RFDIALOG, [RFDIALOG, "select", "5", "7", "Load: ", ".DAT"])
    seen = b""
    shown = None
    peak = 0
    while time.monotonic() - start < 30:
        r, _, _ = select.select([fd], [], [], 0.5)
        if not r:
            continue
        try:
            seen += os.read(fd, 65536)
        except OSError:
            break
        if first.encode() in seen:
            shown = time.monotonic() - start
            peak = peak_kb(pid)
            break
    os.write(fd, b"\x1b")
    try:
        for _ in range(50):
            if os.waitpid(pid, os.WNOHANG)[0] == pid:
                break
            time.sleep(0.02)
        else:
            os.kill(pid, signal.SIGKILL)
            os.waitpid(pid, 0)
    except ChildProcessError:
        pass
    os.close(fd)
    return shown, peak


def main():
    if not os.access(RFDIALOG, os.X_OK):
        raise SystemExit("no rfdialog at %s (build it first)" % RFDIALOG)
    print("file selector opening on large folders (%s; %d cores)" % (RFDIALOG, os.cpu_count()))
    for count in SIZES:
        folder = tempfile.mkdtemp(prefix="rf_folders_")
        try:
            fill(folder, count)
            one_run(folder, FIRST)  # warms the directory cache
            times, peaks = [], []
            for _ in range(RUNS):
                shown, peak = one_run(folder, FIRST)
                if shown is None:
                    raise SystemExit("%d files: the list never showed" % count)
                times.append(shown)
                peaks.append(peak)
            print("  %7d files: first name shown after %6.1f ms (median of %d, worst %6.1f ms),"
                  " peak memory %6.1f MB" % (count, statistics.median(times) * 1000, RUNS,
                                             max(times) * 1000, max(peaks) / 1024))
        finally:
            shutil.rmtree(folder)


main()
