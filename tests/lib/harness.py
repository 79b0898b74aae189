"""Drives the real game in a real X window: a private Xvfb, input and screenshots through the
harness's own X connection (XTest, XGetImage), a few milliseconds each.

    with harness.Xvfb() as x, harness.Game(exe, cwd=game_dir, display=x) as g:
        g.wait_window()
        g.click(400, 500, g.shows(lambda shot: shot.pixel(20, 80) != (0, 0, 0)), "a change")
        g.press("d", g.shows(lambda shot: ...), "what the key does")
        shot = g.screenshot()
        r, gr, b = shot.pixel(20, 80)
        g.close()
        assert g.wait_exit(5) == 0

Everything started here is stopped on exit from its `with`, whatever happened inside.
A GameTestCase saves the screenshots of a failing test as PNG (in $WINDOW_ARTIFACTS).

The parts, each usable alone: xserver (Xvfb, processes in sessions of their own), xclient
(the harness's X connection), picture (captures and asset pictures), game (the game's
process, its input and the judging of its timings). This module holds what a test adds: the
test case, its time limit, the sanitizer build's reports, and every name a test needs.
"""

import os
import tempfile
import unittest

# What a window test needs, in one import: the X server, the X client, pictures, the game.
from game import SETTLE, WINDOW_NAME, Change, Game, game_paths, judge_interval  # noqa: F401
from picture import CONVERT, MASK, Image, load_bmp  # noqa: F401
from sanitizers import SANITIZER_ENV, sanitizer_errors  # noqa: F401
from xclient import HarnessError  # noqa: F401
from xserver import Xvfb  # noqa: F401


def timeout(seconds):
    """Marks a test method (or a TestCase class) with the time CTest lets it run, in place of
    its kind's (tests/lib/discover.py)."""

    def mark(f):
        f.ctest_timeout = seconds
        return f

    return mark


class WatchedTestCase(unittest.TestCase):
    """A test that plays games or pages (game.Playable): when it fails, each one's last captures
    are saved as PNG under $<ARTIFACTS> (or the temp dir) and printed with its report."""

    ARTIFACTS = "WINDOW_ARTIFACTS"

    def watched(self):
        """What the test played, in order."""
        return []

    def run(self, result=None):
        result = result or self.defaultTestResult()
        before = len(result.failures) + len(result.errors)
        super().run(result)
        if len(result.failures) + len(result.errors) > before:
            folder = os.environ.get(self.ARTIFACTS) or os.path.join(
                tempfile.gettempdir(), "fila-failures"
            )
            for i, g in enumerate(self.watched()):
                name = "[%s %d]" % (g.KIND, i)
                try:
                    paths = g.save_screenshots(folder, "%s-%d" % (self.id(), i))
                    print("\n%s captures: %s" % (name, " ".join(paths) or "(none)"))
                    for line in g.report():
                        print("%s %s" % (name, line))
                except Exception as e:  # a report must not hide the failure itself
                    print("\n%s could not be reported: %s" % (name, e))
        for g in self.watched():
            g.cleanup_files()
        return result


class GameTestCase(WatchedTestCase):
    """A test with one private Xvfb; start_game() processes are stopped after the test, and a
    failing test's screenshots are saved (WatchedTestCase)."""

    def setUp(self):
        self.exe, self.game_dir = game_paths()
        self.xvfb = Xvfb()
        self.xvfb.__enter__()
        self.addCleanup(self.xvfb.__exit__, None, None, None)
        self.games = []

    def watched(self):
        return getattr(self, "games", [])

    def start_game(self, exe=None, cwd=None, env=None, window=True):
        g = Game(exe or self.exe, cwd or self.game_dir, self.xvfb, env)
        self.games.append(g)
        self.addCleanup(g.stop)
        g.start()
        if window:
            g.wait_window()
        return g
