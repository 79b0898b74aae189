"""The Python files of the tree are laid out by black and pass flake8, with the settings in
pyproject.toml and .flake8."""

import os
import shutil
import subprocess
import tempfile
import unittest

import tree

TOOLS = ("black", "flake8")


def python_files(top=tree.TOP):
    return [f for f in tree.files(top) if f.endswith(".py")]


def black(top, files):
    """black's complaints about `files` (empty when all are laid out as it would)."""
    r = subprocess.run(
        ["black", "--check", "--diff", "--quiet", "--config", "pyproject.toml"] + files,
        cwd=top,
        capture_output=True,
        text=True,
    )
    if r.returncode not in (0, 1):
        raise RuntimeError("black failed: " + r.stderr)
    return r.stdout


def flake8(top, files):
    """flake8's findings, one a line, as file:line:column: code text."""
    r = subprocess.run(
        ["flake8", "--config", ".flake8"] + files, cwd=top, capture_output=True, text=True
    )
    if r.returncode not in (0, 1) or r.stderr:
        raise RuntimeError("flake8 failed: " + r.stderr)
    return r.stdout


class Python(unittest.TestCase):
    ctest_name = "python"

    def setUp(self):
        missing = [t for t in TOOLS if not shutil.which(t)]
        if missing:
            self.fail("%s not found; scripts/install-deps.sh test installs them" % missing)

    def test_python_files_follow_black(self):
        files = python_files()
        self.assertIn(os.path.join("tests", "lib", "harness.py"), files)
        self.assertEqual(black(tree.TOP, files), "", "run black on the files above")

    def test_python_files_pass_flake8(self):
        self.assertEqual(flake8(tree.TOP, python_files()), "")

    def test_the_checks_find_faults(self):
        with tempfile.TemporaryDirectory() as top:
            for name in ("pyproject.toml", ".flake8"):
                shutil.copy(os.path.join(tree.TOP, name), top)
            with open(os.path.join(top, "torto.py"), "w") as f:
                f.write("import os\nx = {'a':1}\n")
            with open(os.path.join(top, "certo.py"), "w") as f:
                f.write('x = {"a": 1}\n')
            self.assertIn("torto.py", black(top, ["torto.py", "certo.py"]))
            self.assertNotIn("certo.py", black(top, ["torto.py", "certo.py"]))
            found = flake8(top, ["torto.py", "certo.py"])
            self.assertIn("torto.py:1:1: F401", found)
            self.assertNotIn("certo.py", found)


if __name__ == "__main__":
    unittest.main()
