#!/usr/bin/env bash
# Launch-to-first-window time, launch to the sign-in screen and resident memory of the real app
# binary, signed out (nobody in the keychain), and signed in (a saved session restored against the
# stand-in API, measured by startup_signed_in from the same build).
# Budget: first window within 0.5 s of launch; at most 150 MiB resident; no more processor time
# before the first window than an empty Qt Quick window (startup_empty_window, run in turns).
#   benchmarks/startup.sh path/to/ostrane [runs]
# Needs an X display, a session bus and a Secret Service (scripts/benchmark.sh runs it under
# Xvfb in a private D-Bus session with its own Secret Service).
set -euo pipefail
binary=${1:?usage: startup.sh path/to/ostrane [runs]}
runs=${2:-5}
settle=${OSTRANE_BENCH_SETTLE:-2}

tick_ms=$((1000 / $(getconf CLK_TCK)))
# The process's processor time so far (user and kernel, all its threads), milliseconds.
cpu_ms() { awk -v tick="$tick_ms" '{sub(/^.*\) /, ""); print ($12 + $13) * tick}' "/proc/$1/stat"; }
log=$(mktemp)
trap 'rm -f "$log"' EXIT
# Starts a program and waits for its first visible window: sets pid, start (launch, ns), shown_ms
# (launch to window) and cpu_at_window_ms (what it had spent by then). The program's log goes to
# $log, with the app's note of each screen it shows.
first_window() {
    local shown
    start=$(date +%s%N)
    QT_LOGGING_RULES=ostrane.app.root.info=true "$1" >"$log" 2>&1 &
    pid=$!
    until xdotool search --onlyvisible --pid "$pid" >/dev/null 2>&1; do
        kill -0 "$pid" 2>/dev/null || { echo "$1 exited before showing a window" >&2; exit 1; }
        sleep 0.005
    done
    cpu_at_window_ms=$(cpu_ms "$pid")
    shown=$(date +%s%N)
    shown_ms=$(((shown - start) / 1000000))
}
# Waits until the app has made its sign-in screen (nobody in the keychain): sets signin_ms, launch
# to a screen the user can act on, and cpu_at_signin_ms.
sign_in_shown() {
    until grep -q 'showing signInScreen' "$log"; do
        kill -0 "$pid" 2>/dev/null || { echo "the app ended before its sign-in screen" >&2; exit 1; }
        sleep 0.005
    done
    cpu_at_signin_ms=$(cpu_ms "$pid")
    signin_ms=$((($(date +%s%N) - start) / 1000000))
}

empty=${OSTRANE_BENCH_EMPTY_WINDOW:-$(dirname "$binary")/../benchmarks/startup_empty_window}
times=()
cpu=()
empty_cpu=()
signin=()
signin_cpu=()
rss=()
for ((i = 0; i < runs; i++)); do
    # In turns, so that the machine's load falls on both alike.
    if [[ -x "$empty" ]]; then
        first_window "$empty"
        empty_cpu+=("$cpu_at_window_ms")
        kill "$pid"
        wait "$pid" 2>/dev/null || true
    fi
    first_window "$binary"
    times+=("$shown_ms")
    cpu+=("$cpu_at_window_ms")
    sign_in_shown
    signin+=("$signin_ms")
    signin_cpu+=("$cpu_at_signin_ms")
    sleep "$settle"
    rss+=($(awk '/VmRSS/ {printf "%d", $2 / 1024}' "/proc/$pid/status"))
    kill "$pid"
    wait "$pid" 2>/dev/null || true
done

median() { printf '%s\n' "$@" | sort -n | awk '{a[NR] = $1} END {print a[int((NR + 1) / 2)]}'; }
echo "startup: first window $(median "${times[@]}") ms (median of $runs; budget 500 ms), runs: ${times[*]}"
echo "startup: sign-in screen made $(median "${signin[@]}") ms after launch, processor time by then" \
    "$(median "${signin_cpu[@]}") ms (medians of $runs), runs: ${signin[*]} / ${signin_cpu[*]}"
echo "startup: resident $(median "${rss[@]}") MiB after ${settle} s (budget 150 MiB), runs: ${rss[*]}"
if [[ ${#empty_cpu[@]} -gt 0 ]]; then
    ours=$(median "${cpu[@]}")
    theirs=$(median "${empty_cpu[@]}")
    echo "startup: processor time before the first window $ours ms, an empty Qt Quick window's $theirs ms," \
        "ratio $(awk -v a="$ours" -v b="$theirs" 'BEGIN {printf "%.2f", (b > 0 ? a / b : 0)}')" \
        "(medians of $runs; budget at most the empty window's), runs: ${cpu[*]} / ${empty_cpu[*]}"
else
    echo "startup: no $empty, so no processor time beside an empty window" >&2
fi

signed_in=${OSTRANE_BENCH_SIGNED_IN:-$(dirname "$binary")/../benchmarks/startup_signed_in}
if [[ -x "$signed_in" ]]; then
    "$signed_in" "$binary" "$runs"
else
    echo "startup: no $signed_in, so no signed-in figures" >&2
fi
