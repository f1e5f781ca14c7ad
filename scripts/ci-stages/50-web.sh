#!/usr/bin/env bash
# The web page: builds it (frontends/web/build.sh), then the browser test plays it in headless chromium and
# compares it with the native program, and tries it as a visitor and an embedding site would;
# prints the page's file sizes and its processor use at two window sizes.
set -euo pipefail
cd "$(dirname "$0")/../.."
build=$(pwd)/${WEB_BUILD_DIR:-build-web}
INTRO_WERROR=ON bash frontends/web/build.sh "$build"
(cd frontends/web/test && npm ci --no-audit --no-fund --loglevel=error)
export INTRO_PAGE_DIR="$build/wasm/page" INTRO="${INTRO_NATIVE_BUILD:-$build/native}/intro"
(cd frontends/web/test && node --test *.test.mjs)
node frontends/web/test/measure.mjs 5
node frontends/web/test/measure.mjs 5 1920x1080 | tail -1
