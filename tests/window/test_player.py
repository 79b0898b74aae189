"""The automatic player clears three phases in a row, every person through the right door."""

import unittest

import harness
import player


class AutomaticPlayer(player.PlayTestCase):
    @harness.timeout(180)
    def test_three_phases_without_an_error(self):
        g, p = self.start_playing()
        for phase in (1, 2, 3):
            self.assertEqual(p.phase, phase)
            p.play_phase()
        self.assertEqual(p.score, 10 * (5 + 10 + 15))
        self.assertEqual(len(p.log), 30)
        sent = {person for _, person, _, _ in p.log}
        self.assertGreaterEqual(len(sent), 2, "30 people of one kind: the queue is not random")
        g.tap("Escape")
        self.assertEqual(g.wait_exit(3), 0)


if __name__ == "__main__":
    unittest.main()
