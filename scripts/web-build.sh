#!/usr/bin/env bash
# Builds the browser version into build/web/site/ (index.html, merryden.js, .wasm, .data and the
# licences): the toolchain first (scripts/web-toolchain.sh, once per machine), then emcmake.
# Exit status 3 when the toolchain cannot be installed here, 1 when the build fails.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/deps.sh
status=0
cache=$(scripts/web-toolchain.sh | tail -1) || status=$?
[ "$status" -eq 0 ] || exit "$status"
export NODE_PATH=/usr/share/nodejs # emcc's optimiser needs acorn from there
emcmake cmake -S . -B build/web -DCMAKE_BUILD_TYPE=Release -DMERRYDEN_WEB_CACHE="$cache" >&2
cmake --build build/web -j"$(merryden_jobs)" >&2
echo "$PWD/build/web/site"
