#!/usr/bin/env bash
# How soon the window shows its first page, in a real window under Xvfb and
# openbox: RUNS starts of the program on each FILE, taking when its window
# was mapped and when it says its first page was painted
# (PRENTALO_FIRST_PAINT: seconds from the process's start), beside xmessage
# mapping a window, the floor for an X program here. Prints medians.
# Usage: bench/first-paint.sh [-p PROGRAM]... [FILE...]
#   default: build/shell/prentalo on examples/Sample.pas and, once
#   scripts/bench-inputs.sh has made it, /tmp/prentalo-bench/big.pas.
#   Several programs (say, builds before and after a change) take turns,
#   so that they share the machine's ups and downs. RUNS (default 5) sets
#   the number of starts.
set -euo pipefail
cd "$(dirname "$0")/.."

programs=()
while [[ ${1:-} == -p ]]; do
  programs+=("$2")
  shift 2
done
((${#programs[@]} > 0)) || programs=(build/shell/prentalo)
files=("$@")
if ((${#files[@]} == 0)); then
  files=(examples/Sample.pas)
  big=${PRENTALO_BENCH_DIR:-/tmp/prentalo-bench}/big.pas
  [[ -f $big ]] && files+=("$big")
fi
runs=${RUNS:-5}
for tool in xev xmessage stdbuf; do
  command -v "$tool" >/dev/null || { echo "first-paint: $tool not found" >&2; exit 1; }
done

work=$(mktemp -d /tmp/prentalo-first-paint.XXXXXX)
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  [[ -n ${DISPLAY:-} ]] && scripts/xvfb-stop.sh "$work/x11" >/dev/null 2>&1 || true
  rm -rf "$work"
}
trap cleanup EXIT
unset DISPLAY QT_QPA_PLATFORM
for display in $(seq 90 110); do
  if [[ ! -e /tmp/.X11-unix/X$display && ! -e /tmp/.X$display-lock ]]; then
    # Assigned first: a failed start then stops the script.
    x11_env=$(scripts/xvfb-start.sh "$work/x11" "$display")
    eval "$x11_env"
    break
  fi
done
[[ -n ${DISPLAY:-} ]] || { echo "first-paint: no free display" >&2; exit 1; }
export XDG_CONFIG_HOME=$work/config XDG_RUNTIME_DIR=$work/runtime
mkdir -p "$XDG_CONFIG_HOME" && mkdir -m 700 "$XDG_RUNTIME_DIR"

# Every window the window manager maps, stamped as it is seen, into a
# pipe that each start reads. The harness blocks on its pipes instead of
# polling, so that it takes no processor time from the start it measures.
mkfifo "$work/events" "$work/maps" "$work/stderr"
stdbuf -oL xev -root -event substructure >"$work/events" &
pids+=($!)
exec 3<>"$work/maps" 4<>"$work/stderr"
while IFS= read -r line; do
  [[ $line == MapNotify* ]] && echo "$EPOCHREALTIME" >&3
done <"$work/events" &
pids+=($!)
sleep 0.5

# One start: prints the seconds to the window's map and to the first page.
start() {
  local begin pid line mapped_at painted=- mapped=-
  # What an earlier start left unread.
  while read -r -t 0.05 -u 3 _; do :; done
  while read -r -t 0.05 -u 4 _; do :; done
  begin=$EPOCHREALTIME
  "$@" 2>&4 &
  pid=$!
  read -r -t 10 -u 3 mapped_at && mapped=$(awk -v b="$begin" -v m="$mapped_at" 'BEGIN {printf "%.3f", m - b}')
  if [[ $1 != xmessage ]]; then
    while read -r -t 10 -u 4 line; do
      [[ $line == "first paint "* ]] && { painted=${line#first paint }; break; }
    done
  fi
  kill "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
  echo "$mapped $painted"
  sleep 0.3
}

median() { sort -n | awk '{v[NR] = $1} END {if (NR == 0 || v[1] == "-") print "-"; else print v[int((NR + 1) / 2)]}'; }

declare -A mapped painted
for run in $(seq "$runs"); do
  read -r m _ < <(start xmessage -timeout 10 first-paint)
  mapped[xmessage]+="$m "
  for program in "${programs[@]}"; do
    for file in "${files[@]}"; do
      read -r m p < <(PRENTALO_FIRST_PAINT=1 start "$program" "$file")
      mapped[$program,$file]+="$m "
      painted[$program,$file]+="$p "
    done
  done
done

of() { tr ' ' '\n' <<<"$1" | grep . | median; }
missing=0
echo "median of $runs starts under Xvfb and openbox, seconds from launch (load $(cut -d' ' -f1-3 /proc/loadavg)):"
printf '%-50s %8s %12s\n' "" mapped "first page"
printf '%-50s %8s\n' "xmessage (the floor)" "$(of "${mapped[xmessage]}")"
for program in "${programs[@]}"; do
  for file in "${files[@]}"; do
    printf '%-50s %8s %12s\n' "$program $(basename "$file") ($(du -h "$file" | cut -f1))" \
      "$(of "${mapped[$program,$file]}")" "$(of "${painted[$program,$file]}")"
    [[ ${painted[$program,$file]} != *-* ]] || missing=1
  done
done
# A start that never said its first page was painted is a fault.
((missing == 0)) || { echo "first-paint: a start gave no first paint" >&2; exit 1; }
