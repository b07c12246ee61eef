#!/usr/bin/env bash
# The browser test (tests/web/browser_test.js): builds the web version once (scripts/web-build.sh),
# gets playwright-core from the npm registry into the toolchain cache, and drives Debian's Chromium
# over the page. Screenshots, the console and the measured figures go to OUT_DIR.
# Exit status 77 (CTest's "skipped") with the reason when the toolchain cannot be installed here.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/deps.sh
out="${1:-build/web/out}"
skip() {
    echo "SKIPPED: the browser test cannot run here: $*"
    exit 77
}
PLAYWRIGHT_VERSION=1.66.1

status=0
site=$(scripts/web-build.sh 2>&1 | tee /dev/stderr | tail -1) || status=$?
[ "$status" -eq 3 ] && skip "the WebAssembly toolchain cannot be installed (see above)"
[ "$status" -eq 0 ] || exit 1

missing=$(merryden_missing_packages "${MERRYDEN_WEB_TEST_PACKAGES[@]}")
command -v npm >/dev/null || missing="$missing npm"
if [ -n "${missing// /}" ]; then
    [ "$(id -u)" -eq 0 ] || skip "missing Debian packages:$missing (run as root to install them)"
    DEBIAN_FRONTEND=noninteractive apt-get install -y -q $missing >&2 ||
        { apt-get update -q >&2 && DEBIAN_FRONTEND=noninteractive apt-get install -y -q $missing >&2; } ||
        skip "apt-get could not install:$missing"
fi

cache="${MERRYDEN_WEB_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/merryden-web}"
node_dir="$cache/node"
if [ ! -f "$node_dir/node_modules/playwright-core/package.json" ] ||
    ! grep -q "\"version\": \"$PLAYWRIGHT_VERSION\"" "$node_dir/node_modules/playwright-core/package.json"; then
    mkdir -p "$node_dir"
    npm install --prefix "$node_dir" --no-audit --no-fund --silent "playwright-core@$PLAYWRIGHT_VERSION" >&2 ||
        skip "npm could not install playwright-core $PLAYWRIGHT_VERSION"
fi
NODE_PATH="$node_dir/node_modules" node tests/web/browser_test.js "$site" "$out"
