#!/usr/bin/env python3
"""Measures the joystick test utility on a pseudo-terminal of 80x25.

Prints: CPU and wake-ups (context switches) per second with a still stick,
with a notice waiting and with a moving stick, and the system calls a still
stick costs (strace, where installed); bytes written to the terminal: the
first burst (which holds the whole notice), per second with a still stick and
per readout change; key-to-screen latency.

    bench/measure.py [JOYTEST] [TOKEN] [SECONDS]

Figures, not tests: nothing here passes or fails.
"""
import fcntl
import os
import pty
import select
import shutil
import signal
import struct
import subprocess
import sys
import tempfile
import termios
import time

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
JOYTEST = os.path.abspath(sys.argv[1]) if len(sys.argv) > 1 else os.path.join(ROOT, "build/default/joytest")
TOKEN = sys.argv[2] if len(sys.argv) > 2 else "RF7q2"
WINDOW = float(sys.argv[3]) if len(sys.argv) > 3 else 5.0
TICK = os.sysconf("SC_CLK_TCK")


def js_event(value, kind, number):
    return struct.pack("<IhBB", 0, value, kind, number)


class Run:
    """joytest on a pseudo-terminal, with everything it writes timestamped."""

    def __init__(self, env, workdir):
        self.pid, self.fd = pty.fork()
        if self.pid == 0:
            os.chdir(workdir)
            os.environ.update(env)
            os.execv(JOYTEST, [JOYTEST, TOKEN])
        fcntl.ioctl(self.fd, termios.TIOCSWINSZ, struct.pack("HHHH", 25, 80, 0, 0))
        self.chunks = []  # (time, bytes)

    def pump(self, seconds):
        end = time.monotonic() + seconds
        while True:
            left = end - time.monotonic()
            if left <= 0:
                return
            r, _, _ = select.select([self.fd], [], [], left)
            if r:
                try:
                    data = os.read(self.fd, 65536)
                except OSError:
                    return
                self.chunks.append((time.monotonic(), data))

    def output_since(self, t):
        return b"".join(d for (at, d) in self.chunks if at >= t)

    def wait_for(self, text, limit=5.0):
        start = time.monotonic()
        while time.monotonic() - start < limit:
            if text.encode() in b"".join(d for _, d in self.chunks):
                return True
            self.pump(0.02)
        raise SystemExit("did not see %r" % text)

    def cpu_seconds(self):
        with open("/proc/%d/stat" % self.pid) as f:
            fields = f.read().rsplit(")", 1)[1].split()
        return (int(fields[11]) + int(fields[12])) / TICK

    def switches(self):
        n = 0
        with open("/proc/%d/status" % self.pid) as f:
            for line in f:
                if line.startswith(("voluntary_ctxt_switches", "nonvoluntary_ctxt_switches")):
                    n += int(line.split()[1])
        return n

    def cpu_per_second(self, seconds):
        c0, s0, t0 = self.cpu_seconds(), self.switches(), time.monotonic()
        mark = len(self.chunks)
        self.pump(seconds)
        c1, s1, t1 = self.cpu_seconds(), self.switches(), time.monotonic()
        written = sum(len(d) for _, d in self.chunks[mark:])
        self.wakeups = (s1 - s0) / (t1 - t0)
        return (c1 - c0) / (t1 - t0), written / (t1 - t0)

    def type(self, data):
        os.write(self.fd, data)

    def system_calls(self, seconds):
        """System calls of each kind over `seconds`, counted by strace
        attached to the program (None without strace)."""
        strace = shutil.which("strace")
        if strace is None:
            return None
        out = tempfile.NamedTemporaryFile(prefix="rf_strace_", delete=False)
        out.close()
        tracer = subprocess.Popen([strace, "-c", "-q", "-o", out.name, "-p", str(self.pid)])
        self.pump(seconds)
        tracer.send_signal(signal.SIGINT)
        tracer.wait()
        calls = {}
        with open(out.name) as f:
            for line in f:
                parts = line.split()
                # % time, seconds, usecs/call, calls, [errors,] syscall
                if len(parts) >= 5 and parts[0][0].isdigit() and parts[-1] != "total":
                    calls[parts[-1]] = int(parts[3])
        os.unlink(out.name)
        return calls

    # Time from a key until the terminal shows the first byte in answer.
    def latency(self, data, limit=1.0):
        mark = len(self.chunks)
        t0 = time.monotonic()
        self.type(data)
        while time.monotonic() - t0 < limit:
            self.pump(0.001)
            if len(self.chunks) > mark:
                return self.chunks[mark][0] - t0
        return None

    def end(self):
        try:
            os.kill(self.pid, signal.SIGTERM)
        except ProcessLookupError:
            pass
        os.waitpid(self.pid, 0)
        os.close(self.fd)


def frames(chunks, gap=0.005):
    """Output bursts split where nothing came for `gap` seconds."""
    out, last = [], None
    for at, d in chunks:
        if last is None or at - last > gap:
            out.append(b"")
        out[-1] += d
        last = at
    return out


def main():
    work = tempfile.mkdtemp(prefix="rf_bench_")
    try:
        fifo = os.path.join(work, "js")
        os.mkfifo(fifo)
        feed = os.open(fifo, os.O_RDWR | os.O_NONBLOCK)
        os.write(feed, js_event(0, 0x82, 0) + js_event(0, 0x82, 1))

        # A notice waiting (the options file is missing), then a still stick.
        run = Run({"RF_JOYSTICK": fifo}, work)
        run.wait_for("Data file is missing!")
        run.pump(0.3)
        first = frames(run.chunks)
        print("first burst (the screen with the notice): %6d bytes" % len(first[0]))
        print("start-up output up to the notice:      %6d bytes in %d burst(s)"
              % (sum(map(len, first)), len(first)))
        cpu, rate = run.cpu_per_second(WINDOW)
        print("notice waiting:             CPU %5.2f %%  %8.1f bytes/s  %6.1f wake-ups/s"
              % (cpu * 100, rate, run.wakeups))
        lat = [run.latency(b" ")]
        run.wait_for("Hit any key to Exit")
        run.pump(0.5)
        cpu, rate = run.cpu_per_second(WINDOW)
        print("still stick:                CPU %5.2f %%  %8.1f bytes/s  %6.1f wake-ups/s"
              % (cpu * 100, rate, run.wakeups))
        calls = run.system_calls(WINDOW)
        if calls is None:
            print("still stick: system calls a second: strace is not installed")
        else:
            print("still stick:                %6.1f system calls/s (%s)"
                  % (sum(calls.values()) / WINDOW, ", ".join("%s %d" % kv for kv in sorted(calls.items()))))
        mark = len(run.chunks)
        os.write(feed, js_event(16384, 0x02, 0))
        run.pump(0.3)
        change = frames(run.chunks[mark:])
        print("one readout change (X 250 -> 375):     %6d bytes in %d frame(s)"
              % (sum(map(len, change)), len(change)))
        mark = len(run.chunks)
        os.write(feed, js_event(1, 0x01, 0))
        run.pump(0.3)
        print("one button change:                     %6d bytes"
              % sum(len(d) for _, d in run.chunks[mark:]))
        run.end()
        os.close(feed)

        # Key-to-screen latency in a notice, over fresh runs.
        for _ in range(4):
            run = Run({"RF_JOYSTICK": "demo"}, work)
            run.wait_for("Data file is missing!")
            run.pump(0.5)  # let it settle into waiting
            lat.append(run.latency(b"x"))
            run.end()
        clicks = []
        for _ in range(3):
            run = Run({"RF_JOYSTICK": "demo"}, work)
            run.wait_for("Data file is missing!")
            run.pump(0.5)
            clicks.append(run.latency(b"\x1b[<0;30;11M\x1b[<0;30;11m"))
            run.end()
        ms = sorted(x * 1000 for x in lat if x is not None)
        print("key to screen in a notice:  min %.1f ms, max %.1f ms over %d keys" % (ms[0], ms[-1], len(ms)))
        ms = sorted(x * 1000 for x in clicks if x is not None)
        print("click to screen in a notice: min %.1f ms, max %.1f ms over %d clicks" % (ms[0], ms[-1], len(ms)))

        # A moving stick: the demo.
        run = Run({"RF_JOYSTICK": "demo"}, work)
        run.wait_for("Data file is missing!")
        run.type(b" ")
        run.wait_for("Hit any key to Exit")
        run.pump(0.5)
        mark = len(run.chunks)
        cpu, rate = run.cpu_per_second(WINDOW)
        n = len(frames(run.chunks[mark:]))
        print("moving stick (demo):        CPU %5.2f %%  %8.1f bytes/s, %.1f frames/s  %6.1f wake-ups/s"
              % (cpu * 100, rate, n / WINDOW, run.wakeups))
        run.end()
        print("(CPU from /proc in %d ms ticks over %.0f s windows)" % (1000 // TICK, WINDOW))
    finally:
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()
