#!/usr/bin/env bash
# Signs a release for the app's updater: writes the update feed that offers the package, and the
# feed's signature, with the release key (an Ed25519 key in a PEM file, made once with
# `openssl genpkey -algorithm ed25519 -out release-key.pem` and kept offline).
#   scripts/sign-release.sh <package.deb> <release-key.pem> <package's https:// address> <folder> [notes]
# Writes <folder>/feed.json and <folder>/feed.json.sig, to be published at the address the build's
# OstraneUpdateFeedURL names and beside it; prints the key's public half, as the build's
# OstraneUpdatePublicKey takes it. The package's version (release-build) gives the feed's version
# and build. See docs/RELEASES.md.
set -euo pipefail
if [[ $# -lt 4 ]]; then
    echo "usage: $0 <package.deb> <release-key.pem> <package's https:// address> <folder> [notes]" >&2
    exit 2
fi
package=$1 key=$2 url=$3 folder=$4 notes=${5:-}
[[ $url == https://* ]] || { echo "$0: the updater takes a package only over HTTPS: $url" >&2; exit 2; }
version=$(dpkg-deb -f "$package" Version)
release=${version%-*} build=${version##*-}
[[ $release != "$version" && $build =~ ^[1-9][0-9]*$ ]] ||
    { echo "$0: the package's version $version is not <release>-<build>" >&2; exit 2; }
mkdir -p "$folder"
sign() { openssl pkeyutl -sign -rawin -inkey "$key" -in "$1" | base64 -w0; }
RELEASE=$release BUILD=$build NOTES=$notes URL=$url SIZE=$(stat -c %s "$package") SIGNATURE=$(sign "$package") \
    python3 -c '
import json, os
e = os.environ
print(json.dumps({"version": e["RELEASE"], "build": int(e["BUILD"]), "notes": e["NOTES"],
                  "package": {"url": e["URL"], "size": int(e["SIZE"]), "signature": e["SIGNATURE"]}}, indent=2))
' >"$folder/feed.json"
sign "$folder/feed.json" >"$folder/feed.json.sig"
openssl pkey -in "$key" -pubout -outform DER | tail -c 32 | base64 -w0
echo
