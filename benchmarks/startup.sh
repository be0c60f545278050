#!/usr/bin/env bash
# Launch-to-first-window time and resident memory of the real app binary.
# Budget: first window within 0.5 s of launch; at most 150 MiB resident.
#   benchmarks/startup.sh path/to/ostrane [runs]
# Needs an X display (scripts/benchmark.sh runs it under Xvfb).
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
