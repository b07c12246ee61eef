#!/usr/bin/env bash
# docs/map.png: the whole world map (a record with 50 levels passed) at half size, stacked from
# offscreen screenshots of the software renderer. Run after changing the map's art or layout.
set -euo pipefail
cd "$(dirname "$0")/.."
cmake -S . -B build/test -DCMAKE_BUILD_TYPE=Debug -DMERRYDEN_SANITIZE=ON >/dev/null
cmake --build build/test -j"$(nproc)" --target test_platform
(cd build/test && SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy \
    tests/test_platform --gtest_filter='MapScreenshotTest.TilesJoinWithoutSeamsAndTheWholeMapIsPictured' >/dev/null)
cp build/test/map-whole.png docs/map.png
echo "docs/map.png written"
