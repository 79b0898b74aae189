"""The Windows release as a player downloads it: one folder with the game, its files and a
text for players, nothing else; a windowed program that needs only Windows' own DLLs and
carries the game's icon."""

import os
import re
import subprocess
import tempfile
import unittest
import zipfile

import wine

OBJDUMP = "x86_64-w64-mingw32-objdump"
# DLLs every Windows has; the game must not need a compiler's or a library's DLL beside it.
SYSTEM_DLLS = {
    "kernel32.dll",
    "user32.dll",
    "gdi32.dll",
    "ole32.dll",
    "winmm.dll",
    "ddraw.dll",
    "dsound.dll",
    "dinput.dll",
    "dinput8.dll",
    "msvcrt.dll",
    "advapi32.dll",
    "shell32.dll",
    "comdlg32.dll",
    "ws2_32.dll",
}
PLAYERS_TEXT = "LEIA-ME.txt"
# The synthesiser's instruments, the Linux game's own, and their licence beside them.
INSTRUMENTS = "patches.dat"
INSTRUMENTS_LICENCE = "patches-LICENCA.txt"


def assets():
    """The files the game loads, as the game itself lists them."""
    out = subprocess.run([os.environ["LISTA_RECURSOS"]], capture_output=True, check=True)
    return out.stdout.decode().split()


def undated(data):
    """The bytes with the packing date that pat2dat writes into patches.dat blanked out."""
    return re.sub(rb"# Date: [^\n]*\n", b"# Date:\n", data, count=1)


class Release(unittest.TestCase):
    ctest_name, ctest_timeout = "release", 60

    @classmethod
    def setUpClass(cls):
        cls.zip = wine.release_zip()
        cls.work = tempfile.TemporaryDirectory(prefix="fila-release-")
        with zipfile.ZipFile(cls.zip) as z:
            cls.names = z.namelist()
            z.extractall(cls.work.name)
        cls.folder = os.path.join(cls.work.name, wine.FOLDER)
        cls.exe = os.path.join(cls.folder, wine.EXE)

    @classmethod
    def tearDownClass(cls):
        cls.work.cleanup()

    def test_one_folder_with_the_game_its_files_and_the_players_text(self):
        files = {n for n in self.names if not n.endswith("/")}
        expected = {
            wine.FOLDER + "/" + n
            for n in assets() + [wine.EXE, PLAYERS_TEXT, INSTRUMENTS, INSTRUMENTS_LICENCE]
        }
        self.assertEqual(len(assets()), 27)
        self.assertEqual(sorted(files - expected), [], "files that do not belong")
        self.assertEqual(sorted(expected - files), [], "files missing")
        self.assertTrue(all(n.startswith(wine.FOLDER + "/") for n in self.names), self.names)

    def test_assets_are_the_linux_games_own(self):
        # Same generator, same bytes: the Linux build's folder is the reference.
        game_dir = os.environ["GAME_DIR"]
        for name in assets() + [INSTRUMENTS]:
            with self.subTest(name=name):
                with open(os.path.join(self.folder, name), "rb") as a:
                    with open(os.path.join(game_dir, name), "rb") as b:
                        self.assertTrue(
                            undated(a.read()) == undated(b.read()),
                            "%s differs from the Linux game's" % name,
                        )

    def test_instruments_licence_is_the_gpl_with_its_source(self):
        with open(os.path.join(self.folder, INSTRUMENTS_LICENCE), "rb") as f:
            text = f.read().decode()
        self.assertIn("GNU GENERAL PUBLIC LICENSE", text)
        self.assertIn("Version 2", text)
        self.assertIn("apt-get source timgm6mb-soundfont", text)
        self.assertNotIn("\n", text.replace("\r\n", ""), "a line end Notepad does not show")

    def test_windowed_program_needing_only_system_dlls(self):
        dump = subprocess.run(
            [OBJDUMP, "-p", self.exe], capture_output=True, check=True, text=True
        ).stdout
        dlls = {d.lower() for d in re.findall(r"DLL Name: (\S+)", dump)}
        self.assertIn("kernel32.dll", dlls, "no import table read")
        self.assertEqual(sorted(dlls - SYSTEM_DLLS), [], "imports beyond Windows' own DLLs")
        self.assertRegex(dump, r"Subsystem\s+0*2\b", "not a windowed (GUI) program")
        self.assertIn(
            "pei-x86-64",
            subprocess.run(
                [OBJDUMP, "-f", self.exe], capture_output=True, check=True, text=True
            ).stdout,
        )

    def test_carries_the_games_icon(self):
        # The library gives its window the icon named allegro_icon; Explorer shows it too.
        listing = subprocess.run(
            ["wrestool", "--list", "--type=14", self.exe],
            capture_output=True,
            check=True,
            text=True,
        ).stdout
        self.assertIn("--name='ALLEGRO_ICON'", listing)
        ico = subprocess.run(
            ["wrestool", "--extract", "--type=14", "--name=ALLEGRO_ICON", self.exe],
            capture_output=True,
            check=True,
        ).stdout
        with tempfile.NamedTemporaryFile(suffix=".ico") as f:
            f.write(ico)
            f.flush()
            sizes = subprocess.run(
                ["icotool", "--list", f.name], capture_output=True, check=True, text=True
            ).stdout
        for n in (16, 32, 48, 256):
            self.assertRegex(sizes, r"--width=%d --height=%d" % (n, n))

    def test_players_text_says_how_to_start_and_play(self):
        with open(os.path.join(self.folder, PLAYERS_TEXT), "rb") as f:
            text = f.read()
        self.assertIn(b"\r\n", text, "Notepad needs Windows line ends")
        self.assertNotIn(b"\n", text.replace(b"\r\n", b""))
        text = text.decode("utf-8-sig")
        for words in (wine.EXE, "Esc", "A ", "D ", "mesma pasta"):
            self.assertIn(words, text)


if __name__ == "__main__":
    unittest.main()
