"""The released .exe played under Wine, from the unzipped folder, as the Linux window tests
play the Linux game: same screens compared with the game's own pictures, same automatic
player, Esc and the close button; and a missing file shown in a message box."""

import os
import subprocess
import time
import unittest

import catalogo
import harness
import player
import seeded_player
import wine
from sound import AUDIBLE, rms

FIRST_START = 90  # seconds; the first start in a new prefix sets up its devices
START = 30  # seconds for a later start's window (3-6 s when it goes through, even when busy)
SCREEN = (800, 600)
# The unpatched library's window thread stalled about one start in six beside two busy
# processes (RepeatedStarts says how it was measured): this many starts in a row all go through
# with a chance of about 1.3 % at that rate ((5 / 6) ** 24).
REPEATED_STARTS = 24
BUSY = 2  # processes that keep a core busy beside the starts, as on a loaded machine
# What the high-memory launcher must have reserved below 4 GB for its run to prove anything
# (under Wine 8 it finds about 1.6 GB free there; the rest is Wine's own).
LOW_RESERVED_MB = 1000


class WineGame(harness.Game):
    """Wine hands the window's input to the game in batches, later than X does: a press and
    its release can arrive within one pass of the game's loop, which then never sees the key
    down, or a release and the next press, which then is no new press. Every press is held and
    let go longer, as a person's is, and held until the screen answers where it does."""

    HOLD = HELD = RELEASE = 0.4

    def tap(self, key, hold=HOLD):
        super().tap(key, hold)

    def wait_window(self, timeout=15):
        try:
            return super().wait_window(timeout)
        except harness.HarnessError as e:
            # What Wine did show says whether the game hung or its window went unnamed.
            tree = self.x.run("xwininfo", "-root", "-tree", check=False).decode(errors="replace")
            shown = [l.strip() for l in tree.splitlines() if '"' in l and "has no name" not in l]
            raise harness.HarnessError(
                "%s; windows: %s; stderr: %s" % (e, shown, self.output()[1][-1500:])
            ) from None


class LaunchedGame(WineGame):
    """The game started by a Windows program of the test's: Wine runs it in a process of its
    own, whose first argument is the .exe's name. Timed input waits for that process's passes,
    not the launcher's."""

    pid = None

    def game_pid(self):
        if self.pid is None:
            self.pid = wine.process_of(self.extra_env["WINEPREFIX"])
        return self.pid or self.proc.pid


class WineTestCase(player.PlayTestCase):
    """One Wine for the class; each test starts the game afresh from the unzipped folder, and
    its screens are compared with the pictures that came in the zip. A start whose window never
    shows fails its test: nothing is tried again."""

    @classmethod
    def setUpClass(cls):
        cls.wine = wine.Wine(cls.extra_env()).__enter__()
        try:
            cls.folder = cls.wine.unzip(wine.release_zip(), cls.UNZIP_TO)
            cls.launcher = cls.make_launcher()
            cls._first_start()
        except BaseException:
            cls.wine.__exit__(None, None, None)
            raise

    UNZIP_TO = "game"

    @classmethod
    def make_launcher(cls):
        return cls.wine.launcher(cls.folder)

    @classmethod
    def extra_env(cls):
        return {}

    @classmethod
    def _first_start(cls):
        """Wine's first start in a prefix is slow; the tests time the ones after it."""
        with WineGame(cls.launcher, cls.folder, cls.wine.xvfb, cls.wine.env()) as g:
            g.wait_window(FIRST_START)
            g.tap("Escape")
            if g.wait_exit(10) is None:
                g.stop()
                cls.wine.stop_all()

    @classmethod
    def tearDownClass(cls):
        cls.wine.__exit__(None, None, None)
        if cls.wine.left_behind:
            raise AssertionError("processes left behind: %s" % cls.wine.left_behind)

    def setUp(self):
        self.exe, self.game_dir, self.xvfb = self.launcher, self.folder, self.wine.xvfb
        self.games = []

    # stderr a terminal, as from a shell; Wine's console then rewrites what is written there.
    TERMINAL = True
    GAME = WineGame

    def start_game(self, exe=None, cwd=None, env=None, window=True):
        g = self.GAME(
            exe or self.exe,
            cwd or self.game_dir,
            self.xvfb,
            dict(self.wine.env(), **(env or {})),
            terminal=self.TERMINAL,
        )
        self.games.append(g)
        self.addCleanup(self._end, g)
        g.start()
        if not window:
            return g
        g.wait_window(START)
        # Wine acquires its input devices when the window manager activates the window, as
        # a player's click or start does; a bare focus change (the harness's) may leave
        # keys unseen.
        self.xvfb.run("xdotool", "windowactivate", "--sync", str(g.window))
        time.sleep(0.5)
        return g

    def _end(self, g):
        if g.running():  # a game that had to be killed: nothing of it may reach the next test
            g.stop()
            self.wine.stop_all()


class WindowsGame(WineTestCase):
    ctest_name, ctest_timeout = "play", 600

    def test_window_shows_the_instructions_screen(self):
        shot = self.instructions_then_waits(self.start_game())
        self.assertEqual((shot.width, shot.height), SCREEN)

    def test_identity_and_back(self):
        self.identity_and_back(self.start_game())

    def test_plays_a_phase_then_a_wrong_key_marks_an_error(self):
        g, p = self.start_playing()
        p.play_phase()  # every person through the right door, each checked on the screen
        self.assertEqual(p.score, 50)
        p.make_error()  # the first box marked, score and queue unchanged
        self.assertEqual(p.errors, 1)

    def test_esc_and_close_button_end_with_status_0(self):
        for how in ("Esc", "close button"):
            with self.subTest(how=how):
                g = self.start_game()
                self.player(g).wait_screen("instructions")
                self.quits(g, how, 5)


class RepeatedStarts(WineTestCase):
    """The .exe started again and again: every start shows its window and ends on Esc. The
    unpatched library stalled some starts for good (its window thread waiting in GetMessage for
    a message that had already been handled), so one stall here is a fault, not bad luck.

    The stall is a race between the game's own threads, which a busy machine loses more often,
    so the starts run beside BUSY busy processes, with the prefix's server kept up between them
    (as on a desktop where Wine already runs; each start then costs the game's own start and
    exit). Measured with the window thread's old loop linked back in, under Wine 8 on a machine
    already loaded by other builds (load 12-17 on 2 cores), 30 starts each: 3 stalls with the
    server kept up, 5 beside two busy processes as well; the earlier 50-start runs saw about
    8 %. At one in six, 24 starts all go through by chance about 1.3 % of the time, as 50 did
    at 8 % (1.5 %), in half the starts."""

    ctest_name, ctest_timeout = "repeated_starts", 900

    def test_every_start_shows_its_window(self):
        env = self.wine.env()
        # No pipes: the server that stays up would hold them open.
        quiet = dict(
            stdin=subprocess.DEVNULL,
            stdout=subprocess.DEVNULL,
            stderr=subprocess.DEVNULL,
            timeout=wine.PREFIX_READY,
        )
        subprocess.run([self.wine.wineserver, "--wait"], env=env, **quiet)
        subprocess.run([self.wine.wineserver, "-p"], env=env, check=True, **quiet)
        for _ in range(BUSY):
            busy = subprocess.Popen(["yes"], stdout=subprocess.DEVNULL, start_new_session=True)
            self.addCleanup(busy.wait)
            self.addCleanup(busy.kill)
        took = []
        for n in range(1, REPEATED_STARTS + 1):
            g = WineGame(self.launcher, self.folder, self.xvfb, self.wine.env())
            self.games.append(g)
            self.addCleanup(self._end, g)
            g.start()
            try:
                g.wait_window(START)
            except harness.HarnessError as e:
                self.fail(
                    "start %d of %d: no window within %gs: %s" % (n, REPEATED_STARTS, START, e)
                )
            took.append(time.monotonic() - g.started)
            self.xvfb.run("xdotool", "windowactivate", "--sync", str(g.window))
            g.tap("Escape")
            self.assertEqual(g.wait_exit(10), 0, "start %d: Esc did not end it with status 0" % n)
            g.stop()
            g.cleanup_files()
        took.sort()
        print(
            "%d starts: window after %.1f s (median), %.1f s (slowest)"
            % (len(took), took[len(took) // 2], took[-1])
        )


class WithSound:
    """A sound server of the test's own for the class, which Wine plays into; the game's output
    recorded through a phase and held to the Linux sound test's level. The game lies in a folder
    with an accent, as a player's often is: its instruments are opened by their full path."""

    UNZIP_TO = "jogos de João"

    @classmethod
    def setUpClass(cls):
        wine.Wine()  # skips the class, before a server is started, on a machine with no Wine
        cls.sound = wine.SoundServer().__enter__()
        try:
            super().setUpClass()
        except BaseException:
            cls.sound.__exit__(None, None, None)
            raise

    @classmethod
    def tearDownClass(cls):
        try:
            super().tearDownClass()
        finally:
            cls.sound.__exit__(None, None, None)

    @classmethod
    def extra_env(cls):
        return cls.sound.env()

    def assert_music_through_a_phase(self, g, p):
        """Plays a phase (6 s at least) while recording, then checks the music was heard and
        the game said nothing (such as "the music is off")."""
        raw = os.path.join(self.wine.root, "music.raw")
        recorder = self.sound.record(raw)
        try:
            began = time.monotonic()
            p.play_phase()
            time.sleep(max(0.0, 6 - (time.monotonic() - began)))
        finally:
            recorder.terminate()
            recorder.wait(10)
        self.assertTrue(g.running(), "the game ended during play")
        self.assertEqual(game_lines(g), [], "the game said something")
        self.assertGreater(os.path.getsize(raw), 3 * 44100 * 4, "less than 3 s recorded")
        level = rms(raw)
        print("music: RMS %.4f" % level)
        self.assertGreater(level, AUDIBLE, "the music is (nearly) silent: RMS %.4f" % level)


class HighMemory(WithSound, WineTestCase):
    """The shipped .exe with everything it allocates above 4 GB, as 64-bit Windows places it
    (Wine 8 on its own keeps it below): a pointer cut to 32 bits crashes it, at the latest at
    the countdown, the first text drawn. A test-only launcher starts it suspended, reserves
    every free page below 4 GB in it, then lets it run. With a sound device: the library's
    file search kept a pointer-sized handle in 32 bits, and lost the instruments there."""

    ctest_name = "high_memory"

    TERMINAL = False  # the launcher's line, as written
    GAME = LaunchedGame

    @classmethod
    def make_launcher(cls):
        source = os.path.join(os.path.dirname(os.path.abspath(__file__)), "high_memory.c")
        exe = os.path.join(cls.wine.root, "high_memory.exe")
        subprocess.run(
            [wine.MINGW_CC, "-O2", "-Wall", "-Wextra", "-Werror", "-o", exe, source], check=True
        )
        return cls.wine.launcher(cls.folder, before=exe)

    def test_plays_the_countdown_and_a_phase(self):
        g, p = self.start_playing()  # the countdown's texts, each on its second
        reserved = [l for l in g.output()[1].splitlines() if l.startswith("high_memory:")]
        self.assertTrue(reserved, "the launcher said nothing")
        self.assertGreaterEqual(int(reserved[0].split()[2]), LOW_RESERVED_MB, reserved[0])
        self.assertNotEqual(g.game_pid(), g.proc.pid, "the game's own process was not found")
        self.assert_music_through_a_phase(g, p)  # every person, then the next countdown
        self.assertEqual(p.score, 50)
        g.tap("Escape")
        self.assertEqual(g.wait_exit(10), 0, "Esc did not end it with status 0")


class Music(WithSound, WineTestCase):
    """The music a Windows player hears: the game with a sound device (a sound server of the
    test's own, which Wine plays into), its output recorded and held to the Linux sound test's
    level; and, with no device, silent play with no box and no line."""

    ctest_name = "music"

    def test_music_is_audible_through_a_phase(self):
        g, p = self.start_playing()
        self.assert_music_through_a_phase(g, p)

    def test_without_a_sound_device_it_plays_silently(self):
        g, p = self.start_playing(env={"PULSE_SERVER": "unix:%s/none" % self.wine.root})
        person, doors, _ = p.read_play()
        p.dispatch(person, doors)
        self.assertTrue(g.running())
        shown = self.xvfb.visible(harness.WINDOW_NAME)
        self.assertEqual(len(shown), 1, "a window beside the game's (a message box?)")
        self.assertEqual(game_lines(g), [], "the game said something")


def game_lines(g):
    """What the game itself wrote on stderr (Wine and its sound libraries write there too)."""
    return [l for l in g.output()[1].splitlines() if l.startswith("fila-banheiro:")]


class Measured(WineTestCase):
    """The benchmark's copy of the Windows game, with the pass counter linked in: it counts play
    passes and takes the fixed seed, so that the benchmark's player, predicting the queue from
    Windows' own rand(), clears phase 1 (a wrong key would stop the score short) and then
    counts phase 2 until its time runs out."""

    ctest_name = "measured"

    def test_counts_passes_and_the_queue_is_the_predicted_one(self):
        measured = os.environ.get("WINDOWS_MEDIDO", "")
        if not os.path.isfile(measured):
            raise harness.HarnessError(
                "WINDOWS_MEDIDO (%s) must name the benchmark's copy: run "
                "./scripts/windows.sh fila-banheiro-medido" % measured
            )
        log = os.path.join(self.wine.root, "medidor.log")
        figures = seeded_player.play_windows(
            self.wine, self.folder, measured, log, self.sc, 2, window_timeout=START, keep=self.games
        )
        # Passes are counted, not the clock's ticks or seconds; how many a second is the
        # benchmark's to measure: a machine busy with other work slows every pass.
        self.assertGreater(figures["play_passes_per_s_median"], 2)
        self.assertGreater(figures["play_seconds_measured"], 5)


class MissingFile(unittest.TestCase):
    """A file missing beside the .exe: the player sees the line in a message box, which waits
    for OK; then the process ends with status 1, the same line on stderr."""

    ctest_name = "missing_file"

    def test_message_box_then_status_1(self):
        # One case: every file goes through the same refusal (the Linux tests cover each).
        name = catalogo.FILES[0]
        with wine.Wine() as w:
            folder = w.unzip(wine.release_zip())
            os.remove(os.path.join(folder, name))
            self._run(w, folder, name)
        self.assertEqual(w.left_behind, [], "processes left behind")

    def _run(self, w, folder, name):
        err_path = os.path.join(os.path.dirname(folder), "stderr")
        with open(err_path, "wb") as err:  # a file, no terminal: the box is shown
            proc = subprocess.Popen(
                [w.launcher(folder)],
                cwd=folder,
                env=w.env(),
                stdin=subprocess.DEVNULL,
                stdout=subprocess.DEVNULL,
                stderr=err,
                start_new_session=True,
            )
        try:
            box = self._wait_for_box(w, proc, FIRST_START)
            time.sleep(1.0)
            self.assertIsNone(proc.poll(), "the game ended before the box was dismissed")
            self.assertGreater(self._brightness(w, box), 0.5, "the box is not drawn")
            w.xvfb.run("xdotool", "windowfocus", "--sync", box)
            w.xvfb.run("xdotool", "key", "Return")
            status = proc.wait(10)
        finally:
            if proc.poll() is None:  # failed: nothing of this run may reach the next
                os.killpg(proc.pid, 9)
                proc.wait()
                w.stop_all()
        with open(err_path, "rb") as f:
            err = f.read().decode(errors="replace")
        lines = [l for l in err.splitlines() if l.startswith("fila-banheiro:")]
        self.assertEqual(status, 1, err[-2000:])
        self.assertEqual(len(lines), 1, err[-2000:])
        self.assertIn('cannot load "%s"' % name, lines[0])
        self.assertIn(
            "\\%s: No such file or directory" % wine.FOLDER, lines[0], "the line names the folder"
        )

    @staticmethod
    def _wait_for_box(w, proc, timeout):
        """The id of the message box: a visible window titled like the game's, smaller than
        the game's 800x600 window (which the game may close or hide first)."""
        deadline = time.monotonic() + timeout
        game_windows = set()
        while time.monotonic() < deadline:
            if proc.poll() is not None:
                raise AssertionError("the game ended (%s) without a message box" % proc.returncode)
            ids = w.xvfb.visible(harness.WINDOW_NAME)
            for i in ids:
                geometry = w.xvfb.run(
                    "xdotool", "getwindowgeometry", "--shell", i, check=False
                ).decode()
                size = dict(l.split("=") for l in geometry.split() if "=" in l)
                size = (int(size.get("WIDTH", 0)), int(size.get("HEIGHT", 0)))
                if size == SCREEN:
                    game_windows.add(i)
                elif i not in game_windows and 100 <= size[0] < 800 and 40 <= size[1] < 600:
                    return i.decode()
            time.sleep(0.2)
        raise AssertionError("no message box within %gs" % timeout)

    @staticmethod
    def _brightness(w, window):
        """Mean brightness (0-1) of a window: a drawn box is light, an undrawn one black."""
        xwd = w.xvfb.run("xwd", "-silent", "-id", window)
        out = subprocess.run(
            [harness.CONVERT, "xwd:-", "-colorspace", "Gray", "-format", "%[fx:mean]", "info:"],
            input=xwd,
            capture_output=True,
            check=True,
        )
        return float(out.stdout)


if __name__ == "__main__":
    unittest.main()
