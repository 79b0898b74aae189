"""The real game process on an X display: started, watched, read and played through the
harness's X client; its timings judged against what the machine let it do."""

import collections
import os
import shutil
import subprocess
import tempfile
import threading
import time
import tty

from picture import Image
from xclient import HarnessError
from xserver import stop

WINDOW_NAME = "Jogo"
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
# How long the window may take to answer a press: generous, as a busy machine can hold the game
# back for a good part of a second; a game that answers cannot miss it.
ANSWER = 5.0
# Where the pointer rests, away from the hotspots and the pictures the tests read.
PARK = (790, 590)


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


class Playable:
    """What a test plays and watches: the game in its window (Game) or in a browser's page
    (browser.Page). Both keep their last captures for a failure's report, wait for a screen,
    and hold a key or the button until the screen answers. A subclass reads the screen
    (screenshot), says whether the game runs (running, ended), lets it run (let_run), presses
    and releases keys and the button (key_down, key_up, button_down, button_up, move) and says
    what else a failure's report shows (report)."""

    # Seconds a key or the button is held down, and left up after, at the least (as many more
    # as it takes the game to see it): the game must see it up before the next press.
    HELD, RELEASE = 0.0, 0.03
    # What a failure's report calls it.
    KIND = "game"

    def __init__(self, keep=12):
        self.shots = collections.deque(maxlen=keep)
        self.started = None

    def report(self):
        """Lines a failure's report prints beside the saved captures."""
        return []

    def cleanup_files(self):
        """Removes what it kept on disk, after the report."""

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
                raise AssertionError("%s while waiting for %s" % (self.ended(), what))
            if interval:
                time.sleep(interval)

    def tap(self, key, hold=0.12, after=0.03):
        """Presses a key for `hold` seconds, then leaves it up for `after`, each long enough for
        the game's passes to see it: a press the game never saw released is not a new one. For
        a key the screen does not answer (Esc ends the game); otherwise press()."""
        self.key_down(key)
        try:
            self.let_run(hold)
        finally:
            self.key_up(key)
        self.let_run(after)

    def shows(self, predicate):
        """A check for press() and click(): a screenshot, returned when predicate(shot)."""

        def check():
            shot = self.screenshot()
            return shot if predicate(shot) else None

        return check

    def _held(self, down, up, answered, what, timeout):
        """down(), then holds until answered() returns something (returned), then up() and time
        for the game to see the release. The game reads keys and the button once a pass, and a
        pass can outlast a short press on a busy machine or under Wine: held until the game
        answers, no press goes unseen, and none is seen twice (a press counts once however
        long it is held)."""
        down()
        try:
            if self.HELD:
                self.let_run(self.HELD)
            deadline = time.monotonic() + timeout
            while True:
                got = answered()
                if got:
                    return got
                if not self.running():
                    raise AssertionError("%s while waiting for %s" % (self.ended(), what))
                if time.monotonic() > deadline:
                    raise AssertionError("no %s in %gs of holding it" % (what, timeout))
        finally:
            up()
            self.let_run(self.RELEASE)

    def press(self, key, answered, what, timeout=ANSWER):
        """Holds a key until answered() (e.g. shows(...)) returns something, and returns that."""
        return self._held(
            lambda: self.key_down(key), lambda: self.key_up(key), answered, what, timeout
        )

    def click(self, x, y, answered, what, timeout=ANSWER, park=PARK):
        """The left button pressed at (x, y) of the game's screen (button_down) and held until
        answered() (e.g. shows(...)) returns something, which it returns; then the pointer goes
        to `park`."""
        got = self._held(lambda: self.button_down(x, y), self.button_up, answered, what, timeout)
        if park:
            self.move(*park)
        return got

    def save_screenshots(self, folder, prefix):
        os.makedirs(folder, exist_ok=True)
        paths = []
        for i, shot in enumerate(self.shots):
            p = os.path.join(folder, "%s-%02d-%.2fs.png" % (prefix, i, shot.when - self.started))
            shot.save_png(p)
            paths.append(p)
        return paths


class Game(Playable):
    """The real game process on an Xvfb display, with input and screenshots.

    stdout/stderr go to files in a private temporary folder (read them with .output()), removed
    on leaving its `with` (or by cleanup_files()).
    The last `keep` screenshots are kept for failure reports.
    """

    def __init__(self, exe, cwd, display, env=None, keep=12, terminal=True):
        super().__init__(keep)
        self.exe, self.cwd, self.x, self.extra_env = exe, cwd, display, env or {}
        # stderr a pseudo-terminal, as from a shell; False: a plain file, as from a desktop menu,
        # where the game also shows a refusal in a message window and waits for its OK.
        self.terminal = terminal
        self._reader = None
        self.proc = None
        self.window = None
        self.size = None
        # (until, cpu_waits) of every capture, for judging timings.
        self.waits = collections.deque(maxlen=20000)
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
        stop(self.proc)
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

    def report(self):
        return ["stderr: %s" % (self.output()[1].strip() or "(none)")]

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

    def ended(self):
        """How the game ended, for a failure's message."""
        return "the game exited (%s)" % self.proc.returncode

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
        self.move(*PARK)
        self.x.run("xdotool", "windowfocus", "--sync", str(self.window))

    def screenshot(self):
        """The window's contents now, as an Image in window coordinates; its `when` and `until`
        bracket the moment the X server read it."""
        if self.size is None:
            self.size = self.x.conn.size(self.window)
        bgrx, when, until = self.x.conn.image(self.window, *self.size)
        shot = Image(self.size[0], self.size[1], when=when, until=until, bgrx=bgrx)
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

    def move(self, x, y):
        self.x.conn.move(self.window, x, y)

    def button_down(self, x, y):
        self.move(x, y)
        self.let_run(0.05)
        self.x.conn.button(1, True)

    def button_up(self):
        self.x.conn.button(1, False)

    def close(self):
        """The window's close button, as a window manager reports it."""
        self.x.conn.delete_window(self.window)


def game_paths():
    """(executable, game folder) from the environment CTest passes."""
    game_dir = os.environ.get("GAME_DIR")
    exe = os.environ.get("GAME_EXE") or (game_dir and os.path.join(game_dir, "fila-banheiro"))
    if not game_dir or not os.path.isdir(game_dir) or not exe or not os.access(exe, os.X_OK):
        raise HarnessError(
            "GAME_DIR (%s) and GAME_EXE (%s) must name the built game" % (game_dir, exe)
        )
    return exe, game_dir
