"""The game's screens and rules as a player meets them in the real window."""

import time
import unittest

import harness
import player
from harness import Change
from player import BACK, START

# Timings measured again when the machine kept one from being judged.
ATTEMPTS = 8


class Scenarios(player.PlayTestCase):
    def test_instructions_screen_at_start(self):
        self.instructions_then_waits(self.start_game())

    def test_identity_and_back(self):
        self.identity_and_back(self.start_game())

    def measure(self, attempt):
        """Runs attempt() (a new game each time) until it can judge what it measures; attempt
        returns why it could not. Fails only when it judged the game wrong, or when the machine
        let no attempt judge."""
        why = []
        for _ in range(ATTEMPTS):
            reason = attempt()
            if reason is None:
                return
            print("cannot judge, measuring again: %s" % reason)
            why.append(reason)
            for g in self.games:
                g.stop()
        self.fail("no measurement could be judged in %d attempts: %s" % (ATTEMPTS, why))

    @harness.timeout(300)
    def test_countdown_one_second_apart(self):
        def attempt():
            g = self.start_game()
            p = self.player(g)
            p.start()
            seen = p.countdown()
            unseen = p.check_countdown(seen)
            if unseen:
                return unseen
            # Each change happened between the last shot of one text and the first of the next.
            changes = [Change(a[2], b[1]) for a, b in zip(seen, seen[1:])]
            changes.append(Change(seen[-1][2], p.first_play))
            changes = changes[-3:]  # 2->1, 1->GO, GO->play: each a whole second after the last
            reasons = [
                harness.judge_interval(g, a, b, 1.0, 1.0, "countdown step")
                for a, b in zip(changes, changes[1:])
            ]
            return "; ".join(r for r in reasons if r) or None

        self.measure(attempt)

    def test_three_wrong_keys_end_the_game(self):
        g, p = self.start_playing()
        person, doors, _ = p.read_play()
        p.dispatch(person, doors)  # a score worth showing: 10
        p.make_error()  # one box marked
        p.make_error()  # both
        shot = p.make_error()  # game over
        self.assertTrue(
            self.sc.shows_final_score(shot, p.score),
            "game over does not show the score %d" % p.score,
        )
        time.sleep(1.0)
        self.assertEqual(self.sc.screen(g.screenshot()), "gameover")

    @harness.timeout(150)
    def test_restart_starts_a_new_game_at_phase_1(self):
        g, p = self.start_playing()
        p.play_phase()  # lose in phase 2, with a score, so the restart has something to reset
        for _ in range(3):
            p.make_error()
        p.click(BACK, "instructions")
        p.click(START, "countdown")
        p.check_countdown(p.countdown())
        person, doors, shot = p.read_play()
        self.assertTrue(self.sc.shows_score(shot, 0), "the new game does not show SCORE: 0")
        self.assertEqual(self.sc.error_marks(shot), ("quadrado", "quadrado"))
        queue = [self.sc.person_at(shot, i) for i in range(6)]
        self.assertNotIn(None, queue[:5], "phase 1 queues 5 people: %r" % queue)
        self.assertIsNone(queue[5], "phase 1 queues 5 people: %r" % queue)

    @harness.timeout(420)
    def test_phase_ends_by_time(self):
        def attempt():
            g, p = self.start_playing()
            start = Change(p.before_play, p.first_play)
            time.sleep(max(0.0, 11.5 - (time.monotonic() - start.hi)))
            self.assertEqual(
                self.sc.screen(g.screenshot()), "play", "the phase ended before 11.5 s"
            )
            # Only the game-over test in the loop, which fails fast on any other screen, so
            # that captures follow each other closely; the last play shot is found afterwards.
            shots = []
            while True:
                shot = g.screenshot()
                if self.sc.is_screen(shot, "gameover"):
                    break
                shots.append(shot)
                self.assertLess(time.monotonic() - start.lo, 14, "no game over after 14 s")
            before = next(s for s in reversed(shots) if self.sc.is_screen(s, "play"))
            self.assertTrue(self.sc.shows_final_score(shot, 0))
            return harness.judge_interval(g, start, Change(before, shot), 12.0, 12.15, "phase")

        self.measure(attempt)

    def test_esc_quits_at_once(self):
        for where in ("instructions", "play"):
            with self.subTest(where=where):
                g = self.start_playing()[0] if where == "play" else self.start_game()
                self.assertLess(self.quits(g, "Esc", 3), 1.0)

    def test_close_button_quits(self):
        self.quits(self.start_game(), "close button", 3)


if __name__ == "__main__":
    unittest.main()
