#!/usr/bin/env bash
# Builds the game for a browser tab into build-web/ (or $WEB_BUILD_DIR): the site in site/
# (index.html beside the game's .js, .wasm and .data) and fila-banheiro-web.zip (the same
# files, index.html at its root, as game sites take uploads). Installs what is missing, gets
# the library's source (the same checked tarball as the Windows build), builds it once with
# emcc (kept in the build folder), then the game from the same src/ and the same generator as
# on Linux, on our driver set in web/.
#   web.sh --whole-asyncify   the same game with the whole program instrumented for Asyncify
#                             instead of the functions that yield, into whole-asyncify/ (only
#                             for the benchmark's comparison of sizes)
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
"$top/scripts/install-deps.sh" play web
out=${WEB_BUILD_DIR:-$top/build-web}
mkdir -p "$out"
out=$(cd "$out" && pwd)
# Debian's emscripten finds its JavaScript tools (acorn) through Debian's node path, which a
# node from elsewhere does not search.
export NODE_PATH=${NODE_PATH:+$NODE_PATH:}/usr/share/nodejs
# Only what a browser can have: no X, no sound system, no modules. The checks the library's
# configure runs by starting a test program cannot run when cross-compiling to the web: their
# results are given.
library=$("$top/scripts/allegro-build.sh" web "$out" --compiler emcc -- emcmake cmake \
  -DWANT_X11=OFF -DWANT_ALSA=OFF -DWANT_OSS=OFF -DWANT_JACK=OFF -DWANT_SGIAUDIO=OFF \
  -DWANT_MODULES=OFF -DRT_LIBRARY=c -DALLEGRO_USE_CONSTRUCTOR=1)

# The generator runs here and writes the very bytes the Linux game loads.
cmake -S "$top" -B "$out/host" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBUILD_TESTING=OFF >/dev/null
cmake --build "$out/host" -j"$(nproc)" --target gerador

game=$out/game site=$out/site zip=$out/fila-banheiro-web.zip whole=OFF
if [ "${1:-}" = --whole-asyncify ]; then
  game=$out/whole-asyncify site=$out/whole-asyncify/site zip=$out/whole-asyncify/site.zip whole=ON
fi
emcmake cmake -S "$top/web" -B "$game" -DCMAKE_BUILD_TYPE=Release -DALLEGRO_PREFIX="$library" \
  -DGERADOR="$out/host/tools/gerador" -DSITE="$site" -DZIP="$zip" -DASYNCIFY_INTEIRO=$whole \
  >/dev/null
cmake --build "$game" -j"$(nproc)"
[ $whole = OFF ] || exit 0
echo "web: $out/fila-banheiro-web.zip"
echo "web: to play it here, serve the site and open http://127.0.0.1:8000/ in a browser:"
echo "  python3 -m http.server --bind 127.0.0.1 --directory \"$out/site\" 8000"
