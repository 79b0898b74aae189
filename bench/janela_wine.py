#!/usr/bin/env python3
"""The Windows .exe under Wine against the Linux game, in the same run and on the same Xvfb
with a window manager.

1. Start-up: the time from starting the process to the instructions screen read in the
   window. The starts alternate (Linux, Wine, Linux, ...), so both meet the same load. Wine's
   first start in a new prefix, with no Wine server running yet, is timed apart. Each time is
   that of the first capture showing the screen: an upper bound, within the harness's polling
   for the window (a few tenths of a second on a busy machine).
2. Play: both builds with the pass counter (tests/support/medidor.c: preloaded into the Linux game,
   linked into a copy of the Windows one), played as janela.py plays, to phase 10 with 50
   people queued, where their passes per second are counted (tests/lib/seeded_player.py).

    janela_wine.py --zip ZIP --measured-exe WINDOWS_MEASURED_EXE --exe LINUX_EXE
                   --game-dir LINUX_GAME_DIR --measurer LIBMEDIDOR --runs N --work DIR --out JSON
"""

import argparse
import json
import os
import statistics
import time

import game_screen
import harness
import seeded_player
import wine


def first_screen(g, sc, timeout=60):
    """Seconds from the start to the first capture that shows the instructions screen: an
    upper bound, as the screen may have been up a little before that capture."""
    g.wait_window(timeout)
    while True:
        shot = g.screenshot()
        if sc.screen(shot) == "instructions":
            return shot.until - g.started
        if time.monotonic() - g.started > timeout:
            raise harness.HarnessError("no instructions screen within %gs" % timeout)


def timed_start(game, sc, stop_all=None):
    with game as g:
        took = first_screen(g, sc)
        g.tap("Escape")
        if g.wait_exit(10) is None:
            g.stop()
            if stop_all:
                stop_all()
    return took


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("--zip", required=True)
    ap.add_argument("--exe", required=True)
    ap.add_argument("--game-dir", required=True)
    ap.add_argument("--measured-exe", required=True, help="fila-banheiro-medido.exe")
    ap.add_argument("--measurer", required=True, help="libmedidor.so")
    ap.add_argument("--runs", type=int, default=9)
    ap.add_argument("--work", required=True, help="folder for logs")
    ap.add_argument("--out", required=True)
    args = ap.parse_args()
    args.exe, args.game_dir = os.path.abspath(args.exe), os.path.abspath(args.game_dir)
    args.work = os.path.abspath(args.work)
    os.makedirs(args.work, exist_ok=True)

    ink = os.environ.get("TEXT_INK")
    if not ink:
        raise SystemExit("TEXT_INK must name text_ink")
    sc = game_screen.Screen(args.game_dir, ink)
    times = {"linux": [], "wine": []}
    with wine.Wine() as w:
        folder = w.unzip(args.zip)
        launcher = w.launcher(folder)
        env = w.env()

        def wine_game():
            return harness.Game(launcher, folder, w.xvfb, env, terminal=False)

        def linux_game():
            return harness.Game(args.exe, args.game_dir, w.xvfb, {}, terminal=False)

        # The first start in the new prefix sets up its devices; then one with the server
        # stopped, as a player's first start of the day.
        timed_start(wine_game(), sc, w.stop_all)
        w.stop_all()
        cold = timed_start(wine_game(), sc, w.stop_all)
        for _ in range(args.runs):
            for kind, make in (("linux", linux_game), ("wine", wine_game)):
                times[kind].append(timed_start(make(), sc, w.stop_all))

        log = os.path.join(args.work, "play-linux.log")
        env = dict(seeded_player.measurer_env(log), **seeded_player.preloaded(args.measurer))
        game = harness.Game(args.exe, args.game_dir, w.xvfb, env, terminal=False)
        rand = seeded_player.glibc_rand(seeded_player.SEED)
        play_linux = seeded_player.play(game, log, rand, sc)

        log = os.path.join(args.work, "play-wine.log")
        play_wine = seeded_player.play_windows(w, folder, args.measured_exe, log, sc)
    result = {
        "startup_s_linux": times["linux"],
        "startup_s_wine": times["wine"],
        "startup_s_linux_median": statistics.median(times["linux"]),
        "startup_s_wine_median": statistics.median(times["wine"]),
        "startup_s_wine_server_stopped": cold,
        "play_linux": play_linux,
        "play_wine": play_wine,
        "load_average": open("/proc/loadavg").read().split()[:3],
    }
    with open(args.out, "w") as f:
        json.dump(result, f, indent=1)
    lx, wn = play_linux, play_wine
    print("| Windows build under Wine against the Linux build | Linux | Wine |")
    print("|---|---:|---:|")
    print(
        "| start-up, process start to the instructions screen (median of %d) | %.2f s | %.2f s |"
        % (args.runs, result["startup_s_linux_median"], result["startup_s_wine_median"])
    )
    print("| start-up, Wine's server not yet running | | %.2f s |" % cold)
    print(
        "| play passes per second, phase 10, 50 people queued | %.0f /s | %.0f /s |"
        % (lx["play_passes_per_s_median"], wn["play_passes_per_s_median"])
    )
    for key, label in (
        ("play_game_cpu_us_per_pass", "CPU per play pass, the game's main thread"),
        ("play_process_cpu_us_per_pass", "CPU per play pass, the game's whole process"),
        ("play_xvfb_cpu_us_per_pass", "CPU per play pass, the X server"),
    ):
        print("| %s | %.0f µs | %.0f µs |" % (label, lx[key], wn[key]))
    print(
        "| peak resident memory in play | %.1f MiB | %.1f MiB |"
        % (lx["play_max_rss_kib"] / 1024.0, wn["play_max_rss_kib"] / 1024.0)
    )
    print("(load average at the end: %s)" % " ".join(result["load_average"]))


if __name__ == "__main__":
    main()
