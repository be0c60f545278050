#!/usr/bin/env bash
# Inside a private D-Bus session: starts a Secret Service with a fresh, unlocked keyring in a
# temporary folder, then runs the given command.
set -euo pipefail
keyrings=$(mktemp -d)
trap 'rm -rf "$keyrings"' EXIT
export XDG_DATA_HOME=$keyrings
eval "$(printf 'ostrane-tests' | gnome-keyring-daemon --unlock --components=secrets)"
export GNOME_KEYRING_CONTROL
"$@"
