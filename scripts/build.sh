#!/usr/bin/env bash
# Configures and builds into build/ (BUILD_DIR overrides), with Ninja unless
# the folder was set up with another generator or CMAKE_GENERATOR names one.
# Usage: scripts/build.sh [CMAKE_OPTION...]; BUILD_TARGET builds one target.
set -euo pipefail
cd "$(dirname "$0")/.."
build_dir=${BUILD_DIR:-build}
generator=()
if [[ ! -f $build_dir/CMakeCache.txt && -z ${CMAKE_GENERATOR:-} ]]; then
  generator=(-G Ninja)
fi
cmake -S . -B "$build_dir" "${generator[@]}" -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@" >/dev/null
cmake --build "$build_dir" --parallel ${BUILD_TARGET:+--target "$BUILD_TARGET"}
