#!/usr/bin/env bash
# Builds the large benchmark inputs from Debian's fpc-source, outside the
# repository. Usage: scripts/bench-inputs.sh [FOLDER]
# (default: $PRENTALO_BENCH_DIR, else /tmp/prentalo-bench). Prints the folder.
#   small.pas   compiler/aasmtai.pas (3,362 lines)
#   unit.pas    packages/rtl-unicode/src/inc/cp936.pas (4.7 MB)
#   big.pas     100 MB of fpc-source units end to end (about 2.5 million lines)
#   empty.pas   an empty file, for the start-up baseline
set -euo pipefail

out=${1:-${PRENTALO_BENCH_DIR:-/tmp/prentalo-bench}}
fpc=/usr/share/fpcsrc/3.2.2
big_size=$((100 * 1024 * 1024))

if [[ ! -d $fpc ]]; then
  sudo=""
  if [[ $(id -u) -ne 0 ]]; then sudo="sudo"; fi
  $sudo apt-get install -y -q fpc-source >&2
fi

mkdir -p "$out"
cp "$fpc/compiler/aasmtai.pas" "$out/small.pas"
cp "$fpc/packages/rtl-unicode/src/inc/cp936.pas" "$out/unit.pas"
: >"$out/empty.pas"

if [[ ! -f $out/big.pas || $(stat -c %s "$out/big.pas") -ne $big_size ]]; then
  # Units in a fixed order, repeated until there are enough bytes, cut to
  # exactly 100 MB.
  find "$fpc" -type f \( -name '*.pas' -o -name '*.pp' \) | LC_ALL=C sort >"$out/units.txt"
  : >"$out/big.pas"
  while (($(stat -c %s "$out/big.pas") < big_size)); do
    xargs -d '\n' cat <"$out/units.txt" >>"$out/big.pas"
  done
  truncate -s "$big_size" "$out/big.pas"
  rm "$out/units.txt"
fi
echo "$out"
