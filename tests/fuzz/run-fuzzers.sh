#!/usr/bin/env bash
# Builds the decoders' fuzz targets in a small build folder of their own (clang, libFuzzer,
# AddressSanitizer, UndefinedBehaviorSanitizer), runs every kept crash input of each target
# once, then fuzzes all targets at the same time for a bounded time each, starting from the
# seed corpora. New inputs go to the build folder, never into the checkout; a crash leaves its
# input under <build>/crashes: add it to regressions/<target>/ with the fix.
#   run-fuzzers.sh [build folder]   OSTRANE_FUZZ_SECONDS (default 10) per target
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=${1:-$here/../../build/fuzz}
seconds=${OSTRANE_FUZZ_SECONDS:-10}
compiler=${OSTRANE_FUZZ_CXX:-$(command -v clang++-16 || command -v clang++)}

cmake -S "$here/project" -B "$build" -G Ninja -DCMAKE_CXX_COMPILER="$compiler" >/dev/null
cmake --build "$build"

export ASAN_OPTIONS="detect_leaks=1:${ASAN_OPTIONS:-}"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1:${UBSAN_OPTIONS:-}"
mkdir -p "$build/crashes"
status=0
pids=()
names=()
for binary in "$build"/fuzz_*; do
    [[ -x $binary && -f $binary ]] || continue
    name=$(basename "$binary")
    kept=("$here/regressions/$name"/*)
    if [[ -e ${kept[0]} ]] && ! "$binary" "${kept[@]}" >"$build/$name.regressions.log" 2>&1; then
        echo "$name: a kept crash input fails again (see $build/$name.regressions.log)"
        status=1
    fi
    mkdir -p "$build/corpus/$name"
    "$binary" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -max_len=65536 -print_final_stats=1 \
        -artifact_prefix="$build/crashes/$name-" "$build/corpus/$name" "$here/corpus/$name" \
        >"$build/$name.log" 2>&1 &
    pids+=($!)
    names+=("$name")
done
for i in "${!pids[@]}"; do
    if wait "${pids[$i]}"; then
        echo "${names[$i]}: $(grep -m1 -o 'stat::number_of_executed_units: *[0-9]*' "$build/${names[$i]}.log" | grep -o '[0-9]*$') runs, no finding"
    else
        echo "${names[$i]}: FOUND A FAULT"
        tail -n 40 "$build/${names[$i]}.log"
        status=1
    fi
done
((${#names[@]})) || { echo "no fuzz target was built"; exit 1; }
exit $status
