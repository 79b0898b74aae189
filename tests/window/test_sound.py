"""The music with a sound device (ALSA writing to a file), the game's one line when the music
cannot play, and silent play without a device."""

import os
import re
import shutil
import tempfile
import time
import unittest

import catalogo
import harness
import player
from sound import AUDIBLE, rms, sound_device

INSTRUMENTS = "patches.dat"
MUSIC_OFF = "fila-banheiro: the music is off: "


def tune_of(events):
    """A one-track tune, 480 ticks a beat, around the track's `events`."""
    return b"MThd\0\0\0\x06\0\0\0\x01\x01\xe0MTrk" + len(events).to_bytes(4, "big") + events


class Sound(player.PlayTestCase):
    def setUp(self):
        super().setUp()
        self.folder = tempfile.mkdtemp(prefix="fila sound ")
        self.addCleanup(shutil.rmtree, self.folder, True)
        self.raw = os.path.join(self.folder, "out.raw")
        self.env = sound_device(self, self.raw)

    def own_game(self, name):
        """A game folder of its own: the program copied (the library looks for the instruments
        beside it), every other file linked; returns (exe, folder)."""
        game = os.path.join(self.folder, name)
        os.mkdir(game)
        for f in os.listdir(self.game_dir):
            src = os.path.join(self.game_dir, f)
            if f == os.path.basename(self.exe) or f == INSTRUMENTS:
                shutil.copy2(src, game)
            elif os.path.isfile(src):
                os.symlink(src, os.path.join(game, f))
        return os.path.join(game, os.path.basename(self.exe)), game

    def test_music_is_audible_through_a_phase(self):
        g, p = self.start_playing(env=self.env)
        # Plays until the phase ends, cleared or lost on time by a harness starved of the CPU:
        # the music is what counts here; the rules have their own tests.
        deadline = time.monotonic() + 20
        while time.monotonic() < deadline and self.sc.screen(g.screenshot()) == "play":
            try:
                person, doors, _ = p.read_play()
                g.tap(player.KEYS[p.door_side(person, doors)])
            except player.PlayError:
                continue
        self.assertTrue(g.running(), "the game ended during play")
        g.tap("Escape")
        self.assertEqual(g.wait_exit(3), 0)
        self.assertEqual(g.output()[1], "")
        self.assertTrue(os.path.exists(self.raw), "the game opened no sound device")
        # A few seconds of sound at least (the discarding device may take it faster).
        self.assertGreater(os.path.getsize(self.raw), 3 * 44100 * 4)
        level = rms(self.raw)
        self.assertGreater(level, AUDIBLE, "the music is (nearly) silent: RMS %.4f" % level)

    @harness.timeout(180)
    def test_instruments_missing_or_damaged(self):
        with open(os.path.join(self.game_dir, INSTRUMENTS), "rb") as f:
            good = f.read()

        def write(data):
            def change(path):
                with open(path, "wb") as f:
                    f.write(data)

            return change

        cases = [
            # name, change to patches.dat, what the line says
            ("missing", os.remove, "patches.dat is missing from "),
            (
                "a folder",
                lambda path: (os.remove(path), os.mkdir(path)),
                "patches.dat is missing from ",
            ),
            ("empty", write(b""), "is cut short or empty"),
            ("cut short", write(good[: len(good) // 3]), "is damaged"),
            (
                "garbage after its first header",
                write(good[:200] + bytes(range(256)) * 3000),
                "is damaged",
            ),
            ("not a datafile", write(b"MThd" + good[4:]), "is not an uncompressed datafile"),
        ]
        for name, change, says in cases:
            with self.subTest(name):
                if os.path.exists(self.raw):
                    os.remove(self.raw)
                exe, game = self.own_game(name)
                change(os.path.join(game, INSTRUMENTS))
                g = self.start_game(exe=exe, cwd=game, env=self.env)
                try:
                    p = self.player(g)
                    if name == "missing":  # plays on; the others start the same way
                        p.start()
                        p.countdown()
                        person, doors, _ = p.read_play()
                        p.dispatch(person, doors)
                    else:
                        p.wait_screen("instructions")
                    g.tap("Escape")
                    self.assertEqual(g.wait_exit(3), 0)
                finally:
                    g.stop()
                err = g.output()[1]
                self.assertEqual(len(err.splitlines()), 1, err)
                self.assertTrue(err.startswith(MUSIC_OFF), err)
                self.assertIn(says, err)
                self.assertIn(game, err, "the line names the folder")
                # The device was open, and silent.
                self.assertTrue(os.path.exists(self.raw))
                self.assertLess(rms(self.raw), 0.001)

    def test_instruments_named_by_a_configuration_file(self):
        # The library looks first where a [sound] patches= line says; the game's check is of
        # its own patches.dat, so that is the one the library must load.
        with open(os.path.join(self.game_dir, INSTRUMENTS), "rb") as f:
            good = f.read()
        exe, game = self.own_game("configured")
        other = os.path.join(game, "other patches.dat")
        with open(other, "wb") as f:
            f.write(good[:200] + bytes(range(256)) * 3000)
        with open(os.path.join(game, "allegro.cfg"), "w") as f:
            f.write("[sound]\npatches = %s\n" % other)
        g = self.start_game(exe=exe, cwd=game, env=self.env)
        self.player(g).wait_screen("instructions")
        time.sleep(3)
        g.tap("Escape")
        self.assertEqual(g.wait_exit(3), 0)
        self.assertEqual(g.output()[1], "")
        level = rms(self.raw)
        self.assertGreater(level, 0.03, "the music is (nearly) silent: RMS %.4f" % level)
        with open(os.path.join(game, "allegro.cfg")) as f:
            self.assertEqual(
                f.read(), "[sound]\npatches = %s\n" % other, "the file is the player's"
            )

    def test_damaged_tunes_refused_with_a_sound_device(self):
        # With a device the library would play these, and crash or freeze in its player.
        tune = catalogo.FILE_OF["gameMusic"]
        with open(os.path.join(self.game_dir, tune), "rb") as f:
            good = f.read()
        change = re.search(rb"\x00[\xc0-\xcf][\x00-\x7f]", good[good.index(b"MTrk") :])
        self.assertIsNotNone(change, "the tune has no program change to damage")
        program = good.index(b"MTrk") + change.start() + 2
        first_event = good.index(b"MTrk") + 8

        def damaged(at, data):
            return good[:at] + data + good[at + len(data) :]

        cases = [
            ("division 0", damaged(12, b"\0\0"), "division 0"),
            ("program change 0xFF", damaged(program, b"\xff"), "a note or control value above 127"),
            (
                "runaway number",
                damaged(first_event, b"\x81" * 5),
                "a number longer than four bytes",
            ),
            # Looped, it restarted for ever inside the library's timer: the countdown stuck on
            # 3, and Esc hung.
            (
                "no time at all",
                tune_of(b"\x00\xc0\x05\x00\xff\x2f\x00"),
                "every track ends at its first tick",
            ),
            # The library's instrument scan marked program 255 in a table of 128.
            (
                "program change after the end",
                tune_of(b"\x00\x90\x3c\x40\x60\x80\x3c\x00\x00\xff\x2f\x00\x00\xc0\xff"),
                "the library's instrument scan would read an instrument above 127",
            ),
        ]
        for name, data, says in cases:
            with self.subTest(name):
                exe, game = self.own_game(name)
                os.remove(os.path.join(game, tune))
                with open(os.path.join(game, tune), "wb") as f:
                    f.write(data)
                g = self.start_game(exe=exe, cwd=game, env=self.env, window=False)
                status = g.wait_exit(30)
                err = g.output()[1]
                self.assertEqual(status, 1, err)
                self.assertEqual(len(err.splitlines()), 1, err)
                self.assertTrue(
                    err.startswith('fila-banheiro: cannot load "%s" from %s: ' % (tune, game)), err
                )
                self.assertIn(says, err)

    def test_failing_sound_output_says_so_once(self):
        env = sound_device(self, "/dev/full")
        g, p = self.start_playing(env=env)
        for _ in range(3):
            person, doors, _ = p.read_play()
            p.dispatch(person, doors)
        g.tap("Escape")
        self.assertEqual(g.wait_exit(3), 0)
        err = g.output()[1]
        self.assertEqual(
            err.splitlines(),
            [MUSIC_OFF + "the sound device failed: " "Input/output error"],
            err[-2000:],
        )

    def test_plays_without_a_sound_device(self):
        # An empty configuration: not even a default device. ALSA's own complaints stay quiet.
        g, p = self.start_playing(env={"ALSA_CONFIG_PATH": os.devnull})
        for _ in range(3):
            person, doors, _ = p.read_play()
            p.dispatch(person, doors)
        g.tap("Escape")
        self.assertEqual(g.wait_exit(3), 0)
        self.assertEqual(g.output()[1], "")


if __name__ == "__main__":
    unittest.main()
