"""The C and C++ files of the tree follow .clang-format."""

import os
import re
import shutil
import subprocess
import tempfile
import unittest

import tree

SOURCES = (".c", ".cpp", ".h")
# The one Debian 12 ships: other versions lay some lines out differently.
VERSION = 14


def clang_format():
    for name in ("clang-format-%d" % VERSION, "clang-format"):
        path = shutil.which(name)
        if path:
            out = subprocess.run([path, "--version"], capture_output=True, text=True).stdout
            if re.search(r"version %d\." % VERSION, out):
                return path
    return None


def unformatted(tool, top, files):
    """The files clang-format would change, with its first complaint about each."""
    r = subprocess.run([tool, "--dry-run", "--Werror", "--style=file"] + files, cwd=top,
                       capture_output=True, text=True)
    first = {}
    for m in re.finditer(r"^(\S+?):(\d+):\d+: error", r.stderr, re.M):
        first.setdefault(os.path.relpath(os.path.join(top, m.group(1)), top), int(m.group(2)))
    if r.returncode != 0 and not first:
        raise RuntimeError("clang-format failed: " + r.stderr)
    return first


class Format(unittest.TestCase):
    def setUp(self):
        self.tool = clang_format()
        if not self.tool:
            self.fail("clang-format %d not found; scripts/install-deps.sh installs it" % VERSION)

    def test_c_and_cpp_files_follow_clang_format(self):
        files = [f for f in tree.files() if f.endswith(SOURCES)]
        self.assertIn(os.path.join("src", "Jogo.cpp"), files)
        bad = unformatted(self.tool, tree.TOP, files)
        self.assertEqual(bad, {}, "run clang-format -i on: " + " ".join(
            "%s (line %d)" % (f, n) for f, n in sorted(bad.items())))

    def test_the_check_finds_a_file_off_the_style(self):
        with tempfile.TemporaryDirectory() as top:
            shutil.copy(os.path.join(tree.TOP, ".clang-format"), top)
            with open(os.path.join(top, "torto.cpp"), "w") as f:
                f.write("int  soma(int a,int b){return a+b;}\n")
            with open(os.path.join(top, "certo.cpp"), "w") as f:
                f.write("int soma(int a, int b) { return a + b; }\n")
            self.assertEqual(unformatted(self.tool, top, ["torto.cpp", "certo.cpp"]),
                             {"torto.cpp": 1})


if __name__ == "__main__":
    unittest.main()
