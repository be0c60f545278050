# The one compiler of the project, sourced by the scripts that build: the test command (and so
# CI) checks the code with it under warnings as errors, and the app a person runs and the
# benchmarks measure are built with it, so no build meets a warning the checks have not seen.
# shellcheck shell=bash
ostrane_compiler=clang++-16
