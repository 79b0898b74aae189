#!/usr/bin/env python3
"""Windowed benchmark of the real, unchanged game under a private Xvfb.

1. Start-up: primeiro_quadro starts the game and times process start -> first instructions
   frame in the window (several runs; median), with the peak resident memory of each run. A few
   more runs with the measurer preloaded split that time into the start-up steps.
2. Play: the game runs with the measurer preloaded (a fixed seed, play passes counted through
   textprintf_ex). The tests' seeded player (tests/lib/seeded_player.py), knowing the seed,
   plays phases 1-9 with key presses (XTest) like a person who never errs, then leaves phase 10
   (50 people queued) alone and reads the passes per second until its time runs out. The peak
   resident memory is read at the end of that run.

Needs tests/lib on PYTHONPATH and TEXT_INK (the tests' text_ink) to read the window, as
scripts/bench.sh sets them.
3. envio_tela: a stand-in pass, to show what sending frames to the X server costs.

Writes a JSON file with every figure; bench/tabela.py turns it into the tables of
docs/PERFORMANCE.md.
"""

import argparse
import json
import os
import statistics
import subprocess

import game_screen
import harness
import seeded_player

STEPS = seeded_player.STEPS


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
            dict(seeded_player.preloaded(args.measurer), MEDIDOR_SAIDA=log),
        )
        found = seeded_player.Log(log).steps()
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
        raise SystemExit("TEXT_INK must name text_ink")
    screen = game_screen.Screen(args.game_dir, ink)
    os.makedirs(args.work, exist_ok=True)
    with harness.Xvfb() as x:
        result = {"load_average_at_start": os.getloadavg()}
        result.update(startup(x, args))
        log = os.path.join(args.work, "play.log")
        env = dict(seeded_player.measurer_env(log), **seeded_player.preloaded(args.measurer))
        game = harness.Game(args.exe, args.game_dir, x, env)
        rand = seeded_player.glibc_rand(seeded_player.SEED)
        result.update(seeded_player.play(game, log, rand, screen))
        result["screen_copy"] = screen_copy(x, args.screen_copy)
    with open(args.out, "w") as f:
        json.dump(result, f, indent=1)
    print(json.dumps(result, indent=1))


if __name__ == "__main__":
    main()
