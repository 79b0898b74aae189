#!/usr/bin/env python3
"""Start-up of the Windows .exe under Wine against the Linux game, in the same run and on the
same Xvfb with a window manager: the time from starting the process to the instructions screen
read in the window. The starts alternate (Linux, Wine, Linux, ...), so both meet the same load.
Wine's first start in a new prefix, with no Wine server running yet, is timed apart.

Each time is that of the first capture showing the screen: an upper bound, within the
harness's polling for the window (a few tenths of a second on a busy machine).

    janela_wine.py --zip ZIP --exe LINUX_EXE --game-dir LINUX_GAME_DIR --runs N --out JSON
"""

import argparse
import json
import os
import statistics
import time

import game_screen
import harness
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
    ap.add_argument("--runs", type=int, default=9)
    ap.add_argument("--out", required=True)
    args = ap.parse_args()
    args.exe, args.game_dir = os.path.abspath(args.exe), os.path.abspath(args.game_dir)

    ink = os.environ.get("TEXT_INK")
    if not ink:
        raise SystemExit("TEXT_INK must name window-text-ink")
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
    result = {
        "startup_s_linux": times["linux"],
        "startup_s_wine": times["wine"],
        "startup_s_linux_median": statistics.median(times["linux"]),
        "startup_s_wine_median": statistics.median(times["wine"]),
        "startup_s_wine_server_stopped": cold,
        "load_average": open("/proc/loadavg").read().split()[:3],
    }
    with open(args.out, "w") as f:
        json.dump(result, f, indent=1)
    print(
        "| start-up to the instructions screen (median of %d) | Linux %.2f s | Wine %.2f s |"
        % (args.runs, result["startup_s_linux_median"], result["startup_s_wine_median"])
    )
    print("| Wine, its server not yet running | | %.2f s |" % cold)
    print("(load average at the end: %s)" % " ".join(result["load_average"]))


if __name__ == "__main__":
    main()
