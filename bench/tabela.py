#!/usr/bin/env python3
"""Prints the benchmark figures as Markdown tables, with the targets and whether each is met.

    tabela.py FRAME_JSON WINDOW_JSON

FRAME_JSON is bench_quadro's --benchmark_out (medians of its repetitions are used),
WINDOW_JSON is janela.py's --out. Exits 0 whether or not the targets are met.
"""

import json
import sys

SCREENS = [
    ("play", "play, 50 people queued"),
    ("countdown", "countdown"),
    ("gameover", "game over"),
]
MAX_PLAY_OVER_LIBRARY = 1.10
MIN_WINDOW_RATE = 500
MAX_WINDOW_OVER_HEADLESS = 1.25
MAX_STARTUP_MS = 250
MAX_RSS_MIB = 48


def medians(path):
    with open(path) as f:
        data = json.load(f)
    out = {}
    for b in data["benchmarks"]:
        if b.get("aggregate_name") == "median" or (
            b.get("run_type") == "iteration" and b["run_name"] not in out
        ):
            scale = {"ns": 1e-3, "us": 1.0, "ms": 1e3}[b["time_unit"]]
            out[b["run_name"]] = dict(b, us=b["real_time"] * scale)
    return out, data.get("context", {})


def yes(ok):
    return "yes" if ok else "**no**"


def main():
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    frame, context = medians(sys.argv[1])
    with open(sys.argv[2]) as f:
        window = json.load(f)

    print(
        "Headless, one pass (median of %s repetitions; %s CPUs at %s MHz; load average at the "
        "start %s):\n"
        % (
            _repetitions(sys.argv[1]),
            context.get("num_cpus", "?"),
            context.get("mhz_per_cpu", "?"),
            " ".join("%.2f" % v for v in context.get("load_avg", [])),
        )
    )
    print("| pass | game | (a) bare library calls | (b) memcpy/memset | game / (a) | game / (b) |")
    print("|---|---:|---:|---:|---:|---:|")
    for key, label in SCREENS:
        g, a, b = (frame[key + "/" + k]["us"] for k in ("pass", "library", "memory"))
        mib = frame[key + "/memory"].get("bytes", 0) / 2**20
        print(
            "| %s | %.0f µs | %.0f µs | %.0f µs (%.1f MiB) | %.3f× | %.2f× |"
            % (label, g, a, b, mib, g / a, g / b)
        )

    play = frame["play/pass"]["us"]
    play_ratio = play / frame["play/library"]["us"]
    rate = window["play_passes_per_s_median"]
    window_pass = 1e6 / rate
    startup = window["first_frame_ms_median"]
    rss = max(window["startup_max_rss_kib"] + [window["play_max_rss_kib"]]) / 1024.0
    print("\nTargets:\n")
    print("| figure | measured | target | met |")
    print("|---|---:|---:|:-:|")
    print(
        "| play pass / its bare library calls (headless) | %.3f× | ≤ %.2f× | %s |"
        % (play_ratio, MAX_PLAY_OVER_LIBRARY, yes(play_ratio <= MAX_PLAY_OVER_LIBRARY))
    )
    print(
        "| window: play passes per second, phase %d, %d people queued | %.0f /s | ≥ %d /s | %s |"
        % (
            window["play_phase"],
            window["play_people"],
            rate,
            MIN_WINDOW_RATE,
            yes(rate >= MIN_WINDOW_RATE),
        )
    )
    print(
        "| window pass (%.0f µs) / headless play pass (%.0f µs) | %.2f× | ≤ %.2f× | %s |"
        % (
            window_pass,
            play,
            window_pass / play,
            MAX_WINDOW_OVER_HEADLESS,
            yes(window_pass / play <= MAX_WINDOW_OVER_HEADLESS),
        )
    )
    print(
        "| process start to first instructions frame (median of %d) | %.0f ms | < %d ms | %s |"
        % (len(window["first_frame_ms"]), startup, MAX_STARTUP_MS, yes(startup < MAX_STARTUP_MS))
    )
    print(
        "| peak resident memory | %.1f MiB | < %d MiB | %s |"
        % (rss, MAX_RSS_MIB, yes(rss < MAX_RSS_MIB))
    )

    print(
        "\nIn the window, per play pass: %.0f µs of CPU in the game's main thread, %.0f µs in the "
        "X server (load average at the start: %s)."
        % (
            window["play_game_cpu_us_per_pass"],
            window["play_xvfb_cpu_us_per_pass"],
            " ".join("%.2f" % v for v in window["load_average_at_start"]),
        )
    )

    c = window["screen_copy"]
    print(
        "\nA stand-in pass (two screen-sized sprites into memory, one onto the screen) in the same "
        "window: %.0f µs (%.0f µs on the CPU) as the library sends frames; %.0f µs (%.0f µs on "
        "the CPU) with each frame flushed to the X server at once."
        % (c["asis_wall_us"], c["asis_cpu_us"], c["flushed_wall_us"], c["flushed_cpu_us"])
    )

    print(
        "\nWhere the start-up goes (median of %d runs with the measurer preloaded):\n"
        % window.get("split_runs", 0)
    )
    print("| step | ms |")
    print("|---|---:|")
    for label, ms in window["steps_ms_median"]:
        print("| %s | %.1f |" % (label, ms))

    order = ["game", "bmp32", "bmp8", "bmp8-rle"]
    loads = sorted(
        ((k[5:], v) for k, v in frame.items() if k.startswith("load/")),
        key=lambda kv: order.index(kv[0]) if kv[0] in order else len(order),
    )
    if loads:
        print("\nLoading the 25 pictures, by encoding (headless, median):\n")
        print("| pictures | files | load |")
        print("|---|---:|---:|")
        for name, v in loads:
            label = "the game's own (24-bit)" if name == "game" else name
            print("| %s | %.2f MiB | %.1f ms |" % (label, v.get("file_MiB", 0), v["us"] / 1000.0))


def _repetitions(path):
    with open(path) as f:
        data = json.load(f)
    reps = [b.get("repetitions") for b in data["benchmarks"] if b.get("repetitions")]
    return reps[0] if reps else 1


if __name__ == "__main__":
    main()
