"""The C and C++ files of the tree follow .clang-format."""

import os
import re
import shutil
import subprocess
import tempfile
import unittest

import tree

SOURCES = (".c", ".cpp", ".h")
# The release's own: .clang-format lays the tree out alike with 14 (Debian 12) and 19 (Debian
# 13); an older one misses some of its options.
OLDEST = 14


def clang_format():
    """The clang-format on the PATH and its major version, or (None, None)."""
    path = shutil.which("clang-format")
    if not path:
        return None, None
    out = subprocess.run([path, "--version"], capture_output=True, text=True).stdout
    m = re.search(r"version (\d+)\.", out)
    return path, int(m.group(1)) if m else None


def unformatted(tool, top, files):
    """The files clang-format would change, with its first complaint about each."""
    r = subprocess.run(
        [tool, "--dry-run", "--Werror", "--style=file"] + files,
        cwd=top,
        capture_output=True,
        text=True,
    )
    first = {}
    for m in re.finditer(r"^(\S+?):(\d+):\d+: error", r.stderr, re.M):
        first.setdefault(os.path.relpath(os.path.join(top, m.group(1)), top), int(m.group(2)))
    if r.returncode != 0 and not first:
        raise RuntimeError("clang-format failed: " + r.stderr)
    return first


class Format(unittest.TestCase):
    ctest_name = "format"

    def setUp(self):
        self.tool, version = clang_format()
        if not self.tool:
            self.fail("clang-format not found; scripts/install-deps.sh installs it")
        if version is None or version < OLDEST:
            self.fail("clang-format %s found, %d or later needed" % (version, OLDEST))

    def test_c_and_cpp_files_follow_clang_format(self):
        files = [f for f in tree.files() if f.endswith(SOURCES)]
        self.assertIn(os.path.join("src", "Jogo.cpp"), files)
        bad = unformatted(self.tool, tree.TOP, files)
        self.assertEqual(
            bad,
            {},
            "run clang-format -i on: "
            + " ".join("%s (line %d)" % (f, n) for f, n in sorted(bad.items())),
        )

    def test_the_check_finds_a_file_off_the_style(self):
        with tempfile.TemporaryDirectory() as top:
            shutil.copy(os.path.join(tree.TOP, ".clang-format"), top)
            with open(os.path.join(top, "torto.cpp"), "w") as f:
                f.write("int  soma(int a,int b){return a+b;}\n")
            with open(os.path.join(top, "certo.cpp"), "w") as f:
                f.write("int soma(int a, int b) { return a + b; }\n")
            self.assertEqual(
                unformatted(self.tool, top, ["torto.cpp", "certo.cpp"]), {"torto.cpp": 1}
            )


if __name__ == "__main__":
    unittest.main()
