#!/usr/bin/env python3
"""Wake-ups of the joystick report on a pseudo-terminal of 80x25.

Runs joystat with the demo stick (or RF_JOYSTICK as set), measures wake-ups
(context switches) a second in its live view, then measures stick A and
measures them again on the report screen, which shows nothing live.

    bench/report_idle.py [JOYSTAT] [SECONDS]

Figures, not tests: nothing here passes or fails.
"""
import fcntl
import os
import pty
import select
import signal
import struct
import sys
import tempfile
import termios
import time

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
JOYSTAT = os.path.abspath(sys.argv[1]) if len(sys.argv) > 1 else os.path.join(ROOT, "build/default/joystat")
WINDOW = float(sys.argv[2]) if len(sys.argv) > 2 else 3.0


class Run:
    def __init__(self, workdir):
        self.pid, self.fd = pty.fork()
        if self.pid == 0:
            os.chdir(workdir)
            os.environ.setdefault("RF_JOYSTICK", "demo")
            os.environ["TERM"] = "xterm-256color"
            os.execv(JOYSTAT, [JOYSTAT])
        fcntl.ioctl(self.fd, termios.TIOCSWINSZ, struct.pack("HHHH", 25, 80, 0, 0))
        self.seen = b""

    def pump(self, seconds):
        end = time.monotonic() + seconds
        while (left := end - time.monotonic()) > 0:
            r, _, _ = select.select([self.fd], [], [], left)
            if r:
                try:
                    self.seen += os.read(self.fd, 65536)
                except OSError:
                    return

    def wait_for(self, text, limit=10.0):
        end = time.monotonic() + limit
        while text.encode() not in self.seen and time.monotonic() < end:
            self.pump(0.05)
        found = text.encode() in self.seen
        self.seen = b""
        return found

    def switches(self):
        total = 0
        with open("/proc/%d/status" % self.pid) as f:
            for line in f:
                if line.startswith(("voluntary_ctxt_switches", "nonvoluntary_ctxt_switches")):
                    total += int(line.split()[1])
        return total

    def per_second(self, seconds):
        before = self.switches()
        self.pump(seconds)
        return (self.switches() - before) / seconds

    def end(self):
        os.kill(self.pid, signal.SIGTERM)
        os.waitpid(self.pid, 0)


def main():
    with tempfile.TemporaryDirectory() as work:
        run = Run(work)
        if not run.wait_for("(A)"):
            sys.exit("joystat showed no live view")
        run.pump(0.5)
        live = run.per_second(WINDOW)
        os.write(run.fd, b"a")
        run.pump(3.5)  # the rest
        os.write(run.fd, b"\r")  # the sweep ends, unless the demo ended it
        if not run.wait_for("(N)ew"):
            sys.exit("joystat showed no report")
        run.pump(0.5)
        report = run.per_second(WINDOW)
        run.end()
    print("live view: %.1f wake-ups a second" % live)
    print("report screen: %.1f wake-ups a second" % report)


if __name__ == "__main__":
    main()
