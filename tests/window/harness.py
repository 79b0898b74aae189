"""Drives the real game in a real X window: a private Xvfb, xdotool input, xwd screenshots.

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

CONVERT = "/usr/bin/convert"  # /usr/local/bin/convert may be a stand-in
WINDOW_NAME = "Jogo"
MASK = (255, 0, 255)
SETTLE = 0.6


class HarnessError(Exception):
    pass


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

    def __enter__(self):
        rd, wr = os.pipe()
        try:
            self.proc = subprocess.Popen(
                ["Xvfb", "-displayfd", str(wr), "-screen", "0", self.screen, "-nolisten", "tcp",
                 "-noreset"],
                pass_fds=(wr,), stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                stderr=subprocess.DEVNULL, start_new_session=True)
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
        _stop(self.proc)
        self.proc = None
        return False

    def env(self, extra=None):
        e = dict(os.environ)
        e["DISPLAY"] = self.display
        e.pop("WAYLAND_DISPLAY", None)
        e.update(extra or {})
        return e

    def run(self, *args, check=True, timeout=10):
        """Runs an X client (xdotool, xwd...) on this display; returns its stdout bytes."""
        r = subprocess.run(args, env=self.env(), stdin=subprocess.DEVNULL, capture_output=True,
                           timeout=timeout)
        if check and r.returncode != 0:
            raise HarnessError("%s failed (%d): %s" % (" ".join(args), r.returncode,
                                                       r.stderr.decode(errors="replace").strip()))
        return r.stdout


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

    @staticmethod
    def from_ppm(data, when=None):
        # P6 header: magic, width, height, maxval, each separated by whitespace.
        fields, pos = [], 0
        while len(fields) < 4:
            while data[pos:pos + 1].isspace():
                pos += 1
            if data[pos:pos + 1] == b"#":
                pos = data.index(b"\n", pos)
                continue
            end = pos
            while not data[end:end + 1].isspace():
                end += 1
            fields.append(data[pos:end])
            pos = end
        if fields[0] != b"P6" or fields[3] != b"255":
            raise HarnessError("unexpected picture format from convert: %r" % fields)
        w, h = int(fields[1]), int(fields[2])
        rgb = data[pos + 1:pos + 1 + 3 * w * h]
        if len(rgb) != 3 * w * h:
            raise HarnessError("short picture from convert")
        return Image(w, h, rgb, when)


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
        line = data[offset + src * stride: offset + src * stride + w * step]
        px = bytearray(3 * w)
        px[0::3] = line[2::step]
        px[1::3] = line[1::step]
        px[2::3] = line[0::step]
        rows.append(bytes(px))
    return Image(w, h, b"".join(rows), when=0)


class _XClientMessageEvent(ctypes.Structure):
    _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong), ("send_event", ctypes.c_int),
                ("display", ctypes.c_void_p), ("window", ctypes.c_ulong),
                ("message_type", ctypes.c_ulong), ("format", ctypes.c_int),
                ("data", ctypes.c_long * 5)]


class _XEvent(ctypes.Union):
    _fields_ = [("xclient", _XClientMessageEvent), ("pad", ctypes.c_long * 24)]


def send_delete_window(display, window):
    """What a window manager sends when the user clicks a window's close button."""
    x11 = ctypes.CDLL("libX11.so.6")
    x11.XOpenDisplay.restype = ctypes.c_void_p
    x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
    x11.XInternAtom.restype = ctypes.c_ulong
    x11.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
    x11.XSendEvent.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_long,
                               ctypes.POINTER(_XEvent)]
    x11.XFlush.argtypes = [ctypes.c_void_p]
    x11.XCloseDisplay.argtypes = [ctypes.c_void_p]
    dpy = x11.XOpenDisplay(display.encode())
    if not dpy:
        raise HarnessError("cannot open display %s" % display)
    try:
        ev = _XEvent()
        ev.xclient.type = 33  # ClientMessage
        ev.xclient.window = window
        ev.xclient.message_type = x11.XInternAtom(dpy, b"WM_PROTOCOLS", 0)
        ev.xclient.format = 32
        ev.xclient.data[0] = x11.XInternAtom(dpy, b"WM_DELETE_WINDOW", 0)
        ev.xclient.data[1] = 0  # CurrentTime
        if not x11.XSendEvent(dpy, window, 0, 0, ctypes.byref(ev)):
            raise HarnessError("XSendEvent failed")
        x11.XFlush(dpy)
    finally:
        x11.XCloseDisplay(dpy)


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
        self.shots = collections.deque(maxlen=keep)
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
            self._reader = threading.Thread(target=self._copy_terminal, args=(master,),
                                            daemon=True)
        self.started = time.monotonic()
        try:
            self.proc = subprocess.Popen([self.exe], cwd=self.cwd, env=self.x.env(self.extra_env),
                                         stdin=subprocess.DEVNULL, stdout=self._out, stderr=err,
                                         start_new_session=True)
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
        """(stdout, stderr) of the game so far, as text."""
        self._drain()

        def read(name):
            with open(os.path.join(self._tmp, name), "rb") as f:
                return f.read().decode(errors="replace")
        return read("stdout"), read("stderr")

    def cleanup_files(self):
        if self._tmp:
            shutil.rmtree(self._tmp, ignore_errors=True)
            self._tmp = None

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
                raise HarnessError("the game exited (%s) before its window appeared: %s"
                                   % (self.proc.returncode, self.output()[1].strip()))
            out = self.x.run("xdotool", "search", "--onlyvisible", "--name",
                             "^%s$" % WINDOW_NAME, check=False)
            ids = out.split()
            if ids:
                self.window = int(ids[-1])
                break
            time.sleep(0.05)
        else:
            raise HarnessError("no window named %r within %gs" % (WINDOW_NAME, timeout))
        self.focus()
        # The window opens before the game has its mouse and pictures: ready means drawn.
        self.wait_for(lambda s: s.rgb.count(0) != len(s.rgb), deadline - time.monotonic(),
                      "the first frame")
        # Input sent within ~0.2 s of the first frame can go unseen; give the game a moment.
        time.sleep(SETTLE)
        return self.window

    def focus(self):
        w = str(self.window)
        # The pointer inside too: with no window manager, focus may follow it.
        self.x.run("xdotool", "mousemove", "--window", w, "790", "590")
        self.x.run("xdotool", "windowfocus", "--sync", w)

    def screenshot(self):
        """The window's contents now, as an Image in window coordinates."""
        when = time.monotonic()
        xwd = self.x.run("xwd", "-silent", "-id", str(self.window))
        until = time.monotonic()
        ppm = subprocess.run([CONVERT, "xwd:-", "ppm:-"], input=xwd, capture_output=True,
                             check=True).stdout
        shot = Image.from_ppm(ppm)
        shot.when, shot.until = when, until
        self.shots.append(shot)
        return shot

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
                raise AssertionError("the game exited (%s) while waiting for %s"
                                     % (self.proc.returncode, what))
            if interval:
                time.sleep(interval)

    # --- input ---------------------------------------------------------------------------
    def key_down(self, key):
        self.x.run("xdotool", "keydown", key)

    def key_up(self, key):
        self.x.run("xdotool", "keyup", key)

    def tap(self, key, hold=0.12):
        """Presses a key for `hold` seconds: several frames, so the game's key[] sees it."""
        self.key_down(key)
        try:
            time.sleep(hold)
        finally:
            self.key_up(key)

    def move(self, x, y):
        self.x.run("xdotool", "mousemove", "--window", str(self.window), str(x), str(y))

    def click(self, x, y, hold=0.12, park=(790, 590)):
        """Left button pressed at (x, y) in window coordinates, held, released; then the pointer
        goes to `park`, away from the hotspots and the pictures the tests read."""
        self.move(x, y)
        time.sleep(0.05)
        self.x.run("xdotool", "mousedown", "1")
        try:
            time.sleep(hold)
        finally:
            self.x.run("xdotool", "mouseup", "1")
        if park:
            time.sleep(0.05)
            self.move(*park)

    def close(self):
        """The window's close button, as a window manager reports it."""
        send_delete_window(self.x.display, self.window)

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
        raise HarnessError("GAME_DIR (%s) and GAME_EXE (%s) must name the built game"
                           % (game_dir, exe))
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
            folder = os.environ.get("WINDOW_ARTIFACTS") or os.path.join(tempfile.gettempdir(),
                                                                         "fila-window-failures")
            for i, g in enumerate(self.games):
                try:
                    paths = g.save_screenshots(folder, "%s-%d" % (self.id(), i))
                    out, err = g.output()
                    print("\n[game %d] stderr: %s\n[game %d] screenshots: %s"
                          % (i, err.strip() or "(none)", i, " ".join(paths) or "(none)"))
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
    "LSAN_OPTIONS": "suppressions=%s:print_suppressions=1"
                    % os.path.join(os.path.dirname(os.path.abspath(__file__)), "library.supp"),
    "UBSAN_OPTIONS": "print_stacktrace=1:halt_on_error=1",
}
SANITIZER_MARKS = ("ERROR: AddressSanitizer", "ERROR: LeakSanitizer", "runtime error:",
                   "ERROR: UndefinedBehaviorSanitizer")


def sanitizer_errors(text):
    """The report lines of the sanitizers in a program's stderr (empty: no report)."""
    return [l for l in text.splitlines() if any(m in l for m in SANITIZER_MARKS)]
