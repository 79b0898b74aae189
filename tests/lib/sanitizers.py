"""The sanitizer builds' options and reports, for the window tests (through harness) and for the
tests CTest runs under the sanitizers (tests/CMakeLists.txt runs this file for their
environment: one VAR=value a line)."""

import os

# Full stacks through the uninstrumented library, so that the suppressions (library.supp, leaks
# wholly inside library calls) never cover a leak of ours.
SANITIZER_ENV = {
    "ASAN_OPTIONS": "detect_leaks=1:fast_unwind_on_malloc=0:malloc_context_size=40:exitcode=23",
    # Quoted: the sanitizers split their options at colons and spaces, and a path may hold them.
    "LSAN_OPTIONS": 'suppressions="%s":print_suppressions=1'
    % os.path.join(os.path.dirname(os.path.abspath(__file__)), "library.supp"),
    "UBSAN_OPTIONS": "print_stacktrace=1:halt_on_error=1",
}
SANITIZER_MARKS = (
    "ERROR: AddressSanitizer",
    "ERROR: LeakSanitizer",
    "runtime error:",
    "ERROR: UndefinedBehaviorSanitizer",
)


def sanitizer_errors(text):
    """The report lines of the sanitizers in a program's stderr (empty: no report)."""
    return [l for l in text.splitlines() if any(m in l for m in SANITIZER_MARKS)]


if __name__ == "__main__":
    print("\n".join("%s=%s" % option for option in SANITIZER_ENV.items()))
