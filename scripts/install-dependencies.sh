#!/usr/bin/env bash
# Installs everything Ostrane needs to build, run and test on Debian 12. Safe to run again.
set -euo pipefail

packages=(
    # toolchain
    build-essential cmake ninja-build ccache mold pkg-config git openssl
    # Qt 6.4 and the libraries on top of it
    qt6-base-dev qt6-declarative-dev qt6-websockets-dev qt6-multimedia-dev qt6-svg-dev qt6-httpserver-dev
    qt6-l10n-tools libqt6opengl6-dev qcoro-qt6-dev libsecret-1-dev
    # Ed25519 signatures of the update feed and its packages
    libsodium-dev
    qml6-module-qtquick qml6-module-qtquick-controls qml6-module-qtquick-templates qml6-module-qtquick-layouts
    qml6-module-qtquick-window qml6-module-qtqml-workerscript qml6-module-qtquick-shapes qml6-module-qttest
    qt6-qpa-plugins
    # lint: clang-tidy of the compiler's version (16; 14 misreads some of our C++20), clang-format
    # (14, which formats the tree), and the type information of QtQml and its models that qmllint reads
    clang-tidy-16 clang-format qml6-module-qtqml qml6-module-qtqml-models
    # the sanitizer build's compiler and the decoders' fuzz targets (clang with its sanitizer and
    # libFuzzer runtimes), and the one-definition check over the objects' debug information
    # (llvm-dwarfdump, Python)
    clang-16 libclang-rt-16-dev llvm-16 python3
    # time-zone rules (server dates by calendar day) and Unicode properties (phone numbers)
    tzdata libicu-dev
    # media rooms: WebRTC on GStreamer, the signalling protocol's protobuf, a sound server for tests
    libgstreamer1.0-dev libgstreamer-plugins-base1.0-dev libgstreamer-plugins-bad1.0-dev gstreamer1.0-tools
    gstreamer1.0-plugins-base gstreamer1.0-plugins-good gstreamer1.0-plugins-bad gstreamer1.0-pulseaudio
    gstreamer1.0-nice libnice-dev protobuf-compiler libprotobuf-dev pulseaudio pulseaudio-utils
    # the desktop's sound server's client library (device lists, defaults, changes)
    libpulse-dev
    # Opus, which the call's own encoder and decoder elements code with
    libopus-dev
    # the X11 protocol's C binding (global hot keys on the display's connection)
    libxcb1-dev
    # desktop services the app talks to, and what the tests run them with
    dbus dbus-x11 gnome-keyring libsecret-tools xvfb xauth
    # the desktop's address book service, which a test runs for real
    evolution-data-server
    # benchmarks and end-to-end tests: finding the app's window, real key presses
    xdotool
    # the test library prints every thread's stack of a test function that hangs
    gdb
    # the benchmark's peer softphone, whose loopback call an active call of ours is measured beside
    linphone-cli
    # the installed app's checks: the desktop's validators of its entry and metadata, the Debian
    # package's checker, a trace of the installed program's writes
    desktop-file-utils appstream lintian strace file
    # fonts and icons the UI uses
    fonts-inter fonts-material-design-icons-iconfont fonts-dejavu-core
)

# One query for all of them: a query per package cost more CPU time than the rest of this script.
installed=" $(dpkg-query -W -f='${db:Status-Status} ${Package}\n' "${packages[@]}" 2>/dev/null |
    awk '$1 == "installed" { printf "%s ", $2 }' || true)"
missing=()
for package in "${packages[@]}"; do
    [[ $installed == *" $package "* ]] || missing+=("$package")
done
if ((${#missing[@]})); then
    sudo_cmd=()
    [[ $(id -u) -eq 0 ]] || sudo_cmd=(sudo)
    "${sudo_cmd[@]}" apt-get update -q
    DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}"
fi

# The realtime and media room services' official JavaScript clients: the test peers that hold the
# stand-ins to the real protocols (tests/support/*-peer, each installed into its node_modules).
if ! command -v node >/dev/null; then
    sudo_cmd=()
    [[ $(id -u) -eq 0 ]] || sudo_cmd=(sudo)
    "${sudo_cmd[@]}" apt-get update -q
    DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -q --no-install-recommends nodejs npm
fi
for peer in "$(cd "$(dirname "$0")/.." && pwd)"/tests/support/{realtime,media}-peer; do
    if [[ ! -f "$peer/node_modules/.package-lock.json" || "$peer/package-lock.json" -nt "$peer/node_modules/.package-lock.json" ]]; then
        (cd "$peer" && npm ci --no-audit --no-fund --loglevel=error)
    fi
done
