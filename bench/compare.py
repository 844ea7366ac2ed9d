#!/usr/bin/env python3
"""rfdialog beside dialog and whiptail, on pseudo-terminals of 80x25.

For each program, the same message box and the same menu:

  time to drawn   exec to the last byte of the first drawing (median of runs)
  bytes to draw   what the program wrote up to then
  bytes per key   what moving the bar in a five-item menu costs (4 Down, 4 Up)
  wake-ups/s      voluntary + nonvoluntary context switches a second while
                  the message box waits for a key
  peak RSS        VmHWM while the message box waits

and rfdialog's figures as ratios of dialog's and of whiptail's.  Run by
bench/compare.sh, which installs dialog and whiptail when they are missing.

    bench/compare.py RFDIALOG [RUNS] [IDLE_SECONDS]

Figures, not tests: nothing here passes or fails.
"""
import fcntl
import os
import pty
import select
import signal
import statistics
import struct
import sys
import termios
import time

RFDIALOG = os.path.abspath(sys.argv[1]) if len(sys.argv) > 1 else "build/default/rfdialog"
RUNS = int(sys.argv[2]) if len(sys.argv) > 2 else 10
IDLE = float(sys.argv[3]) if len(sys.argv) > 3 else 3.0
QUIET = 0.25  # no output for this long: the drawing is done

TEXT = "Sorry, the file does not exist!"
CHOICES = "(R)eenter name (E)xit"
ITEMS = ["One", "Two", "Three", "Four", "Five"]
# The cursor keys as xterm sends them in application mode, which all three ask
# for (and rfdialog reads either way).
DOWN, UP = b"\x1bOB", b"\x1bOA"

PROGRAMS = {
    "rfdialog": {
        "msgbox": [RFDIALOG, "msgbox", TEXT, CHOICES],
        "menu": [RFDIALOG, "menu", 10, 5, 12, 1] + ITEMS,
    },
    "dialog": {
        "msgbox": ["dialog", "--msgbox", TEXT + "\n" + CHOICES, 7, 40],
        "menu": ["dialog", "--menu", "Choose", 12, 30, 5] + [x for i, t in enumerate(ITEMS) for x in (str(i + 1), t)],
    },
    "whiptail": {
        "msgbox": ["whiptail", "--msgbox", TEXT + "\n" + CHOICES, 8, 40],
        "menu": ["whiptail", "--menu", "Choose", 14, 30, 5] + [x for i, t in enumerate(ITEMS) for x in (str(i + 1), t)],
    },
}

ENV = {"TERM": "xterm-256color", "LANG": "C.UTF-8", "LC_ALL": "C.UTF-8"}


class Run:
    """A program on a pseudo-terminal, everything it writes timestamped."""

    def __init__(self, argv, env=None):
        self.t0 = time.monotonic()
        self.pid, self.fd = pty.fork()
        if self.pid == 0:
            try:
                os.environ.pop("COLORTERM", None)
                os.environ.update(ENV)
                os.environ.update(env or {})
                fd = os.open("/dev/tty", os.O_RDWR)
                fcntl.ioctl(fd, termios.TIOCSWINSZ, struct.pack("HHHH", 25, 80, 0, 0))
                os.close(fd)
                os.execvp(argv[0], [str(a) for a in argv])
            finally:
                os._exit(127)
        self.chunks = []  # (time since t0, bytes)

    def pump(self, seconds):
        end = time.monotonic() + seconds
        while True:
            left = end - time.monotonic()
            if left <= 0:
                return True
            r, _, _ = select.select([self.fd], [], [], left)
            if r:
                try:
                    data = os.read(self.fd, 65536)
                except OSError:
                    return False
                if not data:
                    return False
                self.chunks.append((time.monotonic() - self.t0, data))

    def settle(self, limit=10.0):
        """Waits for output followed by QUIET seconds of none."""
        start = time.monotonic()
        while time.monotonic() - start < limit:
            mark = len(self.chunks)
            if not self.pump(QUIET):
                break
            if self.chunks and len(self.chunks) == mark:
                return
        raise SystemExit("%s: no quiet drawing within %.0f s" % (self.pid, limit))

    def written(self):
        return sum(len(d) for _, d in self.chunks)

    def status(self):
        fields = {}
        with open("/proc/%d/status" % self.pid) as f:
            for line in f:
                k, _, v = line.partition(":")
                fields[k] = v.strip()
        return fields

    def switches(self):
        s = self.status()
        return int(s["voluntary_ctxt_switches"]) + int(s["nonvoluntary_ctxt_switches"])

    def type(self, data):
        os.write(self.fd, data)

    def end(self):
        try:
            os.kill(self.pid, signal.SIGTERM)
        except ProcessLookupError:
            pass
        self.pump(0.2)
        try:
            os.kill(self.pid, signal.SIGKILL)
        except ProcessLookupError:
            pass
        os.waitpid(self.pid, 0)
        os.close(self.fd)


def measure(name, argvs):
    times, sizes = [], []
    wake, rss = None, None
    for i in range(RUNS):
        run = Run(argvs["msgbox"])
        run.settle()
        times.append(run.chunks[-1][0])
        sizes.append(run.written())
        if i == 0:
            s0, t0 = run.switches(), time.monotonic()
            run.pump(IDLE)
            s1, t1 = run.switches(), time.monotonic()
            wake = (s1 - s0) / (t1 - t0)
            rss = int(run.status()["VmHWM"].split()[0])
        run.end()

    run = Run(argvs["menu"])
    run.settle()
    per_key = []
    for key in [DOWN] * 4 + [UP] * 4:
        mark = run.written()
        run.type(key)
        run.settle()
        per_key.append(run.written() - mark)
    run.end()
    return {
        "time to drawn (ms)": statistics.median(times) * 1000,
        "bytes to draw": statistics.median(sizes),
        "bytes per key": statistics.mean(per_key),
        "wake-ups/s idle": wake,
        "peak RSS (KiB)": rss,
    }


def main():
    results = {}
    for name, argvs in PROGRAMS.items():
        results[name] = measure(name, argvs)
    names = list(results)
    keys = list(results[names[0]])
    print("%-20s" % "" + "".join("%12s" % n for n in names) + "  rf/dialog  rf/whiptail")
    for k in keys:
        row = "%-20s" % k
        for n in names:
            row += "%12.1f" % results[n][k]
        rf = results["rfdialog"][k]
        for peer in ("dialog", "whiptail"):
            p = results[peer][k]
            row += "%11s" % ("%.2f" % (rf / p) if p else ("-" if rf == 0 else "inf"))
        print(row)
    print("(message box: %r / %r; %d runs for time and bytes, %.0f s idle; TERM=%s)"
          % (TEXT, CHOICES, RUNS, IDLE, ENV["TERM"]))


if __name__ == "__main__":
    main()
