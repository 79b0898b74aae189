#!/usr/bin/env python3
"""Windowed benchmark of the real, unchanged game under a private Xvfb.

1. Start-up: primeiro_quadro starts the game and times process start -> first instructions
   frame in the window (several runs; median), with the peak resident memory of each run. A few
   more runs with the measurer preloaded split that time into the start-up steps.
2. Play: the game runs with the measurer preloaded (a fixed seed, play passes counted through
   textprintf_ex). Knowing the seed, this script plays phases 1-9 with key presses (XTest) like
   a person who never errs, then leaves phase 10 (50 people queued) alone and reads the passes
   per second until its time runs out. The peak resident memory is read at the end of that run.
   janela_wine.py and the tests play the same way (play()).

Needs TEXT_INK (the tests' window-text-ink) to read the window.
3. envio_tela: a stand-in pass, to show what sending frames to the X server costs.

Writes a JSON file with every figure; bench/tabela.py turns it into the tables of
docs/PERFORMANCE.md.
"""

import argparse
import ctypes
import json
import os
import statistics
import subprocess
import time

import game_screen
import harness
import regras

SEED = 12345
# The player must predict the game exactly: the rules are read from the game's source.
PEOPLE_PER_PHASE = regras.PEOPLE_PER_PHASE
CAPACITY = regras.CAPACITY
POINTS = regras.POINTS
LAST_PHASE = 10
# Start hotspot of the instructions screen (x 271..534, y 476..529).
START = (400, 500)
HOLD_S = 0.04  # long enough for several passes to see the key, then as long released
TRIES = 4
STEPS = [  # (label, step that ends it)
    ("process start and dynamic linking", "loaded"),
    ("library start-up (allegro_init, timer, keyboard)", "install_keyboard"),
    ("sound probing (no device here)", "install_sound"),
    ("window (set_gfx_mode, mouse)", "install_mouse"),
    ("25 pictures (checked, then load_bmp_pf)", "pictures"),
    ("music and font", "load_pcx_pf"),
    ("timers, first pass, on screen", "first_frame"),
]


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

    def wait(self, predicate, timeout, what):
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            for p in reversed(self.passes()):
                if predicate(p):
                    return p
            time.sleep(0.02)
        raise harness.HarnessError("timed out waiting for " + what)


def run_first_frame(x, tool, exe, game_dir, env=None):
    e = x.env(env)
    r = subprocess.run([tool, exe, game_dir], env=e, capture_output=True, text=True, timeout=60)
    if r.returncode != 0:
        raise harness.HarnessError("primeiro_quadro failed: " + r.stderr.strip())
    fields = dict(kv.split("=") for kv in r.stdout.split())
    return float(fields["first_frame_ms"]), int(fields["max_rss_kib"])


def startup(x, args):
    times, rss = [], []
    for _ in range(args.runs):
        ms, kib = run_first_frame(x, args.first_frame, args.exe, args.game_dir)
        times.append(ms)
        rss.append(kib)
    # The same runs again with the measurer preloaded, for where the time goes.
    splits = {label: [] for label, _ in STEPS}
    for i in range(args.split_runs):
        log = os.path.join(args.work, "startup-%d.log" % i)
        ms, _ = run_first_frame(
            x,
            args.first_frame,
            args.exe,
            args.game_dir,
            dict(preloaded(args.measurer), MEDIDOR_SAIDA=log),
        )
        found = Log(log).steps()
        found["first_frame"] = ms
        before = 0.0
        for label, step in STEPS:
            if step not in found:
                raise harness.HarnessError("start-up step %s not seen in %s" % (step, log))
            splits[label].append(found[step] - before)
            before = found[step]
    return {
        "first_frame_ms": times,
        "first_frame_ms_median": statistics.median(times),
        "startup_max_rss_kib": rss,
        "split_runs": args.split_runs,
        "steps_ms_median": [[label, statistics.median(v)] for label, v in splits.items()],
    }


def dispatch(g, log, key, score, phase, hold):
    """One key press; the score line shows whether the game took it. A press the game never saw
    (a busy machine can hold a pass back past a short press or release) is made again: the key
    is always the right one, so a press that counts cannot be an error."""
    for _ in range(TRIES):
        g.tap(key, hold, hold)
        try:
            return log.wait(lambda p: p[2] == score, 1.0, "score %d" % score), 1
        except harness.HarnessError:
            continue
    shown = log.passes()[-1][2] if log.passes() else None
    raise harness.HarnessError(
        "phase %d: the score shows %s, not %d, after %d presses of %r: the queue was not what "
        "the seed predicted" % (phase, shown, score, TRIES, key)
    )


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


def play(game, log_path, rand, screen, hold=HOLD_S, window_timeout=15, last_phase=LAST_PHASE):
    """Plays the game (a harness.Game not yet started, the measurer in it and measurer_env() in
    its environment) to `last_phase` and counts its passes there. rand: the C library's rand()
    the game draws from, seeded with SEED; screen: a game_screen.Screen, to read the window."""
    log = Log(log_path)
    phases = Phases(rand)
    repeated = 0
    with game as g:
        g.wait_window(window_timeout)
        # The window shows before the files are loaded; a click then would go unseen.
        g.wait_for(
            lambda shot: screen.is_screen(shot, "instructions"),
            window_timeout,
            "the instructions screen",
        )
        g.click(*START, hold=max(hold, 0.12))
        score, phase_end = 0, None
        for n in range(1, last_phase):
            codes, left, right = phases.next(n)
            # Play has begun once a pass shows the score after the countdown's silence.
            log.wait(
                lambda p: p[2] == score and (phase_end is None or p[0] > phase_end + 1000),
                15,
                "phase %d to start" % n,
            )
            for c in codes:
                key = "a" if door_kind(c) in (left, None) else "d"
                score += POINTS
                end, tries = dispatch(g, log, key, score, n, hold)
                repeated += tries - 1
            phase_end = end[0]
        first = log.wait(
            lambda p: p[2] == score and p[0] > phase_end + 1000,
            15,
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
                raise harness.HarnessError("phase %d never ended" % last_phase)
        with open("/proc/%d/status" % pid) as f:
            hwm = [l.split()[1] for l in f if l.startswith("VmHWM:")][0]
        g.tap("Escape", max(hold, 0.12))
        status = g.wait_exit(10)
        if status != 0:
            raise harness.HarnessError("the game ended with status %s after Esc" % status)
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
        "play_presses_repeated": repeated,
    }


def cpu_s(pid, thread=None):
    """User + system CPU seconds of a process, or of one of its threads."""
    path = "/proc/%d/task/%d/stat" % (pid, thread) if thread else "/proc/%d/stat" % pid
    with open(path) as f:
        fields = f.read().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK")


def screen_copy(x, tool):
    """envio_tela: a stand-in pass timed as the library sends frames, and flushed at once."""
    r = subprocess.run([tool], env=x.env(), capture_output=True, text=True, timeout=120)
    if r.returncode != 0:
        raise harness.HarnessError("envio_tela failed: " + r.stderr.strip()[-500:])
    return {k: float(v) for k, v in (kv.split("=") for kv in r.stdout.split())}


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("--exe", required=True)
    ap.add_argument("--game-dir", required=True)
    ap.add_argument("--measurer", required=True, help="libmedidor.so")
    ap.add_argument("--first-frame", required=True, help="primeiro_quadro")
    ap.add_argument("--screen-copy", required=True, help="envio_tela")
    ap.add_argument("--runs", type=int, default=9)
    ap.add_argument("--split-runs", type=int, default=5)
    ap.add_argument("--work", required=True, help="folder for logs")
    ap.add_argument("--out", required=True)
    args = ap.parse_args()
    args.work = os.path.abspath(args.work)  # the game runs in its own folder
    ink = os.environ.get("TEXT_INK")
    if not ink:
        raise SystemExit("TEXT_INK must name window-text-ink")
    screen = game_screen.Screen(args.game_dir, ink)
    os.makedirs(args.work, exist_ok=True)
    with harness.Xvfb() as x:
        result = {"load_average_at_start": os.getloadavg()}
        result.update(startup(x, args))
        log = os.path.join(args.work, "play.log")
        env = dict(measurer_env(log), **preloaded(args.measurer))
        game = harness.Game(args.exe, args.game_dir, x, env)
        result.update(play(game, log, glibc_rand(SEED), screen))
        result["screen_copy"] = screen_copy(x, args.screen_copy)
    with open(args.out, "w") as f:
        json.dump(result, f, indent=1)
    print(json.dumps(result, indent=1))


if __name__ == "__main__":
    main()
