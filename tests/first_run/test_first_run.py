"""A newcomer's first minutes: scripts/play.sh in a fresh copy of the sources builds the game and
nothing else, and starts it again at once; the game started from the wrong folder says how to
start it.

Run by CTest (tests/first_run/CMakeLists.txt), which passes the paths in the environment.
"""

import os
import shutil
import subprocess
import time
import unittest

import catalogo
import harness

SOURCE_DIR = os.environ.get("SOURCE_DIR", "")
SCRATCH = os.environ.get("SCRATCH", "")
HINT = "start the game with the fila-banheiro command, or scripts/play.sh"
# Seconds to the first frame with everything built: about 1 on a quiet machine, several under
# load; a build or a configure would also change files, which the test checks apart.
SECOND_START = 20.0


def needs_env():
    missing = [v for v in ("SOURCE_DIR", "SCRATCH", "GAME_DIR") if not os.environ.get(v)]
    if missing:
        raise unittest.SkipTest("run through ctest: %s not set" % ", ".join(missing))


def fresh_copy(dest):
    """The sources as a clone has them: every file git tracks or would add, nothing built."""
    listed = subprocess.run(
        ["git", "-C", SOURCE_DIR, "ls-files", "-z", "--cached", "--others", "--exclude-standard"],
        capture_output=True,
        check=True,
    ).stdout
    shutil.rmtree(dest, ignore_errors=True)
    for rel in filter(None, listed.decode().split("\0")):
        src = os.path.join(SOURCE_DIR, rel)
        if os.path.isfile(src):  # a tracked file deleted in the working tree is not there
            os.makedirs(os.path.dirname(os.path.join(dest, rel)), exist_ok=True)
            shutil.copy2(src, os.path.join(dest, rel))
    return dest


def game_files():
    """The files the game runs with beside its program."""
    return set(catalogo.FILES) | {"patches.dat"}


def programs(build):
    """Every ELF executable the build made, relative to it (CMake's own probes left out)."""
    found = set()
    for folder, dirs, names in os.walk(build):
        dirs[:] = [d for d in dirs if d != "CMakeFiles"]
        for n in names:
            p = os.path.join(folder, n)
            if os.path.isfile(p) and os.access(p, os.X_OK):
                with open(p, "rb") as f:
                    if f.read(4) == b"\x7fELF":
                        found.add(os.path.relpath(p, build))
    return found


def stamps(build):
    """Modification time of every file in the build folder but make's record of header
    dependencies, which it tidies on the run after a build without building anything."""
    out = {}
    for folder, _, names in os.walk(build):
        for n in names:
            if n.startswith("compiler_depend."):
                continue
            p = os.path.join(folder, n)
            out[os.path.relpath(p, build)] = os.stat(p, follow_symlinks=False).st_mtime_ns
    return out


class PlayScript(harness.GameTestCase):
    ctest_name, ctest_timeout = "play_script", 1200

    def setUp(self):
        needs_env()
        super().setUp()
        self.clone = fresh_copy(os.path.join(SCRATCH, "fresh clone"))
        self.build = os.path.join(self.clone, "build")

    def test_builds_only_the_game_then_starts_without_rebuilding(self):
        # First run, no display: everything gets built, then the game says it has no display.
        env = {
            k: v
            for k, v in os.environ.items()
            if k not in ("DISPLAY", "WAYLAND_DISPLAY", "BUILD_DIR")
        }
        started = time.monotonic()
        r = subprocess.run(
            [os.path.join(self.clone, "scripts", "play.sh")],
            cwd=self.clone,
            env=env,
            stdin=subprocess.DEVNULL,
            capture_output=True,
            text=True,
            timeout=1100,
        )
        print("first run (build): %.0f s" % (time.monotonic() - started))
        last = (r.stderr.strip().splitlines() or [""])[-1]
        self.assertEqual(r.returncode, 1, r.stdout[-3000:] + r.stderr[-3000:])
        self.assertTrue(last.startswith("fila-banheiro: "), r.stderr[-3000:])

        self.assertEqual(
            set(os.listdir(os.path.join(self.build, "game"))), game_files() | {"fila-banheiro"}
        )
        # The game and the asset generator it needs; no test, no benchmark, no other build.
        self.assertEqual(programs(self.build), {"game/fila-banheiro", "tools/gerador"})

        # Second run: straight to the window, nothing rebuilt.
        before = stamps(self.build)
        g = self.start_game(
            exe=os.path.join(self.clone, "scripts", "play.sh"), cwd=self.clone, window=False
        )
        g.wait_window(timeout=30)
        first_frame = time.monotonic() - g.started - harness.SETTLE
        print("second run: first frame after %.2f s" % first_frame)
        self.assertLess(first_frame, SECOND_START)
        g.tap("Escape")
        self.assertEqual(g.wait_exit(10), 0, g.output()[1])
        out = g.output()[0]
        self.assertNotIn("Building", out)
        self.assertNotIn("Drawing", out)
        changed = {f for f, t in stamps(self.build).items() if before.get(f) != t}
        self.assertEqual(changed, set(), out)


class WrongFolder(harness.GameTestCase):
    """The game started where its files are not: the one line says how to start it properly,
    but only when none of its files is there."""

    ctest_name = "wrong_folder"

    def setUp(self):
        needs_env()
        super().setUp()

    def test_the_message_shows_the_way_only_from_a_foreign_folder(self):
        game_dir = os.environ["GAME_DIR"]
        first, last_picture = catalogo.FILES[0], catalogo.FILE_OF["barraTempo"]
        cases = (
            ("no file of the game", set(), first, True),
            ("one picture missing", game_files() - {last_picture}, last_picture, False),
        )
        for name, present, missing, hint in cases:
            with self.subTest(name):
                folder = os.path.join(SCRATCH, "wrong folder", name)
                shutil.rmtree(folder, ignore_errors=True)
                os.makedirs(folder)
                for f in present:
                    shutil.copy2(os.path.join(game_dir, f), folder)
                g = self.start_game(cwd=folder, window=False)
                self.assertEqual(g.wait_exit(10), 1, g.output()[1])
                lines = [l for l in g.output()[1].splitlines() if l.startswith("fila-banheiro:")]
                self.assertEqual(len(lines), 1, g.output()[1])
                self.assertIn('"%s" from %s' % (missing, folder), lines[0])
                self.assertEqual(HINT in lines[0], hint, lines[0])


if __name__ == "__main__":
    unittest.main()
