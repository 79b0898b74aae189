"""The whole game under the address and undefined-behaviour sanitizers: every screen, three
phases, a lost game and a restart, music on, then Esc; no report of the game's own.

The library is not instrumented: leaks wholly inside its set-up calls (ALSA's configuration,
the MIDI patch reader) are suppressed by library.supp, and the run prints which were."""

import os
import shutil
import tempfile
import unittest

import harness
import player
from player import BACK, IDENTITY, START
from sound import ALSA_TO_FILE


class Sanitizers(player.PlayTestCase):
    @harness.timeout(300)
    def test_whole_game_without_a_report(self):
        exe = os.environ.get("GAME_ASAN_EXE")
        if not exe or not os.access(exe, os.X_OK):
            raise harness.HarnessError("GAME_ASAN_EXE (%s) must name the sanitizer build" % exe)
        folder = tempfile.mkdtemp(prefix="fila-asan-")
        self.addCleanup(shutil.rmtree, folder, True)
        conf = os.path.join(folder, "asound.conf")
        with open(conf, "w") as f:
            f.write(ALSA_TO_FILE % os.path.join(folder, "out.raw"))
        env = dict(harness.SANITIZER_ENV, ALSA_CONFIG_PATH=conf)

        g = self.start_game(exe=exe, env=env)
        p = self.player(g)
        p.wait_screen("instructions")
        p.click(IDENTITY, "identity")
        p.click(BACK, "instructions")
        p.start()
        p.check_countdown(p.countdown())
        for _ in range(3):
            p.play_phase()
        for _ in range(3):  # lose phase 4 on purpose
            p.make_error()
        p.click(BACK, "instructions")
        p.click(START, "countdown")
        g.tap("Escape")
        status = g.wait_exit(15)
        err = g.output()[1]
        # What library.supp let through, for the record.
        if "Suppressions used:" in err:
            print(err[err.index("Suppressions used:") :])
        self.assertEqual(harness.sanitizer_errors(err), [], err[-6000:])
        self.assertEqual(status, 0, err[-3000:])


if __name__ == "__main__":
    unittest.main()
