#!/usr/bin/env bash
# Installs what is missing, builds Ostrane and starts it. Extra arguments go to CMake, e.g.
#   scripts/run-app.sh -DOSTRANE_API_BASE_URL=http://127.0.0.1:8080/v1
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${OSTRANE_BUILD_DIR:-$root/build/release}

"$root/scripts/install-dependencies.sh"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DOSTRANE_BUILD_TESTS=OFF "$@"
cmake --build "$build" --target ostrane
exec "$build/bin/ostrane"
