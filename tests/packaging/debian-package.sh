#!/usr/bin/env bash
# Makes the Debian package with the build's CPack settings and checks it: it holds exactly the
# files the install rules put into the prefix (under /usr), its dependencies were read from the
# libraries it links (dpkg-shlibdeps) beside those it names, and lintian reports no error. It is
# compressed with gzip here, for a fifth of xz's processor time on the same files.
#   debian-package.sh <build folder> <installed prefix>
set -euo pipefail
build=$1 prefix=$2
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
cpack --config "$build/CPackConfig.cmake" -G DEB -B "$out" -D CPACK_DEBIAN_COMPRESSION_TYPE=gzip >"$out/cpack.log" 2>&1 || { cat "$out/cpack.log"; exit 1; }
debs=("$out"/*.deb)
[[ ${#debs[@]} -eq 1 && -f ${debs[0]} ]] || { echo "FAIL: cpack made no single package"; cat "$out/cpack.log"; exit 1; }
deb=${debs[0]}

status=0
# Files and links, not folders; the package's paths are ./usr/..., the prefix's ./...
packaged=$(dpkg-deb --fsys-tarfile "$deb" | tar -t -v | awk '$1 !~ /^d/ { print $6 }' | sed 's|^\./usr/||' | sort)
installed=$(cd "$prefix" && find . ! -type d | sed 's|^\./||' | sort)
if [[ $packaged != "$installed" ]]; then
    echo "FAIL: the package and the install differ (< package, > install):"
    diff <(echo "$packaged") <(echo "$installed") || true
    status=1
fi

depends=$(dpkg-deb -f "$deb" Depends)
for needed in libqt6core6 libqt6quick6 libgstreamer1.0-0 libsecret-1-0 qml6-module-qtquick-controls gstreamer1.0-nice; do
    [[ ", $depends," == *", $needed "* || ", $depends," == *", $needed,"* ]] || { echo "FAIL: the package does not depend on $needed"; status=1; }
done

if ! lintian --fail-on error --tag-display-limit 0 "$deb" >"$out/lintian.log" 2>&1; then
    echo "FAIL: lintian reports errors:"
    status=1
fi
grep -E '^[EW]: ' "$out/lintian.log" || true
echo "$(basename "$deb"): $(stat -c %s "$deb") bytes, $(echo "$packaged" | wc -l) files"
exit $status
