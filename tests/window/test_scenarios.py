"""The game's screens and rules as a player meets them in the real window."""

import time
import unittest

import player
from player import BACK, IDENTITY, START


def transition(before, after):
    """When the window changed between two screenshots: (earliest, latest) possible moment."""
    return before.when, after.until


class Scenarios(player.PlayTestCase):
    def test_instructions_screen_at_start(self):
        g = self.start_game()
        first = g.screenshot()
        self.assertEqual(self.sc.screen(first), "instructions")
        time.sleep(1.5)  # and it waits for the player
        self.assertEqual(self.sc.screen(g.screenshot()), "instructions")

    def test_identity_and_back(self):
        g = self.start_game()
        p = self.player(g)
        p.wait_screen("instructions")
        g.click(*IDENTITY)
        p.wait_screen("identity")
        time.sleep(0.5)
        self.assertEqual(self.sc.screen(g.screenshot()), "identity")
        g.click(*BACK)
        p.wait_screen("instructions")
        g.click(*START)  # the instructions screen works again
        p.wait_screen("countdown")

    def test_countdown_one_second_apart(self):
        g = self.start_game()
        p = self.player(g)
        p.start()
        seen = p.countdown()
        p.check_countdown(seen)
        # Each change happened between the last shot of one text and the first of the next;
        # the harness's own error is the time those two shots took.
        changes = [transition(a[2], b[1]) for a, b in zip(seen, seen[1:])]
        changes.append(transition(seen[-1][2], p.first_play))
        changes = changes[-3:]  # 2->1, 1->GO, GO->play: each a whole second after the last
        for (lo1, hi1), (lo2, hi2) in zip(changes, changes[1:]):
            shortest, longest = lo2 - hi1, hi2 - lo1
            self.assertLess(longest - shortest, 0.3, "screenshots too far apart to measure")
            print("countdown step: %.3f..%.3f s" % (shortest, longest))
            self.assertTrue(shortest <= 1.0 <= longest,
                            "a countdown step lasted between %.3f and %.3f s, not 1 s"
                            % (shortest, longest))

    def test_three_wrong_keys_end_the_game(self):
        g, p = self.start_playing()
        person, doors, _ = p.read_play()
        p.dispatch(person, doors)  # a score worth showing: 10
        p.make_error()  # one box marked
        p.make_error()  # both
        shot = p.make_error()  # game over
        self.assertTrue(self.sc.shows_final_score(shot, p.score),
                        "game over does not show the score %d" % p.score)
        time.sleep(1.0)
        self.assertEqual(self.sc.screen(g.screenshot()), "gameover")

    def test_restart_starts_a_new_game_at_phase_1(self):
        g, p = self.start_playing()
        p.play_phase()  # lose in phase 2, with a score, so the restart has something to reset
        for _ in range(3):
            p.make_error()
        g.click(*BACK)
        p.wait_screen("instructions")
        g.click(*START)
        p.check_countdown(p.countdown())
        person, doors, shot = p.read_play()
        self.assertTrue(self.sc.shows_score(shot, 0), "the new game does not show SCORE: 0")
        self.assertEqual(self.sc.error_marks(shot), ("quadrado", "quadrado"))
        queue = [self.sc.person_at(shot, i) for i in range(6)]
        self.assertNotIn(None, queue[:5], "phase 1 queues 5 people: %r" % queue)
        self.assertIsNone(queue[5], "phase 1 queues 5 people: %r" % queue)

    def test_phase_ends_by_time(self):
        g, p = self.start_playing()
        start = transition(p.before_play, p.first_play)
        time.sleep(11.5 - (time.monotonic() - start[1]))
        before = g.screenshot()
        self.assertEqual(self.sc.screen(before), "play", "the phase ended before 11.5 s")
        while True:
            shot = g.screenshot()
            kind = self.sc.screen(shot)
            if kind == "gameover":
                break
            if kind == "play":
                before = shot
            self.assertLess(time.monotonic() - start[0], 14, "no game over after 14 s")
        # The tolerance is the harness's own: the time the screenshots around each change took.
        shortest, longest = before.when - start[1], shot.until - start[0]
        self.assertLess(longest - shortest, 0.3, "screenshots too far apart to measure")
        print("phase lasted %.3f..%.3f s" % (shortest, longest))
        self.assertTrue(shortest <= 12.15 and longest >= 12.0,
                        "the phase ended between %.3f and %.3f s after its first frame, "
                        "not within 12.0-12.15 s" % (shortest, longest))
        self.assertTrue(self.sc.shows_final_score(shot, 0))

    def test_esc_quits_at_once(self):
        for where in ("instructions", "play"):
            with self.subTest(where=where):
                if where == "play":
                    g, p = self.start_playing()
                else:
                    g = self.start_game()
                g.key_down("Escape")
                pressed = time.monotonic()
                status = g.wait_exit(3)
                took = time.monotonic() - pressed
                g.key_up("Escape")
                self.assertEqual(status, 0)
                self.assertLess(took, 1.0)

    def test_close_button_quits(self):
        g = self.start_game()
        g.close()
        self.assertEqual(g.wait_exit(3), 0)


if __name__ == "__main__":
    unittest.main()
