"""The web build instruments for Asyncify only the game's functions it lists by name
(web/CMakeLists.txt, CEDEM): every function of src/ on the way from main to a copy to the screen
must fit one of its patterns, and every pattern must still name a function, or a renamed block
would stop the game in a browser with nothing failing before the web tests."""

import fnmatch
import os
import re
import tempfile
import unittest

import tree

LIST = os.path.join("web", "CMakeLists.txt")
# A function defined at the start of a line, and its body up to the brace that closes it there.
DEFINITION = re.compile(
    r"^[A-Za-z_][\w:<>,\s*&]*?\b(\w+)\(([^)]*)\)\s*(?:const\s*)?\{[ \t]*\n(.*?)^\}", re.M | re.S
)
ONE_LINE = re.compile(r"^[A-Za-z_][\w:<>,\s*&]*?\b(\w+)\(([^)]*)\)\s*\{(.*)\}\s*$", re.M)
SCREEN_COPY = re.compile(r"\b(?:blit|draw_sprite|masked_blit|stretch_blit)\([^;]*\bscreen\b")


def patterns(top):
    with open(os.path.join(top, LIST), encoding="utf-8") as f:
        line = re.search(r"^set\(CEDEM (.*)\)\s*$", f.read(), re.M)
    return [p.strip('"') for p in line.group(1).split()]


def functions(top):
    """{name: body} of the functions the game's sources define."""
    bodies = {}
    folder = os.path.join(top, "src")
    for name in sorted(os.listdir(folder)):
        if name.endswith(".cpp"):
            with open(os.path.join(folder, name), encoding="utf-8") as f:
                text = f.read()
            for m in list(DEFINITION.finditer(text)) + list(ONE_LINE.finditer(text)):
                bodies.setdefault(m.group(1), m.group(3))
    return bodies


def faults(top):
    """What the list misses or names for nothing, one line each."""
    listed = patterns(top)
    globs = [p.split("(")[0] for p in listed if "(" in p]
    bodies = functions(top)
    copying = {n for n, body in bodies.items() if SCREEN_COPY.search(body)}
    while True:
        callers = {
            n
            for n, body in bodies.items()
            if n not in copying and any(re.search(r"\b%s\(" % c, body) for c in copying)
        }
        if not callers:
            break
        copying |= callers
    out = []
    for name in sorted(copying):
        if name not in listed and not any(fnmatch.fnmatchcase(name, g) for g in globs):
            out.append("%s leads to a copy to the screen and fits no pattern of %s" % (name, LIST))
    for g in globs:
        if not any(fnmatch.fnmatchcase(n, g) for n in bodies):
            out.append("%s's pattern %s(*) names no function of src/" % (LIST, g))
    return out


class Yields(unittest.TestCase):
    def test_the_web_builds_list_names_the_way_to_the_screen(self):
        self.assertEqual(faults(tree.TOP), [])

    def test_the_check_finds_a_renamed_function(self):
        game = (
            "void mostra(Jogo& j) { draw_sprite(screen, j.buffer, 0, 0); }\n"
            "void blocoUm(Jogo& j) {\n  mostra(j);\n}\n"
            "void %s(Jogo& j) {\n  mostra(j);\n}\n"
            "void passo(Jogo& j) {\n  blocoUm(j);\n  %s(j);\n}\n"
            "int main() {\n  passo(j);\n}\n"
        )
        cases = [  # (second block's name, the list, faults)
            ("blocoDois", 'main "passo(*)" "bloco*(*)" "mostra(*)"', []),
            ("segundo", 'main "passo(*)" "bloco*(*)" "mostra(*)"', ["segundo"]),
            ("blocoDois", 'main "passo(*)" "bloco*(*)"', ["mostra"]),
            ("blocoDois", 'main "passo(*)" "bloco*(*)" "mostra(*)" "tela*(*)"', ["tela"]),
        ]
        for block, listed, expected in cases:
            with self.subTest(block=block, listed=listed):
                with tempfile.TemporaryDirectory() as top:
                    os.makedirs(os.path.join(top, "src"))
                    os.makedirs(os.path.join(top, "web"))
                    with open(os.path.join(top, "src", "Jogo.cpp"), "w") as f:
                        f.write(game % (block, block))
                    with open(os.path.join(top, LIST), "w") as f:
                        f.write("set(CEDEM %s)\n" % listed)
                    found = faults(top)
                self.assertEqual(len(found), len(expected), found)
                for name, line in zip(expected, found):
                    self.assertIn(name, line)
