"""Scratch: a test added to this folder runs without a change to a CMake file."""

import unittest


class Rascunho(unittest.TestCase):
    ctest_name = "rascunho"

    def test_runs(self):
        self.assertTrue(True)
