#!/usr/bin/env bash
# Launch-to-first-window time and resident memory of the real app binary, signed out (nobody in
# the keychain) and signed in (a saved session restored against the stand-in API, measured by
# startup_signed_in from the same build).
# Budget: first window within 0.5 s of launch; at most 150 MiB resident.
#   benchmarks/startup.sh path/to/ostrane [runs]
# Needs an X display, a session bus and a Secret Service (scripts/benchmark.sh runs it under
# Xvfb in a private D-Bus session with its own Secret Service).
set -euo pipefail
binary=${1:?usage: startup.sh path/to/ostrane [runs]}
runs=${2:-5}
settle=${OSTRANE_BENCH_SETTLE:-2}

times=()
rss=()
for ((i = 0; i < runs; i++)); do
    start=$(date +%s%N)
    "$binary" >/dev/null 2>&1 &
    pid=$!
    until xdotool search --onlyvisible --pid "$pid" >/dev/null 2>&1; do
        kill -0 "$pid" 2>/dev/null || { echo "the app exited before showing a window" >&2; exit 1; }
        sleep 0.005
    done
    shown=$(date +%s%N)
    times+=($(((shown - start) / 1000000)))
    sleep "$settle"
    rss+=($(awk '/VmRSS/ {printf "%d", $2 / 1024}' "/proc/$pid/status"))
    kill "$pid"
    wait "$pid" 2>/dev/null || true
done

median() { printf '%s\n' "$@" | sort -n | awk '{a[NR] = $1} END {print a[int((NR + 1) / 2)]}'; }
echo "startup: first window $(median "${times[@]}") ms (median of $runs; budget 500 ms), runs: ${times[*]}"
echo "startup: resident $(median "${rss[@]}") MiB after ${settle} s (budget 150 MiB), runs: ${rss[*]}"

signed_in=${OSTRANE_BENCH_SIGNED_IN:-$(dirname "$binary")/../benchmarks/startup_signed_in}
if [[ -x "$signed_in" ]]; then
    "$signed_in" "$binary" "$runs"
else
    echo "startup: no $signed_in, so no signed-in figures" >&2
fi
