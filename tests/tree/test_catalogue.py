"""The catalogue is the one place an asset's file name is written, and every reader of it (the
game, the build, the Python tests) sees the same list in the same order. So with the other facts
written once: the window's size (src/Layout.h) and the rules (src/Regras.h, src/Categoria.h)."""

import os
import re
import subprocess
import tempfile
import unittest

import tree

import catalogo
import game_screen
import regras

CATALOGUE = os.path.join("src", "Catalogo.h")
LAYOUT = os.path.join("src", "Layout.h")
# The window's size as code writes it: (800, 600), "800x600".
WINDOW_SIZE = re.compile(r"(?<![\w.])(800\s*(?:,|x|×)\s*600)(?![\w.])")
COMMENT = {".c": "//", ".cpp": "//", ".h": "//", ".py": "#", ".js": "//", ".html": "<!--"}
# A C string literal, and a number in it as digits or spelt out ("vale 10 pontos", "Três
# erros", "as cinco pessoas"): a count, not a code such as "A4:1" or "%06X". Only a literal
# of several words is a text; one word alone ("dois") is the generator's own spelling.
LITERAL = re.compile(r'"((?:[^"\\]|\\.)*)"')
NUMBER = re.compile(
    r"(?<![\w#%:.])(\d+|dois|duas|três|quatro|cinco|seis|sete|oito|nove|dez)(?=\s+\w|\s*$)",
    re.I,
)


def matches(top, pattern, keep, comments=True):
    """(file, line number, text) for every match of `pattern` in the files of the tree that
    `keep(relative path)` accepts (and outside their comments if not `comments`); binary files
    are not code."""
    found = []
    for rel in tree.files(top):
        if not keep(rel):
            continue
        with open(os.path.join(top, rel), "rb") as f:
            data = f.read()
        if b"\0" in data:
            continue
        comment = None if comments else COMMENT.get(os.path.splitext(rel)[1])
        for n, line in enumerate(data.decode("utf-8", "replace").splitlines(), 1):
            if comment:
                line = line.split(comment)[0]
            for m in pattern.finditer(line):
                found.append((rel, n, m.group(1)))
    return found


def spellings(top, names):
    """Every catalogue file name written in a file of the tree other than the catalogue; prose
    (Markdown) is not code."""
    pattern = re.compile(r"(?<![\w.-])(%s)(?![\w-])" % "|".join(map(re.escape, names)))
    return matches(top, pattern, lambda rel: rel != CATALOGUE and not rel.endswith(".md"))


def window_sizes(top):
    """Every 800x600 in the code of the game, its tools, its web page and driver set and the
    benchmark, comments aside, other than the layout. The tests keep their own copy on purpose,
    as an independent check."""
    return matches(
        top,
        WINDOW_SIZE,
        lambda rel: rel.split(os.sep)[0] in ("src", "tools", "web", "bench")
        and rel != LAYOUT
        and os.path.splitext(rel)[1] in COMMENT,
        comments=False,
    )


def picture_numbers(top):
    """Every number the texts of the tools' pictures write as their own, comments aside: the
    generator writes a rule's number from the rules (src/Regras.h, src/Categoria.h)."""
    literals = matches(
        top,
        LITERAL,
        lambda rel: rel.split(os.sep)[0] == "tools" and os.path.splitext(rel)[1] in (".cpp", ".h"),
        comments=False,
    )
    return [
        (f, n, m.group(1)) for f, n, text in literals if " " in text for m in NUMBER.finditer(text)
    ]


def write_tree(top, files):
    for rel, text in files:
        path = os.path.join(top, rel)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "w") as f:
            f.write(text + "\n")


def found_in_cases(finder, cases):
    """The files of `cases` (file, text, found) that `finder(top)` names in a tree of them."""
    with tempfile.TemporaryDirectory() as top:
        write_tree(top, [(rel, text) for rel, text, _ in cases])
        return {f for f, _, _ in finder(top)}


def report(found, source):
    return "\n".join("%s:%d writes %s: take it from %s" % (f, n, s, source) for f, n, s in found)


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
            write_tree(top, [(rel, text) for rel, text, _ in cases])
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


class OneLayoutAndRulebook(unittest.TestCase):
    def test_no_code_but_the_layout_writes_the_window_size(self):
        found = window_sizes(tree.TOP)
        self.assertEqual(found, [], report(found, LAYOUT))

    def test_the_check_finds_the_size_in_code_and_strings(self):
        cases = [  # (file, text, found)
            ("tools/x.cpp", "superficie(800, 600);", True),
            ("src/y.cpp", 'printf("an 800x600 window");', True),
            ("bench/z.py", 'print("800 x 600")', True),
            ("web/p.js", "resize(800, 600);", True),
            ("web/index.html", '<canvas width="800"><p>800x600</p>', True),
            ("src/Layout.h", "constexpr int LARGURA_TELA = 800, ALTURA_TELA = 600;", False),
            ("src/w.cpp", "draw(x);  // the 800x600 screen", False),
            ("bench/v.py", "run()  # 800x600", False),
            ("tests/unit/t.cpp", "create_bitmap(800, 600);", False),
            ("tools/u.cpp", "linha(1800, 600); linha(800, 6000); linha(800, 600.5);", False),
            ("README.md", "an 800x600 window", False),
        ]
        found = found_in_cases(window_sizes, cases)
        for rel, _, expected in cases:
            self.assertEqual(rel in found, expected, rel)

    def test_no_picture_writes_a_rule_number_of_its_own(self):
        found = picture_numbers(tree.TOP)
        self.assertEqual(found, [], report(found, "src/Regras.h"))

    def test_the_check_finds_a_number_in_a_picture_text(self):
        cases = [  # (file, text, found)
            ("tools/a.cpp", 'texto(cr, "Cada pessoa vale 10 pontos.");', True),
            ("tools/b.cpp", 'texto(cr, "Três erros, ou a barra...");', True),
            ("tools/c.cpp", 'paragrafo(cr, "Conheça as cinco "\n"pessoas da fila");', True),
            ("tools/d.cpp", 'escreve(fonte, "SCORE: 120");', True),
            ("tools/e.cpp", 'texto(cr, "vale " + std::to_string(PONTOS) + " pontos.");', False),
            ("tools/f.cpp", 'const char* tune = "A4:1 C5:1 -:2";', False),
            ("tools/g.cpp", 'printf("\\"%s c #%06X\\",", s, c); peca("32..126");', False),
            ("tools/h.cpp", 'texto(cr, "qualquer uma"); texto(cr, "dezembro, novela");', False),
            ("tools/k.cpp", 'const char* const palavras[] = {"um", "dois", "três"};', False),
            ("tools/i.cpp", 'linha(10, 20);  // "vale 10 pontos"', False),
            ("src/j.cpp", 'texto("vale 10 pontos");', False),
        ]
        found = found_in_cases(picture_numbers, cases)
        for rel, _, expected in cases:
            self.assertEqual(rel in found, expected, rel)

    def test_the_python_reader_sees_every_code_once_and_its_door(self):
        codes = [c for _, first, last in regras.RANGES for c in range(first, last + 1)]
        self.assertEqual(sorted(codes), list(range(regras.CODES)), "the person-code ranges")
        self.assertEqual(sorted(regras.DOORS), sorted(name for name, _, _ in regras.RANGES))
        self.assertEqual(regras.category(regras.CODES), None)

    def test_the_window_tests_own_copy_agrees_with_the_rules(self):
        for name, first, _ in regras.RANGES:
            # The window tests name people by their pictures: MULHER_TRANS is mulherTrans.
            person = re.sub("_(.)", lambda m: m.group(1).upper(), name.lower())
            self.assertEqual(game_screen.DOOR_FOR[person], regras.door_kind(first), person)


if __name__ == "__main__":
    unittest.main()
