"""Lists every test of a folder as CTest registers it: one line per test method the unittest
loader finds in the folder's test_*.py, "name|module.Class.method|timeout". A module that
cannot be imported is listed too, as a test that runs it and so fails with the import error."""

import sys
import unittest

import harness


def tests(suite):
    for t in suite:
        if isinstance(t, unittest.TestSuite):
            yield from tests(t)
        else:
            yield t


def strip(name):
    return name[len("test_") :] if name.startswith("test_") else name


def main():
    folder = sys.argv[1]
    suite = unittest.defaultTestLoader.discover(folder, pattern="test_*.py", top_level_dir=folder)
    lines = []
    for t in tests(suite):
        module, cls, method = t.id().rsplit(".", 2)
        if module == "unittest.loader":  # _FailedTest: the method name is the module's
            lines.append("%s.import_error|%s|%d" % (strip(method), method, harness.DEFAULT_TIMEOUT))
            continue
        limit = getattr(
            getattr(t, method),
            "ctest_timeout",
            getattr(type(t), "ctest_timeout", harness.DEFAULT_TIMEOUT),
        )
        lines.append("%s.%s.%s|%s|%d" % (strip(module), cls, strip(method), t.id(), limit))
    if not lines:
        sys.exit("no tests found in " + folder)
    print("\n".join(sorted(lines)))


if __name__ == "__main__":
    main()
