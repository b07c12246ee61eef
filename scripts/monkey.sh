#!/usr/bin/env bash
# A soak: N seeds of the monkey (random but plausible play, checked after every frame) on the
# test build, fresh and seasoned players by turns, three minutes of game time each. Every seed
# that finds a fault leaves its replay in build/monkey/ (play it with merryden --replay FILE).
#   scripts/monkey.sh 50            seeds 1000..1049
#   scripts/monkey.sh 50 7000       seeds 7000..7049
set -euo pipefail
cd "$(dirname "$0")/.."
count="${1:-20}"
first="${2:-1000}"
exe=build/test/merryden
[ -x "$exe" ] || { echo "monkey: build the test build first (./test)"; exit 2; }
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=0"
export LSAN_OPTIONS="suppressions=$PWD/tests/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
export SDL_AUDIODRIVER=dummy SDL_VIDEODRIVER=dummy
out=build/monkey
mkdir -p "$out"
failed=0
run_seed() {
    local seed="$1" save="fresh"
    [ $((seed % 2)) = 1 ] && save="seasoned"
    local data="$out/$seed-data"
    rm -rf "$data" && mkdir -p "$data"
    if "$exe" --offscreen --size 180x320 --monkey "$seed" --monkey-seconds 180 --monkey-save "$save" \
        --data-dir "$data" --record "$out/$seed.replay" >"$out/$seed.log" 2>&1; then
        rm -rf "$data" "$out/$seed.replay" "$out/$seed.log"
        echo "seed $seed ($save): passed"
    else
        echo "seed $seed ($save): FAILED, replay $out/$seed.replay, log $out/$seed.log"
        return 1
    fi
}
for ((seed = first; seed < first + count; seed++)); do
    run_seed "$seed" || failed=$((failed + 1))
done
echo "monkey: $((count - failed)) passed, $failed failed"
[ "$failed" = 0 ]
