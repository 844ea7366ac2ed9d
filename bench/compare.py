#!/usr/bin/env python3
"""rfdialog and the suite's shell beside dialog and whiptail, on pseudo-terminals
of 80x25.

For each program, the same screens:

  message box      a two-line message
  menu of 10       ten items
  shell's menu     rf's utilities menu beside a three-item --menu
  file selector    on folders of 1,000 and of 100,000 files (dialog --fselect;
                   whiptail has none)

and for each screen:

  complete (ms)    exec to the screen's last change: the last byte written
                   before a quarter of a second without any, so a highlight
                   drawn after the rest is counted (median of RUNS runs)
  bytes            what the program wrote up to then (median)

and, from the message box and the five-item menu:

  bytes per key    what moving the bar in a five-item menu costs (4 Down, 4 Up)
  wake-ups/s       voluntary + nonvoluntary context switches a second while
                   the message box waits for a key
  peak RSS         VmHWM while the message box waits, and once the file
                   selector on 100,000 files is complete

and rfdialog's (or rf's) figures as ratios of dialog's and of whiptail's.

The terminal at the far side answers cursor position requests, as the
programs' probe of REP needs: pyte (python3-pyte) replays everything written
and answers from its cells.  With REP added to it (the last character drawn,
n times more, as xterm does) it stands for a terminal that honours REP, and
the figures are taken so; as pyte is, without REP, it stands for one that
ignores it (the "REP ignored" rows).  pyte replays only when there is a
request to answer, so that it does not hold the reading up.  The message box
is timed twice more: under xterm-256color's entry with its repeat taken out
(so nothing is probed), and on a terminal that answers nothing, which costs
the probe's whole wait.  Run by
bench/compare.sh, which installs dialog, whiptail and pyte when they are
missing.

    bench/compare.py RFDIALOG [RUNS] [IDLE_SECONDS]

RF is the rf beside RFDIALOG.  Figures, not tests: nothing here passes or
fails.
"""
import fcntl
import os
import pty
import re
import select
import shutil
import signal
import statistics
import struct
import subprocess
import sys
import tempfile
import termios
import time

import pyte

RFDIALOG = os.path.abspath(sys.argv[1]) if len(sys.argv) > 1 else "build/default/rfdialog"
RF = os.path.join(os.path.dirname(RFDIALOG), "rf")
RUNS = max(10, int(sys.argv[2])) if len(sys.argv) > 2 else 10
IDLE = float(sys.argv[3]) if len(sys.argv) > 3 else 3.0
QUIET = 0.25  # no output for this long: the drawing is done

TEXT = "Sorry, the file does not exist!"
CHOICES = "(R)eenter name (E)xit"
ITEMS = ["One", "Two", "Three", "Four", "Five"]
TEN = ["Item%d" % i for i in range(1, 11)]
SHELL = ["Joystick test", "Joystick setup", "Quit"]
# The cursor keys as xterm sends them in application mode, which all three ask
# for (and rfdialog reads either way).
DOWN, UP = b"\x1bOB", b"\x1bOA"


def tagged(items):
    return [x for i, t in enumerate(items) for x in (str(i + 1), t)]


# Each screen: program -> argv (run in the folder of the screen), or absent.
SCREENS = [
    ("message box", None, {
        "rfdialog": [RFDIALOG, "msgbox", TEXT, CHOICES],
        "dialog": ["dialog", "--msgbox", TEXT + "\n" + CHOICES, 7, 40],
        "whiptail": ["whiptail", "--msgbox", TEXT + "\n" + CHOICES, 8, 40],
    }),
    ("menu of 10", None, {
        "rfdialog": [RFDIALOG, "menu", 10, 5, 12, 1] + TEN,
        "dialog": ["dialog", "--menu", "Choose", 17, 30, 10] + tagged(TEN),
        "whiptail": ["whiptail", "--menu", "Choose", 18, 30, 10] + tagged(TEN),
    }),
    ("shell's menu", None, {
        "rfdialog": [RF],
        "dialog": ["dialog", "--menu", "Utilities", 10, 30, 3] + tagged(SHELL),
        "whiptail": ["whiptail", "--menu", "Utilities", 11, 30, 3] + tagged(SHELL),
    }),
    ("file selector 1000", 1000, {
        "rfdialog": [RFDIALOG, "select", 5, 7, "Load: ", ".DAT"],
        "dialog": ["dialog", "--fselect", "./", 14, 48],
    }),
    ("file selector 100000", 100000, {
        "rfdialog": [RFDIALOG, "select", 5, 7, "Load: ", ".DAT"],
        "dialog": ["dialog", "--fselect", "./", 14, 48],
    }),
]
MENU5 = {
    "rfdialog": [RFDIALOG, "menu", 10, 5, 12, 1] + ITEMS,
    "dialog": ["dialog", "--menu", "Choose", 12, 30, 5] + tagged(ITEMS),
    "whiptail": ["whiptail", "--menu", "Choose", 14, 30, 5] + tagged(ITEMS),
}
PROGRAMS = ["rfdialog", "dialog", "whiptail"]

ENV = {"TERM": "xterm-256color", "LANG": "C.UTF-8", "LC_ALL": "C.UTF-8"}


class RepScreen(pyte.Screen):
    """pyte's screen with REP (CSI n b): the last graphic character drawn,
    n times more, as xterm does."""

    last = None

    def draw(self, data):
        if data:
            self.last = data[-1]
        super().draw(data)

    def repeat_last(self, count=1, *args, **kwargs):
        if self.last is not None:
            super().draw(self.last * max(1, count))


class RepStream(pyte.ByteStream):
    csi = dict(pyte.ByteStream.csi, b="repeat_last")


class Terminal:
    """The terminal at the far side of a run: pyte replays what the program
    writes and answers its cursor position requests from the cells, as a
    terminal that honours REP (rep=True) or, with pyte's own screen, which
    has no REP, as one that ignores it; with rep=None it answers nothing."""

    def __init__(self, rep):
        self.answers = rep is not None
        self.screen = RepScreen(80, 25) if rep else pyte.Screen(80, 25)
        self.stream = (RepStream if rep else pyte.ByteStream)(self.screen)
        self.replies = []
        self.screen.write_process_input = self.replies.append
        self.backlog = b""

    def feed(self, data):
        # Replayed only once there is a request to answer, so that the
        # replay does not hold up the reading (and the times) in between.
        self.backlog += data
        if not self.answers or b"\x1b[6n" not in self.backlog[-len(data) - 3:]:
            return b""
        self.stream.feed(self.backlog)
        self.backlog = b""
        out = "".join(self.replies).encode()
        self.replies.clear()
        return out


class Run:
    """A program on a pseudo-terminal, everything it writes timestamped."""

    def __init__(self, argv, env=None, cwd=None, rep=True):
        self.terminal = Terminal(rep)
        self.t0 = time.monotonic()
        self.pid, self.fd = pty.fork()
        if self.pid == 0:
            try:
                if cwd:
                    os.chdir(cwd)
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
                answer = self.terminal.feed(data)
                if answer:
                    os.write(self.fd, answer)

    def settle(self, limit=60.0):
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


def fill(folder, count):
    for k in range(count):
        # Names in no particular order, so that nothing comes sorted.
        n = (k * 7919) % count
        open(os.path.join(folder, "F%06d.DAT" % n), "w").close()


def complete(argv, cwd, runs, rep=True, env=None):
    """Median time to the screen's last change and bytes, and the largest
    peak memory, over `runs` fresh runs."""
    times, sizes, peaks = [], [], []
    for _ in range(runs):
        run = Run(argv, cwd=cwd, rep=rep, env=env)
        run.settle()
        times.append(run.chunks[-1][0])
        sizes.append(run.written())
        peaks.append(int(run.status()["VmHWM"].split()[0]))
        run.end()
    return statistics.median(times) * 1000, statistics.median(sizes), max(peaks)


def idle_and_keys(name):
    run = Run(SCREENS[0][2][name])
    run.settle()
    s0, t0 = run.switches(), time.monotonic()
    run.pump(IDLE)
    s1, t1 = run.switches(), time.monotonic()
    wake = (s1 - s0) / (t1 - t0)
    rss = int(run.status()["VmHWM"].split()[0])
    run.end()

    run = Run(MENU5[name])
    run.settle()
    per_key = []
    for key in [DOWN] * 4 + [UP] * 4:
        mark = run.written()
        run.type(key)
        run.settle()
        per_key.append(run.written() - mark)
    run.end()
    return wake, rss, statistics.mean(per_key)


def row(label, values, fmt="%12.1f"):
    out = "%-42s" % label
    for n in PROGRAMS:
        v = values.get(n)
        out += fmt % v if v is not None else "%12s" % "-"
    rf = values.get("rfdialog")
    for peer in ("dialog", "whiptail"):
        p = values.get(peer)
        if rf is None or p is None:
            out += "%11s" % "-"
        else:
            out += "%11s" % ("%.2f" % (rf / p) if p else ("-" if rf == 0 else "inf"))
    print(out)


def main():
    global NO_REP
    work = tempfile.mkdtemp(prefix="rf_compare_")
    try:
        # xterm-256color without rep, compiled into a terminfo folder of the run's own.
        entry = subprocess.run(["infocmp", "-x", ENV["TERM"]], capture_output=True, text=True, check=True).stdout
        entry = re.sub(r"\brep=[^,]*,", "", entry).replace(ENV["TERM"] + "|", ENV["TERM"] + "-norep|", 1)
        subprocess.run(["tic", "-x", "-o", os.path.join(work, "terminfo"), "-"], input=entry, text=True, check=True)
        NO_REP = {"TERMINFO": os.path.join(work, "terminfo"), "TERM": ENV["TERM"] + "-norep"}
        print("%-42s" % "" + "".join("%12s" % n for n in PROGRAMS) + "  rf/dialog  rf/whiptail")
        peaks = {}
        for label, files, argvs in SCREENS:
            folder = os.path.join(work, label.replace(" ", "_").replace("'", ""))
            os.mkdir(folder)
            if files:
                fill(folder, files)
            times, sizes = {}, {}
            for name in PROGRAMS:
                if name in argvs:
                    times[name], sizes[name], peak = complete(argvs[name], folder, RUNS)
                    if files == 100000:
                        peaks[name] = peak / 1024
            row(label + ": complete (ms)", times)
            row(label + ": bytes, REP honoured", sizes, "%12.0f")
            if files != 100000:
                # The peers write the same whatever the terminal does with REP.
                ignored = dict(sizes)
                ignored["rfdialog"] = complete(argvs["rfdialog"], folder, RUNS, rep=False)[1]
                row(label + ": bytes, REP ignored", ignored, "%12.0f")
            if label == "message box":
                # What the probe costs: the start under the same entry
                # without its repeat (nothing to probe), and on a terminal
                # that never answers.
                plain = dict(times)
                plain["rfdialog"] = complete(argvs["rfdialog"], folder, RUNS, env=NO_REP)[0]
                row(label + ": complete, entry without rep (ms)", plain)
                silent = dict(times)
                silent["rfdialog"] = complete(argvs["rfdialog"], folder, RUNS, rep=None)[0]
                row(label + ": complete, no answer (ms)", silent)
            if files:
                shutil.rmtree(folder)
        wake, rss, keys = {}, {}, {}
        for name in PROGRAMS:
            wake[name], rss[name], keys[name] = idle_and_keys(name)
        row("menu of 5: bytes per key", keys)
        row("message box: wake-ups/s idle", wake)
        row("message box: peak RSS (KiB)", rss, "%12.0f")
        row("file selector 100000: peak (MB)", peaks)
        print("(%d runs a screen, median; %.0f s idle; TERM=%s; the shell's menu is rf against a"
              " three-item --menu; %d cores)" % (RUNS, IDLE, ENV["TERM"], os.cpu_count()))
    finally:
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()
