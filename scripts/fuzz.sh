#!/usr/bin/env bash
# The fuzz targets (fuzz/): builds them with clang's libFuzzer in build/fuzz and runs them.
#   scripts/fuzz.sh                 a short fixed number of runs of every target (./test does this)
#   scripts/fuzz.sh TARGET [ARGS]   one target for as long as libFuzzer's ARGS say (docs/fuzzing.md)
# New inputs go to build/fuzz/corpus/TARGET/; the seeds (fuzz/seeds/ and our own asset files)
# are only read.
set -euo pipefail
cd "$(dirname "$0")/.."
ROOT=$PWD
BUILD=${MERRYDEN_FUZZ_BUILD:-$ROOT/build/fuzz} # another folder keeps a running build untouched
SMOKE_RUNS=${MERRYDEN_FUZZ_RUNS:-300}

# Seed folders of each target: small files of our own.
seeds() {
    case "$1" in
    level_file) echo "$ROOT/assets/data" ;;
    level_source) echo "$ROOT/levels" ;;
    save_file) echo "$ROOT/fuzz/seeds/save_file" ;;
    sheet) echo "$ROOT/fuzz/seeds/sheet" ;;
    layout) echo "$ROOT/assets/merrydenUI" ;;
    font) echo "$ROOT/fuzz/seeds/font" ;;
    image) echo "$ROOT/tests/engine_ui/data" ;;
    sound) echo "$ROOT/fuzz/seeds/sound" ;;
    script) echo "$ROOT/fuzz/seeds/script" ;;
    *) echo "unknown fuzz target: $1" >&2; return 1 ;;
    esac
}
TARGETS=(level_file level_source save_file sheet layout font image sound script)

# MERRYDEN_FUZZ_BUILT=1 skips the build (several targets started at once share one).
if [ "${MERRYDEN_FUZZ_BUILT:-0}" != 1 ]; then
    cmake -S fuzz -B "$BUILD" -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
        -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
    cmake --build "$BUILD" -j"${MERRYDEN_FUZZ_JOBS:-$(nproc 2>/dev/null || echo 2)}" >/dev/null
fi

export ASAN_OPTIONS="detect_leaks=1:allocator_may_return_null=1:${ASAN_OPTIONS:-}"
export LSAN_OPTIONS="suppressions=$ROOT/tests/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
export SDL_AUDIODRIVER=dummy SDL_VIDEODRIVER=dummy

run() {
    local target=$1
    shift
    mkdir -p "$BUILD/corpus/$target"
    "$BUILD/fuzz_$target" "$BUILD/corpus/$target" $(seeds "$target") "$@"
}

if [ $# -gt 0 ]; then
    target=$1
    shift
    seeds "$target" >/dev/null
    run "$target" "$@"
    exit
fi

failed=()
for target in "${TARGETS[@]}"; do
    log=$BUILD/$target.log
    if run "$target" -runs="$SMOKE_RUNS" -seed=1 -max_total_time=20 -artifact_prefix="$BUILD/$target-" >"$log" 2>&1; then
        echo "fuzz $target: $(grep -o 'Done [0-9]* runs' "$log" | tail -1 || true)"
    else
        echo "fuzz $target: FAILED, see $log" >&2
        tail -30 "$log" >&2
        failed+=("$target")
    fi
done
[ ${#failed[@]} -eq 0 ] || { echo "fuzz targets that failed: ${failed[*]}" >&2; exit 1; }
