"""Every asset file missing, empty or garbage: the real game stops at once with a clear message
naming the file, a non-zero status, no crash and no file written."""

import hashlib
import os
import random
import shutil
import tempfile
import time
import unittest

import catalogo
import harness

ASSETS = catalogo.FILES
# Seconds; a load that takes longer is hanging. Generous: a busy machine can hold the sanitizer
# build back for several seconds before it even reaches its first file.
QUICK = 30.0


def snapshot(folder):
    """Every file under `folder` with its size and content hash."""
    out = {}
    for root, dirs, files in os.walk(folder):
        for name in dirs + files:
            path = os.path.join(root, name)
            rel = os.path.relpath(path, folder)
            if os.path.isfile(path) and not os.path.islink(path):
                with open(path, "rb") as f:
                    out[rel] = hashlib.sha1(f.read()).hexdigest()
            else:
                out[rel] = "dir" if os.path.isdir(path) else "link"
    return out


def garbage(name):
    """Random bytes behind the format's own signature, so the loader gets past its first check."""
    rnd = random.Random(name)
    signatures = {".bmp": b"BM", ".mid": b"MThd", ".pcx": b"\x0a\x05\x01\x08"}
    return signatures[os.path.splitext(name)[1]] + bytes(rnd.getrandbits(8) for _ in range(4096))


# 54 starts of the game each, a few seconds apiece on a busy machine.
@harness.timeout(480)
class BadAssets(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        exe, cls.game_dir = harness.game_paths()
        cls.exes = [exe]
        asan = os.environ.get("GAME_ASAN_EXE")
        if asan:
            cls.exes.append(asan)
        cls.xvfb = harness.Xvfb().__enter__()
        cls.work = tempfile.mkdtemp(prefix="fila-bad-assets-")
        # One private copy of the game folder; each run gets links to it, so nothing a run
        # might do can reach the build's own files.
        cls.template = os.path.join(cls.work, "game")
        os.mkdir(cls.template)
        for name in ASSETS + ["patches.dat"]:
            shutil.copy2(os.path.join(cls.game_dir, name), cls.template)
        for exe in cls.exes:
            shutil.copy2(exe, cls.template)

    @classmethod
    def tearDownClass(cls):
        cls.xvfb.__exit__(None, None, None)
        shutil.rmtree(cls.work, ignore_errors=True)

    def run_with(self, name, change):
        for exe in self.exes:
            with self.subTest(file=name, exe=os.path.basename(exe)):
                self._run_one(os.path.basename(exe), name, change)

    def _run_one(self, exe, name, change):
        case = tempfile.mkdtemp(dir=self.work)
        game, home, tmp = (os.path.join(case, d) for d in ("game", "home", "tmp"))
        os.mkdir(game), os.mkdir(home), os.mkdir(tmp)
        for f in os.listdir(self.template):
            os.link(os.path.join(self.template, f), os.path.join(game, f))
        os.unlink(os.path.join(game, name))
        change(os.path.join(game, name))
        before = snapshot(case)
        template_before = snapshot(self.template)
        env = dict(harness.SANITIZER_ENV, HOME=home, TMPDIR=tmp, ALSA_CONFIG_PATH=os.devnull)
        started = time.monotonic()
        # As from a shell: with a terminal the game's refusal goes to stderr only.
        g = harness.Game(os.path.join(game, exe), game, self.xvfb, env=env)
        self.addCleanup(g.cleanup_files)
        self.addCleanup(g.stop)
        g.start()
        status = g.wait_exit(QUICK)
        if status is None:
            self.fail("still running after %gs" % QUICK)
        took = time.monotonic() - started
        out, err = g.output()
        g.stop()
        lines = [l for l in err.splitlines() if l.startswith("fila-banheiro:")]
        self.assertGreater(status, 0, "status %d (negative: killed by that signal); "
                           "stderr: %s" % (status, err[-2000:]))
        self.assertEqual(harness.sanitizer_errors(err), [], err[-4000:])
        self.assertEqual(len(lines), 1, err[-2000:])
        self.assertIn('"%s"' % name, lines[0])
        self.assertIn(game, lines[0], "the message names the folder")
        self.assertEqual(out, "")
        self.assertEqual(snapshot(case), before, "the game wrote files")
        self.assertEqual(snapshot(self.template), template_before)
        shutil.rmtree(case)
        return took

    def test_missing(self):
        for name in ASSETS:
            self.run_with(name, lambda path: None)

    def test_empty(self):
        for name in ASSETS:
            self.run_with(name, lambda path: open(path, "wb").close())

    def test_garbage(self):
        def write(path):
            with open(path, "wb") as f:
                f.write(garbage(os.path.basename(path)))
        for name in ASSETS:
            self.run_with(name, write)


if __name__ == "__main__":
    unittest.main()
