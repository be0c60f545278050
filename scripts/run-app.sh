#!/usr/bin/env bash
# Installs what is missing, builds Ostrane and starts it. Extra arguments go to CMake, e.g.
#   scripts/run-app.sh -DOSTRANE_API_BASE_URL=http://127.0.0.1:8080/v1
# With --stand-in first, it also builds the stand-in provider, starts it on loopback and starts
# a copy of the app that talks to it (and trusts its test authority, in a namespace of its own):
#   scripts/run-app.sh --stand-in
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${OSTRANE_BUILD_DIR:-$root/build/release}
stand_in=
tests=OFF
if [[ ${1:-} == --stand-in ]]; then
    stand_in=1
    tests=ON
    shift
fi

"$root/scripts/install-dependencies.sh"
# The compiler and warnings the test command checks the code with. Warnings are not errors
# here: a warning a later release of that compiler adds must not keep a person from running the
# app.
# shellcheck source=scripts/compiler.sh
source "$root/scripts/compiler.sh"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER="$ostrane_compiler" \
    -DOSTRANE_BUILD_TESTS=$tests -DOSTRANE_WERROR=OFF "$@"
cmake --build "$build" --target ostrane ${stand_in:+ostrane-stand-in}
if [[ -z $stand_in ]]; then
    exec "$build/bin/ostrane"
fi

folder=$(mktemp -d "${TMPDIR:-/tmp}/ostrane-stand-in.XXXXXX")
"$build/bin/ostrane-stand-in" --folder "$folder" serve >"$folder/stand-in.log" 2>&1 &
stand_in_pid=$!
trap 'kill "$stand_in_pid" 2>/dev/null; wait "$stand_in_pid" 2>/dev/null; rm -rf "$folder"' EXIT
for _ in $(seq 300); do
    grep -qx ready "$folder/stand-in.log" && break
    kill -0 "$stand_in_pid" 2>/dev/null || { cat "$folder/stand-in.log"; exit 1; }
    sleep 0.1
done
grep -qx ready "$folder/stand-in.log" || { echo "the stand-in did not start"; exit 1; }

# A copy of the app, its library and its calling module beside the stand-in's bundle file; the test
# authority alone in the certificate folder that copy sees.
mkdir "$folder/app" "$folder/certificates"
cp "$build/bin/ostrane" "$build/bin/ostrane_app.so" "$build/bin/ostrane_media.so" "$folder/app/"
cp "$folder/ostrane-bundle.json" "$folder/app/"
cp "$folder/ca.pem" "$folder/certificates/$(openssl x509 -hash -noout -in "$folder/ca.pem").0"

grep -E '^(api|login) ' "$folder/stand-in.log"
echo "Commands: $build/bin/ostrane-stand-in --folder $folder call +14805550123 (hangup, status, changed <kind>)"
echo "Requests are logged in $folder/stand-in.log"
unshare --user --map-current-user --mount \
    sh -c 'mount --bind "$1" /etc/ssl/certs && exec "$2"' sh "$folder/certificates" "$folder/app/ostrane"
