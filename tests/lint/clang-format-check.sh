#!/usr/bin/env bash
# Checks every C++ file of the project against .clang-format and lists the files that differ.
# Fix them with `clang-format -i <file>`. Exits 77 (skipped) without clang-format.
# Usage: clang-format-check.sh <repository>
set -euo pipefail
cd "$1"
format=${CLANG_FORMAT:-clang-format}
command -v "$format" > /dev/null || { echo "clang-format is not installed"; exit 77; }
if git rev-parse --git-dir > /dev/null 2>&1; then
    mapfile -t files < <(git ls-files -- '*.cpp' '*.h')
else
    mapfile -t files < <(find src tests benchmarks tools -name '*.cpp' -o -name '*.h' 2> /dev/null)
fi
# Batches of files per process, a few processes at once: one process per file spent most of the
# time starting up. A file that differs gets a "code should be clang-formatted" warning.
existing=()
for file in "${files[@]}"; do
    [[ -e $file ]] && existing+=("$file")
done
mapfile -t unformatted < <(printf '%s\0' "${existing[@]}" \
    | xargs -0 -n 64 -P 4 "$format" --dry-run 2>&1 >/dev/null \
    | sed -n 's/^\(.*\):[0-9]*:[0-9]*: warning: code should be clang-formatted.*/\1/p' | sort -u)
if ((${#unformatted[@]})); then
    echo "Not formatted by .clang-format (run clang-format -i on them):"
    printf '  %s\n' "${unformatted[@]}"
    exit 1
fi
echo "${#files[@]} files formatted"
