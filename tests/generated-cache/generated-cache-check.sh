#!/usr/bin/env bash
# Runs the generated code's cache in two checkouts of a small module, sharing one cache, and
# checks what it writes against what the real generators write in the same checkout:
#   a first run in one checkout stores what the generator wrote;
#   the other checkout gets the same outputs with its own paths, without running the generator;
#   a change to a file the generator read (an included header, the module's type description)
#   runs the generator again.
# qmlcachegen declares registers in an order that varies from run to run (the helper sorts them):
# its output is compared line by line, in sorted order.
#   rcc writes the same bytes in both checkouts.
#     generated-cache-check.sh <build>/generators
set -euo pipefail
generators=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export OSTRANE_GEN_CACHE_DIR=$work/cache
real() { sed -n "s/^$1=//p" "$generators/generators.conf"; }
moc=$(real moc)
qmlcachegen=$(real qmlcachegen)
rcc=$(real rcc)
failures=0
# Each generator through a script that counts its runs: a hit is a run that never reached it.
mkdir -p "$work/bin"
for tool in moc qmlcachegen; do
    printf '#!/bin/sh\necho %s >>"%s/runs"\nexec "%s" "$@"\n' "$tool" "$work" "$(real $tool)" >"$work/bin/$tool"
    chmod +x "$work/bin/$tool"
done
touch "$work/runs"
runs() { wc -l <"$work/runs"; }
fail() {
    echo "FAIL: $*"
    failures=$((failures + 1))
}

# checkout <name>: a checkout of the module, with the helper in its build folder.
checkout() {
    local root=$work/$1
    mkdir -p "$root/src" "$root/build/gen" "$root/build/out" "$root/build/qml"
    cat >"$root/src/Base.h" <<'HEADER'
#pragma once
#include <QObject>
class Base : public QObject
{
    Q_OBJECT
};
HEADER
    cat >"$root/src/Widget.h" <<'HEADER'
#pragma once
#include "Base.h"
class Widget : public Base
{
    Q_OBJECT
    Q_PROPERTY(int size READ size CONSTANT)
public:
    int size() const { return 1; }
};
HEADER
    printf 'import QtQml\nQtObject { property int size: 2 * 3 }\n' >"$root/src/Main.qml"
    printf 'module Shop\nMain 1.0 Main.qml\n' >"$root/build/qml/qmldir"
    printf 'import QtQuick.tooling 1.2\nModule {}\n' >"$root/build/qml/shop.qmltypes"
    printf '<RCC><qresource prefix="/"><file alias="Main.qml">%s</file></qresource></RCC>\n' \
        "$root/src/Main.qml" >"$root/build/shop.qrc"
    cp "$generators/ostrane-generated-cache" "$root/build/gen/"
    for tool in moc qmlcachegen rcc; do
        ln -sf ostrane-generated-cache "$root/build/gen/$tool"
    done
    printf 'root=%s\nbuild=%s\nmoc=%s\nqmlcachegen=%s\nrcc=%s\n' "$root" "$root/build" "$work/bin/moc" "$work/bin/qmlcachegen" "$rcc" \
        >"$root/build/gen/generators.conf"
}

moc_arguments() {
    local root=$work/$1
    printf '%s\n' -I"$root/src" -I"$(dirname "$(real moc)")" --output-json -o "$root/build/out/$2.cpp" \
        --output-dep-file "$root/src/Widget.h"
}
# same <what> <file> <reference>: the helper's output is the real generator's, byte for byte.
same() {
    cmp -s "$2" "$3" || fail "$1: $(basename "$2") differs from the generator's"
}
# ran <what> <expected runs> <runs before>: the generator ran as often as expected.
ran() {
    local now
    now=$(runs)
    ((now - $3 == $2)) || fail "$1: the generator ran $((now - $3)) times, expected $2"
}
# run_both <tool> <real program> <arguments function> <checkout> <case> <expected runs>: the
# helper writes the "cached" outputs, running the generator as often as expected, and the real
# program the "reference" ones beside them.
run_both() {
    local tool=$1 real=$2 arguments_of=$3 name=$4 case=$5 before
    before=$(runs)
    mapfile -t arguments < <("$arguments_of" "$name" cached)
    if ! "$work/$name/build/gen/$tool" "${arguments[@]}"; then
        fail "$tool $case: the helper failed"
        return 1
    fi
    ran "$tool $case" "$6" "$before"
    mapfile -t arguments < <("$arguments_of" "$name" reference)
    "$real" "${arguments[@]}"
}
# check_moc <checkout> <case> <expected runs of moc>
check_moc() {
    local root=$work/$1 case=$2
    run_both moc "$moc" moc_arguments "$1" "$2" "$3" || return
    same "moc $case" "$root/build/out/cached.cpp" "$root/build/out/reference.cpp"
    same "moc $case" "$root/build/out/cached.cpp.json" "$root/build/out/reference.cpp.json"
    same "moc $case" "$root/build/out/cached.cpp.d" <(sed 's/reference\.cpp:/cached.cpp:/' "$root/build/out/reference.cpp.d")
}
qml_arguments() {
    local root=$work/$1
    printf '%s\n' --resource-path /Shop/Main.qml -i "$root/build/qml/qmldir" --resource "$root/build/shop.qrc" \
        -o "$root/build/out/$2_qml.cpp" "$root/src/Main.qml"
}
# check_qmlcachegen <checkout> <case> <expected runs of qmlcachegen>
check_qmlcachegen() {
    local root=$work/$1 case=$2
    run_both qmlcachegen "$qmlcachegen" qml_arguments "$1" "$2" "$3" || return
    same "qmlcachegen $case" <(sort "$root/build/out/cached_qml.cpp") \
        <(sed 's/reference_qml/cached_qml/g' "$root/build/out/reference_qml.cpp" | sort)
}

checkout first
checkout second
check_moc first "first run" 1
check_moc second "other checkout" 0
check_qmlcachegen first "first run" 1
check_qmlcachegen second "other checkout" 0
printf '#include <QVariant>\n' >>"$work/second/src/Base.h"
check_moc second "after an included header changed" 1
printf '// the types changed\n' >>"$work/second/build/qml/shop.qmltypes"
check_qmlcachegen second "after the module's types changed" 1
check_qmlcachegen first "back in the first checkout" 0

for name in first second; do
    "$work/$name/build/gen/rcc" --name shop -o "$work/$name/build/out/qrc_shop.cpp" "$work/$name/build/shop.qrc"
done
cmp -s "$work/first/build/out/qrc_shop.cpp" "$work/second/build/out/qrc_shop.cpp" ||
    fail "rcc: the two checkouts' outputs differ"
grep -q "$work" "$work/first/build/out/qrc_shop.cpp" && fail "rcc: the output names the checkout's folder"

((failures == 0)) || exit 1
echo "all passed"
