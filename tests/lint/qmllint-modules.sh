#!/usr/bin/env bash
# Lints every QML module of src/ with qmllint as the build sees it (the built modules' type
# information and each module's own resources), warnings treated as errors. The levels of the
# warning kinds are in .qmllint.ini at the repository's root.
# Usage: qmllint-modules.sh <repository> <build folder> [area...]   (every area when none is named)
set -euo pipefail
root=$(cd "$1" && pwd)
build=$(cd "$2" && pwd)
shift 2
qmllint=${QMLLINT:-/usr/lib/qt6/bin/qmllint}
qt_qml=$(qtpaths6 --query QT_INSTALL_QML 2>/dev/null || echo /usr/lib/x86_64-linux-gnu/qt6/qml)

failed=0
while read -r area; do
    mapfile -t files < <(cd "$root/src/$area" && find . -name '*.qml' | sort)
    ((${#files[@]})) || continue
    resources=()
    for qrc in "$build/src/$area/.rcc/"*.qrc; do
        [[ -e $qrc ]] && resources+=(--resource "$qrc")
    done
    if [[ ! -e $build/qml/Ostrane/${area^}/qmldir && ${#resources[@]} -eq 0 ]]; then
        echo "qmllint: the $area module is not built in $build" >&2
        exit 1
    fi
    # qmllint reads .qmllint.ini from the folder it runs in and the folders above it.
    if ! (cd "$root/src/$area" && "$qmllint" --bare -I "$build/qml" -I "$qt_qml" "${resources[@]}" "${files[@]}"); then
        echo "qmllint: warnings in src/$area" >&2
        failed=1
    fi
done < <(if (($#)); then printf '%s\n' "$@"; else sed -n 's/^add_subdirectory(\([a-z_]*\)).*/\1/p' "$root/src/CMakeLists.txt"; fi)
exit $failed
