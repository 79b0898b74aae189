"""The benchmark's pass counter (tests/support/medidor.c) preloaded into the Linux game: it must
still see every start-up step the benchmark splits the start into, count play passes, and fix
the seed so that the seeded player (seeded_player, which the benchmark plays with) knows the
queue. A change to how the game loads its files or writes its score would otherwise break the
benchmark unnoticed."""

import os
import shutil
import tempfile

import harness
import player
import seeded_player


@harness.timeout(240)
class Measurer(player.PlayTestCase):
    def test_start_up_steps_passes_and_the_predicted_queue(self):
        folder = tempfile.mkdtemp(prefix="fila-medidor-")
        self.addCleanup(shutil.rmtree, folder)
        log = os.path.join(folder, "medidor.log")
        env = dict(
            seeded_player.measurer_env(log), **seeded_player.preloaded(os.environ["MEDIDOR"])
        )
        g = harness.Game(self.exe, self.game_dir, self.xvfb, env)
        self.games.append(g)
        # Phase 1 played with the keys the seed predicts (a wrong one would be an error and the
        # score would stop short), then phase 2 counted until its time runs out.
        rand = seeded_player.glibc_rand(seeded_player.SEED)
        figures = seeded_player.play(g, log, rand, self.sc, last_phase=2)

        steps = seeded_player.Log(log).steps()
        missing = [s for _, s in seeded_player.STEPS if s != "first_frame" and s not in steps]
        self.assertEqual(missing, [], "start-up steps the measurer never logged")
        order = [steps[s] for _, s in seeded_player.STEPS if s != "first_frame"]
        self.assertEqual(order, sorted(order), "start-up steps out of order: %s" % steps)
        # Passes are counted, not the clock's ticks or seconds; how many a second is the
        # benchmark's to measure: a machine busy with other work slows every pass.
        self.assertGreater(figures["play_passes_per_s_median"], 2)
        self.assertGreater(figures["play_seconds_measured"], 5)
