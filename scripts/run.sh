#!/usr/bin/env bash
# Sets up a fresh Debian 12 machine, builds the program, and opens the
# sample unit (or FILE). A build/ that scripts/test.sh set up keeps its
# tests: only the program is built here.
# Usage: scripts/run.sh [FILE]
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
options=()
[[ -f build/CMakeCache.txt ]] || options=(-DPRENTALO_TESTS=OFF -DPRENTALO_BENCH=OFF)
BUILD_TARGET=prentalo scripts/build.sh "${options[@]}"
exec build/shell/prentalo "${1:-examples/Sample.pas}"
