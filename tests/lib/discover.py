"""Lists the tests of a folder as CTest registers them (tests/CMakeLists.txt, fila_tests): one
line per test, "name|what unittest runs|seconds".

    discover.py FOLDER method|class SECONDS

Every TestCase class the unittest loader finds in the folder's test_*.py is one CTest test
(`class`: the class shares a costly set-up, as a Wine prefix), named <Class>, or each of its
methods is one (`method`), named <file>.<Class>.<method> ("test_" left out). A class's
`ctest_name` replaces <Class> or <file>.<Class>. A method's or a class's `ctest_timeout`
(harness.timeout) is its time limit, SECONDS otherwise. A module that cannot be imported is
listed too, as a test that runs it and so fails with the import error."""

import sys
import unittest


def tests(suite):
    for t in suite:
        if isinstance(t, unittest.TestSuite):
            yield from tests(t)
        else:
            yield t


def strip(name):
    return name[len("test_") :] if name.startswith("test_") else name


def main():
    folder, per, default = sys.argv[1], sys.argv[2], int(sys.argv[3])
    suite = unittest.defaultTestLoader.discover(folder, pattern="test_*.py", top_level_dir=folder)
    found = {}
    for t in tests(suite):
        module, cls, method = t.id().rsplit(".", 2)
        if module == "unittest.loader":  # _FailedTest: the method name is the module's
            found["%s.import_error" % strip(method)] = (method, default)
            continue
        kind = type(t)
        base = getattr(kind, "ctest_name", None)
        if per == "class":
            name, runs = base or cls, "%s.%s" % (module, cls)
            limit = getattr(kind, "ctest_timeout", default)
        else:
            name, runs = "%s.%s" % (base or "%s.%s" % (strip(module), cls), strip(method)), t.id()
            limit = getattr(getattr(t, method), "ctest_timeout", None)
            limit = limit or getattr(kind, "ctest_timeout", default)
        if found.get(name, (runs,))[0] != runs:
            sys.exit("two tests named %s in %s: %s and %s" % (name, folder, found[name][0], runs))
        found[name] = (runs, limit)
    if not found:
        sys.exit("no tests found in " + folder)
    print("\n".join("%s|%s|%d" % (name, *found[name]) for name in sorted(found)))


if __name__ == "__main__":
    main()
