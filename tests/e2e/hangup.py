#!/usr/bin/env python3
"""The terminal going away under a program, without a hang-up signal.

Each program is started on a pseudo-terminal named by RF_TTY that is not its
controlling terminal, so closing the far side sends it no SIGHUP; it must see
the end of the terminal by itself, leave no half-made file and exit with
status 2, saying so on standard error.

usage: hangup.py BUILD_DIR LAUNCH_TOKEN
"""
import os
import select
import subprocess
import sys
import tempfile
import time


def wait_output(master, needle, seconds=10):
    """Reads the far side until `needle` has been written."""
    seen = b""
    deadline = time.monotonic() + seconds
    while needle not in seen:
        left = deadline - time.monotonic()
        if left <= 0:
            raise AssertionError("never written: %r; written: %r" % (needle, seen[-300:]))
        r, _, _ = select.select([master], [], [], left)
        if r:
            seen += os.read(master, 65536)
    return seen


def run(name, argv, needle, folder, keys=(), env_extra=None):
    master, slave = os.openpty()
    os.set_blocking(master, True)
    env = dict(os.environ, TERM="xterm", RF_TTY=os.ttyname(slave), LANG="C.UTF-8")
    env.pop("TMUX", None)
    env.update(env_extra or {})
    err = open(os.path.join(folder, "err"), "w+")
    proc = subprocess.Popen(argv, cwd=folder, env=env, stdin=subprocess.DEVNULL,
                            stdout=subprocess.DEVNULL, stderr=err, start_new_session=True)
    try:
        wait_output(master, needle)
        os.close(slave)  # the program has it open now
        slave = -1
        for k, after in keys:
            os.write(master, k)
            wait_output(master, after)
        os.close(master)
        master = -1
        try:
            rc = proc.wait(timeout=10)
        except subprocess.TimeoutExpired:
            raise AssertionError("%s: still running 10 s after its terminal went away" % name)
        err.seek(0)
        said = err.read()
        if rc != 2 or "the terminal has gone away" not in said:
            raise AssertionError("%s: status %d, stderr %r" % (name, rc, said))
        left = [f for f in os.listdir(folder) if f not in ("err", "DATA.TXT")]
        if left:
            raise AssertionError("%s: files left behind: %r" % (name, left))
        print("ok:", name)
    finally:
        if master >= 0:
            os.close(master)
        if slave >= 0:
            os.close(slave)
        if proc.poll() is None:
            proc.kill()
            proc.wait()
        err.close()


def main():
    build, token = os.path.abspath(sys.argv[1]), sys.argv[2]
    failures = 0
    scenarios = [
        ("rfdialog waiting in a message box", [build + "/rfdialog", "msgbox", "Hello", "(O)k"], b"Hello", []),
        # A save that cannot be done (a folder holds the name) asks Retry/Exit.
        ("rfdialog at a save's Retry question",
         [build + "/rfdialog", "save", "Save as", ".TXT", "DATA", "/etc/hostname"], b"Save as",
         [(b"\r", b"Unable to Save!")]),
        ("rf at its menu", [build + "/rf"], b"Joystick test", []),
        ("joytest at its notice", [build + "/joytest", token], b"joystick", []),
        ("joysetup at its notice", [build + "/joysetup"], b"joystick", []),
    ]
    for name, argv, needle, keys in scenarios:
        with tempfile.TemporaryDirectory() as folder:
            if "save" in argv:
                os.mkdir(os.path.join(folder, "DATA.TXT"))
            try:
                run(name, argv, needle, folder, keys, {"RF_JOYSTICK": "none"})
            except AssertionError as e:
                print("FAIL:", e)
                failures += 1
    sys.exit(1 if failures else 0)


main()
