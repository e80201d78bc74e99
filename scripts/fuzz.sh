#!/usr/bin/env bash
# Builds the libFuzzer targets with clang (ASan and UBSan on) and runs each
# for SECONDS (default 30) from the committed seeds. New inputs go to a
# scratch folder, never into the repository; crashes land in the build
# folder.
# With --no-sanitize, builds into build-fuzz-fast without ASan and UBSan,
# for the speed of the targets themselves; with --tsan, into build-fuzz-tsan
# with ThreadSanitizer instead, for the targets that run threads (Export).
# Usage: scripts/fuzz.sh [--no-sanitize | --tsan] [SECONDS] [TARGET...]
set -euo pipefail
cd "$(dirname "$0")/.."
build_dir=build-fuzz
sanitize=ON
tsan=OFF
case ${1:-} in
  --no-sanitize)
    build_dir=build-fuzz-fast
    sanitize=OFF
    shift ;;
  --tsan)
    build_dir=build-fuzz-tsan
    sanitize=OFF
    tsan=ON
    shift ;;
esac
seconds=${1:-30}
shift || true
targets=("$@")
[[ ${#targets[@]} -gt 0 ]] || targets=(Load Lexer Routines Page PdfPage Export Settings Font)

scripts/install-deps.sh --test
cmake -S . -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++-14 \
  -DPRENTALO_FUZZ=ON -DPRENTALO_FUZZ_SANITIZE=$sanitize -DPRENTALO_TSAN=$tsan -DPRENTALO_TESTS=OFF -DPRENTALO_BENCH=OFF >/dev/null
cmake --build "$build_dir" --parallel

export QT_QPA_PLATFORM=offscreen
export LSAN_OPTIONS=suppressions=$PWD/tests/lsan.supp:print_suppressions=0
export TSAN_OPTIONS=suppressions=$PWD/tests/tsan.supp:halt_on_error=1
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
export XDG_RUNTIME_DIR=$scratch/runtime
mkdir -m 700 "$XDG_RUNTIME_DIR"
# Loading, lexing and page drawing start from the same source files, the
# sample unit among them; fonts start from an installed face, unchanged.
seeds() {
  case $1 in
    Settings) echo ../fuzz/corpus/Settings ;;
    Font) ;;
    *) echo ../fuzz/corpus/source ../examples ;;
  esac
}
# The lexer's cases are a few lines long: longer inputs cover nothing more
# (the same edges) and run at half the speed.
max_len() {
  case $1 in
    Lexer) echo 4096 ;;
    *) echo 65536 ;;
  esac
}
for target in "${targets[@]}"; do
  mkdir -p "$scratch/$target"
  log=$build_dir/Fuzz$target.log
  (cd "$build_dir" && "./fuzz/Fuzz$target" -max_total_time="$seconds" -max_len="$(max_len "$target")" -timeout=20 \
     -rss_limit_mb=4096 -print_final_stats=1 "$scratch/$target" $(seeds "$target")) >"$log" 2>&1 \
    || { echo "fuzz: Fuzz$target found a problem:"; tail -40 "$log"; exit 1; }
  echo "fuzz: Fuzz$target: $(grep -m1 -o 'stat::number_of_executed_units: *[0-9]*' "$log" | grep -o '[0-9]*$') runs in ${seconds}s, no findings"
done
