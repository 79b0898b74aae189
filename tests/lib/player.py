"""An automatic player: reads the window like a person would and presses the right door key.

It checks as it goes: every right key adds exactly 10 to the score text and marks no error,
and each cleared phase is followed by the "3", "2", "1", "GO" countdown. Those rules (and 5
people a phase, 50 at most) are written out here rather than read from src/Regras.h, as
game_screen.py's positions are: an independent copy to check the game against.

It keeps a person's pace on a loaded machine, where a phase's time is the game's and every
capture and reading is the player's: each key is held until the screen answers (no press is
lost, none is waited out), a person is read from one new capture when the game keeps up, and
the scores it will read are made ready before the game starts.
"""

import os
import time

import game
import game_screen
import harness

START = (400, 500)  # inside the instructions screen's start hotspot
IDENTITY = (697, 542)  # the instructions screen's identity button
BACK = (697, 93)  # identity: back; game over: restart
KEYS = {"left": "a", "right": "d"}
ANSWER = game.ANSWER
# A hold-up (s) this long can hide a countdown text, shown for a second, from every capture.
HIDES_A_TEXT = 0.5
# The error boxes after 0, 1 and 2 errors.
ERROR_MARKS = {0: ("quadrado", "quadrado"), 1: ("erro", "quadrado"), 2: ("erro", "erro")}
# The scores of this many phases are made ready to read before a game starts: reading a new one
# in play would take time from the player.
READY_PHASES = 3


class PlayError(AssertionError):
    pass


class Player:
    def __init__(self, game, screen):
        self.g, self.sc = game, screen
        self.score = 0
        self.phase = 1
        self.left = 5  # people still in the queue
        self.errors = 0
        self.log = []

    # --- reading -------------------------------------------------------------------------
    def wait_screen(self, kind, timeout=ANSWER):
        return self.g.wait_for(lambda s: self.sc.screen(s) == kind, timeout, "the %s screen" % kind)

    def showing(self, kind):
        """A check for the game's press() and click(): the `kind` screen is up."""
        return self.g.shows(lambda s: self.sc.screen(s) == kind)

    def click(self, where, kind):
        """Clicks a button, held until the `kind` screen is up."""
        return self.g.click(*where, self.showing(kind), "%s screen" % kind)

    def read_play(self, timeout=ANSWER, shot=None, expected=None):
        """(person, (left kind, right kind), shot) once two readings in a row agree on both: a
        screenshot taken while the game copies a frame may mix two frames. `shot`, when given,
        is read first; `expected`, when given, is the reading before it (the person who stood
        second in the last shot, and its doors)."""
        deadline = time.monotonic() + timeout
        last = expected
        while True:
            shot = shot or self.g.screenshot()
            if self.sc.screen(shot) != "play":
                raise PlayError("expected the play screen, saw %s" % self.sc.screen(shot))
            reading = (self.sc.front_person(shot), self.sc.doors(shot))
            if None not in reading and reading[1] is not None and reading == last:
                return reading + (shot,)
            last, shot = reading, None
            if time.monotonic() > deadline:
                raise PlayError("cannot read the front person and the doors: %r" % (reading,))

    @staticmethod
    def door_side(person, doors, right=True):
        """'left' or 'right': the door the person must take (right=True) or must not take."""
        need = game_screen.DOOR_FOR[person]
        if need is None:
            return "left" if right else None
        left_kind, right_kind = doors
        if left_kind == right_kind:
            raise PlayError("both doors read as kind %d" % left_kind)
        good = "left" if left_kind == need else "right"
        if right:
            return good
        return "right" if good == "left" else "left"

    def describe(self, shot):
        """What a capture shows, for a failure's message: the screen and what the player reads
        on it."""
        kind = self.sc.screen(shot)
        if kind == "countdown":
            return "the countdown showing %r" % self.sc.countdown_text(shot)
        if kind != "play":
            return "the %s screen" % kind
        scores = [
            n for n in (self.score - 10, self.score) if n >= 0 and self.sc.shows_score(shot, n)
        ]
        return "play: %s at the front, doors %r, error boxes %r, SCORE: %s" % (
            self.sc.front_person(shot),
            self.sc.doors(shot),
            self.sc.error_marks(shot),
            scores[0] if scores else "neither %d nor %d" % (self.score - 10, self.score),
        )

    def press(self, key, answered, what):
        """The game's press(), its failure saying what the last capture showed."""
        try:
            return self.g.press(key, answered, what)
        except AssertionError as e:
            if not self.g.shots:
                raise
            raise PlayError("%s; the last capture shows %s" % (e, self.describe(self.g.shots[-1])))

    # --- acting --------------------------------------------------------------------------
    def start(self):
        """From the instructions screen into the countdown of phase 1."""
        people = sum(5 * n for n in range(1, READY_PHASES + 1))
        self.sc.prepare_scores(range(0, 10 * people + 10, 10))
        self.wait_screen("instructions")
        self.click(START, "countdown")

    def countdown(self, timeout=6.0):
        """Watches the countdown until play starts; returns [[text, first shot, last shot]] and
        keeps the first play shot as self.first_play and the one before it as self.before_play.
        Captures follow each other closely: a capture the same as the last is not read again."""
        seen = []
        self.countdown_from = time.monotonic()
        deadline = self.countdown_from + timeout
        last, reading = None, None
        while time.monotonic() < deadline:
            shot = self.g.screenshot()
            if last is None or not shot.same(last):
                kind = self.sc.screen(shot)
                reading = kind, self.sc.countdown_text(shot) if kind == "countdown" else None
            last = shot
            kind, text = reading
            if kind == "play" and seen:
                self.first_play = shot
                return seen
            self.before_play = shot
            if text is None:
                continue  # not the countdown, or a frame caught while being copied
            if seen and seen[-1][0] == text:
                seen[-1][2] = shot
            else:
                seen.append([text, shot, shot])
        raise PlayError(
            "no play screen %gs after the countdown started (saw %r)"
            % (timeout, [s[0] for s in seen])
        )

    def check_countdown(self, seen):
        """Fails unless the countdown showed "3", "2", "1", "GO" in order ("3" can be as short as
        the time left in the timer's current second and go unseen). A text not seen while the
        machine held the game back or the captures stopped, for long enough to hide it, is no
        fault of the game: returns why the countdown cannot be judged (None when it can)."""
        texts = [s[0] for s in seen]
        order = list(game_screen.COUNTDOWN)
        if sorted(set(texts), key=order.index) != texts:
            raise PlayError("countdown showed %r" % texts)
        why = []
        for t in order[1:]:
            if t in texts:
                continue
            # Between the last sight of the text before and the first of the one after.
            before = [s[2].when for s in seen if order.index(s[0]) < order.index(t)]
            after = [s[1].until for s in seen if order.index(s[0]) > order.index(t)]
            lo = before[-1] if before else self.countdown_from
            hi = after[0] if after else self.first_play.until
            hidden = max(self.g.held_back(lo, hi), self.g.capture_gap(lo, hi))
            if hidden < HIDES_A_TEXT:
                raise PlayError("countdown showed %r, no %r" % (texts, t))
            why.append("no %r seen: the machine held the game back %.3f s" % (t, hidden))
        if why:
            print("countdown not judged: %s" % "; ".join(why))
        return "; ".join(why) or None

    def dispatch(self, person, doors):
        """Sends the front person through the right door and checks the game's answer; returns
        the shot that showed it."""
        side = self.door_side(person, doors)
        self.score += 10
        self.left -= 1
        self.log.append((self.phase, person, doors, side))
        if self.left == 0:
            # The countdown follows at once; the next phase shows the score.
            return self.press(
                KEYS[side], self.showing("countdown"), "countdown after the last person"
            )
        shot = self.press(
            KEYS[side],
            self.g.shows(
                lambda s: self.sc.screen(s) == "play" and self.sc.shows_score(s, self.score)
            ),
            "SCORE: %d after sending %s %s" % (self.score, person, side),
        )
        # A right choice leaves the boxes as they were: the shot with the new score shows them.
        marks = self.sc.error_marks(shot)
        if marks != ERROR_MARKS[self.errors]:
            raise PlayError("error boxes %r after a right choice" % (marks,))
        return shot

    def make_error(self):
        """Presses the wrong door for the front person (a genderqueer person at the front, for
        whom either door is right, is sent through first) and checks that the error is marked
        and nothing else changed; the third error must bring the game-over screen."""
        person, doors, _ = self.read_play()
        while person == "genderqueer":
            if self.left == 1:
                raise PlayError("no one left who can take a wrong door")
            person, doors, _ = self.read_play(shot=self.dispatch(person, doors))
        key = KEYS[self.door_side(person, doors, right=False)]
        self.errors += 1
        if self.errors == 3:
            return self.press(key, self.showing("gameover"), "game over after the third error")
        marks = ERROR_MARKS[self.errors]
        shot = self.press(
            key,
            self.g.shows(lambda s: self.sc.error_marks(s) == marks),
            "error boxes %r" % (marks,),
        )
        if not self.sc.shows_score(shot, self.score):
            raise PlayError("a wrong key changed the score")
        if self.read_play(shot=shot)[0] != person:
            raise PlayError("a wrong key let the person through")
        return shot

    def play_phase(self):
        """Plays the current phase to its end: every person sent through the right door; then
        the countdown must follow and the next phase start with the score carried over."""
        shot = self.wait_screen("play")
        began, people = time.monotonic(), self.left
        if not self.sc.shows_score(shot, self.score):
            raise PlayError("phase %d starts without SCORE: %d" % (self.phase, self.score))
        # Each person read twice, from two shots: at the front, and second in the queue in the
        # shot before, so that a shot per person can do when the game keeps up. Never from the
        # shot that answered the last key: the pass that takes a key draws the queue before the
        # person leaves, so that frame shows the new score over the old queue (a browser, whose
        # game yields at each frame, shows it to a capture often).
        expected = None
        while self.left:
            person, doors, seen = self.read_play(shot=shot, expected=expected)
            expected = (self.sc.person_at(seen, 1), doors)
            self.dispatch(person, doors)
            shot = None
        print(
            "phase %d: %d people in %.1f s (load %.1f)"
            % (self.phase, people, time.monotonic() - began, os.getloadavg()[0])
        )
        seen = self.countdown()
        self.check_countdown(seen)
        self.phase += 1
        self.left = min(5 * self.phase, 50)
        shot = self.wait_screen("play")
        if not self.sc.shows_score(shot, self.score):
            raise PlayError("phase %d starts without SCORE: %d" % (self.phase, self.score))
        if self.sc.error_marks(shot) != ERROR_MARKS[self.errors]:
            raise PlayError(
                "phase %d starts with error boxes %r after %d errors"
                % (self.phase, self.sc.error_marks(shot), self.errors)
            )
        return seen


_screen = None


class ReadsScreens:
    """A test that reads the game's screens (self.sc, from the game in self.game_dir) and can
    play (self.player(g))."""

    @property
    def sc(self):
        global _screen
        if _screen is None:
            ink = os.environ.get("TEXT_INK")
            if not ink or not os.access(ink, os.X_OK):
                raise harness.HarnessError("TEXT_INK (%s) must name text_ink" % ink)
            _screen = game_screen.Screen(self.game_dir, ink)
        return _screen

    def player(self, game):
        return Player(game, self.sc)


class PlayTestCase(ReadsScreens, harness.GameTestCase):
    """A window test that reads the game's screens and plays."""

    def start_playing(self, exe=None, env=None):
        """A new game taken through the instructions and the countdown to its first play frame."""
        g = self.start_game(exe=exe, env=env)
        p = self.player(g)
        p.start()
        p.check_countdown(p.countdown())
        return g, p

    # --- steps the Linux and the Windows games' tests both take -------------------------
    def instructions_then_waits(self, g, seconds=1.5):
        """The first frame is the instructions screen, and it stays up; returns that frame."""
        first = g.screenshot()
        self.assertEqual(self.sc.screen(first), "instructions")
        time.sleep(seconds)  # it waits for the player
        self.assertEqual(self.sc.screen(g.screenshot()), "instructions")
        return first

    def identity_and_back(self, g):
        """IDENTIDADES shows the identity screen until INÍCIO brings the instructions back,
        whose start button works again."""
        p = self.player(g)
        p.wait_screen("instructions")
        p.click(IDENTITY, "identity")
        time.sleep(0.5)
        self.assertEqual(self.sc.screen(g.screenshot()), "identity")
        p.click(BACK, "instructions")
        p.click(START, "countdown")

    def quits(self, g, how, within):
        """Esc or the window's close button ends the game with status 0 within `within`
        seconds; returns how long it took."""
        asked = time.monotonic()
        if how == "Esc":
            g.key_down("Escape")
        else:
            g.close()
        status = g.wait_exit(within)
        took = time.monotonic() - asked
        if how == "Esc":
            g.key_up("Escape")
        print("%s: the process ended %.2f s after" % (how, took))
        self.assertEqual(
            status, 0, "still running %g s after %s" % (took, how) if status is None else status
        )
        return took
