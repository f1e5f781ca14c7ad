#!/usr/bin/env bash
# Builds the web page in one command: first, natively, the font tool, the built-in show's payload
# and the native program (which the browser test compares the page with), then the page with
# emscripten.
#   frontends/web/build.sh [BUILD_DIR]      (default: build-web; the page lands in BUILD_DIR/wasm/page)
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
out=$(realpath -m "${1:-$root/build-web}")
jobs=$(nproc)
werror=${INTRO_WERROR:-OFF}  # ON: warnings are errors (scripts/test.sh sets it)
# emscripten's JavaScript optimiser needs Debian's acorn.
export NODE_PATH="${NODE_PATH:+$NODE_PATH:}/usr/share/nodejs"

# INTRO_NATIVE_BUILD names a native build to use instead of making one (scripts/test.sh passes
# its main build).
native=${INTRO_NATIVE_BUILD:-$out/native}
if [ -z "${INTRO_NATIVE_BUILD:-}" ]; then
  cmake -S "$root" -B "$native" -G Ninja -DCMAKE_BUILD_TYPE=Release -DINTRO_TESTS=OFF \
    -DINTRO_LIVE=OFF -DINTRO_WERROR="$werror" >/dev/null
fi
cmake --build "$native" -j"$jobs" --target fontgen intro

# The built-in show's payload, made by the native build from its sources (builtin_show/).
builtin_bin="$native/generated/builtin_show.bin"
[ -f "$builtin_bin" ] || { echo "frontends/web/build.sh: the native build made no $builtin_bin" >&2; exit 1; }

emcmake cmake -S "$root" -B "$out/wasm" -G Ninja -DCMAKE_BUILD_TYPE=Release -DINTRO_WERROR="$werror" \
  -DINTRO_FONTGEN="$native/fontgen" -DINTRO_BUILTIN_SHOW_BIN="$builtin_bin" >/dev/null
cmake --build "$out/wasm" -j"$jobs" --target intro_web
echo "web page: $out/wasm/page (serve it with: python3 -m http.server -d $out/wasm/page 8000)"
