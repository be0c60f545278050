# Sourced by the test and CI scripts: cpu_time_report LABEL START prints the CPU time this shell's
# finished children used (every build and test step) and the wall time since START (seconds
# since the epoch). bash's `times` must run in the shell itself: in a pipe it would run in a
# fresh subshell that has no children yet.
cpu_time_report() {
    local label=$1 start=$2 figures
    figures=$(mktemp)
    times >"$figures"
    awk -v label="$label" -v wall=$(($(date +%s) - start)) 'NR == 2 {
        split($1, u, /[ms]/); split($2, s, /[ms]/)
        user = u[1] + u[2] / 60; kernel = s[1] + s[2] / 60
        printf "%s: %.1f min (user %.1f, system %.1f) in %.1f min of wall time\n", label, user + kernel, user, kernel, wall / 60
    }' "$figures"
    rm -f "$figures"
}
