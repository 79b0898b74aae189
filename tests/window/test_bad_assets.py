"""Every asset file missing, empty, garbage or damaged: the real game stops at once with a clear
message naming the file and why, a non-zero status, no crash, no window left and no file
written. Pictures saved again by today's editors are no bad files: the window shows the same."""

import hashlib
import os
import random
import shutil
import struct
import subprocess
import tempfile
import time
import unittest

import catalogo
import harness
import player

ASSETS = catalogo.FILES
FILE = catalogo.FILE_OF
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


def patch(offset, fmt, *values):
    """A change writing `values` (struct format `fmt`) at `offset` of a file."""

    def change(data):
        struct.pack_into(fmt, data, offset, *values)

    return change


def cut(fraction):
    def change(data):
        del data[int(len(data) * fraction) :]

    return change


def compressed_person(rows):
    """The man's picture as an 8-bit run-length picture whose compressed rows are `rows`."""

    def change(data):
        header = struct.pack(
            "<2sIHHIIiiHHIIiiII",
            b"BM",
            1078 + len(rows),
            0,
            0,
            1078,
            40,
            100,
            120,
            1,
            8,
            1,
            len(rows),
            2835,
            2835,
            256,
            0,
        )
        data[:] = header + bytes(1024) + rows

    return change


def one_pixel_pcx(data):
    """A valid 1x1 256-colour PCX: a picture, but no grid of glyph cells."""
    header = struct.pack(
        "<BBBBHHHHHH48sBBHH58s", 10, 5, 1, 8, 0, 0, 0, 0, 72, 72, bytes(48), 0, 1, 2, 1, bytes(58)
    )
    data[:] = header + bytes([0xC2, 0xFF]) + b"\x0c" + bytes(768)


def pcx_rows(rows):
    """Run-length encoded rows of bytes, as a PCX holds them."""
    out = bytearray()
    for row in rows:
        x = 0
        while x < len(row):
            n = 1
            while n < 63 and x + n < len(row) and row[x + n] == row[x]:
                n += 1
            if n > 1 or row[x] >= 0xC0:
                out += bytes([0xC0 | n, row[x]])
            else:
                out.append(row[x])
            x += n
    return bytes(out)


def true_colour_grid(side):
    """A true-colour font image whose cells are single pixels: a yellow border every other
    pixel, (side / 2)² cells."""
    header = struct.pack(
        "<BBBBHHHHHH48sBBHH58s",
        10,
        5,
        1,
        8,
        0,
        0,
        side - 1,
        side - 1,
        72,
        72,
        bytes(48),
        0,
        3,
        side,
        1,
        bytes(58),
    )
    rows = []
    for y in range(side):
        for level in (255, 255, 0):  # red, green, blue of the border
            rows.append(bytes(0 if x % 2 and y % 2 else level for x in range(side)))
    return header + pcx_rows(rows)


def replace_with(new):
    def change(data):
        data[:] = new

    return change


MIDI_TRACK1 = 22  # first event of the tune's first track
# (file, change of its bytes, start of the reason the game must give)
DAMAGED = [
    (FILE["homem"], cut(0.5), "cut short: 36,054 bytes expected, 18,027 found"),
    (FILE["telaJogo"], patch(18, "<ii", 10, 10), "800×600 expected for a background, 10×10 found"),
    (FILE["homem"], patch(18, "<ii", 65536, 65536), "65536×65536 pixels"),
    (FILE["homem"], patch(18, "<I", 2**31), "-2147483648×120 pixels"),
    (FILE["homem"], patch(22, "<I", 2**31), "100×2147483648 pixels"),
    (
        FILE["homem"],
        patch(14, "<I", 64),
        "a 64-byte picture header: 12, 40, 108 or 124 bytes expected; save it as a 24-bit BMP",
    ),
    (FILE["homem"], patch(28, "<H", 64), "64 bits per pixel"),
    (
        FILE["homem"],
        compressed_person(bytes([255, 7, 0, 1])),
        "damaged compressed rows: a run goes past the end of row 1",
    ),
    (
        FILE["homem"],
        compressed_person(bytes([0, 2, 0, 200, 0, 1])),
        "damaged compressed rows: a move leaves the picture",
    ),
    (
        FILE["homem"],
        compressed_person(bytes([100, 7, 0, 0])),
        "cut short: the compressed rows stop at row 2 of 120, with no end mark",
    ),
    (FILE["fonte"], cut(0.5), "cut short: the rows stop at row "),
    (FILE["fonte"], patch(8, "<H", 65535), "65536×"),
    (FILE["fonte"], one_pixel_pcx, "no glyph cells"),
    # Half a minute of the library's font grab; hours at 1024×1024.
    (
        FILE["fonte"],
        replace_with(true_colour_grid(256)),
        "16,384 glyph cells in a true-colour picture of 256×256 pixels",
    ),
    (FILE["gameMusic"], cut(0.5), "cut short: "),
    (FILE["gameMusic"], patch(12, ">H", 0), "division 0"),
    (
        FILE["gameMusic"],
        patch(MIDI_TRACK1, "5B", *[0x81] * 5),
        "track 1 is damaged: a number longer than four bytes",
    ),
    (
        FILE["gameMusic"],
        replace_with(b"MThd\0\0\0\x06\0\0\0\x01\x01\xe0MTrk\0\0\0\x04\0\xff\x2f\0"),
        "every track ends at its first tick: the tune lasts no time to loop",
    ),
]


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
        # A space in the path, as in many a player's folder.
        cls.work = tempfile.mkdtemp(prefix="fila bad assets ")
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

    def run_with(self, name, change, reason=None, status=None):
        for exe in self.exes:
            with self.subTest(file=name, exe=os.path.basename(exe), reason=reason):
                self._run_one(os.path.basename(exe), name, change, reason, status)

    def _run_one(self, exe, name, change, reason=None, expected_status=None):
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
        self.assertGreater(
            status,
            0,
            "status %d (negative: killed by that signal); " "stderr: %s" % (status, err[-2000:]),
        )
        self.assertEqual(harness.sanitizer_errors(err), [], err[-4000:])
        self.assertEqual(len(lines), 1, err[-2000:])
        self.assertIn('"%s"' % name, lines[0])
        self.assertIn(game, lines[0], "the message names the folder")
        if reason is not None or expected_status is not None:
            self.assertEqual(status, 1, err[-2000:])
        if reason is not None:
            self.assertIn('"%s" from %s: %s' % (name, game, reason), lines[0])
        self.assertEqual(
            self.xvfb.run("xdotool", "search", "--name", harness.WINDOW_NAME, check=False),
            b"",
            "a window was left open",
        )
        self.assertEqual(out, "")
        self.assertEqual(snapshot(case), before, "the game wrote files")
        self.assertEqual(snapshot(self.template), template_before)
        shutil.rmtree(case)
        return took

    def test_missing(self):
        for name in ASSETS:
            self.run_with(name, lambda path: None, status=1)

    def test_empty(self):
        for name in ASSETS:
            self.run_with(name, lambda path: open(path, "wb").close(), status=1)

    def test_another_kind_of_file(self):
        """A whole, valid file of another kind under the asset's name."""
        for name in ASSETS:
            ext = os.path.splitext(name)[1]
            other = next(f for f in ASSETS if os.path.splitext(f)[1] != ext)

            def copy(path, other=other):
                shutil.copyfile(os.path.join(self.template, other), path)

            self.run_with(name, copy, status=1)

    def test_garbage(self):
        def write(path):
            with open(path, "wb") as f:
                f.write(garbage(os.path.basename(path)))

        for name in ASSETS:
            self.run_with(name, write)

    def test_folder(self):
        """A folder under the name of each kind of asset."""
        for name in (FILE["telaJogo"], FILE["gameMusic"], FILE["fonte"]):
            self.run_with(name, os.mkdir, "a folder, not a file")

    def test_damaged(self):
        for name, change, reason in DAMAGED:

            def damage(path, change=change):
                # The game's copy is gone already: damage a fresh one of the template's.
                with open(os.path.join(self.template, os.path.basename(path)), "rb") as f:
                    data = bytearray(f.read())
                change(data)
                with open(path, "wb") as f:
                    f.write(data)

            self.run_with(name, damage, reason)


def top_row_first(data):
    """The same uncompressed BMP stored top row first."""
    start, width, height, bits = (
        struct.unpack_from("<I", data, 10)[0],
        *struct.unpack_from("<iiHH", data, 18)[0:2],
        struct.unpack_from("<H", data, 28)[0],
    )
    row = (width * bits + 31) // 32 * 4
    rows = [data[start + y * row : start + (y + 1) * row] for y in range(height)]
    return data[:22] + struct.pack("<i", -height) + data[26:start] + b"".join(reversed(rows))


class EditedPictures(player.PlayTestCase):
    """Pictures as today's editors save them, on the screens that show them: the very pixels of
    the game's own files."""

    @harness.timeout(120)
    def test_same_screens_as_the_original_files(self):
        folder = tempfile.mkdtemp(prefix="fila edited ")
        self.addCleanup(shutil.rmtree, folder, True)
        game = os.path.join(folder, "game")
        os.mkdir(game)
        for name in ASSETS + ["patches.dat", os.path.basename(self.exe)]:
            shutil.copy2(os.path.join(self.game_dir, name), game)

        def convert(name, *options):
            path = os.path.join(game, name)
            subprocess.run([harness.CONVERT, path, *options, path], check=True)
            with open(path, "rb") as f:
                self.assertEqual(struct.unpack_from("<I", f.read(), 14)[0], 124, name)

        convert(FILE["telaInstrucoes"])  # 24 bits, ImageMagick's newer header
        convert(FILE["botao"], "-alpha", "set")  # 32 bits with an alpha mask
        with open(os.path.join(self.game_dir, FILE["telaIdentidade"]), "rb") as f:
            flipped = top_row_first(f.read())
        with open(os.path.join(game, FILE["telaIdentidade"]), "wb") as f:
            f.write(flipped)

        def screens(exe, cwd):
            g = self.start_game(exe=exe, cwd=cwd)
            p = self.player(g)
            g.move(*PARK)
            p.wait_screen("instructions")
            g.let_run(0.5)
            instructions = g.screenshot()
            p.click(player.IDENTITY, "identity")
            g.let_run(0.5)
            identity = g.screenshot()
            g.tap("Escape")
            self.assertEqual(g.wait_exit(5), 0, g.output()[1])
            self.assertEqual(g.output()[1], "")
            return instructions, identity

        original = screens(self.exe, self.game_dir)
        edited = screens(os.path.join(game, os.path.basename(self.exe)), game)
        for name, a, b in zip(("instructions", "identity"), original, edited):
            differ = (
                0
                if a.rgb == b.rgb
                else sum(
                    a.pixel(x, y) != b.pixel(x, y) for y in range(a.height) for x in range(a.width)
                )
            )
            self.assertEqual(differ, 0, "%s: %d pixels differ" % (name, differ))


PARK = (790, 590)


if __name__ == "__main__":
    unittest.main()
