"""The catalogue is the one place an asset's file name is written, and every reader of it (the
game, the build, the Python tests) sees the same list in the same order."""

import os
import re
import subprocess
import tempfile
import unittest

import tree

import catalogo

CATALOGUE = os.path.join("src", "Catalogo.h")


def spellings(top, names):
    """(file, line number, name) for every catalogue file name written in a file of the tree
    other than the catalogue; prose (Markdown) and binary files are not code."""
    pattern = re.compile(r"(?<![\w.-])(%s)(?![\w-])" % "|".join(map(re.escape, names)))
    found = []
    for rel in tree.files(top):
        if rel == CATALOGUE or rel.endswith(".md"):
            continue
        with open(os.path.join(top, rel), "rb") as f:
            data = f.read()
        if b"\0" in data:
            continue
        for n, line in enumerate(data.decode("utf-8", "replace").splitlines(), 1):
            for m in pattern.finditer(line):
                found.append((rel, n, m.group(1)))
    return found


class OneCatalogue(unittest.TestCase):
    ctest_name = "catalogue"

    def test_no_file_of_the_tree_spells_an_asset_file_name(self):
        found = spellings(tree.TOP, catalogo.FILES)
        self.assertEqual(
            found,
            [],
            "\n".join(
                "%s:%d spells %s: take it from %s" % (f, n, name, CATALOGUE) for f, n, name in found
            ),
        )

    def test_the_check_finds_a_spelt_name_and_skips_what_is_not_code(self):
        name = catalogo.FILES[0]
        cases = [  # (file, text, found)
            ("src/x.cpp", 'load("%s");' % name, True),
            ("tests/y.py", "open(GAME + '/%s')" % name, True),
            ("CMakeLists.txt", "install(FILES %s)" % name, True),
            ("src/Catalogo.h", 'RECURSO(a, "%s", FUNDO, 1)' % name, False),
            ("README.md", "the file %s" % name, False),
            ("build/game/z.txt", name, False),
            ("src/w.cpp", "my%s other_%s" % (name, name), False),
        ]
        with tempfile.TemporaryDirectory() as top:
            for rel, text, _ in cases:
                path = os.path.join(top, rel)
                os.makedirs(os.path.dirname(path), exist_ok=True)
                with open(path, "w") as f:
                    f.write(text + "\n")
            open(os.path.join(top, "build", "CMakeCache.txt"), "w").close()
            found = {f for f, _, _ in spellings(top, [name])}
        for rel, _, expected in cases:
            self.assertEqual(rel in found, expected, rel)

    def test_game_build_and_tests_read_the_same_list(self):
        game = os.environ.get("LISTA_RECURSOS")
        build = os.environ.get("ASSET_FILES")
        if not game or build is None:
            self.skipTest("run through ctest: LISTA_RECURSOS and ASSET_FILES not set")
        listed = subprocess.run([game], capture_output=True, text=True, check=True).stdout
        self.assertEqual(listed.split("\n")[:-1], catalogo.FILES, "the game's list")
        self.assertEqual(build.split(","), catalogo.FILES, "the build's list")

    def test_kinds_and_handles_are_well_formed(self):
        for item in catalogo.ITEMS:
            self.assertIn(item.kind, ("FUNDO", "FIGURA", "MUSICA", "FONTE"), item.handle)
        for key in ("handle", "file"):
            values = [getattr(i, key) for i in catalogo.ITEMS]
            self.assertEqual(sorted(set(values)), sorted(values), "a %s twice" % key)


if __name__ == "__main__":
    unittest.main()
