#!/usr/bin/python3
"""The site in headless Chromium (tests/lib/browser.py), served from 127.0.0.1:

1. Load: the page opened with the browser's cache off, from navigation to the first frame the
   game copies to the canvas (the instructions screen); several runs, median.
2. Play: the page's clock is fixed at start-up, so the game's seed (time(0)) is known and
   emscripten's rand() (musl's) gives every queue; phases 1-9 are played with key presses like
   a person who never errs, then phase 10 (50 people queued) is left alone while the page
   counts the frames the game copies to the canvas (one per play pass).
3. Size: the bytes a player downloads, gzipped as a web server sends them, and the wasm with
   the limited Asyncify the site uses against the whole program instrumented.

Needs GAME_DIR and TEXT_INK, to read the canvas as the tests do. Prints a table for
docs/PERFORMANCE.md and writes the figures as JSON.
"""

import argparse
import gzip
import json
import os
import statistics
import time

import browser
import game_screen
from seeded_player import CAPACITY, LAST_PHASE, PEOPLE_PER_PHASE, START, Phases, door_kind

SEED = 12345
# What the page loads; the folder holds the instruments' licence too, which no page asks for.
LOADED = ["index.html", "fila-banheiro.js", "fila-banheiro.wasm", "fila-banheiro.data", "icone.png"]


def musl_rand(seed):
    """rand() of emscripten's C library, seeded as the game is."""
    state = [(seed - 1) & 0xFFFFFFFFFFFFFFFF]

    def rand():
        state[0] = (6364136223846793005 * state[0] + 1) & 0xFFFFFFFFFFFFFFFF
        return state[0] >> 33

    return rand


def load_times(b, site, runs):
    b.driver.execute_cdp_cmd("Network.enable", {})
    b.driver.execute_cdp_cmd("Network.setCacheDisabled", {"cacheDisabled": True})
    times = []
    for _ in range(runs):
        page = b.open(site)
        times.append(page.state()["frame"])
    return times


def play(b, site, screen):
    """Passes per second in phase LAST_PHASE: (median of 0.5 s windows, overall, seconds)."""
    b.driver.execute_cdp_cmd(
        "Page.addScriptToEvaluateOnNewDocument",
        {"source": "Date.now = () => %d * 1000;" % SEED},
    )
    page = b.open(site)
    # Counts the frames the game copies, from the page's side.
    page.d.execute_script(
        "window.quadros = 0;"
        " const ctx = document.getElementById('tela').getContext('2d');"
        " const put = ctx.putImageData.bind(ctx);"
        " ctx.putImageData = (...a) => { window.quadros++; put(...a); };"
    )
    phases = Phases(musl_rand(SEED))
    page.wait_for(lambda s: screen.is_screen(s, "instructions"), 15, "the instructions screen")
    page.click(*START, page.shows(lambda s: screen.is_screen(s, "countdown")), "the countdown")
    for n in range(1, LAST_PHASE):
        codes, left, right = phases.next(n)
        page.wait_for(lambda s: screen.screen(s) == "play", 15, "phase %d" % n, 0.05)
        for c in codes:
            page.tap("a" if door_kind(c) in (left, None) else "d", 0.01, 0.01)
        page.wait_for(lambda s: screen.screen(s) == "countdown", 15, "phase %d to end" % n, 0.05)
    page.wait_for(lambda s: screen.screen(s) == "play", 15, "phase %d" % LAST_PHASE, 0.05)
    samples = []
    for _ in range(21):  # the phase's 12 s, less a second either side
        samples.append(page.d.execute_script("return [performance.now(), window.quadros]"))
        time.sleep(0.5)
    rates = [(b[1] - a[1]) * 1000.0 / (b[0] - a[0]) for a, b in zip(samples, samples[1:])]
    overall = (samples[-1][1] - samples[0][1]) * 1000.0 / (samples[-1][0] - samples[0][0])
    return statistics.median(rates), overall, (samples[-1][0] - samples[0][0]) / 1000.0


def main():
    a = argparse.ArgumentParser()
    a.add_argument("--site", required=True)
    a.add_argument("--whole-asyncify-wasm", required=True)
    a.add_argument("--game-dir", required=True)
    a.add_argument("--runs", type=int, default=9)
    a.add_argument("--out", required=True)
    args = a.parse_args()
    screen = game_screen.Screen(args.game_dir, os.environ["TEXT_INK"])
    names = LOADED
    with open("/proc/loadavg") as f:
        load_average = " ".join(f.read().split()[:3])
    sizes = {}
    for n in names:
        with open(os.path.join(args.site, n), "rb") as f:
            data = f.read()
        sizes[n] = (len(data), len(gzip.compress(data, 9)))
    site = browser.Site(args.site)
    try:
        b = browser.Browser()
        try:
            loads = load_times(b, site, args.runs)
        finally:
            b.quit()
        b = browser.Browser()
        try:
            median, overall, seconds = play(b, site, screen)
        finally:
            b.quit()
    finally:
        site.stop()
    fig = {
        "load_average": load_average,
        "load_ms": loads,
        "load_ms_median": statistics.median(loads),
        "play_phase": LAST_PHASE,
        "play_people": min(CAPACITY, PEOPLE_PER_PHASE * LAST_PHASE),
        "play_passes_per_s_median": median,
        "play_passes_per_s_overall": overall,
        "play_seconds_measured": seconds,
        "files": sizes,
        "download_bytes": sum(s[0] for s in sizes.values()),
        "download_gzip_bytes": sum(s[1] for s in sizes.values()),
        "wasm_limited_bytes": sizes["fila-banheiro.wasm"][0],
        "wasm_whole_bytes": os.path.getsize(args.whole_asyncify_wasm),
    }
    with open(args.out, "w") as f:
        json.dump(fig, f, indent=1)
    kib = 1024.0
    print("The site in headless Chromium (load average at the start: %s):" % load_average)
    print()
    print("| the site, served from 127.0.0.1 | measured | goal |")
    print("|---|---:|---:|")
    print(
        "| play passes per second, phase %d, %d people queued (median of 0.5 s) | %.0f /s"
        " | ≥ 60 /s |" % (LAST_PHASE, fig["play_people"], median)
    )
    print(
        "| load to the first instructions frame, cache off (median of %d) | %.0f ms | < 1500 ms |"
        % (len(loads), fig["load_ms_median"])
    )
    print(
        "| what the page downloads, gzipped (%.0f KiB unpacked) | %.0f KiB | < 1536 KiB |"
        % (fig["download_bytes"] / kib, fig["download_gzip_bytes"] / kib)
    )
    for n in names:
        print("| %s | %.0f KiB, %.0f KiB gzipped | |" % (n, sizes[n][0] / kib, sizes[n][1] / kib))
    lim, whole = fig["wasm_limited_bytes"], fig["wasm_whole_bytes"]
    print(
        "| wasm, Asyncify limited to the yielding functions / whole program | %.0f KiB / %.0f KiB"
        " (%+.0f %%) | |" % (lim / kib, whole / kib, (whole - lim) * 100.0 / lim)
    )


if __name__ == "__main__":
    main()
