#!/usr/bin/env bash
# Builds the Debian package from a clean tree: the program alone, built
# afresh in build/package, then packed by CPack. The package lands in build/;
# its path is printed.
# Install it with: sudo apt install ./build/prentalo_<version>_amd64.deb
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh --package
dir=build/package
rm -rf "$dir"
cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=Release -DPRENTALO_TESTS=OFF -DPRENTALO_BENCH=OFF >/dev/null
cmake --build "$dir" --parallel >&2
(cd "$dir" && cpack -G DEB >&2)
rm -f build/prentalo_*.deb
cp "$dir"/prentalo_*.deb build/
ls build/prentalo_*.deb
