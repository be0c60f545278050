#!/usr/bin/env bash
# Builds an optimised tree and reports every benchmark against the app's budgets.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${OSTRANE_BENCH_BUILD_DIR:-$root/build/bench}

"$root/scripts/install-dependencies.sh"
# The compiler of the app a person runs (scripts/run-app.sh), so the figures are its code's.
# shellcheck source=scripts/compiler.sh
source "$root/scripts/compiler.sh"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_CXX_COMPILER="$ostrane_compiler"
cmake --build "$build"

for bench in $(find "$build/benchmarks" -maxdepth 1 -type f -name 'bench_*' -executable | sort); do
    echo "== $(basename "$bench")"
    QT_QPA_PLATFORM=offscreen "$bench" | grep -E '^(RESULT|     )|FAIL'
done
echo "== memory with a busy account"
xvfb-run -a -s "-screen 0 1920x1080x24" dbus-run-session -- \
    "$root/tests/support/with-secret-service.sh" "$build/benchmarks/memory_busy_account" "$build/bin/ostrane" \
    "$build/bin/ostrane-stand-in"
echo "== rest after a long call history"
xvfb-run -a -s "-screen 0 1920x1080x24" dbus-run-session -- \
    "$root/tests/support/with-secret-service.sh" "$build/benchmarks/idle_busy_account" "$build/bin/ostrane" \
    "$build/bin/ostrane-stand-in"
echo "== a storm of offers"
xvfb-run -a -s "-screen 0 1920x1080x24" dbus-run-session -- \
    "$root/tests/support/with-secret-service.sh" "$build/benchmarks/offer_storm" "$build/bin/ostrane" \
    "$build/bin/ostrane-stand-in"
echo "== startup"
xvfb-run -a -s "-screen 0 1920x1080x24" dbus-run-session -- \
    "$root/tests/support/with-secret-service.sh" "$root/benchmarks/startup.sh" "$build/bin/ostrane"
