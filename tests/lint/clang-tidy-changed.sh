#!/usr/bin/env bash
# Runs clang-tidy (checks in .clang-tidy) over the C++ files a change touches, every commit of it:
# - OSTRANE_TIDY_BASE when set: the files changed since that commit;
# - on a branch that main does not hold: every file the branch changed (since its merge base);
# - on main itself (a developer's, or the fresh clone of the submitted main CI makes): the files
#   the last commit changed against its first parent. A branch is checked whole before it is
#   merged (by the rule above). Checking main's whole pushed range is left out on purpose: a
#   merged branch of 70 files costs about 35 processor-minutes (half a minute a file), more than
#   CI's budget has room for, and CI's clone cannot tell which commits the push brought.
# Only those files' own translation units are analysed,
# and findings are reported only in those files, so a typical commit costs seconds, not the
# whole tree. clang-tidy 16 (CLANG_TIDY names another), the version of the compiler we build
# with: older ones misread some of our C++20. Exits 77 (skipped) outside a git checkout or
# without it.
# Usage: clang-tidy-changed.sh <repository> <build folder>
set -euo pipefail
root=$(cd "$1" && pwd)
build=$(cd "$2" && pwd)
tidy=${CLANG_TIDY:-clang-tidy-16}
command -v "$tidy" > /dev/null || { echo "$tidy is not installed"; exit 77; }
cd "$root"
git rev-parse --git-dir > /dev/null 2>&1 || { echo "not a git checkout"; exit 77; }
tidy_base() {
    if [[ -n ${OSTRANE_TIDY_BASE:-} ]]; then
        echo "$OSTRANE_TIDY_BASE"
        return
    fi
    local main
    for main in main origin/main; do
        if git rev-parse --verify -q "$main^{commit}" > /dev/null && ! git merge-base --is-ancestor HEAD "$main"; then
            git merge-base HEAD "$main"
            return
        fi
    done
    echo "HEAD^1"
}
base=$(tidy_base)
if ! git rev-parse --verify -q "$base^{commit}" > /dev/null; then
    echo "no commit $base to compare with"
    exit 77
fi

mapfile -t changed < <(git diff --name-only --diff-filter=d "$base"...HEAD -- 'src/*.cpp' 'src/*.h' 'tests/*.cpp' 'tests/*.h' 'benchmarks/*.cpp' 'benchmarks/*.h')
units=()
headers=()
for file in "${changed[@]}"; do
    case $file in
    *.cpp) units+=("$root/$file") ;;
    *.h)
        headers+=("$root/$file")
        [[ -e $root/${file%.h}.cpp ]] && units+=("$root/${file%.h}.cpp")
        ;;
    esac
done
if ((${#units[@]} == 0)); then
    echo "no C++ translation unit changed since $base"
    exit 0
fi
mapfile -t units < <(printf '%s\n' "${units[@]}" | sort -u)

# clang reads the build's compile commands without g++'s own flags, and without the test
# runners' g++ precompiled headers (it would try to read them as its own).
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# A source compiled inside a batch is analysed through its batch's command.
python3 "$(dirname "$0")/unbatched-commands.py" "$root" "$build/compile_commands.json" "$work/unbatched.json"
sed -e 's/ -fcoroutines//g' -e 's/ -Winvalid-pch -include [^ ]*cmake_pch\.hxx//g' \
    "$work/unbatched.json" > "$work/compile_commands.json"
listed=()
for unit in "${units[@]}"; do
    if grep -qF "\"file\": \"$unit\"" "$work/compile_commands.json"; then
        listed+=("$unit")
    else
        echo "not in this build, not analysed: ${unit#"$root"/}"
    fi
done
((${#listed[@]})) || exit 0

# Findings count in the changed files only: their own units and the changed headers.
filter='^$'
if ((${#headers[@]})); then
    filter="^($(printf '%s\n' "${headers[@]}" | sed 's/[.[\*^$()+?{|]/\\&/g' | paste -sd '|'))\$"
fi
echo "clang-tidy on ${#listed[@]} translation units changed since $base"
printf '%s\n' "${listed[@]}" | xargs -P 4 -n 1 "$tidy" -p "$work" --quiet --header-filter="$filter" \
    --extra-arg=-Wno-unknown-warning-option
