#!/usr/bin/python3
"""The site in headless Chromium (tests/lib/browser.py), served from 127.0.0.1, and its play in
each other browser engine installed (Firefox ESR, WebKitGTK):

1. Load: a first visit (the browser's cache off, the site's own cache and service worker
   cleared before each) from navigation to the first frame the game copies to the canvas (the
   instructions screen), several runs, median; the same at 1.6 Mbit/s and 150 ms (DevTools'
   throttling), from a host that compresses nothing and from one that does, with the bytes
   each sends; and a second visit, from the site's cache.
2. Play: the page's clock is fixed at start-up, so the game's seed (time(0)) is known and
   emscripten's rand() (musl's) gives every queue; phases 1-9 are played with key presses like
   a person who never errs, then phase 10 (50 people queued) is left alone while the page
   counts the frames the game copies to the canvas (one per play pass).
3. Size: the files the page loads, and the wasm with the limited Asyncify the site uses
   against the whole program instrumented.
4. Pace: the CPU time of all the browser's processes, in turns of CPU_SECONDS each, with the
   tab on the instructions screen, in play and on a reference page that puts one picture of the
   game's size on a canvas per animation frame; and the frames the game draws per second against
   the browser's animation frames.

Needs GAME_DIR and TEXT_INK, to read the canvas as the tests do. Prints a table for
docs/PERFORMANCE.md and writes the figures as JSON.
"""

import argparse
import json
import os
import statistics
import tempfile
import time

import browser
import game_screen
from seeded_player import CAPACITY, LAST_PHASE, PEOPLE_PER_PHASE, START, Phases, door_kind

SEED = 12345
SLOW_KBIT, SLOW_LATENCY_MS = 1600, 150


def musl_rand(seed):
    """rand() of emscripten's C library, seeded as the game is."""
    state = [(seed - 1) & 0xFFFFFFFFFFFFFFFF]

    def rand():
        state[0] = (6364136223846793005 * state[0] + 1) & 0xFFFFFFFFFFFFFFFF
        return state[0] >> 33

    return rand


def forget(b, site):
    """The site's cache and service worker gone, as before a first visit."""
    b.driver.execute_cdp_cmd(
        "Storage.clearDataForOrigin",
        {"origin": site.url.rstrip("/"), "storageTypes": "cache_storage,service_workers"},
    )


def load_times(b, site, runs):
    b.driver.execute_cdp_cmd("Network.enable", {})
    b.driver.execute_cdp_cmd("Network.setCacheDisabled", {"cacheDisabled": True})
    times = []
    for _ in range(runs):
        forget(b, site)
        page = b.open(site)
        times.append(page.state()["frame"])
    b.driver.execute_cdp_cmd("Network.setCacheDisabled", {"cacheDisabled": False})
    return times


def slow_first_visit(folder, compress):
    """A fresh browser's first visit at SLOW_KBIT: (first frame in ms, bytes the host sent by
    then)."""
    site = browser.Site(folder, compress=compress)
    b = browser.start("chromium")
    try:
        b.throttle(SLOW_KBIT, SLOW_LATENCY_MS)
        page = b.open(site, 120)
        return page.state()["frame"], site.sent
    finally:
        b.quit()
        site.stop()


def second_visits(b, site, runs):
    """First frames of visits after the first, the site kept in its cache; and the bytes the
    host sent for each."""
    page = b.open(site)
    version = page.d.execute_script("return VERSAO")
    deadline = time.monotonic() + 30
    while time.monotonic() < deadline:
        names = page.d.execute_async_script(
            "const done = arguments[0]; caches.keys().then(done, () => done([]));"
        )
        if any(n.endswith(" " + version) for n in names) and len(names) == 1:
            break
        time.sleep(0.2)
    time.sleep(1)  # the page and its manifest stored last
    times, sent = [], []
    for _ in range(runs):
        before = site.sent
        page = b.open(site)
        times.append(page.state()["frame"])
        sent.append(site.sent - before)
    return times, sent


CPU_SECONDS = 10
CPU_TURNS = 3
# The reference: what a page that only shows a frame at each animation frame costs.
REFERENCE = """<!doctype html><html><body style="margin:0;background:#202020">
<canvas id="tela" width="LARGURA" height="ALTURA"></canvas><script>
const c = document.getElementById('tela').getContext('2d', { alpha: false });
const picture = new ImageData(LARGURA, ALTURA);
for (let i = 0; i < picture.data.length; i += 4) {
  picture.data[i] = i % 251; picture.data[i + 1] = i % 241; picture.data[i + 2] = i % 239;
  picture.data[i + 3] = 255;
}
window.quadros = 0;
(function frame() {
  c.putImageData(picture, 0, 0);
  window.quadros++;
  requestAnimationFrame(frame);
})();
</script></body></html>""".replace(
    "LARGURA", str(browser.W)
).replace(
    "ALTURA", str(browser.H)
)
COUNT_FRAMES = """
const done = arguments[arguments.length - 1];
const seconds = arguments[0];
let raf = 0;
const q = window.quadros || 0, t = performance.now();
(function f() {
  raf++;
  if (performance.now() - t < seconds * 1000) requestAnimationFrame(f);
  else done([raf, (window.quadros || 0) - q, (performance.now() - t) / 1000]);
})();
"""


def descendants(pid):
    """pid and every process below it."""
    children = {}
    for entry in os.listdir("/proc"):
        if entry.isdigit():
            try:
                with open("/proc/%s/stat" % entry) as f:
                    fields = f.read().rsplit(")", 1)[1].split()
            except OSError:
                continue
            children.setdefault(int(fields[1]), []).append(int(entry))
    found, todo = [], [pid]
    while todo:
        p = todo.pop()
        found.append(p)
        todo += children.get(p, [])
    return found


def cpu_ticks(pids):
    ticks = {}
    for p in pids:
        try:
            with open("/proc/%d/stat" % p) as f:
                fields = f.read().rsplit(")", 1)[1].split()
            ticks[p] = int(fields[11]) + int(fields[12])  # utime, stime
        except OSError:
            pass
    return ticks


def busy(b, seconds):
    """(cores used by all of the browser's processes, animation frames/s, frames drawn/s) over
    `seconds`."""
    root = b.driver.service.process.pid
    before = cpu_ticks(descendants(root))
    start = time.monotonic()
    raf, drawn, took = b.driver.execute_async_script(COUNT_FRAMES, seconds)
    after = cpu_ticks(descendants(root))
    used = sum(t - before.get(p, 0) for p, t in after.items())
    return used / os.sysconf("SC_CLK_TCK") / (time.monotonic() - start), raf / took, drawn / took


def pace(site, screen):
    """Medians over CPU_TURNS interleaved turns of {what: (cores, animation frames/s, frames
    drawn/s)} for the reference page, the instructions screen and play."""
    folder = tempfile.mkdtemp(prefix="fila-bench-")
    with open(os.path.join(folder, "index.html"), "w") as f:
        f.write(REFERENCE)
    reference = browser.Site(folder)
    b = browser.start("chromium")
    b.driver.set_script_timeout(CPU_SECONDS + 30)
    turns = {"reference": [], "instructions": [], "play": []}
    try:
        for _ in range(CPU_TURNS):
            b.driver.get(reference.url)
            time.sleep(1)
            turns["reference"].append(busy(b, CPU_SECONDS))
            page = b.open(site)
            page.wait_for(lambda s: screen.is_screen(s, "instructions"), 15, "the instructions")
            time.sleep(1)
            turns["instructions"].append(busy(b, CPU_SECONDS))
            page.click(*START, page.shows(lambda s: screen.is_screen(s, "countdown")), "countdown")
            page.wait_for(lambda s: screen.screen(s) == "play", 15, "play", 0.05)
            turns["play"].append(busy(b, CPU_SECONDS))  # the phase's 12 s run out after
    finally:
        b.quit()
        reference.stop()
    return {
        k: tuple(statistics.median(t[i] for t in v) for i in range(3)) for k, v in turns.items()
    }


def play(b, site, screen):
    """Passes per second in phase LAST_PHASE: (median of 0.5 s windows, overall, seconds)."""
    # The clock fixed before the page's scripts run, in any engine.
    site.prelude = "<script>Date.now = () => %d * 1000;</script>" % SEED
    try:
        page = b.open(site)
    finally:
        site.prelude = ""
    # The page counts the frames the game copies to the screen (window.quadros).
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
        samples.append(page.run("return [performance.now(), window.quadros]"))
        time.sleep(0.5)
    rates = [(b[1] - a[1]) * 1000.0 / (b[0] - a[0]) for a, b in zip(samples, samples[1:])]
    overall = (samples[-1][1] - samples[0][1]) * 1000.0 / (samples[-1][0] - samples[0][0])
    return statistics.median(rates), overall, (samples[-1][0] - samples[0][0]) / 1000.0


def main():
    a = argparse.ArgumentParser()
    a.add_argument("--site", required=True)
    a.add_argument("--wasm", required=True)
    a.add_argument("--whole-asyncify-wasm", required=True)
    a.add_argument("--game-dir", required=True)
    a.add_argument("--runs", type=int, default=9)
    a.add_argument("--out", required=True)
    args = a.parse_args()
    screen = game_screen.Screen(args.game_dir, os.environ["TEXT_INK"])
    names = browser.SITE_FILES
    with open("/proc/loadavg") as f:
        load_average = " ".join(f.read().split()[:3])
    sizes = {}
    for n in names:
        with open(os.path.join(args.site, n), "rb") as f:
            data = f.read()
        sizes[n] = len(data)
    slow = {compress: slow_first_visit(args.site, compress) for compress in (False, True)}
    site = browser.Site(args.site)
    try:
        b = browser.start("chromium")
        try:
            loads = load_times(b, site, args.runs)
            again, again_sent = second_visits(b, site, args.runs)
        finally:
            b.quit()
        b = browser.start("chromium")
        try:
            median, overall, seconds = play(b, site, screen)
        finally:
            b.quit()
        paced = pace(site, screen)
        # Play in the other engines: the same phases, the same count.
        engines = {}
        for engine in browser.ENGINES[1:]:
            if browser.missing(engine):
                print("bench: %s: %s" % (engine, browser.missing(engine)))
                continue
            b = browser.start(engine)
            try:
                engines[engine] = (b.version,) + play(b, site, screen)
            except Exception as e:  # an engine that fails is reported, the others measured
                engines[engine] = (b.version, "failed: %s" % str(e).strip().splitlines()[0])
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
        "play_other_engines": engines,
        "second_visit_ms": again,
        "second_visit_ms_median": statistics.median(again),
        "second_visit_bytes_median": statistics.median(again_sent),
        "slow_kbit": SLOW_KBIT,
        "slow_latency_ms": SLOW_LATENCY_MS,
        "slow_plain_first_frame_ms": slow[False][0],
        "slow_plain_bytes": slow[False][1],
        "slow_compressing_first_frame_ms": slow[True][0],
        "slow_compressing_bytes": slow[True][1],
        "files": sizes,
        "wasm_limited_bytes": os.path.getsize(args.wasm),
        "wasm_whole_bytes": os.path.getsize(args.whole_asyncify_wasm),
        "pace": {
            k: dict(zip(("cores", "animation_frames_per_s", "frames_per_s"), v))
            for k, v in paced.items()
        },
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
        " | the display's frames |" % (LAST_PHASE, fig["play_people"], median)
    )
    for engine, got in engines.items():
        print(
            "| %s %s: play passes per second, phase %d (median of 0.5 s) | %s | the display's"
            " frames |"
            % (
                engine,
                got[0],
                LAST_PHASE,
                "%.0f /s" % got[1] if len(got) > 2 else got[1],
            )
        )
    ref = paced["reference"][0]
    for what in ("instructions", "play"):
        cores, raf, drawn = paced[what]
        print(
            "| %s: cores used by all of the browser's processes (median of %d turns of %d s)"
            " / the reference page's %.2f | %.2f, %.1f times | ≤ 1.5 times |"
            % (what, CPU_TURNS, CPU_SECONDS, ref, cores, cores / ref)
        )
        print(
            "| %s: frames drawn per second / animation frames | %.1f / %.1f (%+.0f %%) | ± 10 %% |"
            % (what, drawn, raf, (drawn - raf) * 100.0 / raf)
        )
    print(
        "| first visit, to the first instructions frame (median of %d) | %.0f ms | < 1500 ms |"
        % (len(loads), fig["load_ms_median"])
    )
    print(
        "| second visit, from the site's cache (median of %d; %.0f KiB sent) | %.0f ms | |"
        % (len(again), fig["second_visit_bytes_median"] / kib, fig["second_visit_ms_median"])
    )
    for key, host in (("plain", "compresses nothing"), ("compressing", "compresses")):
        print(
            "| first visit at %.1f Mbit/s, %d ms, from a host that %s: bytes sent by the first"
            " frame / the first frame | %.0f KiB / %.1f s | ≤ 1024 KiB / < 8 s |"
            % (
                SLOW_KBIT / 1000,
                SLOW_LATENCY_MS,
                host,
                fig["slow_%s_bytes" % key] / kib,
                fig["slow_%s_first_frame_ms" % key] / 1000,
            )
        )
    for n in names:
        print("| %s | %.1f KiB | |" % (n, sizes[n] / kib))
    lim, whole = fig["wasm_limited_bytes"], fig["wasm_whole_bytes"]
    print(
        "| wasm, Asyncify limited to the yielding functions / whole program | %.0f KiB / %.0f KiB"
        " (%+.0f %%) | |" % (lim / kib, whole / kib, (whole - lim) * 100.0 / lim)
    )


if __name__ == "__main__":
    main()
