#!/usr/bin/env bash
# Sets up a fresh Debian 12 machine, builds, and opens the sample unit.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
scripts/build.sh -DPRENTALO_TESTS=OFF -DPRENTALO_BENCH=OFF
exec build/shell/prentalo "${1:-examples/Sample.pas}"
