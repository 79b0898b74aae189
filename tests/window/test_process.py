"""The game process when something outside the game hurts it: a request to end by signal on
every screen, the X server going away or never there, a refusal to start with and without a
terminal."""

import os
import random
import shutil
import signal
import struct
import subprocess
import tempfile
import time
import unittest

import catalogo
import harness
import player
from sound import sound_device

ROUNDS = 3
QUICK = 2.0  # seconds from the signal to the end of the process


def process_group_gone(pid):
    try:
        os.killpg(pid, 0)
    except ProcessLookupError:
        return True
    return False


@harness.timeout(300)
class Signals(player.PlayTestCase):
    """TERM, INT and HUP end the game as the close button does, then by that same signal (a
    shell loop must see it): never a core-dump signal, never a hang, never a status instead."""

    def setUp(self):
        super().setUp()
        # Music on: the sound threads are running when the signal comes.
        self.env = sound_device(self, os.devnull)

    def reach(self, screen):
        """A new game on `screen`; returns it."""
        if screen == "start-up":
            g = self.start_game(env=self.env, window=False)
            time.sleep(random.uniform(0.0, 0.15))  # somewhere in the library's or the files' start
            return g
        g = self.start_game(env=self.env)
        p = self.player(g)
        p.wait_screen("instructions")
        if screen == "instructions":
            return g
        p.click(player.START, "countdown")
        if screen == "countdown":
            return g
        p.countdown()
        p.wait_screen("play")
        if screen == "play":
            return g
        # Errors, or the time running out if the machine is slow: whichever ends it first.
        keys = random.Random(0)
        deadline = time.monotonic() + 20
        while self.sc.screen(g.screenshot()) != "gameover":
            if time.monotonic() > deadline:
                raise AssertionError("no game-over screen 20s into play")
            g.tap(keys.choice("ad"))
        return g

    def check_ends(self, sig):
        for screen in ("start-up", "instructions", "countdown", "play", "gameover"):
            for round in range(ROUNDS):
                with self.subTest(screen=screen, round=round):
                    for earlier in self.games:  # one left by a failed round slows the rest
                        earlier.stop()
                    g = self.reach(screen)
                    os.kill(g.proc.pid, sig)
                    sent = time.monotonic()
                    status = g.wait_exit(QUICK + 3)
                    took = time.monotonic() - sent
                    if status is None:
                        self.fail("still running %gs after %s" % (took, sig.name))
                    err = g.output()[1]
                    # Before main() took the signal over, the default action; after, the same.
                    self.assertEqual(status, -sig, "stderr: " + err[-2000:])
                    self.assertLess(took, QUICK, "took %.2fs to end" % took)
                    self.assertEqual(err, "")

    def test_sigterm(self):
        self.check_ends(signal.SIGTERM)

    def test_sigint(self):
        self.check_ends(signal.SIGINT)

    def test_sighup(self):
        self.check_ends(signal.SIGHUP)


@harness.timeout(300)
class LostDisplay(player.PlayTestCase):
    """The X server killed during play: one line, status 1 within 5 s, no process left; with
    the sanitizer build too, whose display thread once blocked for ever."""

    ROUNDS = 10
    WITHIN = 5.0

    def test_x_server_killed_during_play(self):
        exes = [self.exe]
        if os.environ.get("GAME_ASAN_EXE"):
            exes.append(os.environ["GAME_ASAN_EXE"])
        for round in range(self.ROUNDS):
            exe = exes[round % len(exes)]
            how = (signal.SIGKILL, signal.SIGTERM)[(round // len(exes)) % 2]
            with self.subTest(round=round, exe=os.path.basename(exe), server=how.name):
                x = harness.Xvfb().__enter__()
                self.addCleanup(x.__exit__, None, None, None)
                g = harness.Game(
                    exe,
                    self.game_dir,
                    x,
                    env=dict(harness.SANITIZER_ENV, ALSA_CONFIG_PATH=os.devnull),
                )
                self.games.append(g)
                self.addCleanup(g.stop)
                g.start()
                g.wait_window()
                p = self.player(g)
                p.start()
                p.countdown()
                display = x.display
                x.kill(how)
                gone = time.monotonic()
                status = g.wait_exit(self.WITHIN + 5)
                took = time.monotonic() - gone
                err = g.output()[1]
                self.assertIsNotNone(status, "still running %.1fs after the X server went" % took)
                self.assertEqual(status, 1, err[-2000:])
                self.assertLess(took, self.WITHIN)
                self.assertEqual(err, "fila-banheiro: the display %s went away\n" % display)
                self.assertTrue(process_group_gone(g.proc.pid), "a process of the game is left")
                x.__exit__(None, None, None)


class NoDisplay(unittest.TestCase):
    """No X server to open a window on: one line saying why, and status 1."""

    def test_one_line_and_status_1(self):
        exe, game_dir = harness.game_paths()
        env = dict(os.environ, ALSA_CONFIG_PATH=os.devnull)
        env.pop("DISPLAY", None)
        # (what DISPLAY is, what the line must say)
        cases = [(None, "DISPLAY is not set"), (":97", "display: :97")]
        for display, why in cases:
            with self.subTest(display=display):
                e = dict(env, DISPLAY=display) if display else env
                r = subprocess.run(
                    [exe],
                    cwd=game_dir,
                    env=e,
                    stdin=subprocess.DEVNULL,
                    stdout=subprocess.DEVNULL,
                    stderr=subprocess.PIPE,
                    timeout=10,
                    text=True,
                )
                self.assertEqual(r.returncode, 1, r.stderr)
                self.assertTrue(
                    r.stderr.startswith("fila-banheiro: cannot start the game library"), r.stderr
                )
                self.assertIn(why, r.stderr)
                self.assertEqual(r.stderr.count("\n"), 1, "one line: " + r.stderr)
                self.assertTrue(r.stderr.endswith("\n"), r.stderr)


class Refusal(player.PlayTestCase):
    """A missing file: exactly the game's one line on a terminal, with and without a sound
    device; without a terminal, the same line in a message window, then status 1."""

    MISSING = catalogo.FILE_OF["erro"]

    def setUp(self):
        super().setUp()
        self.folder = tempfile.mkdtemp(prefix="fila refusal ")
        self.addCleanup(shutil.rmtree, self.folder, True)
        self.game = os.path.join(self.folder, "game")
        os.mkdir(self.game)
        for f in os.listdir(self.game_dir):
            src = os.path.join(self.game_dir, f)
            if f == os.path.basename(self.exe) or f == "patches.dat":
                shutil.copy2(src, self.game)
            elif os.path.isfile(src) and f != self.MISSING:
                os.symlink(src, os.path.join(self.game, f))
        self.own_exe = os.path.join(self.game, os.path.basename(self.exe))
        self.line = 'fila-banheiro: cannot load "%s" from %s: No such file or directory\n' % (
            self.MISSING,
            self.game,
        )

    def test_one_line_on_a_terminal(self):
        raw = os.path.join(self.folder, "out.raw")
        devices = (
            ("a sound device", sound_device(self, raw)),
            ("no sound device", {"ALSA_CONFIG_PATH": os.devnull}),
        )
        for name, env in devices:
            with self.subTest(name):
                if os.path.exists(raw):
                    os.remove(raw)
                g = self.start_game(exe=self.own_exe, cwd=self.game, env=env, window=False)
                self.assertEqual(g.wait_exit(10), 1)
                out, err = g.output()
                self.assertEqual((out, err), ("", self.line))
                self.assertEqual(
                    os.path.exists(raw), name == "a sound device", "the sound device was opened"
                )

    def test_message_window_without_a_terminal(self):
        g = harness.Game(
            self.own_exe, self.game, self.xvfb, env={"ALSA_CONFIG_PATH": os.devnull}, terminal=False
        )
        self.games.append(g)
        self.addCleanup(g.stop)
        g.start()
        window = None
        deadline = time.monotonic() + 10
        while window is None and time.monotonic() < deadline:
            self.assertIsNone(
                g.returncode, "the game ended without showing its message: %s" % g.output()[1]
            )
            for w in self.xvfb.visible("xmessage"):
                command = self.xvfb.run("xprop", "-id", w, "WM_COMMAND").decode(errors="replace")
                # xprop shows the message as a C string: quotes and newlines escaped.
                if self.line.rstrip("\n").replace('"', '\\"') in command:
                    window = w
            time.sleep(0.1)
        self.assertIsNotNone(window, "no message window with the game's line")
        self.assertIsNone(g.wait_exit(0.5), "the game must wait for the message to be read")
        self.xvfb.run("xdotool", "windowfocus", "--sync", window, "key", "Return")
        self.assertEqual(g.wait_exit(5), 1)
        self.assertIn(self.line, g.output()[1])

    def message_window(self, g, timeout=10):
        """Waits for the game's message window; returns its id."""
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            self.assertIsNone(g.returncode, "the game ended without its message: " + g.output()[1])
            shown = self.xvfb.visible("xmessage")
            if shown:
                return shown[-1]
            time.sleep(0.1)
        self.fail("no message window within %gs" % timeout)

    def test_signal_while_the_message_waits(self):
        """TERM, INT or HUP with the message up: the game ends by it, and so does the message,
        whose program the game started."""
        for sig in (signal.SIGTERM, signal.SIGINT, signal.SIGHUP):
            with self.subTest(sig.name):
                g = harness.Game(
                    self.own_exe,
                    self.game,
                    self.xvfb,
                    env={"ALSA_CONFIG_PATH": os.devnull},
                    terminal=False,
                )
                self.games.append(g)
                self.addCleanup(g.stop)
                g.start()
                self.message_window(g)
                os.kill(g.proc.pid, sig)
                self.assertEqual(g.wait_exit(QUICK + 3), -sig)
                deadline = time.monotonic() + QUICK
                while not process_group_gone(g.proc.pid) and time.monotonic() < deadline:
                    time.sleep(0.05)
                left = subprocess.run(
                    ["pgrep", "-a", "-g", str(g.proc.pid)], capture_output=True, text=True
                ).stdout
                self.assertTrue(process_group_gone(g.proc.pid), "left running: " + left)
                self.assertEqual(self.xvfb.visible("xmessage"), [], "the message is still shown")


@harness.timeout(300)
class SignalDuringAFailingStart(player.PlayTestCase):
    """TERM, INT or HUP while the files load, before the damaged font (the last) is refused:
    the game ends at once by that signal, with no message window and no status 1, from a
    terminal or not. Two pictures of the largest size the game takes make the load last."""

    def setUp(self):
        super().setUp()
        self.folder = tempfile.mkdtemp(prefix="fila failing start ")
        self.addCleanup(shutil.rmtree, self.folder, True)
        self.game = os.path.join(self.folder, "game")
        os.mkdir(self.game)
        big = ("homem", "mulher")
        for f in os.listdir(self.game_dir):
            src = os.path.join(self.game_dir, f)
            if f == os.path.basename(self.exe) or f == "patches.dat":
                shutil.copy2(src, self.game)
            elif os.path.isfile(src) and f not in [catalogo.FILE_OF[n] for n in big]:
                os.symlink(src, os.path.join(self.game, f))
        self.own_exe = os.path.join(self.game, os.path.basename(self.exe))
        side = 4096
        header = struct.pack(
            "<2sIHHIIiiHHIIiiII",
            b"BM",
            54 + side * side * 4,
            0,
            0,
            54,
            40,
            side,
            side,
            1,
            32,
            0,
            side * side * 4,
            2835,
            2835,
            0,
            0,
        )
        first = os.path.join(self.game, catalogo.FILE_OF[big[0]])
        with open(first, "wb") as f:
            f.write(header)
            f.write(bytes(side * 4) * side)
        for name in big[1:]:
            os.link(first, os.path.join(self.game, catalogo.FILE_OF[name]))
        font = catalogo.FILE_OF["fonte"]
        with open(os.path.join(self.game_dir, font), "rb") as f:
            data = f.read()
        os.unlink(os.path.join(self.game, font))
        with open(os.path.join(self.game, font), "wb") as f:
            f.write(data[: len(data) // 2])

    def test_ends_by_the_signal(self):
        for terminal in (True, False):
            for sig in (signal.SIGTERM, signal.SIGINT, signal.SIGHUP):
                with self.subTest(terminal=terminal, signal=sig.name):
                    g = harness.Game(
                        self.own_exe,
                        self.game,
                        self.xvfb,
                        env={"ALSA_CONFIG_PATH": os.devnull},
                        terminal=terminal,
                    )
                    self.games.append(g)
                    self.addCleanup(g.stop)
                    g.start()
                    deadline = time.monotonic() + 30
                    while not self.xvfb.visible(harness.WINDOW_NAME):
                        self.assertIsNone(g.returncode, "ended first: " + g.output()[1])
                        self.assertLess(time.monotonic(), deadline, "no window")
                        time.sleep(0.02)
                    os.kill(g.proc.pid, sig)
                    sent = time.monotonic()
                    status = g.wait_exit(QUICK + 10)
                    took = time.monotonic() - sent
                    err = g.output()[1]
                    self.assertEqual(self.xvfb.visible("xmessage"), [], "a message window")
                    self.assertEqual(status, -sig, "stderr: " + err[-2000:])
                    self.assertEqual(err, "")
                    # The rest of the load is the game's own time: judged by what it had.
                    self.assertLess(took, QUICK + 5, "took %.2fs to end" % took)


if __name__ == "__main__":
    unittest.main()
