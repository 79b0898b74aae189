"""The seeded automatic player: the game with the pass counter (tests/support/medidor.c) in it,
which fixes the random seed, logs every play pass with the score it shows and the start-up steps.
Knowing the seed, the player knows every queue and every door without reading the window: it
plays phases with key presses (XTest) like a person who never errs, each press held until the
counter shows its score, then counts the passes of the last phase until its time runs out.

The benchmarks (bench/janela.py, bench/janela_wine.py) measure with it; the window and Wine
tests check that the counter and the seed still work in the game (a change to how the game
loads its files or writes its score would otherwise break the benchmarks unnoticed).

    figures = play(harness.Game(exe, game_dir, x, dict(measurer_env(log), **preloaded(lib))),
                   log, glibc_rand(SEED), screen)
"""

import ctypes
import os
import shutil
import statistics
import time

import game
import regras
from player import START
from xclient import HarnessError

SEED = 12345
# The player must predict the game exactly: the rules are read from the game's source.
PEOPLE_PER_PHASE = regras.PEOPLE_PER_PHASE
CAPACITY = regras.CAPACITY
POINTS = regras.POINTS
LAST_PHASE = 10
# The measurer's start-up steps in order, each with what ends at it (the benchmark's labels).
STEPS = [
    ("process start and dynamic linking", "loaded"),
    ("library start-up (allegro_init, timer, keyboard)", "install_keyboard"),
    ("sound probing (no device here)", "install_sound"),
    ("window (set_gfx_mode, mouse)", "install_mouse"),
    ("25 pictures (checked, then load_bmp_pf)", "pictures"),
    ("music and font", "load_pcx_pf"),
    ("timers, first pass, on screen", "first_frame"),
]
# Seconds a phase may take to start after the last one ended: the countdown's 4 s, and room
# for a machine that holds the game back.
PHASE_STARTS = 15


def glibc_rand(seed):
    """rand() of the Linux game's C library, seeded as the game is."""
    libc = ctypes.CDLL("libc.so.6")
    libc.srand(ctypes.c_uint(seed))
    return libc.rand


def windows_rand(seed):
    """rand() of Windows' C runtime (and of Wine's), seeded as the game is."""
    state = [seed & 0xFFFFFFFF]

    def rand():
        state[0] = (state[0] * 214013 + 2531011) & 0xFFFFFFFF
        return (state[0] >> 16) & 0x7FFF

    return rand


class Phases:
    """The game's random draws for each phase, from the same C library and seed: 5N person codes
    (front first), then the door kinds, then the four looks."""

    def __init__(self, rand):
        self.rand = rand

    def next(self, n):
        rand = self.rand
        codes = [rand() % regras.CODES for _ in range(PEOPLE_PER_PHASE * n)][:CAPACITY]
        right = regras.MENS if rand() % 2 == 0 else regras.WOMENS
        left = regras.WOMENS if right == regras.MENS else regras.MENS
        for _ in range(4):
            rand()
        return codes, left, right


door_kind = regras.door_kind


class Log:
    """The measurer's output: 'passes <ms> <total> <score>' and 'step <name> <ms>' lines."""

    def __init__(self, path):
        self.path = path

    def lines(self):
        try:
            with open(self.path) as f:
                return [l.split() for l in f if l.endswith("\n")]
        except FileNotFoundError:
            return []

    def passes(self):
        return [(float(l[1]), int(l[2]), int(l[3])) for l in self.lines() if l[0] == "passes"]

    def steps(self):
        found = {}
        loads = 0
        for l in self.lines():
            if l[0] != "step":
                continue
            name, ms = l[1], float(l[2])
            if name == "load_bmp_pf":
                loads += 1
                if loads == 25:
                    found["pictures"] = ms
            elif name not in found:
                found[name] = ms
        return found

    def shows(self, predicate):
        """A check for Game.press: the last pass that fits `predicate`, or None."""

        def check():
            for p in reversed(self.passes()):
                if predicate(p):
                    return p
            return None

        return check

    def wait(self, predicate, timeout, what):
        deadline = time.monotonic() + timeout
        check = self.shows(predicate)
        while time.monotonic() < deadline:
            found = check()
            if found:
                return found
            time.sleep(0.02)
        raise HarnessError("timed out waiting for " + what)


def measurer_env(log_path):
    return {"MEDIDOR_SEMENTE": str(SEED), "MEDIDOR_SAIDA": log_path}


def preloaded(measurer):
    """The environment that preloads the measurer (libmedidor.so) into the Linux game. The
    loader splits LD_PRELOAD at spaces, and a clone's path may have one: the library is named
    there alone and found through LD_LIBRARY_PATH, which only colons split."""
    return {
        "LD_PRELOAD": os.path.basename(measurer),
        "LD_LIBRARY_PATH": os.path.dirname(os.path.abspath(measurer)),
    }


def play(g, log_path, rand, screen, window_timeout=15, last_phase=LAST_PHASE):
    """Plays the game (a harness.Game not yet started, the measurer in it and measurer_env() in
    its environment) to `last_phase` and counts its passes there. rand: the C library's rand()
    the game draws from, seeded with SEED; screen: a game_screen.Screen, to read the window."""
    log = Log(log_path)
    phases = Phases(rand)
    with g:
        g.wait_window(window_timeout)
        # The window shows before the files are loaded; a click then would go unseen.
        g.wait_for(
            lambda shot: screen.is_screen(shot, "instructions"),
            window_timeout,
            "the instructions screen",
        )
        g.click(*START, g.shows(lambda s: screen.is_screen(s, "countdown")), "the countdown")
        score, phase_end = 0, None
        for n in range(1, last_phase):
            codes, left, right = phases.next(n)
            # Play has begun once a pass shows the score after the countdown's silence.
            log.wait(
                lambda p: p[2] == score and (phase_end is None or p[0] > phase_end + 1000),
                PHASE_STARTS,
                "phase %d to start" % n,
            )
            for c in codes:
                key = "a" if door_kind(c) in (left, None) else "d"
                score += POINTS
                # The key is always the right one: a score short of this means the queue was
                # not the one the seed predicts.
                end = g.press(
                    key,
                    log.shows(lambda p, score=score: p[2] == score),
                    "phase %d: the score %d after %r (the queue the seed predicts)"
                    % (n, score, key),
                )
            phase_end = end[0]
        first = log.wait(
            lambda p: p[2] == score and p[0] > phase_end + 1000,
            PHASE_STARTS,
            "phase %d to start" % last_phase,
        )
        # The last phase runs untouched until its time is out (about 12 s): then the passes stop.
        # Meanwhile the CPU time of the game (its main thread and all of it) and of the X
        # server is sampled.
        pid = g.game_pid()
        samples, deadline, quiet_since = [], time.monotonic() + 30, None
        while True:
            time.sleep(0.25)
            now = log.passes()[-1]
            samples.append((now, cpu_s(pid, pid), cpu_s(pid), cpu_s(g.x.proc.pid)))
            if len(samples) > 1 and samples[-2][0] == now and now[0] > first[0]:
                quiet_since = quiet_since or time.monotonic()
                if time.monotonic() - quiet_since > 1.0:
                    break
            else:
                quiet_since = None
            if time.monotonic() > deadline:
                raise HarnessError("phase %d never ended" % last_phase)
        with open("/proc/%d/status" % pid) as f:
            hwm = [l.split()[1] for l in f if l.startswith("VmHWM:")][0]
        g.tap("Escape")
        status = g.wait_exit(10)
        if status != 0:
            raise HarnessError("the game ended with status %s after Esc" % status)
    last = [p for p in log.passes() if p[0] >= first[0]]
    # Leave out the first and the last half second: the time bar fills and empties.
    t0, t1 = last[0][0] + 500, last[-1][0] - 500
    inner = [p for p in last if t0 <= p[0] <= t1]
    rates = [
        (b[1] - a[1]) * 1000.0 / (b[0] - a[0]) for a, b in zip(inner, inner[1:]) if b[0] > a[0]
    ]
    overall = (inner[-1][1] - inner[0][1]) * 1000.0 / (inner[-1][0] - inner[0][0])
    cpu = [sm for sm in samples if t0 <= sm[0][0] <= t1]
    passes = cpu[-1][0][1] - cpu[0][0][1]

    def per_pass(i):
        return (cpu[-1][i] - cpu[0][i]) * 1e6 / passes

    return {
        "play_phase": last_phase,
        "play_people": min(CAPACITY, PEOPLE_PER_PHASE * last_phase),
        "play_seconds_measured": (inner[-1][0] - inner[0][0]) / 1000.0,
        "play_passes_per_s_median": statistics.median(rates),
        "play_passes_per_s_overall": overall,
        "play_game_cpu_us_per_pass": per_pass(1),
        "play_process_cpu_us_per_pass": per_pass(2),
        "play_xvfb_cpu_us_per_pass": per_pass(3),
        "play_max_rss_kib": int(hwm),
    }


def play_windows(
    w, folder, measured_exe, log, screen, last_phase=LAST_PHASE, window_timeout=60, keep=None
):
    """play() for the Windows copy that counts passes (fila-banheiro-medido.exe), run from the
    unzipped folder under Wine `w` (a wine.Wine). keep: a list that gets the game.Game, for
    its screenshots."""
    measured = os.path.basename(measured_exe)
    shutil.copy(measured_exe, folder)
    # Wine reads a Unix path as one on its drive Z:, the machine's root.
    env = w.env(measurer_env("Z:" + log.replace("/", "\\")))
    g = game.Game(w.launcher(folder, exe=measured), folder, w.xvfb, env, terminal=False)
    # Wine hands input over in batches: a press and a release are given time to arrive.
    g.HELD = g.RELEASE = 0.1
    if keep is not None:
        keep.append(g)
    return play(g, log, windows_rand(SEED), screen, window_timeout, last_phase)


def cpu_s(pid, thread=None):
    """User + system CPU seconds of a process, or of one of its threads."""
    path = "/proc/%d/task/%d/stat" % (pid, thread) if thread else "/proc/%d/stat" % pid
    with open(path) as f:
        fields = f.read().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK")
