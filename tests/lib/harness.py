"""Drives the real game in a real X window: a private Xvfb, input and screenshots through the
harness's own X connection (XTest, XGetImage), a few milliseconds each.

    with harness.Xvfb() as x, harness.Game(exe, cwd=game_dir, display=x) as g:
        g.wait_window()
        g.click(400, 500)
        g.tap("d")
        shot = g.screenshot()
        r, gr, b = shot.pixel(20, 80)
        g.close()
        assert g.wait_exit(5) == 0

Everything started here is stopped on exit from its `with`, whatever happened inside.
A GameTestCase saves the screenshots of a failing test as PNG (in $WINDOW_ARTIFACTS).
"""

import collections
import ctypes
import os
import shutil
import signal
import struct
import subprocess
import tempfile
import threading
import time
import tty
import unittest

CONVERT = "/usr/bin/convert"  # /usr/local/bin/convert may be a stand-in; for failure PNGs only
WINDOW_NAME = "Jogo"
MASK = (255, 0, 255)
SETTLE = 0.6
# A timing is judged only when it is known to within this (s), as the tests always asked;
# otherwise it is measured again.
MAX_UNCERTAINTY = 0.3
# The library shows a frame up to this long (s) after the game draws it.
FRAME_DELAY = 0.02
# A thread that waited for a CPU this share of the time between two captures was held back...
STARVED = 0.7
# ...and a hold-up up to this long (s) before a change was seen can have delayed it.
LEAD = 0.25
# CPU time (s) the game's main thread runs, at the least, while a key or button is held or
# after it is let go: many passes of its frame loop. Waited for at most INPUT_BOUND (s).
GAME_SEES, INPUT_BOUND = 0.03, 5.0
# Seconds CTest lets a window test run unless it says otherwise with @timeout.
DEFAULT_TIMEOUT = 90


class HarnessError(Exception):
    pass


def timeout(seconds):
    """Marks a test method (or a TestCase class) with the time CTest lets it run."""

    def mark(f):
        f.ctest_timeout = seconds
        return f

    return mark


def _stop(proc, grace=2.0):
    """Ends a process started in its own session: TERM to its group, then KILL."""
    if proc is None or proc.poll() is not None:
        return
    for sig in (signal.SIGTERM, signal.SIGKILL):
        try:
            os.killpg(proc.pid, sig)
        except ProcessLookupError:
            return
        try:
            proc.wait(grace)
            return
        except subprocess.TimeoutExpired:
            continue
    proc.wait()


class Xvfb:
    """A private X server on a display number it picks itself (no race with other servers)."""

    def __init__(self, screen="1024x768x24"):
        self.screen = screen
        self.proc = None
        self.display = None
        self._conn = None

    def __enter__(self):
        rd, wr = os.pipe()
        try:
            self.proc = subprocess.Popen(
                [
                    "Xvfb",
                    "-displayfd",
                    str(wr),
                    "-screen",
                    "0",
                    self.screen,
                    "-nolisten",
                    "tcp",
                    "-noreset",
                ],
                pass_fds=(wr,),
                stdin=subprocess.DEVNULL,
                stdout=subprocess.DEVNULL,
                stderr=subprocess.DEVNULL,
                start_new_session=True,
            )
            os.close(wr)
            wr = None
            number = b""
            deadline = time.monotonic() + 15
            while not number.endswith(b"\n"):
                if time.monotonic() > deadline or self.proc.poll() is not None:
                    raise HarnessError("Xvfb did not start")
                chunk = os.read(rd, 16)
                if not chunk:
                    raise HarnessError("Xvfb closed its display pipe without a number")
                number += chunk
            self.display = ":" + number.decode().strip()
        except BaseException:
            self.__exit__(None, None, None)
            raise
        finally:
            os.close(rd)
            if wr is not None:
                os.close(wr)
        return self

    def __exit__(self, *exc):
        if self._conn:
            self._conn.close()
            self._conn = None
        _stop(self.proc)
        self.proc = None
        return False

    def kill(self, sig):
        """Takes the server away under its clients, as a crash would. The harness's own
        connection goes first: Xlib ends a process whose server vanishes under it."""
        if self._conn:
            self._conn.close()
            self._conn = None
        self.proc.send_signal(sig)

    @property
    def conn(self):
        """The harness's XConnection to this display, opened at first use."""
        if self._conn is None:
            self._conn = XConnection(self.display)
        return self._conn

    def env(self, extra=None):
        e = dict(os.environ)
        e["DISPLAY"] = self.display
        e.pop("WAYLAND_DISPLAY", None)
        e.update(extra or {})
        return e

    def run(self, *args, check=True, timeout=10):
        """Runs an X client (xdotool...) on this display; returns its stdout bytes."""
        r = subprocess.run(
            args, env=self.env(), stdin=subprocess.DEVNULL, capture_output=True, timeout=timeout
        )
        if check and r.returncode != 0:
            raise HarnessError(
                "%s failed (%d): %s"
                % (" ".join(args), r.returncode, r.stderr.decode(errors="replace").strip())
            )
        return r.stdout

    def visible(self, name):
        """The ids of the shown windows whose whole name is `name`."""
        return self.run(
            "xdotool", "search", "--onlyvisible", "--name", "^%s$" % name, check=False
        ).split()


class Image:
    """An RGB picture with pixel access in window coordinates."""

    def __init__(self, width, height, rgb, when=None, until=None):
        self.width, self.height, self.rgb = width, height, rgb
        # The window was read at some moment between `when` and `until` (time.monotonic()).
        self.when = time.monotonic() if when is None else when
        self.until = self.when if until is None else until

    def pixel(self, x, y):
        i = 3 * (y * self.width + x)
        return self.rgb[i], self.rgb[i + 1], self.rgb[i + 2]

    def inside(self, x, y):
        return 0 <= x < self.width and 0 <= y < self.height

    def region(self, x, y, w, h):
        """The pixels of a rectangle, row by row, as one bytes object (clipped rows are short)."""
        rows = []
        for yy in range(max(y, 0), min(y + h, self.height)):
            a = 3 * (yy * self.width + max(x, 0))
            b = 3 * (yy * self.width + min(x + w, self.width))
            rows.append(self.rgb[a:b])
        return b"".join(rows)

    def save_png(self, path):
        ppm = b"P6 %d %d 255\n" % (self.width, self.height) + self.rgb
        subprocess.run([CONVERT, "ppm:-", path], input=ppm, check=True, capture_output=True)


def cpu_waits(pids):
    """Nanoseconds each thread of these processes has spent runnable but waiting for a CPU,
    by thread id (the kernel's schedstat)."""
    out = {}
    for pid in pids:
        try:
            tids = os.listdir("/proc/%d/task" % pid)
        except OSError:
            continue
        for tid in tids:
            try:
                with open("/proc/%d/task/%s/schedstat" % (pid, tid)) as f:
                    out[int(tid)] = int(f.read().split()[1])
            except (OSError, ValueError, IndexError):
                pass
    return out


class Change:
    """The window changed between two captures: at some moment in [lo, hi]."""

    def __init__(self, before, after):
        self.before, self.after = before, after
        self.lo, self.hi = before.when, after.until


def judge_interval(game, first, second, low, high, what):
    """The time from one change of the window (a Change) to another, judged against
    [low, high] seconds.

    Each change was seen between two captures, and was shown up to FRAME_DELAY after the game
    made it, later still if the machine held the game or the X server back just before: the
    true interval lies within what the captures allow, widened by those delays. Raises an
    AssertionError when that interval misses the range: the game is wrong. Returns why it
    cannot judge when the interval is too wide to tell (the caller measures again), or None
    when the game is right."""
    held = [game.held_back(c.lo - LEAD, c.hi) for c in (first, second)]
    shortest = second.lo - first.hi - FRAME_DELAY - held[1]
    longest = second.hi - first.lo + FRAME_DELAY + held[0]
    print(
        "%s: %.3f..%.3f s (captures %.3f s and %.3f s apart, held back %.3f s and %.3f s)"
        % (what, shortest, longest, first.hi - first.lo, second.hi - second.lo, *held)
    )
    if longest < low or shortest > high:
        raise AssertionError(
            "%s lasted between %.3f and %.3f s, not %g-%g s" % (what, shortest, longest, low, high)
        )
    if longest - shortest > MAX_UNCERTAINTY:
        return "%s: known only to within %.3f s" % (what, longest - shortest)
    return None


def load_bmp(path):
    """Reads an uncompressed 24- or 32-bit BMP (the game's own asset files) into an Image."""
    with open(path, "rb") as f:
        data = f.read()
    if data[:2] != b"BM":
        raise HarnessError("%s: not a BMP" % path)
    offset = struct.unpack_from("<I", data, 10)[0]
    w, h, planes, bpp, compression = struct.unpack_from("<iiHHI", data, 18)
    if bpp not in (24, 32) or compression not in (0, 3):
        raise HarnessError("%s: %d-bit BMP, compression %d not handled" % (path, bpp, compression))
    step = bpp // 8
    stride = (w * step + 3) & ~3
    rows = []
    bottom_up = h > 0
    h = abs(h)
    for row in range(h):
        src = h - 1 - row if bottom_up else row
        line = data[offset + src * stride : offset + src * stride + w * step]
        px = bytearray(3 * w)
        px[0::3] = line[2::step]
        px[1::3] = line[1::step]
        px[2::3] = line[0::step]
        rows.append(bytes(px))
    return Image(w, h, b"".join(rows), when=0)


class _XClientMessageEvent(ctypes.Structure):
    _fields_ = [
        ("type", ctypes.c_int),
        ("serial", ctypes.c_ulong),
        ("send_event", ctypes.c_int),
        ("display", ctypes.c_void_p),
        ("window", ctypes.c_ulong),
        ("message_type", ctypes.c_ulong),
        ("format", ctypes.c_int),
        ("data", ctypes.c_long * 5),
    ]


class _XEvent(ctypes.Union):
    _fields_ = [("xclient", _XClientMessageEvent), ("pad", ctypes.c_long * 24)]


class _XImage(ctypes.Structure):
    # The leading fields of Xlib's XImage, up to the colour masks.
    _fields_ = [
        ("width", ctypes.c_int),
        ("height", ctypes.c_int),
        ("xoffset", ctypes.c_int),
        ("format", ctypes.c_int),
        ("data", ctypes.c_void_p),
        ("byte_order", ctypes.c_int),
        ("bitmap_unit", ctypes.c_int),
        ("bitmap_bit_order", ctypes.c_int),
        ("bitmap_pad", ctypes.c_int),
        ("depth", ctypes.c_int),
        ("bytes_per_line", ctypes.c_int),
        ("bits_per_pixel", ctypes.c_int),
        ("red_mask", ctypes.c_ulong),
        ("green_mask", ctypes.c_ulong),
        ("blue_mask", ctypes.c_ulong),
    ]


ALL_PLANES, Z_PIXMAP = ctypes.c_ulong(-1).value, 2
_ERROR_HANDLER = ctypes.CFUNCTYPE(ctypes.c_int, ctypes.c_void_p, ctypes.c_void_p)
_x11 = None
_x_errors = []


class _XErrorEvent(ctypes.Structure):
    _fields_ = [
        ("type", ctypes.c_int),
        ("display", ctypes.c_void_p),
        ("resourceid", ctypes.c_ulong),
        ("serial", ctypes.c_ulong),
        ("error_code", ctypes.c_ubyte),
        ("request_code", ctypes.c_ubyte),
        ("minor_code", ctypes.c_ubyte),
    ]


@_ERROR_HANDLER
def _on_x_error(display, event):
    # Xlib's default handler ends the process; a window that has just gone is no reason to.
    _x_errors.append(ctypes.cast(event, ctypes.POINTER(_XErrorEvent)).contents.error_code)
    return 0


def _libs():
    """libX11 and libXtst with their prototypes, loaded once."""
    global _x11
    if _x11 is None:
        x, t = ctypes.CDLL("libX11.so.6"), ctypes.CDLL("libXtst.so.6")
        vp, ul, i, ui = ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_uint
        for f, res, args in (
            (x.XOpenDisplay, vp, [ctypes.c_char_p]),
            (x.XCloseDisplay, i, [vp]),
            (x.XFlush, i, [vp]),
            (x.XSync, i, [vp, i]),
            (x.XSetErrorHandler, vp, [_ERROR_HANDLER]),
            (x.XInternAtom, ul, [vp, ctypes.c_char_p, i]),
            (x.XSendEvent, i, [vp, ul, i, ctypes.c_long, ctypes.POINTER(_XEvent)]),
            (x.XGetImage, ctypes.POINTER(_XImage), [vp, ul, i, i, ui, ui, ul, i]),
            (x.XDestroyImage, i, [ctypes.POINTER(_XImage)]),
            (x.XDefaultRootWindow, ul, [vp]),
            (
                x.XGetGeometry,
                i,
                [
                    vp,
                    ul,
                    ctypes.POINTER(ul),
                    ctypes.POINTER(i),
                    ctypes.POINTER(i),
                    ctypes.POINTER(ui),
                    ctypes.POINTER(ui),
                    ctypes.POINTER(ui),
                    ctypes.POINTER(ui),
                ],
            ),
            (
                x.XTranslateCoordinates,
                i,
                [vp, ul, ul, i, i, ctypes.POINTER(i), ctypes.POINTER(i), ctypes.POINTER(ul)],
            ),
            (x.XStringToKeysym, ul, [ctypes.c_char_p]),
            (x.XKeysymToKeycode, ctypes.c_ubyte, [vp, ul]),
            (t.XTestFakeKeyEvent, i, [vp, ui, i, ul]),
            (t.XTestFakeButtonEvent, i, [vp, ui, i, ul]),
            (t.XTestFakeMotionEvent, i, [vp, i, i, i, ul]),
        ):
            f.restype, f.argtypes = res, args
        x.XSetErrorHandler(_on_x_error)
        _x11 = (x, t)
    return _x11


class XConnection:
    """The harness's own connection to an X display: reads windows and sends input in-process,
    in milliseconds, where a subprocess per screenshot or key press takes far longer on a busy
    machine."""

    def __init__(self, display):
        self.x, self.t = _libs()
        self.dpy = self.x.XOpenDisplay(display.encode())
        if not self.dpy:
            raise HarnessError("cannot open display %s" % display)
        self.root = self.x.XDefaultRootWindow(self.dpy)

    def close(self):
        if self.dpy:
            self.x.XCloseDisplay(self.dpy)
            self.dpy = None

    def size(self, window):
        """(width, height) of a window."""
        root, x, y = ctypes.c_ulong(), ctypes.c_int(), ctypes.c_int()
        w, h, border, depth = ctypes.c_uint(), ctypes.c_uint(), ctypes.c_uint(), ctypes.c_uint()
        if not self.x.XGetGeometry(
            self.dpy,
            window,
            ctypes.byref(root),
            ctypes.byref(x),
            ctypes.byref(y),
            ctypes.byref(w),
            ctypes.byref(h),
            ctypes.byref(border),
            ctypes.byref(depth),
        ):
            raise HarnessError("window 0x%x is not on this display" % window)
        return w.value, h.value

    def image(self, window, w, h):
        """The window's pixels as RGB bytes, and the (when, until) of the request."""
        del _x_errors[:]
        when = time.monotonic()
        img = self.x.XGetImage(self.dpy, window, 0, 0, w, h, ALL_PLANES, Z_PIXMAP)
        until = time.monotonic()
        if not img:
            raise HarnessError(
                "cannot read window 0x%x (X error %s): has it gone?" % (window, _x_errors or "?")
            )
        try:
            im = img.contents
            if (
                im.bits_per_pixel != 32
                or im.byte_order != 0
                or im.red_mask != 0xFF0000
                or im.green_mask != 0xFF00
                or im.blue_mask != 0xFF
            ):
                raise HarnessError(
                    "unexpected X image layout: %d bpp, byte order %d, masks "
                    "%x %x %x"
                    % (im.bits_per_pixel, im.byte_order, im.red_mask, im.green_mask, im.blue_mask)
                )
            stride = im.bytes_per_line
            data = ctypes.string_at(im.data, stride * h)
        finally:
            self.x.XDestroyImage(img)
        if stride != 4 * w:
            data = b"".join(data[y * stride : y * stride + 4 * w] for y in range(h))
        # B, G, R, unused in memory: one slice per channel, no per-pixel Python.
        rgb = bytearray(3 * w * h)
        rgb[0::3] = data[2::4]
        rgb[1::3] = data[1::4]
        rgb[2::3] = data[0::4]
        return bytes(rgb), when, until

    def key(self, name, down):
        code = self.x.XKeysymToKeycode(self.dpy, self.x.XStringToKeysym(name.encode()))
        if not code:
            raise HarnessError("no key %r on this display" % name)
        self.t.XTestFakeKeyEvent(self.dpy, code, 1 if down else 0, 0)
        self.x.XSync(self.dpy, 0)

    def button(self, number, down):
        self.t.XTestFakeButtonEvent(self.dpy, number, 1 if down else 0, 0)
        self.x.XSync(self.dpy, 0)

    def move(self, window, x, y):
        """The pointer to (x, y) in the window's coordinates."""
        rx, ry, child = ctypes.c_int(), ctypes.c_int(), ctypes.c_ulong()
        if not self.x.XTranslateCoordinates(
            self.dpy,
            window,
            self.root,
            x,
            y,
            ctypes.byref(rx),
            ctypes.byref(ry),
            ctypes.byref(child),
        ):
            raise HarnessError("window 0x%x is not on this display" % window)
        self.t.XTestFakeMotionEvent(self.dpy, -1, rx.value, ry.value, 0)
        self.x.XSync(self.dpy, 0)

    def delete_window(self, window):
        """What a window manager sends when the user clicks a window's close button."""
        ev = _XEvent()
        ev.xclient.type = 33  # ClientMessage
        ev.xclient.window = window
        ev.xclient.message_type = self.x.XInternAtom(self.dpy, b"WM_PROTOCOLS", 0)
        ev.xclient.format = 32
        ev.xclient.data[0] = self.x.XInternAtom(self.dpy, b"WM_DELETE_WINDOW", 0)
        ev.xclient.data[1] = 0  # CurrentTime
        if not self.x.XSendEvent(self.dpy, window, 0, 0, ctypes.byref(ev)):
            raise HarnessError("XSendEvent failed")
        self.x.XFlush(self.dpy)


class Game:
    """The real game process on an Xvfb display, with input and screenshots.

    stdout/stderr go to files in a private temporary folder (read them with .output()), removed
    on leaving its `with` (or by cleanup_files()).
    The last `keep` screenshots are kept for failure reports.
    """

    def __init__(self, exe, cwd, display, env=None, keep=12, terminal=True):
        self.exe, self.cwd, self.x, self.extra_env = exe, cwd, display, env or {}
        # stderr a pseudo-terminal, as from a shell; False: a plain file, as from a desktop menu,
        # where the game also shows a refusal in a message window and waits for its OK.
        self.terminal = terminal
        self._reader = None
        self.proc = None
        self.window = None
        self.size = None
        self.shots = collections.deque(maxlen=keep)
        # (until, cpu_waits) of every capture, for judging timings.
        self.waits = collections.deque(maxlen=20000)
        self.started = None
        self._tmp = None

    # --- process -------------------------------------------------------------------------
    def __enter__(self):
        self.start()
        return self

    def __exit__(self, *exc):
        self.stop()
        self.cleanup_files()
        return False

    def start(self):
        self._tmp = tempfile.mkdtemp(prefix="fila-window-")
        self._out = open(os.path.join(self._tmp, "stdout"), "wb")
        self._err = open(os.path.join(self._tmp, "stderr"), "wb")
        err = self._err
        if self.terminal:
            master, err = os.openpty()
            tty.setraw(err)  # no "\r\n" for "\n"
            self._reader = threading.Thread(target=self._copy_terminal, args=(master,), daemon=True)
        self.started = time.monotonic()
        try:
            self.proc = subprocess.Popen(
                [self.exe],
                cwd=self.cwd,
                env=self.x.env(self.extra_env),
                stdin=subprocess.DEVNULL,
                stdout=self._out,
                stderr=err,
                start_new_session=True,
            )
        finally:
            if self.terminal:
                os.close(err)
                self._reader.start()
        return self

    def _copy_terminal(self, master):
        """Copies what the game writes to its terminal into the stderr file, until every writer
        has closed it (then the master reads EIO)."""
        try:
            while True:
                try:
                    chunk = os.read(master, 4096)
                except OSError:
                    break
                if not chunk:
                    break
                self._err.write(chunk)
                self._err.flush()
        finally:
            os.close(master)

    def _drain(self, timeout=2.0):
        """After the game has exited: waits for the last of its terminal output."""
        if self._reader is not None and self.proc is not None and self.proc.poll() is not None:
            self._reader.join(timeout)

    def stop(self):
        _stop(self.proc)
        self._drain()
        if self._tmp:
            self._out.close()
            if self._reader is None or not self._reader.is_alive():
                self._err.close()

    def output(self):
        """(stdout, stderr) of the game so far, as text; empty once its files are removed."""
        if self._tmp is None:
            return "", ""
        self._drain()

        def read(name):
            with open(os.path.join(self._tmp, name), "rb") as f:
                return f.read().decode(errors="replace")

        return read("stdout"), read("stderr")

    def cleanup_files(self):
        if self._tmp:
            shutil.rmtree(self._tmp, ignore_errors=True)
            self._tmp = None

    def game_pid(self):
        """The process whose main thread runs the game's frame loop: the one started, unless
        a launcher stands between."""
        return self.proc.pid

    def running(self):
        return self.proc is not None and self.proc.poll() is None

    def wait_exit(self, timeout):
        """The exit status (negative: killed by that signal), or None if still running."""
        try:
            return self.proc.wait(timeout)
        except subprocess.TimeoutExpired:
            return None

    @property
    def returncode(self):
        return self.proc.poll()

    # --- window --------------------------------------------------------------------------
    def wait_window(self, timeout=15):
        """Waits for the game's window, maps out where it is, focuses it; returns its id."""
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            if not self.running():
                raise HarnessError(
                    "the game exited (%s) before its window appeared: %s"
                    % (self.proc.returncode, self.output()[1].strip())
                )
            ids = self.x.visible(WINDOW_NAME)
            if ids:
                self.window = int(ids[-1])
                break
            time.sleep(0.05)
        else:
            raise HarnessError("no window named %r within %gs" % (WINDOW_NAME, timeout))
        self.focus()
        # The window opens before the game has its mouse and pictures: ready means drawn.
        self.wait_for(
            lambda s: s.rgb.count(0) != len(s.rgb), deadline - time.monotonic(), "the first frame"
        )
        # Input sent within ~0.2 s of the first frame can go unseen; give the game a moment.
        time.sleep(SETTLE)
        return self.window

    def focus(self):
        # The pointer inside too: with no window manager, focus may follow it.
        self.move(790, 590)
        self.x.run("xdotool", "windowfocus", "--sync", str(self.window))

    def screenshot(self):
        """The window's contents now, as an Image in window coordinates; its `when` and `until`
        bracket the moment the X server read it."""
        if self.size is None:
            self.size = self.x.conn.size(self.window)
        rgb, when, until = self.x.conn.image(self.window, *self.size)
        shot = Image(self.size[0], self.size[1], rgb, when, until)
        self.shots.append(shot)
        self.waits.append((until, cpu_waits((self.game_pid(), self.x.proc.pid))))
        return shot

    def capture_gap(self, start, end):
        """The longest time (s) between two captures from `start` to `end`."""
        times = [start] + [w[0] for w in self.waits if start < w[0] < end] + [end]
        return max(b - a for a, b in zip(times, times[1:]))

    def held_back(self, start, end):
        """The longest time, in seconds, that a thread of the game or of the X server spent
        waiting for a CPU between `start` and `end`, as the captures in between sampled it: a
        stretch of captures in which a thread was runnable but nearly never ran. Beyond a few
        tens of milliseconds the machine, not the game, decides when the window changes."""
        log = [w for w in self.waits if start <= w[0] <= end]
        longest = 0.0
        for tid in set().union(*(w[1] for w in log)) if log else ():
            stretch = 0.0
            for (t0, a), (t1, b) in zip(log, log[1:]):
                waited = (b.get(tid, 0) - a.get(tid, 0)) / 1e9
                if t1 > t0 and waited > STARVED * (t1 - t0):
                    stretch += waited
                    longest = max(longest, stretch)
                else:
                    stretch = 0.0
        return longest

    def wait_for(self, predicate, timeout, what="the expected screen", interval=0.0):
        """Screenshots until predicate(shot) is true; returns that shot."""
        deadline = time.monotonic() + timeout
        while True:
            shot = self.screenshot()
            if predicate(shot):
                return shot
            if time.monotonic() > deadline:
                raise AssertionError("timed out after %gs waiting for %s" % (timeout, what))
            if not self.running():
                raise AssertionError(
                    "the game exited (%s) while waiting for %s" % (self.proc.returncode, what)
                )
            if interval:
                time.sleep(interval)

    # --- input ---------------------------------------------------------------------------
    def key_down(self, key):
        """`key` is a key name as X knows it: "a", "d", "Escape"."""
        self.x.conn.key(key, True)

    def key_up(self, key):
        self.x.conn.key(key, False)

    def let_run(self, seconds):
        """Waits `seconds`, and longer if need be until the game's main thread has run
        GAME_SEES seconds of its frame loop meanwhile: on a busy machine a key held or released
        for a fixed time may fall wholly between two of the game's passes."""

        def ran():
            try:
                pid = self.game_pid()
                with open("/proc/%d/task/%d/schedstat" % (pid, pid)) as f:
                    return int(f.read().split()[0]) / 1e9
            except (OSError, ValueError, IndexError):
                return None

        start, before = time.monotonic(), ran()
        time.sleep(seconds)
        while before is not None and time.monotonic() - start < INPUT_BOUND:
            now = ran()
            if now is None or now - before >= GAME_SEES:
                return
            time.sleep(0.005)

    def tap(self, key, hold=0.12, after=0.03):
        """Presses a key for `hold` seconds, then leaves it up for `after`, each long enough for
        the game's passes to see it: a press the game never saw released is not a new one."""
        self.key_down(key)
        try:
            self.let_run(hold)
        finally:
            self.key_up(key)
        self.let_run(after)

    def move(self, x, y):
        self.x.conn.move(self.window, x, y)

    def click(self, x, y, hold=0.12, park=(790, 590)):
        """Left button pressed at (x, y) in window coordinates, held, released; then the pointer
        goes to `park`, away from the hotspots and the pictures the tests read."""
        self.move(x, y)
        self.let_run(0.05)
        self.x.conn.button(1, True)
        try:
            self.let_run(hold)
        finally:
            self.x.conn.button(1, False)
        if park:
            self.let_run(0.05)
            self.move(*park)

    def close(self):
        """The window's close button, as a window manager reports it."""
        self.x.conn.delete_window(self.window)

    # --- reports -------------------------------------------------------------------------
    def save_screenshots(self, folder, prefix):
        os.makedirs(folder, exist_ok=True)
        paths = []
        for i, shot in enumerate(self.shots):
            p = os.path.join(folder, "%s-%02d-%.2fs.png" % (prefix, i, shot.when - self.started))
            shot.save_png(p)
            paths.append(p)
        return paths


def game_paths():
    """(executable, game folder) from the environment CTest passes."""
    game_dir = os.environ.get("GAME_DIR")
    exe = os.environ.get("GAME_EXE") or (game_dir and os.path.join(game_dir, "fila-banheiro"))
    if not game_dir or not os.path.isdir(game_dir) or not exe or not os.access(exe, os.X_OK):
        raise HarnessError(
            "GAME_DIR (%s) and GAME_EXE (%s) must name the built game" % (game_dir, exe)
        )
    return exe, game_dir


class GameTestCase(unittest.TestCase):
    """A test with one private Xvfb; start_game() processes are stopped after the test, and the
    screenshots of a failing test are saved as PNG under $WINDOW_ARTIFACTS (or the temp dir)."""

    def setUp(self):
        self.exe, self.game_dir = game_paths()
        self.xvfb = Xvfb()
        self.xvfb.__enter__()
        self.addCleanup(self.xvfb.__exit__, None, None, None)
        self.games = []

    def start_game(self, exe=None, cwd=None, env=None, window=True):
        g = Game(exe or self.exe, cwd or self.game_dir, self.xvfb, env)
        self.games.append(g)
        self.addCleanup(g.stop)
        g.start()
        if window:
            g.wait_window()
        return g

    def run(self, result=None):
        result = result or self.defaultTestResult()
        before = len(result.failures) + len(result.errors)
        super().run(result)
        if len(result.failures) + len(result.errors) > before:
            folder = os.environ.get("WINDOW_ARTIFACTS") or os.path.join(
                tempfile.gettempdir(), "fila-window-failures"
            )
            for i, g in enumerate(self.games):
                try:
                    paths = g.save_screenshots(folder, "%s-%d" % (self.id(), i))
                    out, err = g.output()
                    print(
                        "\n[game %d] stderr: %s\n[game %d] screenshots: %s"
                        % (i, err.strip() or "(none)", i, " ".join(paths) or "(none)")
                    )
                except Exception as e:  # a report must not hide the failure itself
                    print("\n[game %d] could not save screenshots: %s" % (i, e))
        for g in self.games:
            g.cleanup_files()
        return result


# --- sanitizer reports -----------------------------------------------------------------------
# The sanitizer build's options: full stacks through the uninstrumented library, so that the
# suppressions (library.supp, leaks wholly inside library calls) never cover a leak of ours.
SANITIZER_ENV = {
    "ASAN_OPTIONS": "detect_leaks=1:fast_unwind_on_malloc=0:malloc_context_size=40:exitcode=23",
    # Quoted: the path may hold spaces or colons.
    "LSAN_OPTIONS": 'suppressions="%s":print_suppressions=1'
    % os.path.join(os.path.dirname(os.path.abspath(__file__)), "library.supp"),
    "UBSAN_OPTIONS": "print_stacktrace=1:halt_on_error=1",
}
SANITIZER_MARKS = (
    "ERROR: AddressSanitizer",
    "ERROR: LeakSanitizer",
    "runtime error:",
    "ERROR: UndefinedBehaviorSanitizer",
)


def sanitizer_errors(text):
    """The report lines of the sanitizers in a program's stderr (empty: no report)."""
    return [l for l in text.splitlines() if any(m in l for m in SANITIZER_MARKS)]
