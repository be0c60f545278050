#!/usr/bin/env bash
# Installs what is missing, builds Ostrane with AddressSanitizer and UndefinedBehaviorSanitizer
# and runs every test: offscreen, inside a private D-Bus session with its own Secret Service,
# under a virtual X server for the tests that need real windows.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
# clang 16 builds this code in about four fifths of GCC's CPU time; OSTRANE_TEST_CXX=g++ builds
# with GCC instead. Each compiler has a build folder of its own: changing a configured folder's
# compiler starts its cache afresh.
# shellcheck source=scripts/compiler.sh
source "$root/scripts/compiler.sh"
compiler=${OSTRANE_TEST_CXX:-$ostrane_compiler}
build=${OSTRANE_TEST_BUILD_DIR:-$root/build/sanitize-$(basename "$compiler")}
start=$(date +%s)

"$root/scripts/install-dependencies.sh"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DOSTRANE_SANITIZE=ON -DCMAKE_CXX_COMPILER="$compiler"
# While working on one area, OSTRANE_BUILD_TARGETS="tests_history ostrane" builds only those.
# shellcheck disable=SC2086
cmake --build "$build" ${OSTRANE_BUILD_TARGETS:+--target $OSTRANE_BUILD_TARGETS}

# The runtime follows __tls_get_addr to note each thread's blocks of a plugin's thread-local
# variables, and guesses a block's size from 16 bytes it takes for a header of glibc 2.19 when
# the block begins 16 bytes into a page; under its own allocator those bytes are its chunk
# header, the noted block lies at a small address, and the leak check at exit faults in its
# thread-stopping tracer ("Tracer caught signal 11"). The leak check finds those blocks without
# it (it counts what the dynamic loader allocates as reachable): tests/sanitizers shows both.
# A freed block stays poisoned, and a use after its free is caught, until 64 MB more has been
# freed after it: seconds of a view test's work, far more than the deferred deletes and queued
# calls a dangling pointer lives through. The default of 256 MB is more than most test processes
# free in all: nothing was reused, and each faulted in fresh pages and their shadow for all of it
# (a view test spent up to 40 % more processor time, a third of it in the kernel).
# What the caller sets comes last, so it wins.
export ASAN_OPTIONS="detect_leaks=1:strict_init_order=1:detect_stack_use_after_return=0:intercept_tls_get_addr=0:quarantine_size_mb=64:${ASAN_OPTIONS:-}"
export LSAN_OPTIONS="suppressions=$root/tests/sanitizers/lsan.supp:print_suppressions=0:${LSAN_OPTIONS:-}"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1:suppressions=$root/tests/sanitizers/ubsan.supp:${UBSAN_OPTIONS:-}"

# shellcheck source=scripts/cpu-time.sh
source "$root/scripts/cpu-time.sh"
cpu_time_report "CPU time of the set-up and build" "$start"

cd "$build"
# Two runners more than the machine has cores, as ninja builds: most tests spend much of their
# time waiting on a timer, a socket or the sound server (a run on two cores kept them about half
# busy), and the few that time what they hear or see run alone (RUN_SERIAL).
exec xvfb-run -a -s "-screen 0 1920x1080x24" \
    dbus-run-session -- "$root/tests/support/with-secret-service.sh" \
    ctest --output-on-failure --no-tests=error -j "$(($(nproc) + 2))" "$@"
