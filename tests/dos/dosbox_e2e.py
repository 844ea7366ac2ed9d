#!/usr/bin/env python3
"""End-to-end runs of the DOS programs in DOSBox, one case a call.

Each case copies the programs it needs from the dos build into a fresh
folder, mounts it as drive C: and runs an autoexec that ends with EXIT.
DOSBox itself always exits 0, so everything is judged from the files the
programs leave in the folder: TICKRUN's record (the exit status and
snapshots of the screen taken from the timer tick while a program runs),
SCRDUMP's screen dumps, and what the stand-in RF.EXE recorded when the
utility handed control back to it.

Mouse clicks and DOSBox's virtual stick need a window: those cases start
their own Xvfb and drive DOSBox with xdotool (tests/dos/conf/mapper-stick.txt
binds keys to the stick's axes and first button).

With --emulator dosbox-x the same cases run in a second emulator, the
DOSBox-X build of the npm package `emulators`, headless under node
(emulator/run.js): the folder's files go into its drive and come back out
when the autoexec has ended, and every screen a case checks must also be
among the pictures DOSBox-X showed (Frames).  The cases that need a window
are DOSBox's alone.

Exit status: 0 passed, 1 failed, 77 skipped (DOSBox, node, Xvfb or xdotool missing).
"""
import argparse
import ctypes
import ctypes.util
import os
import signal
import shutil
import struct
import subprocess
import sys
import time
import zipfile
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))
CONF = os.path.join(HERE, "conf")
PAGE = 4000
# The stand-in shell, built as RFSTUB.EXE beside the real RF.EXE, goes onto
# the drive as RF.EXE.
STAND_IN = ("RFSTUB.EXE", "RF.EXE")


# The line run.js waits for at the end of a DOSBox-X run's autoexec.
DOSBOX_X_END_MARK = "RF-AUTOEXEC-END"

# The sixteen colours of the text attributes as the VGA's default palette
# shows them.
PALETTE = [(0x00, 0x00, 0x00), (0x00, 0x00, 0xAA), (0x00, 0xAA, 0x00), (0x00, 0xAA, 0xAA),
           (0xAA, 0x00, 0x00), (0xAA, 0x00, 0xAA), (0xAA, 0x55, 0x00), (0xAA, 0xAA, 0xAA),
           (0x55, 0x55, 0x55), (0x55, 0x55, 0xFF), (0x55, 0xFF, 0x55), (0x55, 0xFF, 0xFF),
           (0xFF, 0x55, 0x55), (0xFF, 0x55, 0xFF), (0xFF, 0xFF, 0x55), (0xFF, 0xFF, 0xFF)]
# Characters that draw nothing in the foreground.
BLANK_GLYPHS = (0x00, 0x20, 0xFF)


class Frames:
    """The pictures a DOSBox-X run showed (run.js), so that a text page the
    programs wrote can be checked against what was on the display: every
    cell in its attribute's two colours only, a blank cell in its
    background alone, a glyph cell with some of its foreground."""

    def __init__(self, folder):
        self.pictures = []
        for name in sorted(os.listdir(folder)):
            if name.endswith(".RGB.Z"):
                with open(os.path.join(folder, name), "rb") as f:
                    data = zlib.decompress(f.read())
                head, pixels = data.split(b"\n", 1)
                width, height, depth = (int(v) for v in head.split())
                self.pictures.append((name, width, height, depth, pixels))

    @staticmethod
    def colour(pixel):
        """The palette index nearest to an RGB pixel."""
        return min(range(16), key=lambda i: sum((a - b) ** 2 for a, b in zip(PALETTE[i], pixel)))

    def mismatch(self, picture, screen):
        """Where `picture` does not show `screen`: None when it does."""
        name, width, height, depth, pixels = picture
        if width % 80 or height % 25:
            return "%s is %dx%d, not a text screen" % (name, width, height)
        cw, ch = width // 80, height // 25
        cache = {}
        for row in range(25):
            for column in range(80):
                glyph = screen.text(column, row, 1)[0]
                attr = screen.attrs(column, row, 1)[0]
                fg = attr & 0x0F
                # Bit 7 is blinking or a bright background, as the card is set.
                backgrounds = {attr >> 4 & 0x07, attr >> 4}
                seen = set()
                for y in range(row * ch, row * ch + ch):
                    at = (y * width + column * cw) * depth
                    for x in range(cw):
                        pixel = bytes(pixels[at + x * depth:at + x * depth + 3])
                        index = cache.get(pixel)
                        if index is None:
                            index = cache[pixel] = self.colour(pixel)
                        seen.add(index)
                allowed = backgrounds if glyph in BLANK_GLYPHS else backgrounds | {fg}
                if not seen <= allowed:
                    return "%s: cell %d,%d (%02X on %02X) shows colours %s" % (name, column, row, glyph, attr, seen)
                if glyph not in BLANK_GLYPHS and fg not in backgrounds and fg not in seen and attr & 0x80 == 0:
                    return "%s: cell %d,%d (%02X on %02X) shows no glyph" % (name, column, row, glyph, attr)
        return None

    def expect_shown(self, screen):
        expect(self.pictures, "DOSBox-X showed no picture")
        # The newest pictures first: most runs check the screen as it was
        # when something was written to it.
        reasons = []
        for picture in reversed(self.pictures):
            reason = self.mismatch(picture, screen)
            if reason is None:
                return
            reasons.append(reason)
        raise Failure("no picture DOSBox-X showed holds the screen:\n%s\n%s"
                      % (screen.dump(), "\n".join(reasons[:3])))


def stop_group(process):
    """Ends a process started in a session of its own, with all it started."""
    if process.poll() is None:
        try:
            os.killpg(process.pid, signal.SIGKILL)
        except ProcessLookupError:
            pass
    process.wait()


class Failure(Exception):
    pass


class Skip(Exception):
    pass


def expect(condition, message):
    if not condition:
        raise Failure(message)


class Screen:
    """An 80x25 text page: two bytes a cell, character then attribute."""

    def __init__(self, data):
        expect(len(data) >= PAGE, "screen dump of %d bytes" % len(data))
        self.data = data[:PAGE]

    def text(self, column, row, length):
        at = row * 160 + column * 2
        return bytes(self.data[at:at + 2 * length:2])

    def attrs(self, column, row, length):
        at = row * 160 + column * 2 + 1
        return bytes(self.data[at:at + 2 * length:2])

    def dump(self):
        return "\n".join(self.text(0, r, 80).decode("cp437").rstrip() for r in range(25))

    def expect_text(self, column, row, text, attr=None):
        want = text.encode("cp437") if isinstance(text, str) else text
        got = self.text(column, row, len(want))
        expect(got == want, "row %d column %d: wanted %r, screen has %r\n%s" % (row, column, want, got, self.dump()))
        if attr is not None:
            attrs = self.attrs(column, row, len(want))
            expect(attrs == bytes([attr]) * len(want),
                   "row %d column %d: wanted attribute %02X, screen has %s" % (row, column, attr, attrs.hex()))

    def has_text(self, text):
        want = text.encode("cp437")
        return any(want in self.text(0, r, 80) for r in range(25))


class XImage(ctypes.Structure):
    """The head of Xlib's XImage, as far as the pixels."""
    _fields_ = [("width", ctypes.c_int), ("height", ctypes.c_int), ("xoffset", ctypes.c_int),
                ("format", ctypes.c_int), ("data", ctypes.c_void_p), ("byte_order", ctypes.c_int),
                ("bitmap_unit", ctypes.c_int), ("bitmap_bit_order", ctypes.c_int), ("bitmap_pad", ctypes.c_int),
                ("depth", ctypes.c_int), ("bytes_per_line", ctypes.c_int), ("bits_per_pixel", ctypes.c_int)]


class WindowScreen:
    """What DOSBox's window shows, read back from the X server: which cells
    of the 80x25 text screen hold text of a colour, so that a run in a window
    can wait for a program to come so far instead of sleeping."""

    def __init__(self, display, window):
        self.x11 = ctypes.CDLL(ctypes.util.find_library("X11") or "libX11.so.6")
        self.x11.XOpenDisplay.restype = ctypes.c_void_p
        self.x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
        self.x11.XGetImage.restype = ctypes.POINTER(XImage)
        self.x11.XGetImage.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_int, ctypes.c_uint,
                                       ctypes.c_uint, ctypes.c_ulong, ctypes.c_int]
        self.x11.XFree.argtypes = [ctypes.c_void_p]
        self.x11.XSync.argtypes = [ctypes.c_void_p, ctypes.c_int]
        self.x11.XSetErrorHandler.argtypes = [ctypes.c_void_p]
        # An X error (the window resized while it is read) is not fatal here.
        self.on_error = ctypes.CFUNCTYPE(ctypes.c_int, ctypes.c_void_p, ctypes.c_void_p)(lambda d, e: 0)
        self.x11.XSetErrorHandler(ctypes.cast(self.on_error, ctypes.c_void_p))
        self.display = self.x11.XOpenDisplay(display.encode())
        expect(self.display, "cannot open the display %s" % display)
        self.window = int(window)

    def grab(self):
        """The window's pixels as (width, height, bytes_per_line, data), 32-bit BGRX; None when unreadable."""
        self.x11.XSync(self.display, 0)
        width, height = 640, 400
        for w, h in ((720, 400), (640, 400)):
            image = self.x11.XGetImage(self.display, self.window, 0, 0, w, h, 0xFFFFFFFF, 2)  # ZPixmap
            if image:
                width, height = w, h
                break
        else:
            return None
        img = image.contents
        if img.bits_per_pixel != 32:
            self.x11.XFree(img.data)
            self.x11.XFree(image)
            return None
        data = ctypes.string_at(img.data, img.bytes_per_line * img.height)
        result = (width, height, img.bytes_per_line, data)
        self.x11.XFree(img.data)
        self.x11.XFree(image)
        return result

    def shows(self, cells):
        """Whether every (column, row, colour) holds a pixel of that colour
        ('yellow', 'cyan', 'red': the message box's, 'grey': a highlight
        bar's), and none of it for 'no <colour>'."""
        grabbed = self.grab()
        if grabbed is None:
            return False
        width, height, stride, data = grabbed
        cw, ch = width // 80, height // 25
        tests = {
            "yellow": lambda r, g, b: r > 200 and g > 200 and b < 128,
            "cyan": lambda r, g, b: r < 128 and g > 200 and b > 200,
            "red": lambda r, g, b: r > 128 and g < 64 and b < 64,
            "grey": lambda r, g, b: 150 < r < 190 and abs(r - g) < 12 and abs(g - b) < 12,
        }
        for column, row, colour in cells:
            if colour.startswith("no "):
                if self.has(data, stride, cw, ch, column, row, tests[colour[3:]]):
                    return False
            elif not self.has(data, stride, cw, ch, column, row, tests[colour]):
                return False
        return True

    @staticmethod
    def has(data, stride, cw, ch, column, row, test):
        """Whether a pixel of the cell passes the colour test."""
        for y in range(row * ch, row * ch + ch):
            at = y * stride + column * cw * 4
            for x in range(cw):
                b, g, r = data[at + 4 * x], data[at + 4 * x + 1], data[at + 4 * x + 2]
                if test(r, g, b):
                    return True
        return False

    def wait(self, cells, dosbox, what, seconds=20, gone=False):
        """Waits until the cells show (with `gone`, no longer show) their colours."""
        deadline = time.time() + seconds
        while dosbox.poll() is None and time.time() < deadline:
            if self.shows(cells) != gone:
                return
            time.sleep(0.1)
        raise Failure("the window never %s %s" % ("stopped showing" if gone else "showed", what))

    def first(self, states, dosbox, seconds=20):
        """The first of several named sets of cells that the window shows."""
        deadline = time.time() + seconds
        while dosbox.poll() is None and time.time() < deadline:
            for name, cells in states.items():
                if self.shows(cells):
                    return name
            time.sleep(0.1)
        raise Failure("the window showed none of %s" % ", ".join(states))


# What the setup's window shows at each point, as cells of a colour: step 2's
# text (shown once the rest has been measured) is longer than step 1's, and
# step 3's longer still; the refusal is a red box.
SETUP_STEP2 = [(55, 8, "yellow"), (65, 8, "no yellow")]
SETUP_STEP3 = [(65, 8, "yellow")]
SETUP_REFUSED = [(40, 9, "red"), (30, 8, "red")]


def press(xdotool, window, key):
    xdotool("keydown", "--window", window, key)
    time.sleep(0.15)
    xdotool("keyup", "--window", window, key)


def drive_setup(m, xdotool, window, dosbox, seconds=30, first_enter=True):
    """Takes JOYSETUP.EXE through its steps (drive_setup_to_check), then
    types y until RUNEFORG.OPT is written."""
    drive_setup_to_check(m, xdotool, window, dosbox, seconds, first_enter)
    deadline = time.time() + seconds
    while not m.exists("RUNEFORG.OPT") and dosbox.poll() is None and time.time() < deadline:
        press(xdotool, window, "y")
        time.sleep(1)


def drive_setup_to_check(m, xdotool, window, dosbox, seconds=30, first_enter=True):
    """Takes JOYSETUP.EXE, started once SETUP.TXT is there, as far as its
    step 3 with DOSBox's stick: Enter with the stick at rest (unless the run
    types it itself, `first_enter` false); Enter again
    without touching it, which must be refused; Enter on the refusal, a
    sweep to two opposite corners and Enter, which must be taken.  Gives
    back the window's screen."""
    screen = WindowScreen(m.display, window)
    m.wait_for_file(dosbox, "SETUP.TXT", "the autoexec did not reach the setup", seconds=seconds)
    if first_enter:
        press(xdotool, window, "Return")  # step 1, the stick at rest; kept in the buffer until asked
    screen.wait(SETUP_STEP2, dosbox, "step 2 after the rest was measured", seconds)
    time.sleep(0.5)
    press(xdotool, window, "Return")  # a stick never touched
    screen.wait(SETUP_REFUSED, dosbox, "the refusal of a stick that was never touched", seconds)
    press(xdotool, window, "Return")  # try again
    screen.wait(SETUP_REFUSED, dosbox, "the refusal closed", seconds, gone=True)
    screen.wait(SETUP_STEP2, dosbox, "step 2 again", seconds)
    for keys in (("Left", "Up"), ("Right", "Down")):
        xdotool("keydown", "--window", window, *keys)
        time.sleep(1.5)
        xdotool("keyup", "--window", window, *keys)
        time.sleep(0.5)
    press(xdotool, window, "Return")
    got = screen.first({"step 3": SETUP_STEP3, "a refusal": SETUP_REFUSED}, dosbox, seconds)
    expect(got == "step 3", "the setup refused a sweep to both corners")
    return screen


def saved_calibration(m):
    opt = m.read("RUNEFORG.OPT")
    expect(len(opt) == 492, "RUNEFORG.OPT holds %d bytes" % len(opt))
    expect(opt[20:] == bytes(472), "the rest of a new RUNEFORG.OPT is not zeros")
    cal = struct.unpack("<10h", opt[:20])
    for axis in (0, 5):
        lo, low, centre, high, hi = cal[axis:axis + 5]
        expect(lo < centre < hi, "axis range %s" % (cal[axis:axis + 5],))
        expect(low == lo + (centre - lo) // 2 and high == centre + (hi - centre) // 2, "thresholds %s" % (cal,))
    return cal


# Run by `unshare -rm sh -c` with the mount point, the files to put there,
# the folder to copy them to afterwards and DOSBox's command line: mounts a
# 64 KB tmpfs, fills it, runs DOSBox and copies out what the drive holds.
FULL_DRIVE_SCRIPT = """set -e
full=$1 seed=$2 after=$3
shift 3
mount -t tmpfs -o size=64k rf-full "$full"
cp "$seed"/. "$full" -R
cat /dev/zero > "$full/FILLER.BIN" 2>/dev/null || true
set +e
"$@"
status=$?
cp -R "$full"/. "$after"
exit $status
"""


class Machine:
    def __init__(self, args, case):
        self.args = args
        self.dir = os.path.join(args.work, case)
        shutil.rmtree(self.dir, ignore_errors=True)
        os.makedirs(self.dir)
        self.full = False

    def copy(self, *names):
        """Copies programs from the dos build; a (file, name) pair copies a file under another name."""
        for name in names:
            built, name = name if isinstance(name, tuple) else (name, name)
            source = os.path.join(self.args.programs, built)
            expect(os.path.exists(source), "%s is missing: build the dos preset" % source)
            shutil.copy(source, os.path.join(self.dir, name))

    def write(self, name, data):
        with open(os.path.join(self.dir, name), "wb") as f:
            f.write(data)

    def read(self, name):
        path = os.path.join(self.dir, name)
        expect(os.path.exists(path), "%s was not written" % name)
        with open(path, "rb") as f:
            return f.read()

    def exists(self, name):
        return os.path.exists(os.path.join(self.dir, name))

    def autoexec(self, commands, mount):
        """An autoexec that mounts `mount` as C: and runs `commands`."""
        return "[autoexec]\n@echo off\nmount c \"%s\" > NUL\nc:\ncls\n" % mount + "".join(c + "\n" for c in commands)

    def command(self, joystick, commands, seconds, extra=""):
        conf = os.path.join(self.dir, "run.conf")
        if self.full:
            commands = ['mount d "%s" > NUL' % self.full_dir("FULL")] + commands
        with open(conf, "w") as f:
            f.write(extra)
            f.write(self.autoexec(commands + ["exit"], self.dir))
        command = ["timeout", "-k", "2", str(seconds), self.args.dosbox,
                   "-conf", os.path.join(CONF, "machine.conf"),
                   "-conf", os.path.join(CONF, "joystick-%s.conf" % joystick),
                   "-conf", conf]
        if self.full:
            command = ["unshare", "-rm", "sh", "-c", FULL_DRIVE_SCRIPT, "sh",
                       self.full_dir("FULL"), self.full_dir("SEED"), self.full_dir("AFTER")] + command
        return command

    # Drive D: on a full disk.

    def full_dir(self, name):
        return os.path.join(self.dir, "D-" + name)

    def full_drive(self, files):
        """Makes the next run's drive D: (its current drive is still C:) a
        folder on a host disk with no room left, holding `files` (name:
        bytes) beside FILLER.BIN, which takes the rest: DOSBox writes there
        fail on the host while DOS is told they were done.  The disk is a
        64 KB tmpfs mounted in a mount namespace of DOSBox's own, which
        goes with it; full_files() tells what it held at the end.  Skips when
        no such tmpfs can be mounted here."""
        for name in ("FULL", "SEED", "AFTER"):
            os.makedirs(self.full_dir(name))
        tried = None
        if shutil.which("unshare"):
            tried = subprocess.run(["unshare", "-rm", "sh", "-c", 'mount -t tmpfs -o size=64k rf-full "$1"', "sh",
                                    self.full_dir("FULL")], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        if tried is None or tried.returncode != 0:
            raise Skip("a tmpfs cannot be mounted in a mount namespace here (unshare -rm)")
        for name, data in files.items():
            with open(os.path.join(self.full_dir("SEED"), name), "wb") as f:
                f.write(data)
        self.full = True

    def full_files(self):
        """What the full drive held when DOSBox had ended: name -> bytes."""
        after = self.full_dir("AFTER")
        expect(os.path.exists(os.path.join(after, "FILLER.BIN")), "the full drive was never filled")
        files = {}
        for name in os.listdir(after):
            with open(os.path.join(after, name), "rb") as f:
                files[name] = f.read()
        return files

    def run(self, joystick, commands, seconds=15, extra=""):
        if self.args.emulator == "dosbox-x":
            return self.run_dosbox_x(joystick, commands, seconds, extra)
        env = dict(os.environ, SDL_VIDEODRIVER="dummy", SDL_AUDIODRIVER="dummy")
        done = subprocess.run(self.command(joystick, commands, seconds, extra), env=env, cwd=self.dir,
                              stdout=subprocess.PIPE, stderr=subprocess.STDOUT)
        with open(os.path.join(self.dir, "dosbox.log"), "wb") as f:
            f.write(done.stdout)
        expect(done.returncode != 124, "DOSBox did not finish within %d s" % seconds)

    def run_dosbox_x(self, joystick, commands, seconds, extra):
        """The same run in DOSBox-X under node (emulator/run.js): the folder's
        files go in as drive C: and come back out when the autoexec has
        ended; the frames it showed are kept beside the folder for
        expect_shown."""
        # One configuration: the same machine and port as DOSBox's, with the
        # folder inside the emulator mounted by its own name.
        conf = self.frames_dir() + ".conf"
        with open(conf, "w") as f:
            for name in ("machine.conf", "joystick-%s.conf" % joystick):
                with open(os.path.join(CONF, name)) as part:
                    f.write(part.read() + "\n")
            f.write(extra + "\n")
            f.write(self.autoexec(commands + ["echo " + DOSBOX_X_END_MARK], "."))
        # The drive as it was before the run, for a run started again.
        before = self.dir + ".before"
        shutil.rmtree(before, ignore_errors=True)
        shutil.copytree(self.dir, before)
        # Now and then, on a loaded machine, the emulator's WebAssembly stops
        # on a trap of its own ("RuntimeError: unreachable") in the middle of
        # a run, whatever the program: such a run is started again afresh,
        # at most twice; a program's own failure is never retried.
        for attempt in range(3):
            shutil.rmtree(self.frames_dir(), ignore_errors=True)
            if attempt:
                shutil.rmtree(self.dir)
                shutil.copytree(before, self.dir)
            done = subprocess.run([self.args.node, os.path.join(HERE, "emulator", "run.js"), self.dir, conf,
                                   str(seconds), self.frames_dir()],
                                  stdout=subprocess.PIPE, stderr=subprocess.STDOUT, timeout=seconds + 60)
            output = done.stdout.decode("utf-8", "replace")
            sys.stdout.write(output)
            if not (done.returncode == 1 and "the emulator failed while running: RuntimeError" in output):
                break
            print("(DOSBox-X stopped on a trap of its own: the run is started again)")
        shutil.rmtree(before)
        expect(done.returncode != 124, "DOSBox-X did not finish within %d s" % seconds)
        expect(done.returncode == 0, "DOSBox-X under node failed with status %d" % done.returncode)
        self.frames = Frames(self.frames_dir())

    def frames_dir(self):
        return self.dir + ".frames"

    def run_windowed(self, joystick, commands, drive, seconds=15, extra=""):
        """Runs DOSBox in a window on a private Xvfb; drive(xdotool, window) acts on it meanwhile."""
        for tool in ("Xvfb", "xdotool"):
            if not shutil.which(tool):
                raise Skip("%s is not installed" % tool)
        read_end, write_end = os.pipe()
        xvfb = subprocess.Popen(["Xvfb", "-displayfd", str(write_end), "-screen", "0", "800x600x24",
                                 "-nolisten", "tcp"], pass_fds=(write_end,),
                                stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        os.close(write_end)
        try:
            # Xvfb writes the number and its newline separately and dies if
            # the pipe is gone before the newline: read up to the newline.
            number = b""
            while not number.endswith(b"\n"):
                chunk = os.read(read_end, 16)
                if not chunk:
                    break
                number += chunk
            os.close(read_end)
            display = ":" + number.decode().strip()
            self.display = display
            # x11 and nothing else: when the display cannot be had, SDL would
            # otherwise fall back to drawing in the terminal, and no window comes.
            env = dict(os.environ, DISPLAY=display, SDL_AUDIODRIVER="dummy", SDL_VIDEODRIVER="x11")
            log = open(os.path.join(self.dir, "dosbox.log"), "wb")
            # DOSBox now and then fails to open a display that has just
            # come up: start it again until its window shows.
            for attempt in range(5):
                # A session of its own: `timeout` and DOSBox under it go
                # together when an attempt is given up.
                dosbox = subprocess.Popen(self.command(joystick, commands, seconds, extra), env=env,
                                          cwd=self.dir, stdout=log, stderr=subprocess.STDOUT,
                                          start_new_session=True)
                window = None
                deadline = time.time() + 10
                while window is None and dosbox.poll() is None and time.time() < deadline:
                    found = subprocess.run(["xdotool", "search", "--name", "DOSBox"], env=env,
                                           stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
                    ids = found.stdout.split()
                    window = ids[0].decode() if ids else None
                    time.sleep(0.1)
                if window:
                    break
                stop_group(dosbox)
            expect(window, "DOSBox did not open its window")

            def xdotool(*args):
                subprocess.run(["xdotool"] + list(args), env=env,
                               stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)

            try:
                drive(xdotool, window, dosbox)
                status = dosbox.wait(seconds + 5)
            finally:
                stop_group(dosbox)
            expect(status != 124, "DOSBox did not finish within %d s" % seconds)
        finally:
            xvfb.kill()
            xvfb.wait()

    def wait_for_file(self, dosbox, name, failure, seconds=10):
        """Waits for a file that the autoexec writes when it has come so far;
        fails with `failure` when DOSBox ends or the time is up first."""
        deadline = time.time() + seconds
        while not self.exists(name) and dosbox.poll() is None and time.time() < deadline:
            time.sleep(0.05)
        expect(self.exists(name), failure)

    def wait_started(self, dosbox):
        """Waits for GO.TXT, which the autoexec writes just before the run's
        first program: DOSBox's own start-up on a loaded machine takes a time
        that no fixed sleep after its window shows can cover."""
        self.wait_for_file(dosbox, "GO.TXT", "the autoexec did not reach the run's first program")

    def tickrun(self, name):
        """TICKRUN's record: (started, exit status, [screens])."""
        data = self.read(name)
        expect(len(data) >= 4 and data[0:1] == b"T", "%s is not a TICKRUN record" % name)
        count = data[3]
        expect(len(data) == 4 + count * PAGE, "%s holds %d bytes for %d snapshots" % (name, len(data), count))
        screens = [Screen(data[4 + i * PAGE:]) for i in range(count)]
        if self.args.emulator == "dosbox-x":
            for screen in screens:
                self.frames.expect_shown(screen)
        return data[1], data[2], screens


def options_file(calibration, rest=b""):
    """A RUNEFORG.OPT: ten little-endian 16-bit thresholds, then the rest of the 492 bytes."""
    head = struct.pack("<10h", *calibration)
    rest = (rest * 472)[:472] if rest else bytes(range(256)) * 2
    return head + rest[:472]


DEFAULT_CALIBRATION = (0, 125, 250, 375, 500, 0, 125, 250, 375, 500)

# Direction arrows of the test window: code -> [(line 1-3, inside column, character)].
ARROWS = {
    0: [(2, 4, 0x4F)], 1: [(1, 4, 0x5E)], 2: [(1, 7, 0xC4), (1, 8, 0xBF)], 3: [(2, 8, 0x3E)],
    4: [(3, 7, 0xC4), (3, 8, 0xD9)], 5: [(3, 4, 0x76)], 6: [(3, 0, 0xC0), (3, 1, 0xC4)],
    7: [(2, 0, 0x3C)], 8: [(1, 0, 0xDA), (1, 1, 0xC4)],
}


def classify(x, y, c):
    x_min, x_low, _, x_high, _, _, y_low, _, y_high, _ = c
    code = None
    regions = [
        (0, y_low <= y <= y_high and x_low <= x <= x_high), (1, y <= y_low and x_low <= x <= x_high),
        (2, y <= y_low and x >= x_high), (3, y_low <= y <= y_high and x >= x_high),
        (4, y >= y_high and x >= x_high), (5, y >= y_high and x_low <= x <= x_high),
        (6, y >= y_high and x_min <= x <= x_low), (7, y_low <= y <= y_high and x_min <= x <= x_low),
        (8, y <= y_low and x <= x_low),
    ]
    for c_, inside in regions:
        if inside:
            code = c_
    return code


def expect_arrow(screen, code):
    """Only the cells of `code` hold marks in the 9x3 arrow grid at column 20, rows 6-8."""
    marks = {(line, col): ch for line, col, ch in ARROWS.get(code, [])}
    for line in (1, 2, 3):
        for col in range(9):
            got = screen.text(20 + col, 5 + line, 1)[0]
            want = marks.get((line, col), 0x20)
            expect(got == want, "arrow cell line %d column %d: wanted %02X, screen has %02X (direction %s)\n%s"
                   % (line, col, want, got, code, screen.dump()))


def expect_test_window(screen):
    screen.expect_text(20, 5, "Direction    Position   Buttons", 0x1E)
    screen.expect_text(33, 6, "X:", 0x1B)
    screen.expect_text(33, 7, "Y:", 0x1B)
    screen.expect_text(33, 8, "Strange Directions?", 0x1E)
    screen.expect_text(20, 9, " Use joystick setup to correct.", 0x1E)
    screen.expect_text(20, 10, "      Hit any key to Exit       ", 0x3F)
    screen.expect_text(19, 4, b"\xC9" + b"\xCD" * 32 + b"\xBB", 0x1E)


def shown_counts(screen):
    x = screen.text(35, 6, 3).decode("cp437")
    y = screen.text(35, 7, 3).decode("cp437")
    try:
        return int(x), int(y)
    except ValueError:
        raise Failure("counts on the screen are %r and %r\n%s" % (x, y, screen.dump()))


def expect_shell_restarted(m, token, status):
    """The utility replaced itself with RF.EXE, passing U5 and the token."""
    tail = m.read("RFTAIL.BIN")
    want = bytes([len(token) + 4]) + (" U5 " + token).encode() + b"\r"
    expect(tail == want, "RF.EXE got the command tail %r, wanted %r" % (tail, want))
    expect(status == 7, "the exit status was %d, not the 7 of RF.EXE" % status)


def no_port_texts(screen, verb="configure"):
    """The no-port notice; the report says "measure" where the others say "configure"."""
    screen.expect_text(14, 9, "This machine does not have a game port installed!", 0x1E)
    screen.expect_text(14, 11, "You cannot %s a joystick until you have" % verb, 0x1B)
    screen.expect_text(14, 12, "      installed a game port and joystick.", 0x1B)
    screen.expect_text(14, 10, " " * 50, 0x1E)
    screen.expect_text(14, 13, " " * 50, 0x1E)
    screen.expect_text(12, 7, b"\xC9" + b"\xCD" * 51 + b"\xBB", 0x1E)
    screen.expect_text(12, 14, b"\xC8" + b"\xCD" * 51 + b"\xBC", 0x1E)


# ---------------------------------------------------------------------------
# Cases


def case_selftest(m, a):
    m.copy("SELFTEST.COM", "STUFFKEY.COM", STAND_IN)
    drive_d = os.path.join(m.dir, "DRIVED")
    os.makedirs(drive_d, exist_ok=True)
    # DOSBox-X's store is made of files alone, so the folder holds one; there
    # it is mounted by its name inside the store.
    m.write(os.path.join("DRIVED", "D.TXT"), b"drive D\r\n")
    mount = "DRIVED" if a.emulator == "dosbox-x" else drive_d
    m.run("none", ['mount d "%s" > NUL' % mount, "STUFFKEY 0000 011B 0000 4800", "SELFTEST one  two"], seconds=25)
    report = m.read("SELFTEST.TXT").decode("ascii", "replace")
    print(report)
    expect("FAIL" not in report, "the self-test failed")
    expect(report.rstrip().endswith("DONE"), "the self-test did not finish")


def case_launch_check(m, a):
    m.copy("JOYTEST.EXE", "TICKRUN.COM", "SCRDUMP.COM", STAND_IN)
    bad = [("NONE.BIN", []), ("SHORT.BIN", [a.token[:4]]),
           ("OTHER.BIN", [a.token[:4] + chr(ord(a.token[4]) ^ 1)])]
    commands = []
    for out, args in bad:
        commands += ["cls", "TICKRUN %s - JOYTEST.EXE %s" % (out, " ".join(args)), "SCRDUMP S%s" % out]
    m.run("2axis", commands)
    for out, args in bad:
        started, status, _ = m.tickrun(out)
        expect(started == 1 and status == 1, "%s: JOYTEST.EXE %s ended with %d" % (out, args, status))
        s = Screen(m.read("S" + out))
        s.expect_text(19, 20, "This program must be run under Rune-Forge!", 0x0E)
        s.expect_text(0, 5, " " * 80, 0x07)  # no window, nothing else drawn
    expect(not m.exists("RFTAIL.BIN"), "the shell was started after a failed launch check")


def case_no_port_notice(m, a):
    m.copy("JOYTEST.EXE", "TICKRUN.COM", "SCRDUMP.COM", STAND_IN)
    m.run("none", ["SCRDUMP BEFORE.BIN", "TICKRUN NP.BIN S12 K18=1C0D - JOYTEST.EXE " + a.token])
    started, status, (notice,) = m.tickrun("NP.BIN")
    no_port_texts(notice)
    expect_shell_restarted(m, a.token, status)
    expect(m.read("RFSCR.BIN") == m.read("BEFORE.BIN")[:PAGE], "the screen was not put back after the notice")
    expect(m.read("RFKEY.BIN") == b"\0\0", "the key that closed the notice was left in the buffer")


def case_no_port_stuffed_key(m, a):
    m.copy("JOYTEST.EXE", "TICKRUN.COM", "STUFFKEY.COM", STAND_IN)
    # A key already waiting answers the notice at once; an argument longer
    # than the token passes the launch check.
    m.run("none", ["STUFFKEY 011B", "TICKRUN NK.BIN - JOYTEST.EXE %sXYZ" % a.token])
    started, status, _ = m.tickrun("NK.BIN")
    expect_shell_restarted(m, a.token, status)
    expect(m.read("RFKEY.BIN") == b"\0\0", "the key that closed the notice was left in the buffer")


def case_test_window(m, a):
    m.copy("JOYTEST.EXE", "TICKRUN.COM", "SCRDUMP.COM", STAND_IN)
    m.write("RUNEFORG.OPT", options_file(DEFAULT_CALIBRATION))
    m.run("2axis", ["SCRDUMP BEFORE.BIN", "TICKRUN TW.BIN S15 S25 K30=4800 - JOYTEST.EXE " + a.token])
    started, status, screens = m.tickrun("TW.BIN")
    for s in screens:
        expect(not s.has_text("Data file is missing"), "the data notice showed with RUNEFORG.OPT present")
        expect_test_window(s)
        x, y = shown_counts(s)
        print("counts shown: X %d, Y %d" % (x, y))
        # machine.conf's speed puts a centred stick inside the default
        # calibration's centre region.
        expect(classify(x, y, DEFAULT_CALIBRATION) == 0, "a centred stick gave the counts %d, %d" % (x, y))
        s.expect_text(44, 6, "1:Up  ", 0x1B)
        s.expect_text(44, 7, "2:Up  ", 0x1B)
        expect_arrow(s, classify(x, y, DEFAULT_CALIBRATION))
    expect_shell_restarted(m, a.token, status)
    expect(m.read("RFSCR.BIN") == m.read("BEFORE.BIN")[:PAGE], "the screen was not put back after the test")
    expect(m.read("RFKEY.BIN") == b"\0\0", "the key that ended the test was left in the buffer")


def case_data_notice(m, a):
    m.copy("JOYTEST.EXE", "TICKRUN.COM", STAND_IN)
    m.run("2axis", ["TICKRUN DN.BIN S12 K16=1C0D S26 K30=011B - JOYTEST.EXE " + a.token])
    started, status, (notice, window) = m.tickrun("DN.BIN")
    notice.expect_text(14, 9, "      The joystick Data file is missing!", 0x1E)
    for row, text in ((10, "To make a data file, choose the joystick setup"),
                      (11, "option in the utilities menu.  Since this file"),
                      (12, "is missing, the joystick directions may not be"),
                      (13, "accurate in this program.")):
        notice.expect_text(14, row, text, 0x1B)
    expect(not window.has_text("Data file is missing"), "the data notice stayed after a key")
    expect_test_window(window)
    x, y = shown_counts(window)
    expect_arrow(window, classify(x, y, DEFAULT_CALIBRATION))
    expect_shell_restarted(m, a.token, status)
    expect(not m.exists("RUNEFORG.OPT"), "an options file was written")


def case_calibration_from_file(m, a):
    # Thresholds above any centred count: the stick reads as up-left, which
    # the default calibration would never give for the same counts.
    skewed = (0, 700, 720, 740, 760, 0, 700, 720, 740, 760)
    m.copy("JOYTEST.EXE", "TICKRUN.COM", STAND_IN)
    m.write("RUNEFORG.OPT", options_file(skewed))
    m.run("2axis", ["TICKRUN CF.BIN S15 K20=1C0D - JOYTEST.EXE " + a.token])
    started, status, (s,) = m.tickrun("CF.BIN")
    expect(not s.has_text("Data file is missing"), "the data notice showed with RUNEFORG.OPT present")
    expect_test_window(s)
    x, y = shown_counts(s)
    expect(x < 700 and y < 700, "counts %d, %d" % (x, y))
    expect_arrow(s, 8)
    expect_shell_restarted(m, a.token, status)


def case_mouse_click_closes_notice(m, a):
    m.copy("JOYTEST.EXE", "TICKRUN.COM", STAND_IN)

    def click_until_shell(xdotool, window, dosbox):
        m.wait_started(dosbox)
        time.sleep(1.5)  # the snapshot at tick 15 comes first
        deadline = time.time() + 8
        while not m.exists("RFTAIL.BIN") and dosbox.poll() is None and time.time() < deadline:
            # Real pointer events (XTEST): DOSBox takes no button sent to
            # its window as a synthetic event.
            xdotool("mousemove", "--window", window, "100", "100")
            time.sleep(0.1)
            xdotool("mousemove", "--window", window, "200", "150")
            time.sleep(0.1)
            xdotool("mousedown", "1")
            time.sleep(0.15)
            xdotool("mouseup", "1")
            time.sleep(0.4)

    m.run_windowed("none", ["echo go> GO.TXT", "TICKRUN MC.BIN S15 - JOYTEST.EXE " + a.token], click_until_shell)
    started, status, (notice,) = m.tickrun("MC.BIN")
    no_port_texts(notice)
    expect_shell_restarted(m, a.token, status)


# The shell's menu with its highlight on the test (row 10), and the test's
# data notice (its heading yellow, its lines light cyan, left of where the
# menu and the test window lie).
MENU_ON_TEST = [(50, 10, "grey"), (50, 11, "no grey")]
DATA_NOTICE = [(21, 9, "yellow"), (15, 10, "cyan"), (15, 13, "cyan")]


def case_shell_click_starts_test(m, a):
    """A click on "Joystick test" in the real RF.EXE, its button held for a
    moment as a hand holds it: the test starts, and its data notice stays
    until it is answered, since the shell started the test only once the
    button was let go (DOS's mouse driver is one for every program)."""
    m.copy("RF.EXE", "JOYTEST.EXE", "TICKRUN.COM")

    def click_test(xdotool, window, dosbox):
        screen = WindowScreen(m.display, window)
        m.wait_started(dosbox)
        # Without an options file the menu opens on the setup; the pointer
        # pushed up as far as it goes is on the test, the menu's first row.
        deadline = time.time() + 20
        while not screen.shows(MENU_ON_TEST) and dosbox.poll() is None and time.time() < deadline:
            xdotool("mousemove", "--window", window, "320", "390")
            time.sleep(0.1)
            xdotool("mousemove", "--window", window, "320", "10")
            time.sleep(0.2)
        screen.wait(MENU_ON_TEST, dosbox, "the menu's highlight on the test")
        xdotool("mousedown", "1")
        time.sleep(0.6)  # the button held
        xdotool("mouseup", "1")
        screen.wait(DATA_NOTICE, dosbox, "the data notice")
        time.sleep(1.5)  # long enough for the notice to have taken the click
        expect(screen.shows(DATA_NOTICE), "the data notice went without an answer")
        press(xdotool, window, "Return")  # the notice
        screen.wait(DATA_NOTICE, dosbox, "the notice closed", gone=True)
        press(xdotool, window, "Escape")  # the test, back to the shell
        screen.wait(MENU_ON_TEST, dosbox, "the menu again, on the test")
        press(xdotool, window, "Escape")  # the shell

    m.run_windowed("2axis", ["echo go> GO.TXT", "TICKRUN CK.BIN - RF.EXE"], click_test, seconds=40)
    started, status, _ = m.tickrun("CK.BIN")
    expect(started == 1 and status == 0, "RF.EXE ended with %d, not 0" % status)


def case_stick_moves(m, a):
    m.copy("JOYTEST.EXE", "TICKRUN.COM", STAND_IN)
    m.write("RUNEFORG.OPT", options_file(DEFAULT_CALIBRATION))
    extra = "[sdl]\nmapperfile=%s\n" % os.path.join(CONF, "mapper-stick.txt")

    def push_up_left(xdotool, window, dosbox):
        m.wait_started(dosbox)
        time.sleep(1.5)  # after the snapshot at tick 10
        xdotool("keydown", "--window", window, "Left", "Up", "a")
        dosbox.wait(12)
        xdotool("keyup", "--window", window, "Left", "Up", "a")

    m.run_windowed("2axis", ["echo go> GO.TXT", "TICKRUN SM.BIN S10 S70 K75=011B - JOYTEST.EXE " + a.token], push_up_left,
                   extra=extra)
    started, status, (centred, pushed) = m.tickrun("SM.BIN")
    for s, direction, button1 in ((centred, 0, "Up  "), (pushed, 8, "Down")):
        expect_test_window(s)
        x, y = shown_counts(s)
        print("counts shown: X %d, Y %d" % (x, y))
        expect(classify(x, y, DEFAULT_CALIBRATION) == direction, "counts %d, %d\n%s" % (x, y, s.dump()))
        expect_arrow(s, direction)
        s.expect_text(44, 6, "1:" + button1, 0x1B)
        s.expect_text(44, 7, "2:Up  ", 0x1B)
    expect_shell_restarted(m, a.token, status)


def menu_selected(screen):
    """The row of the shell's utilities menu (1-4) that carries the highlight bar, 0 for none."""
    rows = [r for r in (1, 2, 3, 4) if screen.attrs(28, 9 + r, 24) == b"\x7F" * 24]
    return rows[0] if len(rows) == 1 else 0


def case_shell_round_trip(m, a):
    """The real RF.EXE: the menu, the test started from it and handing back,
    the menu again on the test, and Quit (Up from the test wraps round to
    it) ending the whole chain with 0."""
    m.copy("RF.EXE", "JOYTEST.EXE", "TICKRUN.COM")
    m.write("RUNEFORG.OPT", options_file(DEFAULT_CALIBRATION))
    m.run("2axis", ["TICKRUN RT.BIN S12 K15=1C0D S35 K40=011B S60 K62=4800 K66=1C0D - RF.EXE"],
          seconds=20)
    started, status, (menu, test, back) = m.tickrun("RT.BIN")
    for s in (menu, back):
        s.expect_text(28, 8, " Utilities")
        s.expect_text(28, 10, " Joystick test ")
        s.expect_text(28, 11, " Joystick setup ")
        s.expect_text(28, 12, " Joystick report ")
        s.expect_text(28, 13, " Quit ")
        expect(menu_selected(s) == 1, "the menu is not on the test\n" + s.dump())
    expect_test_window(test)
    expect(not test.has_text("Data file is missing"), "the data notice showed with RUNEFORG.OPT present")
    expect(started == 1 and status == 0, "RF.EXE ended with %d, not 0" % status)


def case_shell_many_round_trips(m, a):
    """Ten rounds from the shell's menu to the test and back, more than the
    machine's memory could hold if each start kept its caller in memory; the
    menu is still there after them, and Esc ends the chain with 0."""
    m.copy("RF.EXE", "JOYTEST.EXE", "TICKRUN.COM", "STUFFKEY.COM")
    m.write("RUNEFORG.OPT", options_file(DEFAULT_CALIBRATION))
    typed_ahead = " ".join(["1C0D 011B"] * 7)  # the BIOS buffer holds 15 keys
    m.run("2axis", ["STUFFKEY " + typed_ahead,
                    "TICKRUN RT.BIN K90=1C0D K105=011B K120=1C0D K135=011B K150=1C0D K165=011B S180 K190=011B"
                    " - RF.EXE"], seconds=30)
    started, status, (menu,) = m.tickrun("RT.BIN")
    menu.expect_text(28, 10, " Joystick test ")
    expect(menu_selected(menu) == 1, "the menu is not on the test\n" + menu.dump())
    expect(started == 1 and status == 0, "RF.EXE ended with %d, not 0" % status)


def case_zero_key(m, a):
    """A key whose code is 0000 (Ctrl+Break's) typed before a key: the test
    ends on the key behind it, the shell's menu moves and chooses, the setup
    quits.  A 0000 that stayed in the buffer would hang each of them."""
    m.copy("JOYTEST.EXE", "JOYSETUP.EXE", "TICKRUN.COM", STAND_IN, ("RF.EXE", "SHELL.COM"))
    m.write("RUNEFORG.OPT", options_file(DEFAULT_CALIBRATION))
    m.run("2axis", ["TICKRUN ZT.BIN K15=0000 K17=011B - JOYTEST.EXE " + a.token,
                    "TICKRUN ZM.BIN K15=0000 K17=5000 S20 K22=5000 K23=5000 K24=1C0D - SHELL.COM",
                    "TICKRUN ZS.BIN K15=0000 K17=011B - JOYSETUP.EXE"], seconds=20)
    started, status, _ = m.tickrun("ZT.BIN")
    expect_shell_restarted(m, a.token, status)
    expect(m.read("RFKEY.BIN") == b"\0\0", "a key was left in the buffer after the test")
    started, status, (menu,) = m.tickrun("ZM.BIN")
    expect(menu_selected(menu) == 2, "Down after the 0000 did not move the menu to the setup\n" + menu.dump())
    expect(started == 1 and status == 0, "the shell ended with %d, not 0 (Quit)" % status)
    started, status, _ = m.tickrun("ZS.BIN")
    expect(started == 1 and status == 1, "the setup ended with %d, not 1 (quit without saving)" % status)


def case_start_failures(m, a):
    """The shell says why a program would not start, and its menu stays: with
    too little memory left for either program (loadfix), and with a
    JOYTEST.EXE and a JOYSETUP.EXE of no bytes.  DOSBox-X's loadfix stops
    the emulator itself (a RuntimeError in its WebAssembly, with our
    programs and with a small .COM alike), so there only the empty programs
    are tried."""
    m.copy("TICKRUN.COM")
    runs = [("EMPTY", "NP.BIN", "%s is not a program.")]
    if a.emulator == "dosbox":
        runs.insert(0, ("MEM", "NM.BIN", "Not enough memory to start %s."))
    for folder, _, _ in runs:
        os.makedirs(os.path.join(m.dir, folder))
        programs = ("RF.EXE",) if folder == "EMPTY" else ("RF.EXE", "JOYTEST.EXE", "JOYSETUP.EXE")
        for name in programs:
            shutil.copy(os.path.join(a.programs, name), os.path.join(m.dir, folder, name))
        m.write(os.path.join(folder, "RUNEFORG.OPT"), options_file(DEFAULT_CALIBRATION))
    for name in ("JOYTEST.EXE", "JOYSETUP.EXE"):
        m.write(os.path.join("EMPTY", name), b"")
    # The menu opens on the test: Enter starts it, c answers the message,
    # Down and Enter start the setup, c, and Esc quits.
    keys = "K20=1C0D S40 K45=2E63 K60=5000 K62=1C0D S80 K85=2E63 K100=011B - RF.EXE"
    # Of the 632 KB that DOSBox leaves free, loadfix takes 560 and TICKRUN
    # about 28: the shell runs in the rest, but neither the test (which
    # needs a 64 KB segment to go over the shell) nor the setup beside it fit.
    commands = {"MEM": ["cd \\MEM", "loadfix -560 \\TICKRUN.COM NM.BIN " + keys],
                "EMPTY": ["cd \\EMPTY", "\\TICKRUN.COM NP.BIN " + keys]}
    m.run("2axis", [c for folder, _, _ in runs for c in commands[folder]], seconds=20)
    for folder, out, said in runs:
        started, status, (test, setup) = m.tickrun(folder + "/" + out)
        # Esc after the second message ended the shell: its menu had stayed.
        expect(started == 1 and status == 0, "%s: the shell ended with %d, not 0 (Esc)" % (out, status))
        for screen, name in ((test, "joytest.exe"), (setup, "joysetup.exe")):
            expect(screen.has_text(said % name), "%s: no message %r\n%s" % (out, said % name, screen.dump()))


def case_text_mode(m, a):
    """RF.EXE and JOYSETUP.EXE started after a program that left the display
    in graphics (13h), in 40 columns (1) or in monochrome text (7): each
    sets 80x25 colour text and draws there, and leaves it so; JOYTEST.EXE
    keeps the mode it finds."""
    m.copy(("RF.EXE", "SHELL.COM"), "JOYSETUP.EXE", "JOYTEST.EXE", "TICKRUN.COM", "VIDMODE.COM", STAND_IN)
    m.write("RUNEFORG.OPT", options_file(DEFAULT_CALIBRATION))
    runs = [("13", "SHELL.COM", "K20=011B"), ("1", "SHELL.COM", "K20=011B"), ("7", "JOYSETUP.EXE", "K20=011B"),
            ("13", "JOYSETUP.EXE", "K20=011B")]
    commands = []
    for i, (mode, program, keys) in enumerate(runs):
        commands += ["VIDMODE %s" % mode, "TICKRUN T%d.BIN S15 %s - %s" % (i, keys, program), "VIDMODE - M%d.BIN" % i]
    # The test leaves the mode alone: 40 columns before it, 40 after.
    commands += ["VIDMODE 1", "TICKRUN TT.BIN K15=011B - JOYTEST.EXE " + a.token, "VIDMODE - MT.BIN", "VIDMODE 3"]
    m.run("2axis", commands, seconds=25)
    for i, (mode, program, keys) in enumerate(runs):
        started, status, (screen,) = m.tickrun("T%d.BIN" % i)
        expect(started == 1, "%s did not start after mode %s" % (program, mode))
        if program == "SHELL.COM":
            screen.expect_text(28, 8, " Utilities")
            expect(status == 0, "RF.EXE ended with %d" % status)
        else:
            screen.expect_text(10, 8, " Step 1 of 3: centre the stick,")
            expect(status == 1, "JOYSETUP.EXE ended with %d" % status)
        got = m.read("M%d.BIN" % i)
        expect(got == bytes([3, 80, 0, 24]), "after %s from mode %s: mode %02X, %d columns, page %d, %d rows"
               % (program, mode, got[0], got[1], got[2], got[3] + 1))
    got = m.read("MT.BIN")
    expect(got[0] & 0x7F == 1, "JOYTEST.EXE changed mode 1 to %02X" % got[0])
    expect_shell_restarted(m, a.token, m.tickrun("TT.BIN")[1])


def case_monochrome(m, a):
    """On a monochrome display (DOSBox's machine=hercules: mode 7, and mode 3
    refused) RF.EXE, JOYSETUP.EXE, JOYSTAT.EXE and JOYTEST.EXE (after its
    launch check) each write one line through DOS saying what display they
    need and end with 1, leaving the mode and the colour text buffer as they
    were and starting nothing."""
    m.copy(("RF.EXE", "SHELL.COM"), "JOYSETUP.EXE", "JOYSTAT.EXE", "JOYTEST.EXE", "TICKRUN.COM", "SCRDUMP.COM",
           "VIDMODE.COM", STAND_IN)
    m.write("RUNEFORG.OPT", options_file(DEFAULT_CALIBRATION))
    runs = [("RF", "SHELL.COM"), ("SETUP", "JOYSETUP.EXE"), ("STAT", "JOYSTAT.EXE"), ("TEST", "JOYTEST.EXE " + a.token)]
    commands = ["VIDMODE - M0.BIN", "SCRDUMP B0.BIN"]
    # Esc a second in, for a program that runs on regardless.
    commands += ["TICKRUN %s.BIN K20=011B - %s > %s.TXT" % (out, program, out) for out, program in runs]
    commands += ["SCRDUMP B1.BIN", "VIDMODE - M1.BIN"]
    m.run("2axis", commands, seconds=30, extra="[dosbox]\nmachine=hercules\n")
    line = b"This program needs a colour text display (CGA, EGA or VGA).\r\n"
    for out, program in runs:
        started, status, _ = m.tickrun(out + ".BIN")
        expect(started == 1 and status == 1, "%s ended with %d, not 1" % (program, status))
        said = m.read(out + ".TXT")
        expect(said == line, "%s wrote %r through DOS, not %r" % (program, said, line))
    expect(m.read("M0.BIN")[0] == 7, "the display was not in mode 7 to begin with")
    expect(m.read("M1.BIN") == m.read("M0.BIN"), "the mode was changed")
    expect(m.read("B1.BIN")[:PAGE] == m.read("B0.BIN")[:PAGE], "the colour text buffer was written")
    expect(not m.exists("RFTAIL.BIN"), "the shell was started")


def case_setup_default_speed(m, a):
    """DOSBox at its own speed: a centred stick reads up-left with the
    built-in calibration; JOYSETUP.EXE, driven through the window, measures
    it, and the test then shows the centre as centre and no data notice."""
    m.copy("JOYTEST.EXE", "JOYSETUP.EXE", "TICKRUN.COM", STAND_IN)
    extra = "[sdl]\nmapperfile=%s\n[cpu]\ncore=auto\ncycles=%s\n" % (
        os.path.join(CONF, "mapper-stick.txt"), a.cycles)

    def set_up(xdotool, window, dosbox):
        drive_setup(m, xdotool, window, dosbox, first_enter=False)

    # Step 1 is answered by the run itself, once its screen has been copied.
    m.run_windowed("2axis", [
        "TICKRUN BEFORE.BIN S20 K25=1C0D S45 K50=011B - JOYTEST.EXE " + a.token,
        "echo setup> SETUP.TXT",
        "TICKRUN SETUP.BIN S15 K20=1C0D - JOYSETUP.EXE",
        "TICKRUN AFTER.BIN S20 K25=011B - JOYTEST.EXE " + a.token,
    ], set_up, seconds=40, extra=extra)

    started, status, (notice, before) = m.tickrun("BEFORE.BIN")
    expect(notice.has_text("The joystick Data file is missing!"), "no data notice before the setup\n" + notice.dump())
    expect_test_window(before)
    x, y = shown_counts(before)
    print("cycles %s: a centred stick counts X %d, Y %d" % (a.cycles, x, y))
    # At DOSBox's own speed the counts of a centred stick lie below the
    # built-in calibration's thresholds; other speeds (--cycles) are only
    # measured.
    if a.cycles == "auto":
        expect(classify(x, y, DEFAULT_CALIBRATION) == 8, "before the setup a centred stick gave %d, %d" % (x, y))
    expect_arrow(before, classify(x, y, DEFAULT_CALIBRATION))

    started, status, (step1,) = m.tickrun("SETUP.BIN")
    expect(started == 1 and status == 0, "JOYSETUP.EXE ended with %d, not 0 (saved)" % status)
    step1.expect_text(10, 6, " " * 23 + "Joystick setup", 0x1F)
    step1.expect_text(47, 6, " " * 23, 0x1E)
    step1.expect_text(10, 8, " Step 1 of 3: centre the stick,".ljust(60), 0x1E)
    step1.expect_text(10, 15, " Esc quits without saving.".ljust(60), 0x1E)
    step1.expect_text(9, 5, b"\xC9" + b"\xCD" * 60 + b"\xBB", 0x1E)
    cal = saved_calibration(m)
    print("calibration: X %s, Y %s" % (cal[:5], cal[5:]))

    started, status, (after,) = m.tickrun("AFTER.BIN")
    expect(not after.has_text("Data file is missing"), "the data notice showed after the setup")
    expect_test_window(after)
    x, y = shown_counts(after)
    print("after the setup: X %d, Y %d" % (x, y))
    expect(classify(x, y, cal) == 0, "after the setup a centred stick gave %d, %d" % (x, y))
    expect_arrow(after, 0)
    expect_shell_restarted(m, a.token, status)


def setup_at_speed(m, a, cycles):
    """JOYSETUP.EXE at a fixed CPU speed: a stick never touched is refused,
    a sweep to both corners is taken, and the test then reads the stick at
    rest as centre with what was saved."""
    m.copy("JOYTEST.EXE", "JOYSETUP.EXE", "TICKRUN.COM", STAND_IN)
    extra = "[sdl]\nmapperfile=%s\n[cpu]\ncore=auto\ncycles=fixed %d\n" % (
        os.path.join(CONF, "mapper-stick.txt"), cycles)

    def set_up(xdotool, window, dosbox):
        drive_setup(m, xdotool, window, dosbox)

    m.run_windowed("2axis", [
        "echo setup> SETUP.TXT",
        "TICKRUN SETUP.BIN - JOYSETUP.EXE",
        "TICKRUN AFTER.BIN S20 K25=011B - JOYTEST.EXE " + a.token,
    ], set_up, seconds=60, extra=extra)
    started, status, _ = m.tickrun("SETUP.BIN")
    expect(started == 1 and status == 0, "JOYSETUP.EXE ended with %d, not 0 (saved)" % status)
    cal = saved_calibration(m)
    print("cycles %d: centre X %d, Y %d; the sweep reached X %d-%d, Y %d-%d"
          % (cycles, cal[2], cal[7], cal[0], cal[4], cal[5], cal[9]))
    started, status, (after,) = m.tickrun("AFTER.BIN")
    x, y = shown_counts(after)
    print("after the setup the stick at rest reads X %d, Y %d" % (x, y))
    expect_shell_restarted(m, a.token, status)


def case_setup_speed_200(m, a):
    setup_at_speed(m, a, 200)


def case_setup_speed_3000(m, a):
    setup_at_speed(m, a, 3000)


def case_setup_speed_200000(m, a):
    setup_at_speed(m, a, 200000)


def case_setup_still_stick(m, a):
    """JOYSETUP.EXE with a stick nobody moves, driven by keys alone: the rest
    is measured after Enter, a sweep that never left the centre is refused
    with the axes named, and Esc at the refusal quits with 1, writing
    nothing."""
    m.copy("JOYSETUP.EXE", "TICKRUN.COM")
    m.run("2axis", ["TICKRUN SS.BIN S12 K15=1C0D S35 K38=1C0D S50 K55=011B - JOYSETUP.EXE"], seconds=20)
    started, status, (centre, sweep, refused) = m.tickrun("SS.BIN")
    centre.expect_text(10, 8, " Step 1 of 3: centre the stick,")
    sweep.expect_text(10, 8, " Step 2 of 3: move the stick round its whole range,")
    expect(refused.has_text("The X and the Y range are too small to classify!"), "no refusal\n" + refused.dump())
    expect(refused.has_text("Move the stick to every end.  (T)ry again"), "no way on offered\n" + refused.dump())
    expect(started == 1 and status == 1, "JOYSETUP.EXE ended with %d, not 1 (quit without saving)" % status)
    expect(not m.exists("RUNEFORG.OPT"), "RUNEFORG.OPT was written")


def report_counts(screen, column):
    """The two counts of a stick's line of the report's live view ("Stick A  X:nnn  Y:nnn")."""
    text = screen.text(column, 4, 21).decode("cp437")
    expect(text.startswith("Stick "), "no stick line at column %d: %r\n%s" % (column, text, screen.dump()))
    try:
        return int(text[11:14]), int(text[18:21])
    except ValueError:
        raise Failure("the stick line reads %r\n%s" % (text, screen.dump()))


def case_report_4axis(m, a):
    """JOYSTAT.EXE with DOSBox's four-axis virtual sticks, left alone: the
    live view shows both sticks, the rest and an untouched sweep are
    measured, the report says the range is too small to classify, and the
    report written with the name offered is JOYSTAT.TXT in CR LF lines."""
    m.copy("JOYSTAT.EXE", "TICKRUN.COM")
    m.write("RUNEFORG.OPT", options_file(DEFAULT_CALIBRATION))
    m.run("4axis", ["TICKRUN R4.BIN S15 K18=1E61 S40 K95=1C0D S105 K110=1177 K115=1C0D K125=011B - JOYSTAT.EXE"],
          seconds=30)
    started, status, (live, rest, report) = m.tickrun("R4.BIN")
    live.expect_text(3, 2, " " * 29 + "Joystick report", 0x1F)
    for column in (5, 43):
        x, y = report_counts(live, column)
        print("stick at column %d counts X %d, Y %d" % (column, x, y))
        expect(0 < x < 768 and 0 < y < 768, "a stick of the four-axis port reads %d, %d" % (x, y))
    expect(not live.has_text("(not plugged in)"), "a stick reads as not plugged in\n" + live.dump())
    live.expect_text(5, 16, "Buttons  1:Up    2:Up    3:Up    4:Up  ", 0x1B)
    live.expect_text(4, 20, "Measure a stick:  (A) stick A   (B) stick B")
    rest.expect_text(4, 4, "Let go of the stick: its rest is measured for 3 seconds.")
    report.expect_text(3, 2, " " * 25 + "Joystick report: stick A", 0x1F)
    report.expect_text(4, 15, "The X and the Y range are too small to classify!")
    report.expect_text(4, 7, "At rest it reads: centre")
    expect(started == 1 and status == 0, "JOYSTAT.EXE ended with %d, not 0 (written)" % status)
    text = m.read("JOYSTAT.TXT")
    print(text.decode("ascii", "replace"))
    lines = text.split(b"\r\n")
    expect(lines[-1] == b"" and all(b"\n" not in l and b"\r" not in l for l in lines),
           "JOYSTAT.TXT is not in CR LF lines")
    for fact in (b"stick A", b"calibration runeforg.opt", b"rest.readings 120", b"rest.direction centre",
                 b"circularity none", b"range too-small x y", b"saved.x.max 500",
                 b"The X and the Y range are too small to classify!"):
        expect(fact in lines, "JOYSTAT.TXT has no line %r" % fact)
    # A still stick: the rest's lowest and highest are the mean or next to it.
    for axis in (b"x", b"y"):
        mean = int([l for l in lines if l.startswith(b"rest.%s.mean " % axis)][0].split()[1])
        spread = int([l for l in lines if l.startswith(b"rest.%s.spread " % axis)][0].split()[1])
        expect(0 < mean < 768 and spread <= 2, "rest %s: mean %d, spread %d" % (axis, mean, spread))


def case_report_too_fast(m, a):
    """JOYSTAT.EXE on a machine too fast for the game port (DOSBox at
    800000 cycles: a centred stick reads 750 to 768): the report says the
    counts are at their limit and that DOSBox's cycles want lowering."""
    m.copy("JOYSTAT.EXE", "TICKRUN.COM")
    # The rest skips readings at the limit on both axes, so it takes longer
    # than its 3 seconds here.
    m.run("2axis", ["TICKRUN RF.BIN K18=1E61 K180=1C0D S195 K200=011B - JOYSTAT.EXE"], seconds=40,
          extra="[cpu]\ncore=dynamic\ncycles=fixed 800000\n")
    started, status, (report,) = m.tickrun("RF.BIN")
    for row in (5, 6):
        print(report.text(4, row, 50).decode("cp437"))
    report.expect_text(4, 7, "Counts at their limit: this machine counts too fast for the game port.")
    report.expect_text(4, 8, "In DOSBox: lower its cycles.")
    expect(started == 1 and status == 1, "JOYSTAT.EXE ended with %d, not 1" % status)


def case_report_no_port(m, a):
    """JOYSTAT.EXE without a game port: the test's notice in the report's own
    words, then exit status 2 once a key has answered it."""
    m.copy("JOYSTAT.EXE", "TICKRUN.COM")
    m.run("none", ["TICKRUN RN.BIN S12 K18=1C0D - JOYSTAT.EXE"])
    started, status, (notice,) = m.tickrun("RN.BIN")
    no_port_texts(notice, "measure")
    expect(started == 1 and status == 2, "JOYSTAT.EXE ended with %d, not 2 (no game port)" % status)


def case_report_2axis(m, a):
    """JOYSTAT.EXE with a two-axis stick: stick B is not plugged in (its
    counts at the limit) and cannot be measured; Esc leaves with 1."""
    m.copy("JOYSTAT.EXE", "TICKRUN.COM")
    m.run("2axis", ["TICKRUN R2.BIN S15 K18=3062 S25 K28=1C0D K32=011B - JOYSTAT.EXE"])
    started, status, (live, refused) = m.tickrun("R2.BIN")
    x, y = report_counts(live, 43)
    expect((x, y) == (768, 768), "stick B reads %d, %d" % (x, y))
    live.expect_text(43, 5, "(not plugged in)")
    live.expect_text(5, 18, "Lines: the built-in calibration (no RUNEFORG.OPT).")
    expect(refused.has_text("Stick B is not plugged in."), "no refusal\n" + refused.dump())
    expect(started == 1 and status == 1, "JOYSTAT.EXE ended with %d, not 1" % status)
    expect(not m.exists("JOYSTAT.TXT"), "a report was written")


def expect_full_drive_as_it_was(m, files):
    """The full drive holds what it held before the run, byte for byte, and
    nothing else: no temporary file of a save left behind."""
    after = m.full_files()
    del after["FILLER.BIN"]
    expect(sorted(after) == sorted(files), "the full drive holds %s, not %s" % (sorted(after), sorted(files)))
    for name, data in files.items():
        expect(after[name] == data, "%s holds %d bytes that are not what it held (%d bytes)"
               % (name, len(after[name]), len(data)))


# A report written by an earlier run.
OLDER_REPORT = b"".join(b"an older report, line %d\r\n" % i for i in range(20))


def case_report_full_disk(m, a):
    """(W)rite over an older JOYSTAT.TXT in a folder on a full host disk,
    where DOSBox tells the report every byte was written: the overwrite
    question is answered (C)ontinue, "Unable to Save!" follows, and after
    (E)xit the older report is as it was, nothing is left beside it, and
    JOYSTAT.EXE ends with 1 (nothing written)."""
    m.copy("JOYSTAT.EXE", "TICKRUN.COM")
    m.full_drive({"JOYSTAT.TXT": OLDER_REPORT})
    # Stick A measured (a), the sweep ended (Enter), (W)rite, Enter on the
    # name offered, (C)ontinue, then E on the message and Esc.
    m.run("4axis", ["d:", "C:\\TICKRUN.COM C:\\RW.BIN K18=1E61 K95=1C0D K110=1177 K115=1C0D K120=2E63 S128"
                    " K132=1265 K140=011B - C:\\JOYSTAT.EXE"], seconds=30)
    started, status, (failed,) = m.tickrun("RW.BIN")
    expect(failed.has_text("Unable to Save!") and failed.has_text("(E)xit (R)etry"),
           "no message that the report was not saved\n" + failed.dump())
    expect(started == 1 and status == 1, "JOYSTAT.EXE ended with %d, not 1 (nothing written)" % status)
    expect_full_drive_as_it_was(m, {"JOYSTAT.TXT": OLDER_REPORT})


def case_setup_full_disk(m, a):
    """JOYSETUP.EXE saving its calibration over a RUNEFORG.OPT in a folder
    on a full host disk, where DOSBox tells it every byte was written: the
    setup says the file could not be saved and nothing in it changed, and
    after (E)xit RUNEFORG.OPT is as it was, nothing is left beside it, and
    the status is 1 (quit without saving)."""
    m.copy("JOYSETUP.EXE", "TICKRUN.COM")
    old = options_file(DEFAULT_CALIBRATION)
    m.full_drive({"RUNEFORG.OPT": old})
    extra = "[sdl]\nmapperfile=%s\n" % os.path.join(CONF, "mapper-stick.txt")

    def set_up(xdotool, window, dosbox):
        screen = drive_setup_to_check(m, xdotool, window, dosbox)
        press(xdotool, window, "y")
        screen.wait(SETUP_REFUSED, dosbox, "a message after (Y)es")
        time.sleep(2.5)  # the L10 copy of the screen is taken with the message up
        press(xdotool, window, "e")

    m.run_windowed("2axis", ["d:", "echo setup> C:\\SETUP.TXT", "C:\\TICKRUN.COM C:\\SETUP.BIN L10 - C:\\JOYSETUP.EXE"],
                   set_up, seconds=60, extra=extra)
    started, status, (failed,) = m.tickrun("SETUP.BIN")
    expect(failed.has_text("Unable to save RUNEFORG.OPT!  Nothing in it has changed."),
           "no message that RUNEFORG.OPT was not saved\n" + failed.dump())
    expect(started == 1 and status == 1, "JOYSETUP.EXE ended with %d, not 1 (quit without saving)" % status)
    expect_full_drive_as_it_was(m, {"RUNEFORG.OPT": old})


def case_archive(m, a):
    """RUNEFORG.ZIP as a DOS user gets it: exactly the suite's programs and
    README.TXT under 8.3 names, README.TXT plain ASCII with CRLF lines of at
    most 78 columns carrying the licence; unpacked into a fresh folder, the
    shell runs from there: its menu, Quit, status 0."""
    archive = a.archive or os.path.join(a.programs, "RUNEFORG.ZIP")
    if not os.path.exists(archive):
        raise Skip("no %s (zip, Debian package zip, was not there when the dos preset was built)" % archive)
    with zipfile.ZipFile(archive) as z:
        names = sorted(z.namelist())
        want = sorted(a.archive_programs.split(";") + ["README.TXT"])
        expect(names == want, "the archive holds %s, not %s" % (names, want))
        z.extractall(m.dir)
    with open(os.path.join(m.dir, "README.TXT"), "rb") as f:
        readme = f.read()
    expect(all(b < 0x80 for b in readme), "README.TXT is not plain ASCII")
    expect(readme.endswith(b"\r\n") and b"\n" not in readme.replace(b"\r\n", b""),
           "README.TXT has lines that do not end in CRLF")
    lines = readme.decode("ascii").split("\r\n")[:-1]
    long_lines = [line for line in lines if len(line) > 78]
    expect(not long_lines, "README.TXT lines longer than 78 columns: %r" % long_lines)
    with open(os.path.join(HERE, "..", "..", "LICENSE")) as f:
        licence = " ".join(f.read().split())
    expect(licence in " ".join(readme.decode("ascii").split()), "README.TXT does not carry LICENSE's text")
    # Ctrl+F1: DOSBox's keymapper, where its stick is given keys to move it by.
    for word in a.archive_programs.split(";") + ["RUNEFORG.OPT", "dosbox", "386", "Ctrl+F1"]:
        expect(word in readme.decode("ascii"), "README.TXT does not mention %s" % word)
    # The run's helper goes in only now, beside what was unpacked.
    m.copy("TICKRUN.COM")
    # Quit is the menu's last item: Up twice from the setup wraps round to it.
    m.run("2axis", ["TICKRUN ZP.BIN S12 K15=4800 K17=4800 S19 K21=1C0D - RF.EXE"], seconds=20)
    started, status, (menu, on_quit) = m.tickrun("ZP.BIN")
    menu.expect_text(28, 8, " Utilities")
    menu.expect_text(28, 10, " Joystick test ")
    expect(menu_selected(menu) == 2, "the menu is not on the setup without RUNEFORG.OPT\n" + menu.dump())
    quit_row = menu_selected(on_quit)
    expect(quit_row > 2, "the highlight did not wrap round to the last item\n" + on_quit.dump())
    on_quit.expect_text(28, 9 + quit_row, " Quit ")
    expect(started == 1 and status == 0, "RF.EXE from the archive ended with %d, not 0" % status)
    # DOSBox's own configuration and log lie in the folder; DOSBox-X's beside it.
    beside = ["run.conf", "dosbox.log"] if a.emulator == "dosbox" else []
    expect(sorted(os.listdir(m.dir)) == sorted(names + ["TICKRUN.COM", "ZP.BIN"] + beside),
           "the run left %s" % sorted(os.listdir(m.dir)))


CASES = {name[5:]: f for name, f in globals().items() if name.startswith("case_")}


def main():
    p = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    p.add_argument("--dosbox", default=shutil.which("dosbox"))
    p.add_argument("--programs", required=True, help="the dos build folder holding JOYTEST.EXE and the helpers")
    p.add_argument("--work", required=True, help="folder for the runs' drives")
    p.add_argument("--token", required=True)
    p.add_argument("--cycles", default="auto", help="DOSBox's cycles for setup_default_speed (its own default: auto)")
    p.add_argument("--archive", help="RUNEFORG.ZIP for the archive case (default: in --programs)")
    p.add_argument("--archive-programs", default="RF.EXE;JOYTEST.EXE;JOYSETUP.EXE",
                   help="the programs the archive holds beside README.TXT, separated by semicolons")
    p.add_argument("--emulator", choices=("dosbox", "dosbox-x"), default="dosbox",
                   help="DOSBox itself, or DOSBox-X from the npm package emulators run under node (emulator/run.js)")
    p.add_argument("--node", default=shutil.which("node"), help="node, for --emulator dosbox-x")
    p.add_argument("case", choices=sorted(CASES))
    a = p.parse_args()
    if a.emulator == "dosbox-x":
        if not a.node:
            print("SKIPPED: node is not installed")
            return 77
        if not os.path.exists(os.path.join(HERE, "node_modules", "emulators")):
            print("FAILED: tests/dos/node_modules has no emulators: run npm ci in tests/dos")
            return 1
    elif not a.dosbox or not os.path.exists(a.dosbox):
        print("SKIPPED: DOSBox is not installed")
        return 77
    m = Machine(a, a.case)
    try:
        CASES[a.case](m, a)
    except Skip as e:
        print("SKIPPED: %s" % e)
        return 77
    except Failure as e:
        print("FAILED: %s\n(the run's folder is %s)" % (e, m.dir))
        return 1
    print("passed")
    return 0


if __name__ == "__main__":
    sys.exit(main())
