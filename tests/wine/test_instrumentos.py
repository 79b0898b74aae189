"""The check of the instruments (patches.dat) built for Windows, run under Wine on the same
damaged copies as the Linux build: the counts and sizes of 2^31 or more that a 32-bit `long`
turns negative are refused, and every copy gets the same verdict on both systems."""

import os
import shutil
import subprocess
import unittest

import harness
import wine

COPIES = 2000  # a minute or less under Wine on a busy machine, seconds on Linux


class InstrumentsCheck(unittest.TestCase):
    ctest_name = "instrumentos_fuzz"

    def test_same_verdicts_as_linux(self):
        linux = os.environ["INSTRUMENTOS_FUZZ"]
        windows = os.environ["INSTRUMENTOS_FUZZ_EXE"]
        if not os.path.isfile(windows):
            raise harness.HarnessError("%s is missing: run ./scripts/windows.sh" % windows)
        with wine.Wine() as w:
            # The program, the instruments and its scratch file side by side, named relatively:
            # no path has to be translated for Windows.
            folder = os.path.join(w.root, "check")
            os.mkdir(folder)
            shutil.copy2(windows, folder)
            shutil.copy2(os.path.join(os.environ["GAME_DIR"], "patches.dat"), folder)
            args = ["patches.dat", "scratch.dat", str(COPIES)]
            runs = {}
            for system, command in (
                ("Linux", [linux]),
                ("Windows", [w.wine, os.path.basename(windows)]),
            ):
                r = subprocess.run(
                    command + args,
                    cwd=folder,
                    env=w.env(),
                    stdin=subprocess.DEVNULL,
                    capture_output=True,
                    text=True,
                    timeout=300,
                )
                runs[system] = r.stdout
                self.assertEqual(r.returncode, 0, "%s: %s%s" % (system, r.stdout, r.stderr[-2000:]))
        self.assertEqual(runs["Windows"], runs["Linux"])
        self.assertIn("%d copies" % COPIES, runs["Linux"])


if __name__ == "__main__":
    unittest.main()
