#!/usr/bin/env bash
# Benchmarks, apart from the tests: a Release build in build-bench/ (or $BENCH_DIR), then
#  1. bench_quadro: one pass of each screen, headless, against its bare library calls and the
#     memcpy/memset floor, and the picture loading by encoding;
#  2. bench/janela.py: the real game under Xvfb: start-up to the first frame, play passes per
#     second with 50 people queued, peak resident memory;
#  3. bench/janela_wine.py, when the Windows zip is there (scripts/windows.sh) and Wine too:
#     start-up and play passes per second of the .exe under Wine against the Linux game, in
#     the same run;
#  4. bench/janela_web.py, when the site is there (scripts/web.sh): the site in headless
#     Chromium: a first visit to the first frame, from 127.0.0.1 and throttled from a host that
#     compresses nothing and one that does, with the bytes each sends; a second visit from the
#     site's cache; play passes per second at phase 10, in Firefox ESR and WebKitGTK too; the
#     tab's CPU on the instructions screen and in play beside a reference page's, and the
#     frames it draws per second against the browser's animation frames; and the wasm with
#     limited against whole-program Asyncify;
# and prints the tables of docs/PERFORMANCE.md. Figures are only meaningful on a quiet machine.
# BENCH_REPETITIONS (default 10) and BENCH_STARTUP_RUNS (default 9) trade time for steadiness.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
"$top/scripts/install-deps.sh" play bench
build=${BENCH_DIR:-$top/build-bench}
cmake -S "$top" -B "$build" -DCMAKE_BUILD_TYPE=Release -DBUILD_BENCHMARKS=ON -DBUILD_TESTING=OFF \
  >/dev/null
cmake --build "$build" -j2 --target fila-banheiro bench_quadro medidor primeiro_quadro envio_tela \
  text_ink
out=$build/bench-results
mkdir -p "$out"
# The tests' harness (Xvfb, screenshots, pictures, reading the screen, the seeded player) serves
# the benchmarks too.
export PYTHONPATH=$top/tests/lib TEXT_INK=$build/tests/support/text_ink

echo "bench: load average $(cut -d' ' -f1-3 /proc/loadavg) (figures are steady below ~0.5)"
mapfile -t pictures < <(python3 "$top/bench/codificacoes.py" "$build/game" "$out/pictures")
"$build/bench/bench_quadro" "${pictures[@]/#/--pictures=}" \
  --benchmark_repetitions="${BENCH_REPETITIONS:-10}" --benchmark_enable_random_interleaving=true \
  --benchmark_report_aggregates_only=true \
  --benchmark_out="$out/quadro.json" --benchmark_out_format=json
python3 "$top/bench/janela.py" --exe "$build/game/fila-banheiro" --game-dir "$build/game" \
  --measurer "$build/tests/support/libmedidor.so" --first-frame "$build/bench/primeiro_quadro" \
  --screen-copy "$build/bench/envio_tela" \
  --runs "${BENCH_STARTUP_RUNS:-9}" --work "$out" --out "$out/janela.json" >/dev/null
echo
python3 "$top/bench/tabela.py" "$out/quadro.json" "$out/janela.json" | tee "$out/tabela.md"

windows=${WINDOWS_BUILD_DIR:-$top/build-windows}
zip=$windows/fila-banheiro-windows.zip
if [ ! -f "$zip" ]; then
  echo "bench: no $zip (./scripts/windows.sh): the Windows build is not measured"
elif ! "$top/scripts/wine.sh" >/dev/null; then
  echo "bench: no Wine on this machine: the Windows build is not measured"
else
  # The zip brought up to date with the sources, and the copy of the game that counts passes.
  "$top/scripts/windows.sh" fila-banheiro-medido >/dev/null
  echo
  python3 "$top/bench/janela_wine.py" --zip "$zip" \
    --measured-exe "$windows/game/bench/fila-banheiro-medido.exe" --exe "$build/game/fila-banheiro" \
    --game-dir "$build/game" --measurer "$build/tests/support/libmedidor.so" \
    --runs "${BENCH_STARTUP_RUNS:-9}" --work "$out" --out "$out/wine.json" | tee -a "$out/tabela.md"
fi

web=${WEB_BUILD_DIR:-$top/build-web}
if [ ! -f "$web/fila-banheiro-web.zip" ]; then
  echo "bench: no $web/fila-banheiro-web.zip (./scripts/web.sh): the site is not measured"
else
  # The site brought up to date with the sources, and its whole-program Asyncify twin.
  "$top/scripts/web.sh" >/dev/null
  "$top/scripts/web.sh" --whole-asyncify >/dev/null
  echo
  # Debian's python3-selenium is the system Python's.
  /usr/bin/python3 "$top/bench/janela_web.py" \
    --site "$web/site" --wasm "$web/game/jogo/fila-banheiro.wasm" \
    --whole-asyncify-wasm "$web/whole-asyncify/jogo/fila-banheiro.wasm" \
    --game-dir "$build/game" --runs "${BENCH_STARTUP_RUNS:-9}" --out "$out/web.json" |
    tee -a "$out/tabela.md"
fi
