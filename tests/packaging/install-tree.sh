#!/usr/bin/env bash
# Installs the build into a fresh prefix, as `cmake --install` does for a person, and checks what
# landed there: the program and what it loads in lib/ostrane with bin/ostrane linking to it, the
# desktop entry, the metadata and the icons; no library search path, and no text file naming the
# build or the checkout.
#   install-tree.sh <build folder> <prefix> <source folder>
set -euo pipefail
build=$1 prefix=$2 source=$3
rm -rf "$prefix"
cmake --install "$build" --prefix "$prefix" --strip >/dev/null

status=0
fail() { echo "FAIL: $*"; status=1; }
for file in lib/ostrane/ostrane lib/ostrane/ostrane_app.so lib/ostrane/ostrane_media.so \
    lib/ostrane/ostrane-bundle.json share/applications/ostrane.desktop \
    share/icons/hicolor/scalable/apps/ostrane.svg share/doc/ostrane/copyright \
    share/doc/ostrane/changelog.Debian.gz; do
    [[ -f $prefix/$file ]] || fail "$file is not installed"
done
for size in 16 22 24 32 48 64 128 256 512; do
    png=$prefix/share/icons/hicolor/${size}x${size}/apps/ostrane.png
    [[ $(file -b "$png" 2>/dev/null) == "PNG image data, $size x $size, "* ]] || fail "no $size-pixel icon: $(file -b "$png" 2>&1)"
done
compgen -G "$prefix/share/metainfo/*.metainfo.xml" >/dev/null || fail "no AppStream metadata"
[[ -L $prefix/bin/ostrane && $(readlink "$prefix/bin/ostrane") == ../lib/ostrane/ostrane ]] ||
    fail "bin/ostrane is not a relative link to the program"
[[ -x $prefix/bin/ostrane ]] || fail "bin/ostrane does not lead to a program"

for elf in "$prefix"/lib/ostrane/ostrane "$prefix"/lib/ostrane/*.so; do
    if readelf -d "$elf" | grep -qE 'R(UN)?PATH'; then
        fail "$(basename "$elf") keeps a library search path: $(readelf -d "$elf" | grep -E 'R(UN)?PATH')"
    fi
done
# No installed text file (the desktop entry, the metadata, the bundle file) names the build or the
# checkout, in the folders' own names or as a symbolic link might spell them; that the programs
# look nothing up there is tst_InstalledAppStarts's to see.
for folder in "$build" "$source" "$(realpath "$build")" "$(realpath "$source")"; do
    if named=$(grep -rlIF -- "$folder/" "$prefix"); then
        fail "installed files name $folder: $named"
    fi
done
exit $status
